// The attributes every control understands, and the report names of "duimsg".
#include <shlwapi.h>

#include <cwchar>

#include "kit/ColorText.h"
#include "kit/ControlBase.h"
#include "kit/DuiSystem.h"

namespace {

// A flag attribute: a positive number or the exact text "true".
BOOL ParseFlag(const CString& value) {
  return (StrToIntW(value) > 0 || value == L"true") ? TRUE : FALSE;
}

struct CursorEntry {
  LPCWSTR name;
  LPCWSTR systemCursor;
};

const CursorEntry kCursors[] = {
    {L"arrow", IDC_ARROW},   {L"wait", IDC_WAIT},     {L"cross", IDC_CROSS},
    {L"sizewe", IDC_SIZEWE}, {L"sizens", IDC_SIZENS}, {L"hand", IDC_HAND},
    {L"help", IDC_HELP},
};

struct ReportEntry {
  LPCWSTR name;
  BOOL EventReportFlags::*flag;
};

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

CString ExpandReferences(const CString& value) {
  CString text = value;
  DuiSystem::ObtainInstance()->ExpandStringReferences(text);
  return text;
}

}  // namespace

const kit::AttributeRow<CControlBase> CControlBase::kAttributes[] = {
    {L"show", &CControlBase::ApplyShow},
    {L"sub-show", &CControlBase::ApplySubShow},
    {L"disable", &CControlBase::ApplyDisable},
    {L"response", &CControlBase::ApplyResponse},
    {L"tabstop", &CControlBase::ApplyTabStop},
    {L"pos", &CControlBase::ApplyPos},
    {L"width", &CControlBase::ApplyWidth},
    {L"height", &CControlBase::ApplyHeight},
    {L"menupos", &CControlBase::ApplyMenuPos},
    {L"action", &CControlBase::ApplyAction},
    {L"taskmsg", &CControlBase::ApplyTaskMsg},
    {L"img-ecm", &CControlBase::ApplyImageEcm},
    {L"tip", &CControlBase::ApplyTip},
    {L"tip-width", &CControlBase::ApplyTipWidth},
    {L"process-msg", &CControlBase::ApplyProcessMsg},
    {L"shortcut", &CControlBase::ApplyShortcut},
    {L"cursor", &CControlBase::ApplyCursor},
    {L"duimsg", &CControlBase::ApplyDuiMsg},
};

HRESULT CControlBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  const HRESULT result = CDuiObject::ApplyAttribute(name, value, loading);
  return result != E_FAIL ? result : kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

HRESULT CControlBase::ApplyShow(const CString& value, BOOL loading) {
  m_show = ParseFlag(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplySubShow(const CString& value, BOOL loading) {
  m_subShow = ParseFlag(value);
  return HandledResult(loading);
}

// Only a positive number disables: "true" leaves the control enabled.
HRESULT CControlBase::ApplyDisable(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  SetDisabledFlag(StrToIntW(value) > 0 ? TRUE : FALSE);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyResponse(const CString& value, BOOL loading) {
  m_response = ParseFlag(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyTabStop(const CString& value, BOOL loading) {
  m_tabStop = ParseFlag(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyPos(const CString& value, BOOL loading) {
  return ApplyPositionSpec(value, loading);
}

HRESULT CControlBase::ApplyWidth(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_fixedWidth = _wtol(value);
  CRect rc = m_bounds;
  rc.right = ClampCoordinate(static_cast<long long>(rc.left) + m_fixedWidth);
  SetBounds(rc);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyHeight(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  m_fixedHeight = _wtol(value);
  CRect rc = m_bounds;
  rc.bottom = ClampCoordinate(static_cast<long long>(rc.top) + m_fixedHeight);
  SetBounds(rc);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyMenuPos(const CString& value, BOOL loading) {
  return ApplyMenuPosAttribute(value, loading);
}

HRESULT CControlBase::ApplyAction(const CString& value, BOOL loading) {
  m_action = ExpandReferences(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyTaskMsg(const CString& value, BOOL loading) {
  m_taskMsg = StrToIntW(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyImageEcm(const CString& value, BOOL loading) {
  m_imageEcm = StrToIntW(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyTip(const CString& value, BOOL loading) {
  m_tip = ExpandReferences(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyTipWidth(const CString& value, BOOL loading) {
  m_tipWidth = StrToIntW(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyProcessMsg(const CString& value, BOOL loading) {
  m_processMsg = StrToIntW(value);
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyShortcut(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  ParseShortcut(m_shortcutKey, value, m_shortcutModifiers);
  return HandledResult(loading);
}

// A name outside the table keeps the cursor and still counts as handled.
HRESULT CControlBase::ApplyCursor(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  for (const CursorEntry& entry : kCursors) {
    if (value == entry.name) {
      m_cursor = ::LoadCursorW(nullptr, entry.systemCursor);
      break;
    }
  }
  return HandledResult(loading);
}

HRESULT CControlBase::ApplyDuiMsg(const CString& value, BOOL loading) {
  if (value.IsEmpty()) return E_FAIL;
  int start = 0;
  for (CString name = value.Tokenize(L"|", start); start >= 0; name = value.Tokenize(L"|", start)) {
    EnableEventReport(name);
  }
  return HandledResult(loading);
}

BOOL CControlBase::EnableEventReport(CString name) {
  for (const ReportEntry& entry : kReports) {
    if (name == entry.name) {
      m_report.*entry.flag = TRUE;
      return TRUE;
    }
  }
  return FALSE;
}
