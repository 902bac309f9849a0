// The dialog's background: choosing it (the dialog's own "bkimg"/"crbk", else the user's
// choice kept by the first event handler, else the skin's default picture), preparing a
// picture with fades into its mean colour, and the changes made through the skin picker and
// by dropping a picture file on the window.
#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>

#include "kit/ControlBudget.h"
#include "kit/DlgBase.h"
#include "kit/DrawUtils.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/ImageFactory.h"
#include "kit/KitMessages.h"
#include "kit/ObjectWatch.h"
#include "kit/SkinWindowExchange.h"
#include "kit/SafeLog.h"
#include "kit/StartupTrace.h"
#include "kit/TaskQueue.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/SelectBox.h"
#include "kit/IntText.h"

namespace {

// WM_KIT_SETBACKGROUND: a choice of the skin picker, or its request to pick a file.
constexpr WPARAM kPickerChoice = CDlgSkin::kChoiceMade;
constexpr WPARAM kPickerChooseFile = CDlgSkin::kChooseFile;

// Picture files are recognised by the last three characters of their name.
BOOL IsPictureFileName(const CString& name) {
  if (name.GetLength() < 3) return FALSE;
  CString tail = name.Right(3);
  tail.MakeLower();
  return tail == L"bmp" || tail == L"jpg" || tail == L"png";
}

// A stored choice applies to every dialog without a background of its own: every dialog
// of the kit reloads, and the one that made the change too when the kit does not keep it.
// After the release (the file dialog runs a loop of its own) the choice stays with the
// dialog that shows it. The current dialog is inside its own message, so it outlives a
// release; the kit does not.
void StoreAndReapplyBackground(CDlgBase* current, int kind, COLORREF colour, const CString& file) {
  const unsigned generation = DuiSystem::CurrentGeneration();
  DuiSystem* kit = DuiSystem::OfGeneration(generation);
  if (kit == nullptr) return;
  kit->StoreWindowBackground(kind, 0, colour, file);
  // The handler that keeps the choice, storing it or answering a reloading dialog, may
  // have released the kit.
  kit = DuiSystem::OfGeneration(generation);
  if (kit == nullptr) return;
  kit->ReapplyDialogBackgrounds();
  kit = DuiSystem::OfGeneration(generation);
  if (kit == nullptr) return;
  for (int i = 0; i < kit->GetDialogCount(); ++i) {
    if (kit->GetDialogAt(i) == current) return;
  }
  current->InitBackground();
}

}  // namespace

void CDlgBase::PreparePendingBackground() {
  if (m_backgroundPending && m_hWnd != nullptr) InitBackground();
}

void CDlgBase::InitBackground() {
  m_backgroundPending = FALSE;
  // Prepared once the dialog shows, after its load: the picture is said on a line of its own.
  const kit::ControlBudget::PictureScope pictures(L"the background of " + m_xmlName);
  DuiSystem* system = DuiSystem::Existing();
  auto loadDefault = [&] { LoadBackgroundFile(DuiSystem::LookupSkinImageIfAny(L"SKIN_PIC_BK")); };

  if (!m_bkImage.IsEmpty()) {
    CString name = m_bkImage.Left(5) == L"skin:" ? DuiSystem::LookupSkinImageIfAny(m_bkImage) : m_bkImage;
    if (name.Find(L'.') >= 0) {
      LoadBackgroundFile(name);
    } else if (UINT id = UINT(kit::ParseIntText(name)); id != 0) {
      LoadBackgroundResource(id, L"PNG");
    } else {
      loadDefault();
    }
    return;
  }
  if (m_crBk != 0) {
    SetBackgroundColor(m_crBk);
    return;
  }
  // The kind starts as a value no handler stores, so an unknown kind it did report shows
  // apart from a refused query: that keeps what is shown.
  int kind = INT_MIN;
  DWORD picture = 0;
  DWORD colour = 0;
  CString file;
  // The handler that answers may delete this dialog, or release the kit with every listed
  // one: watched, the dialog stays whole until the way in around this ends, and once the
  // watch is lost nothing is left to prepare a background for.
  const ObjectWatch watch(this);
  const LRESULT found = system != nullptr ? system->QueryWindowBackground(&kind, &picture, &colour, &file) : 0;
  if (watch.Lost()) return;
  if (found == 0) {
    const BOOL knownKind = kind >= 0 && kind <= static_cast<int>(BKKIND_PICTURE_FILE);
    if (kind == INT_MIN || knownKind) loadDefault();
    return;
  }
  switch (kind) {
    case BKKIND_PICTURE_RESOURCE:
      if (picture != 0) {
        LoadBackgroundResource(picture, L"PNG");
      } else {
        loadDefault();
      }
      break;
    case BKKIND_COLOR: SetBackgroundColor(colour); break;
    case BKKIND_PICTURE_FILE: LoadBackgroundFile(file); break;
    default: break;
  }
}

