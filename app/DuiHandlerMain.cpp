#include "DuiHandlerMain.h"

#include <shlobj.h>

#include <cstdlib>
#include <cwchar>
#include <exception>
#include <string>

#include "app/BackgroundStore.h"
#include "app/SettingsLog.h"
#include "app/TextConversion.h"
#include "kit/ControlBase.h"
#include "kit/ControlBaseFont.h"
#include "kit/ControlEvent.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/InstanceMessageBlock.h"
#include "kit/KitMessages.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/DuiRadioButton.h"

namespace {

// A check box and the value it shows.
struct CheckBinding {
  LPCWSTR control;
  std::string CSettingsModel::*value;
  std::string CSettingsModel::*defaultValue;
};

const CheckBinding kCheckBindings[] = {
    {L"tishikaijishijian", &CSettingsModel::m_strTishiKaijiShijian,
     &CSettingsModel::m_strTishiKaijiShijianMoren},
    {L"xiugaitishi", &CSettingsModel::m_strXiugaiTishi, &CSettingsModel::m_strXiugaiTishiMoren},
};

// A radio group: its buttons are "<prefix>1" to "<prefix><count>", the value the number of
// the selected one.
struct RadioBinding {
  LPCWSTR prefix;
  int count;
  std::string CSettingsModel::*value;
  std::string CSettingsModel::*defaultValue;
};

const RadioBinding kRepairMode = {L"xiufufangshi", 4, &CSettingsModel::m_strXiufuFangshi,
                                  &CSettingsModel::m_strXiufuFangshiMoren};
const RadioBinding kKeepPatches = {L"baocunweizhi", 2, &CSettingsModel::m_strBaocun_Shanchu,
                                   &CSettingsModel::m_strBaocun_ShanchuMoren};
const RadioBinding kStartupReminder = {L"ziqidongtixing", 3, &CSettingsModel::m_strTixingFangshi,
                                       &CSettingsModel::m_strTixingFangshiMoren};

const wchar_t kPathField[] = L"richeditlujing";  // shows the patch folder
const wchar_t kPathSource[] = L"baocunlujing";   // the patch folder is read back from it
const wchar_t kFolderPickerTitle[] = L"请选择补丁保存目录：";
const wchar_t kInstanceTextPrefix[] = L"执行了命令行参数:";
const wchar_t kSaveFailedPrefix[] = L"设置未能保存：";
const wchar_t kSaveFailedSuffix[] = L"原有的设置文件未被更改。";

// What the user is told for the common causes of a failed save. The log keeps the English
// line with the file and the system's number; the box speaks the window's language only.
struct SaveFailureSentence {
  DWORD error;
  LPCWSTR sentence;
};

const SaveFailureSentence kSaveFailureSentences[] = {
    {ERROR_ACCESS_DENIED, L"没有写入设置文件的权限。"},
    {ERROR_FILE_READ_ONLY, L"设置文件被设为只读。"},
    {ERROR_SHARING_VIOLATION, L"设置文件正被其他程序使用。"},
    {ERROR_LOCK_VIOLATION, L"设置文件正被其他程序使用。"},
    {ERROR_DISK_FULL, L"磁盘空间不足。"},
    {ERROR_HANDLE_DISK_FULL, L"磁盘空间不足。"},
    {ERROR_PATH_NOT_FOUND, L"找不到设置文件所在的文件夹。"},
    {0, L"设置中有无法写入文件的字符。"},
};
const wchar_t kSaveFailureOther[] = L"保存时出错，详细原因已记入日志。";
// Every later save fails the same way until the user clears some of the kept copies, so
// the box says what stands in the way and what to do.
const wchar_t kSaveFailureKeptCopiesFull[] =
    L"设置文件旁已存有%d份无法读取的旧设置文件副本，须将它们删除或移走后才能保存设置。";

CString RadioName(LPCWSTR prefix, int number) {
  CString name;
  name.Format(L"%s%d", prefix, number);
  return name;
}

}  // namespace

const wchar_t CDuiHandlerMain::kClassName[] = L"CDuiHandlerMain";

