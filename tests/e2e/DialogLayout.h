// Where a dialog places a named control, worked out from the dialog's XML the way the kit
// lays it out: each "pos" inside its parent control's rectangle, starting from the
// dialog's client area. Popups ("popup" files) are laid out alike. The kit's controls are drawn into the dialog rather than being
// windows, so this is how a test or tool from outside finds the point to click.
//
// Scrolled content is not followed: the answer is the rectangle before any scrolling.
#pragma once

#include <windows.h>

#include <string>

#include "platform/CString.h"
#include "platform/Geometry.h"

namespace e2e {

class DialogLayout {
  std::string m_xml;
  CString m_title;

 public:
  // Attributes
  // The window text the dialog gets, string references expanded (after LoadFromPackage).
  const CString& GetTitle() const { return m_title; }

  // Operations
  void SetXml(const std::string& utf8) { m_xml = utf8; }
  // The dialog's XML from the UI package file, by its "xml" entry name ("dlg_main").
  bool LoadFromPackage(const CString& packagePath, LPCWSTR dialogName);
  // The centre of the named control of the dialog shown in window, in screen coordinates.
  bool FindOnScreen(HWND window, const CString& name, POINT& screen) const;
  // An attribute of the named control, or of its index-th child element when index is not
  // negative; "" when there is no such element or attribute.
  CString GetAttribute(const CString& name, LPCWSTR attribute, int index = -1) const;
  // The control's rectangle in client coordinates of a dialog whose client area is
  // client; an empty rectangle when no control has that name or a "pos" cannot be read.
  CRect FindControl(const CString& name, const CRect& client) const;
};

}  // namespace e2e
