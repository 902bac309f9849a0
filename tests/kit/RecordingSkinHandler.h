// A handler that keeps the window background choice as the application does: it answers
// the kit's "skin.wnd" queries with what it holds, holds what it is told to store, and
// records every request.
#pragma once

#include <windows.h>

#include <vector>

#include "kit/DuiHandler.h"
#include "platform/CString.h"

namespace kittest {

struct SkinRequest {
  UINT code;
  WPARAM wParam;
  LPARAM value;  // the value stored with code 3 (colour or resource id)
  CString file;  // the text behind the pointer stored with code 3 for a picture file
};

// Keeps the background choice as the application does: answers the queries with what it
// holds and holds what it is told to store. Every "skin.wnd" request is recorded.
class SkinHandler : public CDuiHandler {
 public:
  LRESULT OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uID != 905 || name != L"skin.wnd") return 0;
    SkinRequest request{uMsg, wParam, 0, CString()};
    if (uMsg == 3) {
      kind = int(wParam);
      if (kind == 2) {
        request.file = *reinterpret_cast<const CString*>(lParam);
        file = request.file;
      } else {
        request.value = lParam;
        if (kind == 0) resourceId = UINT(lParam);
        if (kind == 1) color = COLORREF(lParam);
      }
      stored = true;
    }
    requests.push_back(request);
    if (!stored) return 0;
    if (uMsg == 1) *reinterpret_cast<int*>(wParam) = kind;
    if (uMsg == 2 && wParam == 0) *reinterpret_cast<UINT*>(lParam) = resourceId;
    if (uMsg == 2 && wParam == 1) *reinterpret_cast<COLORREF*>(lParam) = color;
    if (uMsg == 2 && wParam == 2) *reinterpret_cast<CString*>(lParam) = file;
    return uMsg == 1 || uMsg == 2 ? 1 : 0;
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const SkinRequest& r : requests) codes.push_back(r.code);
    return codes;
  }
  const SkinRequest* LastStore() const {
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
      if (it->code == 3) return &*it;
    }
    return nullptr;
  }

  bool stored = false;
  int kind = -1;
  UINT resourceId = 0;  // kind 0: a PNG picture among the program's resources
  COLORREF color = 0;
  CString file;
  std::vector<SkinRequest> requests;
};

}  // namespace kittest