// The event table, in the order rows are tried; the first row that matches decides. The
// instance message (uID 100) is tried before it, by id.
const CDuiHandlerMain::EventRow CDuiHandlerMain::kEventTable[] = {
    {kSkinWindowName, kAnyMessage, &CDuiHandlerMain::HandleBackgroundStore},
    {L"tray.icon", 1, &CDuiHandlerMain::ShowLoginDialog},
    {L"btnyes", EVENT_CLICK, &CDuiHandlerMain::SaveAndClose},
    {L"qidongxiangshezhi", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"kaijixiaozhushou", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"liulanqifanghu", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"loudongxiufufangshi", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"budingbaocunshezhi", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"ruanjianziqidongtixing", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"ziwobaohu1", EVENT_CLICK, &CDuiHandlerMain::GoToSection},
    {L"xuanzemulu", EVENT_CLICK, &CDuiHandlerMain::ChooseSaveFolder},
    {L"huifumoren", EVENT_CLICK, &CDuiHandlerMain::RestoreDefaults},
    {L"SetClose", EVENT_CLICK, &CDuiHandlerMain::CloseWindow},
};

// ---------------------------------------------------------------------------------------
// Construction

CDuiHandlerMain::CDuiHandlerMain() = default;

void CDuiHandlerMain::SetDialog(CDlgBase* dialog) {
  m_dialog = dialog;
}

// The kit deletes its handlers before its dialogs; a tracker still running (the dialog
// ended some way the handler was not told of) is stopped here at the latest.
CDuiHandlerMain::~CDuiHandlerMain() {
  try {
    StopScrollTracker();
  } catch (...) {
    // A destructor must not throw; the tracker has been waited for already by then.
  }
}

// ---------------------------------------------------------------------------------------
// The settings model and the controls

BOOL CDuiHandlerMain::LoadSettings() {
  return m_settings.Load(DuiSystem::GetAppFolder());
}

BOOL CDuiHandlerMain::SaveSettings(SettingsSaveFailure* failure) {
  return m_settings.Save(DuiSystem::GetAppFolder(), failure);
}

void CDuiHandlerMain::ApplySettingsToUi(BOOL bRestore) {
  auto applyCheck = [&](const CheckBinding& binding) {
    auto* box = dynamic_cast<CCheckButton*>(FindInDialog(binding.control));
    if (box == nullptr) return;
    if (bRestore) m_settings.*binding.value = m_settings.*binding.defaultValue;
    // A text that is no number shows unchecked; one out of range (the load refuses those)
    // is no value at all, and the box keeps its state.
    int checked = 0;
    if (ReadDecimalInt(m_settings.*binding.value, checked) != DecimalText::kOutOfRange) box->SetChecked(checked);
  };
  // A radio group takes its default whether or not it has buttons; a value no button
  // carries selects nothing.
  auto applyRadio = [&](const RadioBinding& binding) {
    if (bRestore) m_settings.*binding.value = m_settings.*binding.defaultValue;
    int number = 0;
    if (ReadDecimalInt(m_settings.*binding.value, number) != DecimalText::kNumber) return;
    if (auto* button = dynamic_cast<CDuiRadioButton*>(FindInDialog(RadioName(binding.prefix, number))))
      button->SetChecked(TRUE);
  };

  applyCheck(kCheckBindings[0]);
  applyCheck(kCheckBindings[1]);
  applyRadio(kRepairMode);
  if (auto* field = dynamic_cast<CControlBaseFont*>(FindInDialog(kPathField))) {
    if (bRestore) m_settings.m_strBaocunLujing = m_settings.m_strBaocunLujingMoren;
    field->SetTitleAndRedraw(m_settings.m_strBaocunLujing);
  }
  applyRadio(kKeepPatches);
  applyRadio(kStartupReminder);
}

