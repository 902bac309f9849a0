// The records of the tree controls ("treectrl" and "treectrlvorsel"): one per column, one
// per node and one per cell of a node. Rectangles are in content coordinates: x from the
// control's left edge, y from the top of the first row.
//
// Node and cell images are shared: a record copied into the tree, or handed to
// SetSubItemInfo, keeps the same image alive, and the last holder frees it once.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

#include "kit/lists/ListSupport.h"
#include "platform/CString.h"
#include "platform/Geometry.h"

class CControlBase;

using SharedImage = std::shared_ptr<Gdiplus::Image>;

struct TreeColumnSpec {
  CRect headerRect;  // the column's x range, y from 0 to the row height
  CString title;     // kept; the trees draw no header row
  Gdiplus::ARGB color = 0xFF000000;  // kept; not drawn
  int width = -1;    // pixels; -1 takes the rest of the control's width
};

struct TreeCell {
  CRect rect;
  CString title;    // the first text line, or the only one
  CString content;  // the second text line
  int imageIndex = -1;  // frame of the control's own image; -1 for none
  SharedImage image;
  int imageWidth = 0;  // for a toggle cell, of one frame
  int imageHeight = 0;
  int frameCount = 0;  // frames of the own image of a toggle cell
  Gdiplus::ARGB color = 0xFF000000;  // 0: not set
  CString link;        // drawn instead of the title
  CString linkAction;  // action string run when the cell is pressed
  BOOL titleTruncated = FALSE;
  BOOL contentTruncated = FALSE;
  BOOL useTitleFont = FALSE;
  BOOL isToggle = FALSE;  // shows and flips its node's collapse state
  std::vector<CControlBase*> controls;  // children of the tree; listed here only
};

// Per-node positions that only the custom tree reads (pixels; -1 for none).
struct TreeNodeLayout {
  int imageLeftShow = 0;  // stored only
  int reserved[2] = {0, 0};
  int leftImageX = -1;
  int toggleX = -1;
  int checkBoxX = -1;
  int textX = -1;  // stored only
  int collapseX = -1;
  int hoverBandX = -1;
  int hoverBandWidth = -1;
};

struct TreeEntry : kit::lists::RowImages {
  int parentId = 0;  // 0: top level
  int id = 0;        // unique, never reused; 0 means no node
  CRect rowRect;
  CString key;       // the caller's key (XML "id"); need not be unique
  int check = -1;    // -1 no check box, 1 checked, any other value unchecked
  CRect checkRect;
  BOOL hasOwnColor = FALSE;
  Gdiplus::ARGB color = 0xFF000000;  // text colour of cells without one; 0: not set
  int hoverCell = -1;
  BOOL collapsed = FALSE;
  BOOL hidden = FALSE;  // an ancestor is collapsed
  TreeNodeLayout layout;
  std::vector<TreeCell> cells;  // cell k belongs to column k
};
