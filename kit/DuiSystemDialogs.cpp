// The kit's list of dialogs, creating dialogs from dialog XML, the message box, the
// notification dialog, the main dialog's timers and starting programs.
//
// Everything here runs on the UI thread; the list has no lock. The worker thread never
// reads it: the main dialog's window is published to the task queue instead.
#include <algorithm>

#include "kit/ActionLauncher.h"
#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/ObjectWatch.h"
#include "kit/TaskQueue.h"

namespace {

struct MessageIcon {
  UINT bits;  // type AND 0xF0
  LPCWSTR image;
};

const MessageIcon kMessageIcons[] = {
    {0x10, L"skin:IDB_ICON_ERROR"},
    {0x20, L"skin:IDB_ICON_QUESTION"},
    {0x30, L"skin:IDB_ICON_WARN"},
    {0x40, L"skin:IDB_ICON_INFO"},
};
const LPCWSTR kDefaultMessageIcon = L"skin:IDB_ICON_CHECK";

// The message box holds one group of buttons per button set, named with these numbers.
constexpr UINT kMessageTypeGroups = 10;

}  // namespace

LPCWSTR DuiSystem::IconForMessageType(UINT type) {
  for (const MessageIcon& icon : kMessageIcons) {
    if ((type & 0xF0) == icon.bits) return icon.image;
  }
  return kDefaultMessageIcon;
}

namespace {

// The notification task's view of the kit's notification dialog.
class KitNotifyWindowHost : public NotifyWindowHost {
 public:
  explicit KitNotifyWindowHost(DuiSystem& kit) : m_kit(kit) {}

  void EnsureNotifyWindow() override {
    if (!HasNotifyWindow()) m_kit.CreateNotifyWindow(L"dlg_notifymsg", CString());
  }
  BOOL HasNotifyWindow() override {
    CDlgBase* dialog = m_kit.GetNotifyWindow();
    return dialog != nullptr && ::IsWindow(dialog->GetSafeHwnd()) ? TRUE : FALSE;
  }
  void SetControlTitle(const CString& controlName, const CString& text) override {
    m_kit.SetNotifyControlTitle(controlName, text);
  }
  void SetControlVisible(const CString& controlName, BOOL visible) override {
    m_kit.SetNotifyControlVisible(controlName, visible);
  }
  void SetControlImage(const CString& controlName, const CString& image) override {
    m_kit.SetNotifyControlImage(controlName, image);
  }
  void ResizeNotifyWindow(int width, int height) override { m_kit.ResizeNotifyWindow(width, height); }
  BOOL ShowNotifyWindow(UINT showTimeMs) override {
    if (m_kit.GetNotifyWindow() == nullptr) return FALSE;
    m_kit.ShowNotifyWindow(showTimeMs);
    return TRUE;
  }

