// "selectbox": a grid of cells to choose from, each a picture or a colour swatch. The cell
// under the mouse is highlighted; a press on a cell selects it and reports the choice to
// the parent as EVENT_PRESS with a SelectBoxChoice.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <vector>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/ImageSlot.h"

// What a press on a cell chose. Passed by pointer as the lParam of EVENT_PRESS and valid
// only during that call; the skin picker hands the same pointer on to its owner window.
struct SelectBoxChoice {
  enum Kind { kPicture = 0, kColor = 1 };
  int kind = kPicture;
  Gdiplus::ARGB color = 0xFF000000;  // the cell's colour; opaque black for a picture cell
  int index = -1;                    // column + columns x row
};

class CSelectBox : public CControlBase {
 protected:
  BOOL m_imageMode = FALSE;
  std::vector<ImageSlot> m_images;  // one per picture cell; a failed replacement stays empty
  std::vector<Gdiplus::ARGB> m_colors;
  // Never below 1: the cell size divides by them.
  int m_columns = 1;
  int m_rows = 1;
  Gdiplus::ARGB m_gridColor = 0xFE000000;
  Gdiplus::ARGB m_hoverColor = 0x80000000;
  Gdiplus::ARGB m_selectColor = 0xFEFFFFFF;
  int m_hoverColumn = -1;
  int m_hoverRow = -1;
  int m_selectColumn = -1;
  int m_selectRow = -1;
  int m_selectedImage = -1;
  Gdiplus::ARGB m_selectedColor = 0;

 public:
  // The form the control registry uses.
  CSelectBox(HWND host, CDuiObject* parent);
  // The form for select boxes that code builds: enabled and responding.
  CSelectBox(HWND host, CDuiObject* parent, UINT id, CRect rc, int columns, int rows, BOOL imageMode,
             Gdiplus::ARGB gridColor, Gdiplus::ARGB hoverColor, Gdiplus::ARGB selectColor, BOOL visible);
  ~CSelectBox() override = default;

  static LPCWSTR GetFactoryTag() { return L"selectbox"; }

  // Attributes
  BOOL IsImageMode() const { return m_imageMode; }
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  int GetCapacity() const;
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  const ImageSlot* GetCellImage(int index) const;
  const std::vector<Gdiplus::ARGB>& GetColors() const { return m_colors; }
  Gdiplus::ARGB GetGridColor() const { return m_gridColor; }
  Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
  Gdiplus::ARGB GetSelectColor() const { return m_selectColor; }
  CPoint GetHoverCell() const { return CPoint(m_hoverColumn, m_hoverRow); }
  CPoint GetSelectedCell() const { return CPoint(m_selectColumn, m_selectRow); }
  int GetSelectedImage() const { return m_selectedImage; }
  Gdiplus::ARGB GetSelectedColor() const { return m_selectedColor; }

  // Operations. The first three ask for a repaint with a fresh image after a change.
  // A picture resource of the program appended as the next cell; FALSE when full or when
  // the picture does not load.
  BOOL AddImageFromResource(UINT id, CString type);
  // index within the pictures replaces that picture (a failure leaves the cell empty);
  // -1 appends while there is room.
  BOOL LoadCellImage(CString file, int index);
  BOOL AddColor(Gdiplus::ARGB color);
  // All colours replaced by the first count of colors, at most the capacity. The look is
  // marked stale without a repaint request.
  BOOL SetColors(const Gdiplus::ARGB* colors, int count);

  // Overridables
  BOOL MatchesTag(LPCTSTR tag) const override;
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return nullptr; }
  HRESULT ApplyAttribute(CString name, CString value, BOOL loading) override;
  BOOL LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) override;
  void DrawContent(CDC* pDC, CRect rcUpdate) override;
  BOOL HandleMouseMove(UINT flags, CPoint point) override;
  BOOL HandleLeftButtonDown(UINT flags, CPoint point) override;

 private:
  // The grid centred in the control: cell size and the offset of its top-left corner.
  struct Grid {
    int cellWidth;
    int cellHeight;
    int x0;
    int y0;
    BOOL IsUsable() const { return cellWidth > 0 && cellHeight > 0; }
  };
  Grid ComputeGrid() const;
  // Whether cell k shows something: a picture in picture mode, a colour in colour mode.
  BOOL IsCellFilled(int index) const;
  void PaintLayers(const Grid& grid);
  void RedrawWithFreshImage();

  static const kit::AttributeRow<CSelectBox> kAttributes[];

  HRESULT ApplyColumns(const CString& value, BOOL loading);
  HRESULT ApplyRows(const CString& value, BOOL loading);
};
