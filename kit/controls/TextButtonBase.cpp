#include "kit/controls/TextButtonBase.h"

#include "kit/ColorText.h"
#include "kit/DuiSystem.h"

const CTextButtonBase::ColorAttribute CTextButtonBase::kColorAttributes[] = {
    {L"crtext", TEXT_STATE_NORMAL},
    {L"crhover", TEXT_STATE_HOVER},
    {L"crpush", TEXT_STATE_PRESSED},
    {L"crdisable", TEXT_STATE_DISABLED},
};

CTextButtonBase::CTextButtonBase(HWND host, CDuiObject* parent, const TextButtonColors& colors)
    : CControlBaseFont(host, parent),
      m_colors{colors.text, colors.hover, colors.pressed, colors.disabled} {}

CTextButtonBase::CTextButtonBase(HWND host, CDuiObject* parent, UINT id, CRect rc, CString title,
                                 const TextButtonColors& colors, BOOL visible, BOOL disabled)
    : CControlBaseFont(host, parent, id, rc, title, visible, disabled, TRUE, CString(), 12, 0),
      m_colors{colors.text, colors.hover, colors.pressed, colors.disabled} {}

HRESULT CTextButtonBase::ApplyAttribute(CString name, CString value, BOOL loading) {
  HRESULT result = CControlBaseFont::ApplyAttribute(name, value, loading);
  if (result != E_FAIL) return result;
  for (const ColorAttribute& entry : kColorAttributes) {
    if (name == entry.name) {
      ParseColorText(value, m_colors[entry.look], m_colors[entry.look]);
      return 1;
    }
  }
  return E_FAIL;
}

BOOL CTextButtonBase::ChangeState(int state) {
  if (state == m_state) return FALSE;
  m_state = state;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

void CTextButtonBase::ApplyDisabledLook(BOOL disable) {
  if (disable == m_disable) return;
  m_disable = disable;
  ChangeState(disable ? TEXT_STATE_DISABLED : TEXT_STATE_NORMAL);
}

CString CTextButtonBase::ExpandText(const CString& value) {
  CString text = value;
  DuiSystem::ObtainInstance()->ExpandStringReferences(text);
  return text;
}
