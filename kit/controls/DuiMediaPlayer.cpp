#include "kit/controls/DuiMediaPlayer.h"

#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"
#include "kit/controls/DuiFlash.h"
#include "platform/ComPtr.h"

namespace {

// The player's class and the interface the control drives it through.
const CLSID kMediaPlayerClsid = {0x6bf52a52, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};
const IID kPlayer4Iid = {0x6c497d62, 0x8919, 0x413c, {0x82, 0xdb, 0xe9, 0x35, 0xfb, 0x3e, 0xc5, 0x84}};

}  // namespace

CDuiMediaPlayer::~CDuiMediaPlayer() {
  if (m_player != nullptr) m_player->Release();
  m_player = nullptr;
}

void CDuiMediaPlayer::OnBeforeCreate() { m_clsid = kMediaPlayerClsid; }

void CDuiMediaPlayer::OnObjectCreated(IUnknown* object) { ReplaceObjectInterface(m_player, object, kPlayer4Iid); }

int CDuiMediaPlayer::OpenUrl(CString url) {
  if (m_player == nullptr) return 0;
  m_player->close();
  if (url.IsEmpty()) return 0;
  m_url = url;
  platform::BstrHolder path(ResolveMediaPath(url));
  m_player->put_URL(path.Get());
  return 0;
}

void CDuiMediaPlayer::ShowOwnedWindow(BOOL show) {
  if (m_ownWnd == nullptr || m_player == nullptr) return;
  if (show) {
    m_hidesItself = false;
    CDuiActiveX::ShowOwnedWindow(TRUE);
    m_player->put_uiMode(platform::BstrHolder::FromNarrow("full").Get());
    return;
  }
  // A player that cannot hide its interface would stay visible over whatever the panel
  // shows next, so its window goes instead.
  m_hidesItself = SUCCEEDED(m_player->put_uiMode(platform::BstrHolder::FromNarrow("Invisible").Get()));
  if (!m_hidesItself) {
    kitlog::LogSafely(LOGSEV_DEBUG, L"Media player keeps its interface, hiding its window");
    CDuiActiveX::ShowOwnedWindow(FALSE);
  }
}