void CDuiHandlerMain::ReadSettingsFromUi() {
  auto readCheck = [&](const CheckBinding& binding) {
    if (auto* box = dynamic_cast<CCheckButton*>(FindInDialog(binding.control)))
      m_settings.*binding.value = IntToDecimalString(box->IsChecked());
  };
  // The lowest selected number wins; with none selected the value stays.
  auto readRadio = [&](const RadioBinding& binding) {
    for (int number = 1; number <= binding.count; ++number) {
      auto* button = dynamic_cast<CDuiRadioButton*>(FindInDialog(RadioName(binding.prefix, number)));
      if (button != nullptr && button->IsChecked()) {
        m_settings.*binding.value = IntToDecimalString(number);
        return;
      }
    }
  };

  readCheck(kCheckBindings[0]);
  readCheck(kCheckBindings[1]);
  readRadio(kRepairMode);
  if (auto* source = dynamic_cast<CControlBaseFont*>(FindInDialog(kPathSource)))
    m_settings.m_strBaocunLujing = source->GetTitleText();
  readRadio(kKeepPatches);
  readRadio(kStartupReminder);
}

// ---------------------------------------------------------------------------------------
// Event routines

LRESULT CDuiHandlerMain::RestoreDefaults(UINT, const CString&, UINT, WPARAM, LPARAM) {
  ApplySettingsToUi(TRUE);
  SaveOrTellUser();
  return 1;
}

// A save that fails keeps the dialog open, so the user still has the choices made.
LRESULT CDuiHandlerMain::SaveAndClose(UINT uID, const CString& name, UINT uMsg, WPARAM wParam,
                                      LPARAM lParam) {
  ReadSettingsFromUi();
  if (!SaveOrTellUser()) return 1;
  return CloseWindow(uID, name, uMsg, wParam, lParam);
}

LRESULT CDuiHandlerMain::CloseWindow(UINT, const CString&, UINT, WPARAM, LPARAM) {
  StopScrollTracker();
  EndDialogWithCancel();
  return 1;
}

LRESULT CDuiHandlerMain::ChooseSaveFolder(UINT, const CString&, UINT, WPARAM, LPARAM) {
  wchar_t displayName[MAX_PATH] = {};
  BROWSEINFOW info = {};
  info.hwndOwner = DialogWindow();
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = kFolderPickerTitle;
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&info);
  if (picked == nullptr) return 1;  // cancelled: the saved folder stays

  // An item without a file-system path (a virtual folder) is no folder to save into: the
  // saved folder stays as well.
  wchar_t path[MAX_PATH] = {};
  const BOOL hasPath = SHGetPathFromIDListW(picked, path);
  CoTaskMemFree(picked);
  if (hasPath && path[0] != L'\0') ApplyPickedFolder(path);
  return 1;
}

void CDuiHandlerMain::ApplyPickedFolder(const CString& folder) {
  if (folder.IsEmpty()) return;
  auto* field = dynamic_cast<CControlBaseFont*>(FindInDialog(kPathField));
  if (field == nullptr) return;
  field->SetTitleAndRedraw(folder);
  m_settings.m_strBaocunLujing = folder;
}

LRESULT CDuiHandlerMain::ShowLoginDialog(UINT, const CString&, UINT, WPARAM, LPARAM) {
  if (DuiSystem* kit = DuiSystem::Existing()) kit->ShowDialogFromXml(L"dlg_login", nullptr, L"", TRUE);
  return 1;
}

// lParam points to the kit's copy of the block while the kit delivers it. Any control may
// have the id 100 too, and its events carry other values in lParam: only the block the kit
// is delivering is read, anything else is refused.
LRESULT CDuiHandlerMain::HandleInstanceMessage(UINT, const CString&, UINT uMsg, WPARAM, LPARAM lParam) {
  DuiSystem* kit = DuiSystem::Existing();
  const InstanceMessageBlock* block = kit != nullptr ? kit->GetDeliveredInstanceBlock(lParam) : nullptr;
  if (block == nullptr) {
    LogSettingsError(L"%s: an event with id %u (code %u) is not a second start's message", kClassName,
                     kInstanceMessageControlId, uMsg);
    return 0;
  }
  // The data field is read no further than its size, terminated or not.
  const CString text(block->data, int(wcsnlen(block->data, std::size(block->data))));
  if (!text.IsEmpty()) {
    kit->ShowMessageDialog(nullptr, CString(kInstanceTextPrefix) + text, L"", MB_ICONINFORMATION, 0, 0);
    return 1;
  }
  CDlgBase* main = kit->FindDialogByName(L"dlg_main");
  HWND window = main != nullptr ? main->GetObjectWindow() : nullptr;
  if (window != nullptr) {
    SetForegroundWindow(window);
    ShowWindow(window, SW_SHOWNORMAL);
    ShowWindow(window, SW_SHOW);
    BringWindowToTop(window);
  }
  return 1;
}