void CDlgBase::LoadBackgroundResource(UINT id, const CString& type) {
  CBitmap picture;
  CSize size;
  kit::PictureHold hold;
  if (!CreateHBitmapFromResource(id, &picture, &size, type, &hold)) return;
  kit::ControlBudget::CountPicture();
  m_pictureSize = size;
  BuildBackgroundCache(&picture, std::move(hold));
}

void CDlgBase::LoadBackgroundFile(const CString& file) {
  if (file.IsEmpty()) return;
  kit::StartupSpan span(kit::StartupSpanKind::PrepareBackground);
  CBitmap picture;
  CSize size;
  kit::PictureHold hold;
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr || !kit->LoadSkinBitmap(file, picture, size, &hold)) return;
  kit::ControlBudget::CountPicture();
  m_pictureSize = size;
  BuildBackgroundCache(&picture, std::move(hold));
}

void CDlgBase::SetBackgroundColor(COLORREF color) {
  m_backgroundColor = color;
  m_pictureMode = FALSE;
  RefreshAllControls();
}

void CDlgBase::BuildBackgroundCache(CBitmap* picture, kit::PictureHold hold) {
  const int w = m_pictureSize.cx;
  const int h = m_pictureSize.cy;
  m_fadeWidth = w < m_width - 2 ? std::min(w - 2, 100) : 0;
  m_fadeHeight = h < m_height - 2 ? std::min(h - 2, 100) : 0;
  if (picture == nullptr || picture->GetSafeHandle() == nullptr || w <= 0 || h <= 0) return;

  m_pictureMode = TRUE;
  // The previous cache goes first: its bitmap is deselected and freed with its DC.
  if (m_backgroundPrevious != nullptr) m_backgroundDC.SelectObject(m_backgroundPrevious);
  m_backgroundPrevious = nullptr;
  m_backgroundDC.DeleteDC();
  m_backgroundBitmap.DeleteObject();
  m_backgroundHold = std::move(hold);

  CClientDC windowDC(m_hWnd);
  ComputeBitmapMeanColor(m_backgroundColor, &windowDC, picture, m_pictureSize);
  m_backgroundDC.CreateCompatibleDC(&windowDC);
  if (m_fadeWidth == 0 && m_fadeHeight == 0) {
    // A picture as large as the window shows as it is: it becomes the prepared picture
    // itself rather than being copied.
    if (picture->IsOwned()) {
      m_backgroundBitmap.Attach(picture->Detach());
      m_backgroundPrevious = m_backgroundDC.SelectObject(&m_backgroundBitmap);
      RefreshAllControls();
      return;
    }
  }
  m_backgroundBitmap.CreateCompatibleBitmap(&windowDC, w, h);
  m_backgroundPrevious = m_backgroundDC.SelectObject(&m_backgroundBitmap);
  m_backgroundDC.FillSolidRect(0, 0, w, h, m_backgroundColor);

  CDC source;
  source.CreateCompatibleDC(&windowDC);
  HGDIOBJ sourcePrevious = source.SelectObject(picture);
  const int d = m_fadeWidth;
  const int e = m_fadeHeight;
  if (d > 0 && e > 0) {
    const int f = std::min(d, e);
    m_backgroundDC.BitBlt(0, 0, w - f, h - f, &source, 0, 0, SRCCOPY);
    BlendWithCornerFade(&m_backgroundDC, &source, f, 0, 0, w, h);
    BlendWithHorizontalFade(CRect(w - f, 0, w, h - f), &m_backgroundDC, &source, CRect(w - f, 0, w, h - f));
    BlendWithVerticalFade(CRect(0, h - f, w - f, h), &m_backgroundDC, &source, CRect(0, h - f, w - f, h), 0, 100);
  } else if (d > 0) {
    m_backgroundDC.BitBlt(0, 0, w - d, h, &source, 0, 0, SRCCOPY);
    BlendWithHorizontalFade(CRect(w - d, 0, w, h), &m_backgroundDC, &source, CRect(w - d, 0, w, h));
  } else if (e > 0) {
    m_backgroundDC.BitBlt(0, 0, w, h - e, &source, 0, 0, SRCCOPY);
    BlendWithVerticalFade(CRect(0, h - e, w, h), &m_backgroundDC, &source, CRect(0, h - e, w, h), 0, 100);
  } else {
    m_backgroundDC.BitBlt(0, 0, w, h, &source, 0, 0, SRCCOPY);
  }
  if (sourcePrevious != nullptr) source.SelectObject(sourcePrevious);
  RefreshAllControls();
}

