#include "platform/WindowSubclass.h"

#include <exception>
#include <vector>

#include "platform/Wnd.h"

namespace platform {

namespace {

const wchar_t kChainProperty[] = L"TmSubclassChain";

struct Subclass {
  SubclassProc proc;
  UINT_PTR id;
  DWORD_PTR data;
  bool removed;
};

// The subclasses of one window, kept in a property of it while any is set.
struct Chain {
  WNDPROC original = nullptr;
  std::vector<Subclass> entries;  // in the order set: the last runs first
  // One per message being handled (messages nest): the entry whose procedure has it now.
  std::vector<size_t> calling;
  bool destroyed = false;
};

LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

Chain* ChainOf(HWND hwnd) { return static_cast<Chain*>(::GetPropW(hwnd, kChainProperty)); }

bool OnOwnThread(HWND hwnd) {
  return ::IsWindow(hwnd) && ::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId();
}

// The next subclass below the one that has the innermost message, else the window's own
// procedure.
LRESULT CallNext(HWND hwnd, Chain& chain, UINT msg, WPARAM wParam, LPARAM lParam) {
  size_t& at = chain.calling.back();
  while (at > 0) {
    --at;
    const Subclass next = chain.entries[at];  // a copy: the procedure may set another
    if (!next.removed) return next.proc(hwnd, msg, wParam, lParam, next.id, next.data);
  }
  return ::CallWindowProcW(chain.original, hwnd, msg, wParam, lParam);
}

// Between messages: forgets removed entries, and the whole chain once it is empty or the
// window is gone, giving the window its procedure back where that is still ours to give.
void Tidy(HWND hwnd, Chain* chain) {
  if (!chain->calling.empty()) return;
  std::erase_if(chain->entries, [](const Subclass& s) { return s.removed; });
  if (!chain->entries.empty() && !chain->destroyed) return;
  const bool onTop = ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ChainProc);
  if (!onTop && !chain->destroyed) return;  // still called from above: passes through
  if (onTop) ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->original));
  ::RemovePropW(hwnd, kChainProperty);
  delete chain;
}

LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Chain* chain = ChainOf(hwnd);
  if (chain == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  chain->calling.push_back(chain->entries.size());
  LRESULT result = 0;
  try {
    result = CallNext(hwnd, *chain, msg, wParam, lParam);
  } catch (const std::exception& e) {
    ReportCaughtException(L"a window subclass", e.what());
  } catch (...) {
    ReportCaughtException(L"a window subclass", nullptr);
  }
  chain->calling.pop_back();
  if (msg == WM_NCDESTROY) chain->destroyed = true;
  Tidy(hwnd, chain);
  return result;
}

}  // namespace

BOOL SetWindowSubclass(HWND hwnd, SubclassProc proc, UINT_PTR id, DWORD_PTR data) {
  if (proc == nullptr || !OnOwnThread(hwnd)) return FALSE;
  Chain* chain = ChainOf(hwnd);
  if (chain == nullptr) {
    chain = new Chain;
    if (!::SetPropW(hwnd, kChainProperty, chain)) {
      delete chain;
      return FALSE;
    }
    chain->original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChainProc)));
  }
  for (Subclass& s : chain->entries) {
    if (!s.removed && s.proc == proc && s.id == id) {
      s.data = data;
      return TRUE;
    }
  }
  chain->entries.push_back(Subclass{proc, id, data, false});
  return TRUE;
}

BOOL RemoveWindowSubclass(HWND hwnd, SubclassProc proc, UINT_PTR id) {
  if (!OnOwnThread(hwnd)) return FALSE;
  Chain* chain = ChainOf(hwnd);
  if (chain == nullptr) return FALSE;
  for (Subclass& s : chain->entries) {
    if (!s.removed && s.proc == proc && s.id == id) {
      s.removed = true;
      Tidy(hwnd, chain);
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Chain* chain = ChainOf(hwnd);
  if (chain == nullptr) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  if (chain->calling.empty()) return ::CallWindowProcW(chain->original, hwnd, msg, wParam, lParam);
  return CallNext(hwnd, *chain, msg, wParam, lParam);
}

}  // namespace platform