 private:
  DuiSystem& m_kit;
};

// The notification dialog's control of that name (body first, then base); NULL when
// there is no notification dialog or no such control.
CControlBase* NotifyControl(CDlgBase* dialog, const CString& name) {
  if (dialog == nullptr) return nullptr;
  CControlBase* control = dialog->FindControlByName(name);
  return control != nullptr ? control : dialog->FindBaseControlByName(name);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Dialog list

void DuiSystem::InstallNotifyHost() {
  m_notifyHost = std::make_unique<KitNotifyWindowHost>(*this);
  CDuiNotifyMsgTask::SetWindowHost(m_notifyHost.get());
}

void DuiSystem::RemoveNotifyHost() {
  CDuiNotifyMsgTask::SetWindowHost(nullptr);
  m_notifyHost.reset();
}

void DuiSystem::AppendDialog(CDlgBase* dialog) {
  if (dialog == nullptr) return;
  m_dialogs.push_back(dialog);
  if (m_dialogs.size() == 1) PublishMainDialogWindow();
}

void DuiSystem::DeleteDialog(CDlgBase* dialog) {
  if (dialog == nullptr) return;
  auto it = std::find(m_dialogs.begin(), m_dialogs.end(), dialog);
  if (it != m_dialogs.end()) {
    const bool wasMain = it == m_dialogs.begin();
    m_dialogs.erase(it);
    if (dialog == m_notifyDialog) m_notifyDialog = nullptr;
    if (wasMain) PublishMainDialogWindow();
  }
  // Any further entry of it leaves the list too (the list allows duplicates). Deleted from
  // inside one of its own messages, it lives on, windowless, until that message returns.
  dialog->DeleteSafely();
}

void DuiSystem::ForgetDialog(CDlgBase* dialog) {
  if (dialog == nullptr) return;
  if (dialog == m_notifyDialog) m_notifyDialog = nullptr;
  if (m_dialogs.empty()) return;
  const bool wasMain = m_dialogs.front() == dialog;
  m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
  if (wasMain) PublishMainDialogWindow();
}

// The worker hands UI-thread tasks to this window, so it must never name a window that is
// gone: a dialog clears it when its window is destroyed (DlgBaseWindow.cpp).
void DuiSystem::PublishMainDialogWindow() {
  CDlgBase* main = GetDialogAt(0);
  HWND window = main != nullptr ? main->GetSafeHwnd() : nullptr;
  m_taskQueue->SetMainDialogWindow(::IsWindow(window) ? window : nullptr);
}

void DuiSystem::DeleteDialogs() {
  // No task is handed to a dialog that is about to go.
  m_taskQueue->SetMainDialogWindow(nullptr);
  m_notifyDialog = nullptr;
  // Each dialog leaves the list before it is deleted, so nothing its destruction runs
  // finds it, or one deleted before it, there. A release asked for inside one of a dialog's
  // own messages (a task handed to the main dialog, a click) leaves that dialog windowless
  // until the message returns.
  while (!m_dialogs.empty()) {
    CDlgBase* dialog = m_dialogs.front();
    m_dialogs.erase(m_dialogs.begin());
    dialog->DeleteSafely();
  }
}

CDlgBase* DuiSystem::GetDialogAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_dialogs.size())) return nullptr;
  return m_dialogs[index];
}

CDlgBase* DuiSystem::FindDialogByName(const CString& name) const {
  for (CDlgBase* dialog : m_dialogs) {
    if (dialog != nullptr && !dialog->HasLostWindow() && dialog->GetObjectName() == name) return dialog;
  }
  return nullptr;
}

// A dialog without a window yet chooses its background when its window is built. The
// handler is asked during each reload and may delete dialogs or release the kit with all
// of them: the dialogs with a window now are watched from here on, each reloads only while
// its watch holds, and nothing of the kit is read again.
void DuiSystem::ReapplyDialogBackgrounds() {
  std::vector<LifetimeWatch<CDlgBase>> listed;
  listed.reserve(m_dialogs.size());
  for (CDlgBase* dialog : m_dialogs) {
    if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) listed.emplace_back(dialog, dialog->GetSafeHwnd());
  }
  for (const LifetimeWatch<CDlgBase>& watch : listed) {
    if (CDlgBase* dialog = watch.Get()) dialog->InitBackground();
  }
}

