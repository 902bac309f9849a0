// Root of everything in the kit that holds controls or is one: dialogs, popups, panels and
// every control. An object has a numeric id, a name, a rectangle and an optional event
// handler, reads its attributes from an XML element, and receives the events and repaint
// requests of its children.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "kit/AttributeTable.h"
#include "kit/KitLibraries.h"
#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Lifetime.h"

class CControlBase;
class CDuiHandler;
class CDuiObject;
class XmlNodeHandle;

class CDuiObject : public virtual Lifetime {
 protected:
  // First, so that it goes last: the libraries outlive everything the object holds.
  KitLibraries::Use m_libraryUse;
  UINT m_id;
  CString m_name;
  // In the client coordinates of the host window; for the children of a scrolling panel,
  // in the panel's content coordinates.
  CRect m_bounds;
  // Not owned: the kit owns listed handlers, and dropping one leaves this reading NULL.
  WeakRef<CDuiHandler> m_handler;
  // Ids of new objects: starts at 1000 and counts up (process-wide, UI thread only).
  static UINT s_nextObjectId;

 public:
  CDuiObject();
  // References read NULL from here on (see Lifetime).
  virtual ~CDuiObject() { EndReach(); }
  CDuiObject(const CDuiObject&) = delete;
  CDuiObject& operator=(const CDuiObject&) = delete;

  // Attributes
  CString GetObjectName() const { return m_name; }
  UINT GetObjectId() const { return m_id; }
  CDuiHandler* GetHandler() const { return m_handler.Get(); }
  WeakRef<CDuiObject> GetRef() { return WeakRef<CDuiObject>(this); }
  // The kit the object was built under (DuiSystem::CurrentGeneration; a control takes its
  // parent's): its reports and timer events go to that kit only, and nowhere once it is
  // released, whatever kit runs by then. 0: built without a kit.
  unsigned GetKitGeneration() const { return LifetimeRecord().generation; }

  // Operations
  // Attaches handler to this object and the object to the handler. FALSE for NULL.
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
  // The dialog template id a dialog's window was created on; 0 for anything else.
  virtual UINT GetWindowTemplateId() const { return 0; }
  // control and its descendants are about to leave the tree: a window drops every
  // pointer it keeps to them (its focus control, for a dialog).
  virtual void OnControlRemoving(CControlBase* control) { (void)control; }
  // The control of this window that holds the keyboard focus; NULL when none does.
  virtual CControlBase* GetWindowFocusControl() const { return nullptr; }
  virtual void SetWindowFocusControl(CControlBase* control) { (void)control; }
  // The window's tooltip: shows text over rc (client coordinates) for owner; width 0
  // lets the tooltip choose its width.
  virtual void ShowWindowTooltip(CControlBase* owner, const CString& text, CRect rc, int width) {
    (void)owner, (void)text, (void)rc, (void)width;
  }
  virtual void HideWindowTooltip() {}
  // The id of the control whose tip the window shows; 0 for none.
  virtual void SetWindowTooltipOwner(UINT id) { (void)id; }
  virtual UINT GetWindowTooltipOwner() const { return 0; }

  // The control with that id (or name) among the object's controls at any depth; a window
  // searches its body controls, then its own controls. NULL when there is none.
  virtual CControlBase* SearchControlById(UINT id) { (void)id; return nullptr; }
  virtual CControlBase* SearchControlByName(const CString& name) { (void)name; return nullptr; }
  // The controls of the window's own list that sibling controls search for their partners
  // (a radio group): a dialog's "body" controls, a popup's controls. NULL for anything
  // else; the children of a control are its own.
  virtual const std::vector<CControlBase*>* GetWindowControls() const { return nullptr; }

 protected:
  // The code of a handled attribute.
  static HRESULT HandledResult(BOOL loading) { return loading ? 1 : 0; }

 private:
  static const kit::AttributeRow<CDuiObject> kAttributes[];
};
