/*
 * Sets up the root object: each construction takes the next id from a process-wide counter and
 * records the current kit generation. BindHandler links object and handler both ways, and
 * LoadFromXmlNode applies an element's attributes through ApplyAttribute, holding "pos" back to
 * the end before calling OnAttributesApplied.
 */
#include "kit/DuiObject.h"

#include <shlwapi.h>

#include "kit/ControlBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"

UINT CDuiObject::s_nextObjectId = 1000;

CDuiObject::CDuiObject() : m_id(s_nextObjectId++) { LifetimeRecord().generation = DuiSystem::CurrentGeneration(); }

BOOL CDuiObject::BindHandler(CDuiHandler* handler) {
  if (handler == nullptr) return FALSE;
  // Held as a weak reference, so a dropped handler leaves GetHandler reading NULL.
  m_handler = handler->GetRef();
  handler->AttachObject(this);
  return TRUE;
}

BOOL CDuiObject::MatchIdOrName(const CString& name, const CControlBase* control, UINT id) {
  // Both id and name must be given, although either one matching is enough.
  if (id == 0 || name.IsEmpty() || control == nullptr) return FALSE;
  return (control->GetObjectId() == id || control->GetObjectName() == name) ? TRUE : FALSE;
}

BOOL CDuiObject::MatchesTag(LPCTSTR tag) const {
  (void)tag;
  return FALSE;
}

LRESULT CDuiObject::OnChildEvent(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT CDuiObject::OnChildRedraw(CRect, BOOL, CControlBase*) { return 0; }

// The root of every table: the names all objects have.
const kit::AttributeRow<CDuiObject> CDuiObject::kAttributes[] = {
    {L"id", kit::IntField<&CDuiObject::m_id>{}},
    {L"name", kit::RawTextField<&CDuiObject::m_name>{}},
};

HRESULT CDuiObject::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeRow(*this, kAttributes, name, value, loading);
}

BOOL CDuiObject::LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) {
  (void)loadChildren;
  // "pos" waits for the end so that it sees "width" and "height" wherever they stand;
  // a later "pos" replaces an earlier one.
  CString position;
  for (XmlAttributeHandle attribute = element.GetFirstAttribute(); attribute.IsValid();
       attribute = attribute.GetNext()) {
    CString name = attribute.GetName();
    CString value = attribute.GetValue();
    if (name == L"pos") {
      position = value;
    } else {
      ApplyAttribute(name, value, TRUE);
    }
  }
  // An empty "pos" value counts as absent and is never applied.
  if (!position.IsEmpty()) ApplyAttribute(L"pos", position, TRUE);
  // Runs after "pos", so overrides see the final bounds.
  OnAttributesApplied();
  return TRUE;
}
