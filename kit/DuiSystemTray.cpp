// The kit's notification-area icon, shown for the main dialog's window, and the main
// dialog's answer to the shell's notifications about it.
#include <cwchar>

#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/IntText.h"

namespace {

constexpr UINT kTrayIconId = 1;
constexpr LPCWSTR kDefaultTrayImage = L"IDB_TRAY_ICON";
constexpr UINT kTrayControlId = 800;
constexpr LPCWSTR kTrayControlName = L"tray.icon";
// The record's version-2 size: with the oldest size the shell keeps only 63 characters of
// the tip and ignores the newer fields.
constexpr DWORD kTrayRecordSize = NOTIFYICONDATAW_V2_SIZE;
constexpr int kTipCapacity = ARRAYSIZE(NOTIFYICONDATAW{}.szTip);

// Cut at 127 characters, always terminated.
void CopyTip(NOTIFYICONDATAW& record, const CString& tip) {
  const int length = tip.GetLength() < kTipCapacity - 1 ? tip.GetLength() : kTipCapacity - 1;
  wmemcpy(record.szTip, static_cast<LPCWSTR>(tip), length);
  record.szTip[length] = L'\0';
}

void DestroyRecordIcon(NOTIFYICONDATAW& record) {
  if (record.hIcon != nullptr) DestroyIcon(record.hIcon);
  record.hIcon = nullptr;
}

}  // namespace

BOOL DuiSystem::CreateTrayIcon(CDuiHandler* menuHandler, CString icon, CString tip, CString menuXml) {
  HWND window = m_taskQueue->GetMainDialogWindow();
  if (window == nullptr) return FALSE;
  // The main dialog keeps what its tray menu opens with.
  if (auto* dialog = dynamic_cast<CDlgBase*>(CWnd::FromHandle(window))) {
    dialog->SetTrayMenuHandler(menuHandler);
    dialog->SetTrayMenuXml(menuXml);
  }

  // A record that showed nothing before is cleared again when this attempt shows nothing,
  // so that the record never claims an icon the shell does not have.
  const bool wasShown = m_trayIcon.cbSize != 0;
  m_trayIcon.cbSize = kTrayRecordSize;
  m_trayIcon.hWnd = window;
  m_trayIcon.uID = kTrayIconId;
  m_trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_trayIcon.uCallbackMessage = WM_KIT_TRAYNOTIFY;

  if (icon.IsEmpty()) icon = LookupSkinImage(kDefaultTrayImage);
  if (icon.IsEmpty()) {
    if (!wasShown) RemoveTrayIconRecord();
    return FALSE;
  }
  DestroyRecordIcon(m_trayIcon);
  m_trayIcon.hIcon = LoadTrayIconImage(icon);

  CopyTip(m_trayIcon, tip.IsEmpty() ? LookupString(L"APP_NAME") : tip);

  // The shell may not be ready yet right after log-on: give it a few chances.
  BOOL added = Shell_NotifyIconW(NIM_ADD, &m_trayIcon);
  for (int retry = 0; retry < 3 && !added; ++retry) {
    Sleep(100);
    added = Shell_NotifyIconW(NIM_ADD, &m_trayIcon);
  }
  if (!added && !wasShown) RemoveTrayIconRecord();
  return added;
}

BOOL DuiSystem::ChangeTrayIcon(CString icon) {
  if (m_trayIcon.cbSize == 0) return FALSE;
  m_trayIcon.uFlags = NIF_ICON;
  DestroyRecordIcon(m_trayIcon);
  m_trayIcon.hIcon = LoadTrayIconImage(icon);
  BOOL changed = Shell_NotifyIconW(NIM_MODIFY, &m_trayIcon);
  for (int retry = 0; retry < 10 && !changed; ++retry) changed = Shell_NotifyIconW(NIM_MODIFY, &m_trayIcon);
  return changed;
}

BOOL DuiSystem::ChangeTrayTip(CString text) {
  if (m_trayIcon.cbSize == 0) return FALSE;
  m_trayIcon.uFlags = NIF_MESSAGE | NIF_TIP;
  CString tip = LookupString(L"APP_NAME");
  if (!text.IsEmpty()) tip += L"\n" + text;
  CopyTip(m_trayIcon, tip);
  return Shell_NotifyIconW(NIM_MODIFY, &m_trayIcon);
}

// The shell lets go of the entry before its icon goes.
void DuiSystem::RemoveTrayIcon() {
  if (m_trayIcon.cbSize == 0) return;
  Shell_NotifyIconW(NIM_DELETE, &m_trayIcon);
  DestroyRecordIcon(m_trayIcon);
  m_trayIcon = NOTIFYICONDATAW{};
}

BOOL DuiSystem::HandleTrayNotify(CDuiObject* dialog, HWND window, LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      QueueActionTask(kTrayControlId, EVENT_CLICK, 0, 0, kTrayControlName, CString(), dialog);
      return TRUE;
    case WM_LBUTTONDBLCLK:
      if (LookupConfig(L"trayDbClickMsg") == L"1") {
        QueueActionTask(kTrayControlId, EVENT_PRESS, 0, 0, kTrayControlName, CString(), dialog);
      } else if (window != nullptr) {
        SetForegroundWindow(window);
        ShowWindow(window, SW_SHOWNORMAL);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        BringWindowToTop(window);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The record loses its icon, nothing else is told: nothing was shown.
void DuiSystem::RemoveTrayIconRecord() {
  DestroyRecordIcon(m_trayIcon);
  m_trayIcon = NOTIFYICONDATAW{};
}

// The notification area shows small icons: the icon is made at that size once, never at the
// picture's own (a picture of thousands of pixels would travel whole to the window system).
HICON DuiSystem::LoadTrayIconImage(const CString& icon) {
  const int cx = GetSystemMetrics(SM_CXSMICON);
  const int cy = GetSystemMetrics(SM_CYSMICON);
  if (icon.Find(L'.') >= 0) {
    HICON handle = nullptr;
    if (!LoadSkinIcon(icon, &handle) || handle == nullptr) return nullptr;
    HICON sized = static_cast<HICON>(CopyImage(handle, IMAGE_ICON, cx, cy, 0));
    DestroyIcon(handle);
    return sized;
  }
  HINSTANCE module = m_moduleInstance != nullptr ? m_moduleInstance : GetModuleHandleW(nullptr);
  // Without LR_SHARED the icon is the record's own, destroyed with it.
  return static_cast<HICON>(
      LoadImageW(module, MAKEINTRESOURCEW(kit::ParseIntText(icon)), IMAGE_ICON, cx, cy, 0));
}