LRESULT CDuiHandlerMain::HandleBackgroundStore(UINT, const CString&, UINT uMsg, WPARAM wParam,
                                               LPARAM lParam) {
  return HandleBackgroundStoreEvent(uMsg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Overridables

void CDuiHandlerMain::OnObjectReady() {
  try {
    LoadSettings();
    ApplySettingsToUi(FALSE);
    StartScrollTracker();
  } catch (...) {
    LogSettingsError(L"CDuiHandlerMain::OnObjectReady failed: %s",
                     DescribeException(std::current_exception()).GetString());
  }
}

LRESULT CDuiHandlerMain::OnDuiMessage(UINT uID, CString name, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  try {
    if (LRESULT result = CDuiHandler::OnDuiMessage(uID, name, uMsg, wParam, lParam)) return result;
    if (uMsg != EVENT_HOVER && DuiSystem::HasInstance()) {
      DuiSystem::ObtainInstance()->WriteLog(
          LOGSEV_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", kClassName,
          int(uID), name.GetString(), int(uMsg), int(wParam), int(lParam));
    }
    if (uID == kInstanceMessageControlId) return HandleInstanceMessage(uID, name, uMsg, wParam, lParam);
    for (const EventRow& row : kEventTable) {
      if (name == row.name && (row.uMsg == kAnyMessage || row.uMsg == uMsg))
        return (this->*row.routine)(uID, name, uMsg, wParam, lParam);
    }
  } catch (...) {
    LogSettingsError(L"CDuiHandlerMain::OnDuiMessage failed: %s",
                     DescribeException(std::current_exception()).GetString());
  }
  return 0;
}

void CDuiHandlerMain::OnTimerEvent(UINT, CString) {}

// ---------------------------------------------------------------------------------------
// Implementation

CDlgBase* CDuiHandlerMain::LiveDialog() const {
  return m_dialog.Get();
}

HWND CDuiHandlerMain::DialogWindow() const {
  CDlgBase* dialog = LiveDialog();
  return dialog != nullptr ? dialog->GetObjectWindow() : nullptr;
}

CControlBase* CDuiHandlerMain::FindInDialog(const CString& name) const {
  CDlgBase* dialog = LiveDialog();
  return dialog != nullptr ? dialog->FindControlByName(name) : nullptr;
}

CString CDuiHandlerMain::SaveFailureText(const SettingsSaveFailure& failure) {
  if (failure.keptCopiesFull) {
    CString sentence;
    sentence.Format(kSaveFailureKeptCopiesFull, CSettingsModel::kMaxKeptFiles);
    return CString(kSaveFailedPrefix) + sentence + kSaveFailedSuffix;
  }
  LPCWSTR sentence = kSaveFailureOther;
  for (const SaveFailureSentence& row : kSaveFailureSentences) {
    if (row.error == failure.error) {
      sentence = row.sentence;
      break;
    }
  }
  return CString(kSaveFailedPrefix) + sentence + kSaveFailedSuffix;
}

BOOL CDuiHandlerMain::SaveOrTellUser() {
  SettingsSaveFailure reason;
  if (SaveSettings(&reason)) return TRUE;
  LogSettingsError(L"CDuiHandlerMain: the settings were not saved; the window stays open (%s)",
                   reason.detail.GetString());
  if (DuiSystem* kit = DuiSystem::Existing()) {
    kit->ShowMessageDialog(LiveDialog(), SaveFailureText(reason), L"", MB_ICONERROR, 0, 0);
  }
  return FALSE;
}

void CDuiHandlerMain::EndDialogWithCancel() {
  if (HWND window = DialogWindow()) PostMessageW(window, WM_KIT_ENDDIALOG, IDCANCEL, 0);
}
