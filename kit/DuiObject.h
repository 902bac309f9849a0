// Root of everything in the kit that holds controls or is one: dialogs, popups, panels and
// every control. An object has a numeric id, a name, a rectangle and an optional event
// handler, reads its attributes from an XML element, and receives the events and repaint
// requests of its children.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/CString.h"
#include "platform/Geometry.h"

class CControlBase;
class CDuiHandler;
class XmlNodeHandle;

class CDuiObject {
 protected:
  UINT m_id;
  CString m_name;
  // In the client coordinates of the host window; for the children of a scrolling panel,
  // in the panel's content coordinates.
  CRect m_bounds;
  CDuiHandler* m_handler = nullptr;  // not owned

  // Ids of new objects: starts at 1000 and counts up (process-wide, UI thread only).
  static UINT s_nextObjectId;

 public:
  CDuiObject();
  virtual ~CDuiObject() = default;
  CDuiObject(const CDuiObject&) = delete;
  CDuiObject& operator=(const CDuiObject&) = delete;

  // Attributes
  CString GetObjectName() const { return m_name; }
  UINT GetObjectId() const { return m_id; }
  CDuiHandler* GetHandler() const { return m_handler; }

  // Operations
  // Attaches handler to this object. FALSE for NULL.
  BOOL BindHandler(CDuiHandler* handler);
  // FALSE when id is 0 or name is empty; else whether control has that id or that name.
  static BOOL MatchIdOrName(const CString& name, const CControlBase* control, UINT id);

  // Overridables
  // TRUE for the class's own XML tag and that of its direct base control class (exact).
  virtual BOOL MatchesTag(LPCTSTR tag) const;
  virtual LPCTSTR GetTag() const { return nullptr; }
  virtual LPCTSTR GetBaseTag() const { return nullptr; }
  // A child reports a ControlEvent.
  virtual LRESULT OnChildEvent(UINT id, UINT event, WPARAM wParam, LPARAM lParam);
  // A child asks for rc to be repainted, its cached image refreshed first when asked.
  virtual LRESULT OnChildRedraw(CRect rc, BOOL refreshImage, CControlBase* child);
  // E_FAIL for a name no class in the chain handles; otherwise 1 while loading from XML
  // and 0 for a change made later.
  virtual HRESULT ApplyAttribute(CString name, CString value, BOOL loading);
  // Applies the element's attributes in document order, "pos" last. Containers build their
  // children afterwards when loadChildren is set. Always TRUE.
  virtual BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren);
  // Called once after all attributes of an element were applied.
  virtual BOOL OnAttributesApplied() { return TRUE; }
  virtual void SetBounds(CRect rc) { m_bounds = rc; }
  virtual CRect GetBounds() const { return m_bounds; }

  // Answered by the windows that hold controls (dialog, popup); an object that is not such
  // a window keeps the defaults.
  // The object that opened this dialog or popup; NULL for anything else.
  virtual CDuiObject* GetOwnerObject() const { return nullptr; }
  // The window of a dialog or popup; NULL for anything else.
  virtual HWND GetObjectWindow() const { return nullptr; }
  // control and its descendants are about to leave the tree: a window drops every
  // pointer it keeps to them (its focus control, for a dialog).
  virtual void OnControlRemoving(CControlBase* control) { (void)control; }
  // The controls of the window's own list that sibling controls search for their partners
  // (a radio group): a dialog's "body" controls, a popup's controls. NULL for anything
  // else; the children of a control are its own.
  virtual const std::vector<CControlBase*>* GetWindowControls() const { return nullptr; }

 protected:
  // The code of a handled attribute.
  static HRESULT HandledResult(BOOL loading) { return loading ? 1 : 0; }
};
