// The attributes every control understands, and the report names of "duimsg".
#include <shlwapi.h>

#include <cwchar>

#include "kit/ColorText.h"
#include "kit/ControlBase.h"
#include "kit/DuiSystem.h"
#include "kit/IntText.h"

namespace {

// Pairs an attribute word with the system cursor id that LoadCursorW loads from a null instance.
struct CursorEntry {
  LPCWSTR name;
  LPCWSTR systemCursor;
};

// Names are compared exactly, with case, and the first row that matches wins.
const CursorEntry kCursors[] = {
    {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT},     {L"cross", IDC_CROSS},
    {L"sizewe", IDC_SIZEWE}, {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND},
    {L"help", IDC_HELP},
};

// A pointer to a member lets one loop set any of the flags in m_report.
struct ReportEntry {
  LPCWSTR name;
  BOOL EventReportFlags::*flag;
};

// The words accepted in "duimsg", each switching on one report flag.
const ReportEntry kReports[] = {
    {L"mousemove", &EventReportFlags::mouseMove},
    {L"mouseldown", &EventReportFlags::mouseLeftDown},
    {L"mouselup", &EventReportFlags::mouseLeftUp},
    {L"mouseldblclk", &EventReportFlags::mouseLeftDoubleClick},
    {L"mouserdown", &EventReportFlags::mouseRightDown},
    {L"mouserup", &EventReportFlags::mouseRightUp},
    {L"mouserdblclk", &EventReportFlags::mouseRightDoubleClick},
    {L"keydown", &EventReportFlags::keyDown},
};

}  // namespace

// Each row pairs an attribute name with either a typed field writer or a member function that
// parses the value itself.
const kit::AttributeRow<CControlBase> CControlBase::kAttributes[] = {
    {L"show", kit::FlagField<&CControlBase::m_show>{}},
    {L"sub-show", kit::FlagField<&CControlBase::m_subShow>{}},
    {L"disable", &CControlBase::ApplyDisable},
    {L"response", kit::FlagField<&CControlBase::m_response>{}},
    {L"tabstop", kit::FlagField<&CControlBase::m_tabStop>{}},
    {L"pos", &CControlBase::ApplyPos},
    {L"width", &CControlBase::ApplyWidth},
    {L"height", &CControlBase::ApplyHeight},
    {L"menupos", &CControlBase::ApplyMenuPos},
    {L"action", kit::TextField<&CControlBase::m_action>{}},
    {L"taskmsg", kit::IntField<&CControlBase::m_taskMsg>{}},
    {L"img-ecm", kit::IntField<&CControlBase::m_imageEcm>{}},
    {L"tip", kit::TextField<&CControlBase::m_tip>{}},
    {L"tip-width", kit::IntField<&CControlBase::m_tipWidth>{}},
    {L"process-msg", kit::IntField<&CControlBase::m_processMsg>{}},
    {L"shortcut", &CControlBase::ApplyShortcut},
    {L"cursor", &CControlBase::ApplyCursor},
    {L"duimsg", &CControlBase::ApplyDuiMsg},
};

HRESULT CControlBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CDuiObject>(*this, kAttributes, name, value, loading);
}

// Only a positive number disables: "true" leaves the control enabled.
HRESULT CControlBase::ApplyDisable(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  // Only a positive number disables: "2" disables, while "0" or "-1" re-enables.
  SetDisabledFlag(kit::ParseIntText(value) > 0 ? TRUE : FALSE);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyPos(const CString& value, BOOL loading) {
  return ApplyPositionSpec(value, loading);
}

HRESULT CControlBase::ApplyWidth(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_fixedWidth = kit::ParseIntText(value);
  CRect rc = m_bounds;
  // Only the right edge moves: left 10 and width "50" give right 60. The sum is taken in long long
  // so two large ints cannot overflow before ClampCoordinate.
  rc.right = ClampCoordinate(static_cast<long long>(rc.left) + m_fixedWidth);
  SetBounds(rc);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyHeight(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_fixedHeight = kit::ParseIntText(value);
  CRect rc = m_bounds;
  // Same as width: top 20 and height "30" give bottom 50, and the top stays.
  rc.bottom = ClampCoordinate(static_cast<long long>(rc.top) + m_fixedHeight);
  SetBounds(rc);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyMenuPos(const CString& value, BOOL loading) {
  return ApplyMenuPosAttribute(value, loading);
}

HRESULT CControlBase::ApplyShortcut(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  // ParseShortcut writes both the key and the modifier mask.
  ParseShortcut(m_shortcutKey, value, m_shortcutModifiers);
  return HandledResult(loading);
}

// A name outside the table keeps the cursor and still counts as handled.
HRESULT CControlBase::ApplyCursor(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  for (const CursorEntry& entry : kCursors) {
    if (value == entry.name) {
      // The loop stops at the first match, so at most one cursor is loaded.
      m_cursor = ::LoadCursorW(nullptr, entry.systemCursor);
      break;
    }
  }
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyDuiMsg(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  int start = 0;
  // Tokenize sets start to -1 after the last token, and the check runs before the body, so the
  // final empty result is never applied. For example, "mousemove|keydown" sets two flags, and
  // unknown words are ignored.
  for (CString name = value.Tokenize(L"|", start); start >= 0; name = value.Tokenize(L"|", start)) {
    EnableEventReport(name);
  }
  return HandledResult(loading);
}

// Only switches flags on and never clears one. Repeating a name is harmless, and FALSE means the
// name is not in kReports.
BOOL CControlBase::EnableEventReport(CString name) {
  for (const ReportEntry& entry : kReports) {
    if (name == entry.name) {
      m_report.*entry.flag = TRUE;
      return TRUE;
    }
  }
  return FALSE;
}
