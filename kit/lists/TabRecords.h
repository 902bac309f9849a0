// One tab of a tab strip: its look, its place in the strip, its small button and the page
// panel it shows. Both tab controls keep these records by value, in strip order.
#pragma once

#include <windows.h>

#include "kit/DuiObject.h"
#include "kit/lists/ListSupport.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

class CDuiPanel;

struct TabEntry {
  BOOL visible = TRUE;
  // The tab's own image, shared by the copies of the record that a growing vector makes.
  kit::lists::SharedImage image;
  int frameWidth = 0;
  int frameHeight = 0;
  int frameCount = 3;   // frames side by side in the own image: normal, hover, selected
  int imageIndex = -1;  // frame of the control image shown instead; -1 none
  CRect tabRect;        // in the parent's coordinates
  CString title;
  CString action;
  int id = 0;
  CString name;  // also the page's name
  // Reports a press but never becomes the current tab.
  BOOL outlink = FALSE;
  CRect buttonRect;  // relative to the control's top-left corner
  int buttonState = 0;  // 0 normal, 1 hover, 2 pressed
  // The title did not fit the last time the strip was rendered.
  BOOL titleClipped = FALSE;
  WeakRef<CDuiPanel> page;  // a child of the control; NULL when no page could be made or once removed
  // The custom strip only: the tab whose entry shows in the selected look while this tab
  // is current; 0 for its own entry.
  int showIconNum = 0;
};