LRESULT CDlgBase::OnSetBackground(WPARAM what, LPARAM choice) {
  if (what == kPickerChoice) {
    if (choice == 0) return 0;
    if (!CDlgSkin::IsChoiceBeingSent(choice)) {
      kitlog::LogSafely(LOGSEV_DEBUG, L"Ignored a background choice that no skin picker of this program is sending");
      return 0;
    }
    const auto* cell = reinterpret_cast<const SelectBoxChoice*>(choice);
    if (cell->kind == SelectBoxChoice::kColor) {
      // ARGB to COLORREF: the alpha is dropped, red and blue change places.
      const COLORREF color = RGB((cell->color >> 16) & 0xFF, (cell->color >> 8) & 0xFF, cell->color & 0xFF);
      SetBackgroundColor(color);
      StoreAndReapplyBackground(this, BKKIND_COLOR, color, CString());
    } else if (cell->kind == SelectBoxChoice::kPicture) {
      CString name;
      name.Format(L"SKIN_PIC_%d", cell->index);
      const CString file = DuiSystem::LookupSkinImageIfAny(name);
      if (file.IsEmpty()) return 0;  // a cell without a picture leaves the stored choice alone
      LoadBackgroundFile(file);
      StoreAndReapplyBackground(this, BKKIND_PICTURE_FILE, 0, file);
    }
  } else if (what == kPickerChooseFile) {
    wchar_t path[260] = L"";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"Skin picture(*.bmp;*.png;*.jpg)\0*.bmp;*.png;*.jpg\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.lpstrTitle = L"Open";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!::GetOpenFileNameW(&ofn)) return 0;
    const CString file(path);
    if (!IsPictureFileName(file)) return 0;
    LoadBackgroundFile(file);
    StoreAndReapplyBackground(this, BKKIND_PICTURE_FILE, 0, file);
  }
  // Anything else (the picker's close notice among it) changes nothing.
  return 0;
}

void CDlgBase::OnDropFiles(HDROP drop) {
  CString chosen;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    wchar_t name[260] = L"";
    if (::DragQueryFileW(drop, i, name, 260) == 0) continue;
    const DWORD attributes = ::GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    if (IsPictureFileName(name)) {
      chosen = name;
      break;
    }
  }
  ::DragFinish(drop);
  if (chosen.IsEmpty()) return;
  LoadBackgroundFile(chosen);
  StoreAndReapplyBackground(this, BKKIND_PICTURE_FILE, 0, chosen);
}