LRESULT DuiSystem::SendToMainDialog(WPARAM wParam, LPARAM lParam) {
  CDlgBase* main = GetDialogAt(0);
  HWND window = main != nullptr ? main->GetSafeHwnd() : nullptr;
  if (window == nullptr) return 0;
  return ::SendMessageW(window, WM_KIT_RUNTASK, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Dialog creation

bool DuiSystem::ResolveDialogXml(LPCWSTR xml, CString& fileName, CString& inlineXml) const {
  fileName.Empty();
  inlineXml.Empty();
  const CString text = xml != nullptr ? CString(xml) : CString();
  if (text.Left(5) == L"<?xml") {
    inlineXml = text;
    return true;
  }
  if (text.Find(L".xml") >= 0) {
    fileName = text.Find(L':') >= 0 ? text : L"xml:" + text;
  } else {
    fileName = LookupXmlFile(text);
  }
  return !fileName.IsEmpty();
}

UINT DuiSystem::ChooseTemplateId(CDuiObject* owner, UINT templateId) const {
  if (templateId == 0 && owner != nullptr && owner->MatchesTag(L"dlg")) {
    if (auto* ownerDialog = dynamic_cast<CDlgBase*>(owner)) templateId = ownerDialog->GetTemplateId();
  }
  if (templateId == 0) templateId = s_defaultDialogTemplateId;
  return templateId;
}

CDlgBase* DuiSystem::CreateDialogFromXml(LPCWSTR xml, CDuiObject* owner, CString name, BOOL bModal, UINT templateId,
                                         BOOL bAddToList) {
  CString fileName;
  CString inlineXml;
  if (!ResolveDialogXml(xml, fileName, inlineXml)) return nullptr;
  templateId = ChooseTemplateId(owner, templateId);
  if (s_defaultDialogTemplateId == 0) s_defaultDialogTemplateId = templateId;

  CDlgBase* ownerDialog = owner != nullptr && owner->MatchesTag(L"dlg") ? dynamic_cast<CDlgBase*>(owner) : nullptr;
  auto* dialog = new CDlgBase(templateId, ownerDialog);
  dialog->SetOwnerObject(owner);
  dialog->SetXmlName(fileName);
  if (!inlineXml.IsEmpty()) dialog->SetXmlSource(inlineXml);
  if (!name.IsEmpty()) dialog->SetObjectName(name);
  if (bAddToList) AppendDialog(dialog);
  if (bModal) return dialog;
  // Its window initialises at once: it builds its controls and shows itself, and its
  // handler, asked meanwhile, may release the kit, which deletes the dialog on its way.
  const ObjectWatch watch(dialog);
  dialog->Create(templateId, nullptr);
  return watch.Lost() ? nullptr : dialog;
}

int DuiSystem::ShowDialogFromXml(LPCWSTR xml, CDuiObject* owner, CString name, BOOL bModal) {
  CDlgBase* dialog = CreateDialogFromXml(xml, owner, name, bModal, 0, TRUE);
  if (dialog == nullptr) return 0;
  if (!bModal) {
    dialog->ShowWindow(SW_SHOW);
    return 0;
  }
  // Something run inside the modal loop may have deleted the dialog already (DeleteDialog
  // from a handler): only a dialog nobody took away is deleted here.
  const ObjectWatch watch(dialog);
  const int result = static_cast<int>(dialog->DoModal());
  if (!watch.Lost()) DeleteDialog(dialog);
  return result;
}

int DuiSystem::PrepareDialogTemplate(LPCWSTR xml, CDuiObject* owner, UINT templateId) {
  CString fileName;
  CString inlineXml;
  if (!ResolveDialogXml(xml, fileName, inlineXml)) return 0;
  templateId = ChooseTemplateId(owner, templateId);
  if (s_defaultDialogTemplateId == 0) s_defaultDialogTemplateId = templateId;
  return 0;
}

int DuiSystem::ShowMessageDialog(CDuiObject* owner, LPCWSTR text, LPCWSTR title, UINT type, int width, int height) {
  CDlgBase* dialog = CreateDialogFromXml(L"dlg_msgbox", owner, CString(), TRUE, 0, TRUE);
  if (dialog == nullptr) return 0;

  dialog->PresetControl(L"msgbox.text", L"title", text != nullptr ? CString(text) : CString());
  if (title != nullptr && title[0] != L'\0') dialog->PresetControl(L"msgbox.title", L"title", title);
  for (UINT n = 0; n < kMessageTypeGroups; ++n) {
    CString group;
    group.Format(L"msgbox.type.%u", n);
    dialog->PresetControl(group, L"visible", n == (type & 0x0F) ? L"1" : L"0");
  }
  dialog->PresetControl(L"msgbox.icon", L"image", IconForMessageType(type));
  CString number;
  if (width != 0) {
    number.Format(L"%d", width);
    dialog->PresetControl(CString(), L"width", number);
  }
  if (height != 0) {
    number.Format(L"%d", height);
    dialog->PresetControl(CString(), L"height", number);
  }

  const ObjectWatch watch(dialog);
  const int result = static_cast<int>(dialog->DoModal());
  if (!watch.Lost()) DeleteDialog(dialog);
  return result;
}

// ---------------------------------------------------------------------------------------
// Notification dialog

void DuiSystem::CreateNotifyWindow(LPCWSTR xml, CString name) {
  DestroyNotifyWindow();
  // Its window is made here, as for any modeless dialog, but built hidden: showing it
  // only to hide it again would flash it on screen at every start.
  CDlgBase* dialog = CreateDialogFromXml(xml, nullptr, name, TRUE, 0, TRUE);
  if (dialog == nullptr) return;
  m_notifyDialog = dialog;
  dialog->SetShowWhenReady(FALSE);
  // Its handler, told it is ready, may delete it or release the kit with it.
  const ObjectWatch watch(dialog);
  dialog->Create(dialog->GetTemplateId(), nullptr);
  if (!watch.Lost()) dialog->ShowWindow(SW_HIDE);
}

void DuiSystem::DestroyNotifyWindow() {
  CDlgBase* dialog = m_notifyDialog;
  m_notifyDialog = nullptr;
  if (dialog != nullptr) DeleteDialog(dialog);
}

void DuiSystem::SetNotifyControlTitle(CString controlName, CString title) {
  if (auto* control = dynamic_cast<CControlBaseFont*>(NotifyControl(m_notifyDialog, controlName))) {
    control->SetTitleAndRedraw(title);
  }
}

void DuiSystem::SetNotifyControlImage(CString controlName, CString image) {
  if (auto* control = dynamic_cast<CControlBaseFont*>(NotifyControl(m_notifyDialog, controlName))) {
    control->ApplyImageAttribute(image, TRUE);
  }
}

void DuiSystem::SetNotifyControlVisible(CString controlName, BOOL bShow) {
  if (CControlBase* control = NotifyControl(m_notifyDialog, controlName)) control->SetVisibleAndRedraw(bShow);
}

// SWP_SHOWWINDOW shows a hidden dialog, which asks the handler for its background: it is
// the last step, as the answer may delete the dialog or release the kit.
void DuiSystem::ResizeNotifyWindow(int cx, int cy) {
  CDlgBase* dialog = m_notifyDialog;
  if (dialog == nullptr) return;
  dialog->SetDialogSize(cx, cy);
  dialog->SetBounds(CRect(0, 0, cx, cy));
  if (::IsWindow(dialog->GetSafeHwnd())) dialog->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_SHOWWINDOW);
}

void DuiSystem::ShowNotifyWindow(UINT delay) {
  CDlgBase* dialog = m_notifyDialog;
  if (dialog == nullptr || !::IsWindow(dialog->GetSafeHwnd())) return;
  // Its first showing asks the handler for its background, and the handler may delete the
  // dialog or release the kit with it while it answers: held, the dialog stays whole until
  // the way in around this ends and only loses its window, on which the steps below then
  // do nothing; nothing of the kit is read after the first message.
  const ObjectWatch watch(dialog);
  // The client area of a full-screen window on the primary display: its bottom-right
  // corner is the bottom-right corner of the work area.
  const int right = GetSystemMetrics(SM_CXFULLSCREEN);
  const int bottom = GetSystemMetrics(SM_CYFULLSCREEN);
  CRect rc;
  dialog->GetWindowRect(&rc);
  dialog->MoveWindow(right - rc.Width(), bottom - rc.Height(), rc.Width(), rc.Height(), FALSE);
  dialog->SetForegroundWindow();
  dialog->ShowWindow(SW_SHOW);
  dialog->BringWindowToTop();
  dialog->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!watch.Lost()) dialog->StartAutoCloseTimer(delay);
}

void DuiSystem::HideNotifyWindow() {
  if (m_notifyDialog != nullptr && ::IsWindow(m_notifyDialog->GetSafeHwnd())) m_notifyDialog->ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------------------------------
// Main-dialog timers

UINT DuiSystem::AddMainTimer(UINT elapse, CString name, BOOL bReportByName) {
  CDlgBase* main = GetDialogAt(0);
  return main != nullptr ? main->StartTimer(elapse, name, bReportByName) : 0;
}

int DuiSystem::RemoveMainTimer(UINT id) {
  CDlgBase* main = GetDialogAt(0);
  return main != nullptr ? main->StopTimer(id) : 0;
}

void DuiSystem::RemoveMainTimerByName(CString name) {
  if (CDlgBase* main = GetDialogAt(0)) main->StopTimerByName(name);
}

// ---------------------------------------------------------------------------------------
// Programs

// The shell's launcher builds the command line as "path" parameters, so the program sees
// its own name first; the path never passes through a command interpreter.
BOOL DuiSystem::LaunchProcess(CString path, CString parameters, BOOL bElevated, BOOL bWait) {
  CShellActionLauncher launcher;
  return launcher.LaunchProcess(path, parameters, bElevated, bWait);
}
