// Sections: construction, attributes, cells, drawing, input.
#include "kit/controls/SelectBox.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "kit/ColorText.h"
#include "kit/ControlEvent.h"
#include "kit/DuiSystem.h"
#include "kit/XmlAccess.h"
#include "kit/IntText.h"

namespace {

// Cell sizes divide by the column and row counts, so neither may fall below one.
int AtLeastOne(int value) {
  return value < 1 ? 1 : value;
}

// Blends color over the pixels of rc within clip, as a GDI+ solid brush fills it. A box
// holds up to its capacity of cells, each filled on two layers: through GDI+ ten thousand
// cells took seconds, blended here they take a few milliseconds.
void BlendRect(DWORD* pixels, int stride, CRect rc, const CRect& clip, Gdiplus::ARGB color) {
  if (!rc.IntersectRect(rc, clip)) return;
  const DWORD alpha = color >> 24;
  if (alpha == 0) return;
  const DWORD keep = 255 - alpha;
  auto mix = [&](DWORD under, int shift) {
    return (((color >> shift) & 0xFF) * alpha + ((under >> shift) & 0xFF) * keep + 127) / 255 << shift;
  };
  for (int y = rc.top; y < rc.bottom; ++y) {
    DWORD* at = pixels + static_cast<size_t>(y) * stride + rc.left;
    for (int x = rc.left; x < rc.right; ++x, ++at) {
      *at = alpha == 255 ? color : (0xFF000000u | mix(*at, 16) | mix(*at, 8) | mix(*at, 0));
    }
  }
}

// GDI+ draws the box's lines, pictures and frames through a bitmap of PixelFormat32bppRGB
// over the cache's pixels. Such a bitmap blends over what lies beneath as if it were opaque,
// which suits a plain dialog (what GDI draws there carries alpha 0), but it writes no alpha
// of its own (0 under Wine): in a layered popup that is a hole, showing and taking what lies
// beneath. So before GDI+ draws, every pixel's alpha is set to a mark it never writes into
// such a bitmap; afterwards a pixel still marked was not drawn and gets its own alpha back,
// and every other one was drawn by the box and is made opaque.
class DrawnPixels {
 public:
  DrawnPixels(DWORD* pixels, size_t count) : m_pixels(pixels), m_alphas(count) {
    for (size_t i = 0; i < count; ++i) {
      m_alphas[i] = static_cast<BYTE>(pixels[i] >> 24);
      pixels[i] = (pixels[i] & 0x00FFFFFFu) | kMark;
    }
  }
  DrawnPixels(const DrawnPixels&) = delete;
  DrawnPixels& operator=(const DrawnPixels&) = delete;

  // Once GDI+ has flushed what it drew.
  void MakeDrawnOpaque() {
    for (size_t i = 0; i < m_alphas.size(); ++i) {
      DWORD& pixel = m_pixels[i];
      pixel = (pixel & 0xFF000000u) == kMark ? (pixel & 0x00FFFFFFu) | DWORD(m_alphas[i]) << 24 : pixel | 0xFF000000u;
    }
  }

 private:
  static constexpr DWORD kMark = 0x01000000u;
  DWORD* m_pixels;
  std::vector<BYTE> m_alphas;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

CSelectBox::CSelectBox(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}

CSelectBox::CSelectBox(HWND host, CDuiObject* parent, UINT id, CRect rc, int columns, int rows,
                       BOOL imageMode, Gdiplus::ARGB gridColor, Gdiplus::ARGB hoverColor,
                       Gdiplus::ARGB selectColor, BOOL visible)
    : CControlBase(host, parent, id, rc, visible, FALSE, TRUE),
      m_imageMode(imageMode),
      m_columns(AtLeastOne(columns)),
      m_rows(AtLeastOne(rows)),
      m_gridColor(gridColor),
      m_hoverColor(hoverColor),
      m_selectColor(selectColor) {}

int CSelectBox::GetCapacity() const {
  const long long cells = static_cast<long long>(m_columns) * m_rows;
  return cells > INT_MAX ? INT_MAX : static_cast<int>(cells);
}

const ImageSlot* CSelectBox::GetCellImage(int index) const {
  if (index < 0 || index >= GetImageCount()) return nullptr;
  return &m_images[static_cast<size_t>(index)];
}

BOOL CSelectBox::MatchesTag(LPCTSTR tag) const {
  return (tag != nullptr && wcscmp(tag, GetFactoryTag()) == 0) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Attributes

// All answer 1 whether loading or not.
const kit::AttributeRow<CSelectBox> CSelectBox::kAttributes[] = {
    {L"image", kit::NumberFlagField<&CSelectBox::m_imageMode, kit::kAnswerOne>{}},
    {L"crframe", kit::ColorField<&CSelectBox::m_gridColor, kit::kAnswerOne>{}},
    {L"crhover", kit::ColorField<&CSelectBox::m_hoverColor, kit::kAnswerOne>{}},
    {L"crselect", kit::ColorField<&CSelectBox::m_selectColor, kit::kAnswerOne>{}},
    {L"col", &CSelectBox::ApplyColumns},
    {L"row", &CSelectBox::ApplyRows},
};

HRESULT CSelectBox::ApplyAttribute(CString name, CString value, BOOL loading) {
  return kit::ApplyAttributeAfter<CControlBase>(*this, kAttributes, name, value, loading);
}

// Below one cell counts as one.
HRESULT CSelectBox::ApplyColumns(const CString& value, BOOL) {
  m_columns = AtLeastOne(kit::ParseIntText(value));
  return 1;
}

HRESULT CSelectBox::ApplyRows(const CString& value, BOOL) {
  m_rows = AtLeastOne(kit::ParseIntText(value));
  return 1;
}

// "col" and "row" come as attributes, so the capacity is fixed before the items arrive.
// Items past it are not loaded. Many items may name one picture: each name or resource is
// found and decoded once for the load, and the box asks for one redraw for all its cells.
BOOL CSelectBox::LoadFromXmlNode(XmlNodeHandle node, BOOL bLoadChildren) {
  if (!CDuiObject::LoadFromXmlNode(node, bLoadChildren)) return FALSE;
  if (!node.IsValid()) return TRUE;
  kit::PictureShare pictures;
  std::unordered_map<UINT, ImageSlot> resources;
  BOOL added = FALSE;
  for (XmlNodeHandle item = node.GetChild(L"item"); item.IsValid();
       item = item.GetNextSiblingNamed(L"item")) {
    CString image = item.GetAttribute(L"image").GetValue();
    if (!image.IsEmpty()) {
      // The box shows pictures even when this one does not load.
      m_imageMode = TRUE;
      if (GetImageCount() >= GetCapacity()) continue;
      if (image.Left(5) == L"skin:") image = DuiSystem::LookupSkinImageIfAny(image);
      ImageSlot slot;
      if (image.Find(L'.') >= 0) {
        slot.LoadFile(image, m_imageEcm, 1, &pictures);
      } else {
        const UINT id = static_cast<UINT>(kit::ParseIntText(image));
        auto found = resources.find(id);
        if (found == resources.end()) {
          ImageSlot resource;
          if (!resource.LoadResource(id, L"PNG", m_imageEcm, 1)) resource.LoadResource(id, L"BMP", m_imageEcm, 1);
          found = resources.emplace(id, std::move(resource)).first;
        }
        slot = found->second;
      }
      if (slot.image == nullptr) continue;
      m_images.push_back(std::move(slot));
      added = TRUE;
      continue;
    }
    const CString color = item.GetAttribute(L"color").GetValue();
    if (color.IsEmpty() || static_cast<int>(m_colors.size()) >= GetCapacity()) continue;
    Gdiplus::ARGB argb = 0;
    ParseColorText(color, argb, 0);
    m_colors.push_back(argb);
    added = TRUE;
  }
  if (added) RedrawWithFreshImage();
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Cells

void CSelectBox::RedrawWithFreshImage() {
  if (m_show && m_parent != nullptr) m_parent->OnChildRedraw(m_bounds, TRUE, this);
}

BOOL CSelectBox::AddImageFromResource(UINT id, CString type) {
  if (GetImageCount() >= GetCapacity()) return FALSE;
  ImageSlot slot;
  if (!slot.LoadResource(id, type, m_imageEcm, 1)) return FALSE;
  m_images.push_back(std::move(slot));
  RedrawWithFreshImage();
  return TRUE;
}

BOOL CSelectBox::LoadCellImage(CString file, int index) {
  if (index >= 0 && index < GetImageCount()) {
    const BOOL loaded = m_images[static_cast<size_t>(index)].LoadFile(file, m_imageEcm, 1);
    RedrawWithFreshImage();
    return loaded;
  }
  if (index != -1 || GetImageCount() >= GetCapacity()) return FALSE;
  ImageSlot slot;
  if (!slot.LoadFile(file, m_imageEcm, 1)) return FALSE;
  m_images.push_back(std::move(slot));
  RedrawWithFreshImage();
  return TRUE;
}

BOOL CSelectBox::AddColor(Gdiplus::ARGB color) {
  if (static_cast<int>(m_colors.size()) >= GetCapacity()) return FALSE;
  m_colors.push_back(color);
  RedrawWithFreshImage();
  return TRUE;
}

BOOL CSelectBox::SetColors(const Gdiplus::ARGB* colors, int count) {
  m_colors.clear();
  const int taken = colors == nullptr ? 0 : std::clamp(count, 0, GetCapacity());
  m_colors.assign(colors, colors + taken);
  m_imageCurrent = FALSE;
  return TRUE;
}

BOOL CSelectBox::IsCellFilled(int index) const {
  if (index < 0) return FALSE;
  if (m_imageMode) return index < GetImageCount() && m_images[static_cast<size_t>(index)].image != nullptr;
  return index < static_cast<int>(m_colors.size());
}

// ---------------------------------------------------------------------------------------
// Drawing

CSelectBox::Grid CSelectBox::ComputeGrid() const {
  Grid grid;
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  grid.cellWidth = width / m_columns;
  grid.cellHeight = height / m_rows;
  grid.x0 = (width - m_columns * grid.cellWidth) / 2;
  grid.y0 = (height - m_rows * grid.cellHeight) / 2;
  return grid;
}

// The cache holds three layers of the control's size stacked downwards: 0 the normal look,
// 1 every filled cell hovered, 2 every cell selected. Drawing copies layer 0 and then
// single cells of the other two.
void CSelectBox::DrawContent(CDC* pDC, CRect) {
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  if (pDC == nullptr || width <= 0 || height <= 0 || height > INT_MAX / 3) return;
  const Grid grid = ComputeGrid();
  if (!m_imageCurrent || GetImageCacheDC() == nullptr) {
    // The layers are drawn straight into the cache's pixels (see PaintLayers).
    if (m_imageCache.GetDibPixels() == nullptr || m_imageCache.GetWidth() != width ||
        m_imageCache.GetHeight() != 3 * height) {
      if (!m_imageCache.CreateDib(width, 3 * height, pDC, this)) return;
    }
    m_imageCurrent = TRUE;
    CDC* cache = GetImageCacheDC();
    cache->BitBlt(0, 0, width, height, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    ::GdiFlush();
    PaintLayers(grid);
  }
  CDC* cache = GetImageCacheDC();
  if (cache == nullptr) return;
  // Only the control's own rectangle: a pixel more would show the top row of layer 1.
  pDC->BitBlt(m_bounds.left, m_bounds.top, width, height, cache, 0, 0, SRCCOPY);
  if (!grid.IsUsable()) return;

  auto copyCell = [&](int column, int row, int layer) {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return;
    const int x = grid.x0 + column * grid.cellWidth;
    const int y = grid.y0 + row * grid.cellHeight;
    pDC->BitBlt(m_bounds.left + x, m_bounds.top + y, grid.cellWidth, grid.cellHeight, cache, x,
                layer * height + y, SRCCOPY);
  };
  copyCell(m_selectColumn, m_selectRow, 2);
  copyCell(m_hoverColumn, m_hoverRow, 1);
}

// Drawn into the pixels of the cache's DIB: GDI+ draws there in memory (a graphics object
// over a window's DC took a third of a millisecond a call), and the fills of the cells are
// blended here.
void CSelectBox::PaintLayers(const Grid& grid) {
  const int width = m_bounds.Width();
  const int height = m_bounds.Height();
  DWORD* pixels = m_imageCache.GetDibPixels();
  if (pixels == nullptr) return;
  const int cw = grid.cellWidth;
  const int ch = grid.cellHeight;
  const size_t layer = static_cast<size_t>(width) * static_cast<size_t>(height);
  Gdiplus::Bitmap canvas(width, 3 * height, width * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(pixels));
  Gdiplus::Graphics graphics(&canvas);
  DrawnPixels drawnNormal(pixels, layer);
  // When the size divides evenly the far grid lines would fall one pixel outside the
  // control; they are kept on its last column and row instead, and the cell contents stop
  // short of them so that every cell keeps a visible frame.
  const int lineRight = std::min(grid.x0 + m_columns * cw, width - 1);
  const int lineBottom = std::min(grid.y0 + m_rows * ch, height - 1);
  // Cells 0 to filled - 1 show a picture or a colour (an empty picture cell draws none).
  const int filled = std::min(m_imageMode ? GetImageCount() : static_cast<int>(m_colors.size()), GetCapacity());
  // Only cells of the last column or row can reach past the far grid lines; GDI+ clips
  // every call while a clip is set, so the others are drawn without one.
  auto atFarEdge = [&](int column, int row) { return column == m_columns - 1 || row == m_rows - 1; };
  auto content = [&](int k, int layer) {
    const int x = grid.x0 + (k % m_columns) * cw + 1;
    const int y = layer * height + grid.y0 + (k / m_columns) * ch + 1;
    return CRect(x, y, x + cw - 1, y + ch - 1);
  };
  if (grid.IsUsable()) {
    Gdiplus::Pen gridPen{Gdiplus::Color(m_gridColor), 1.0f};
    for (int j = 0; j <= m_rows; ++j) {
      const int y = std::min(grid.y0 + j * ch, lineBottom);
      graphics.DrawLine(&gridPen, grid.x0, y, lineRight, y);
    }
    for (int i = 0; i <= m_columns; ++i) {
      const int x = std::min(grid.x0 + i * cw, lineRight);
      graphics.DrawLine(&gridPen, x, grid.y0, x, lineBottom);
    }
    if (cw > 1 && ch > 1) {
      const Gdiplus::Rect farClip(0, 0, lineRight, lineBottom);
      const CRect clip(0, 0, lineRight, lineBottom);
      for (int k = 0; k < filled; ++k) {
        const CRect rc = content(k, 0);
        if (m_imageMode) {
          Gdiplus::Image* image = m_images[static_cast<size_t>(k)].image.get();
          if (image == nullptr) continue;
          const bool edge = atFarEdge(k % m_columns, k / m_columns);
          if (edge) graphics.SetClip(farClip);
          graphics.DrawImage(image, Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()));
          if (edge) graphics.ResetClip();
        } else {
          BlendRect(pixels, width, rc, clip, m_colors[static_cast<size_t>(k)]);
        }
      }
    }
  }
  graphics.Flush(Gdiplus::FlushIntentionSync);
  drawnNormal.MakeDrawnOpaque();
  std::copy(pixels, pixels + layer, pixels + layer);
  std::copy(pixels, pixels + layer, pixels + 2 * layer);
  if (!grid.IsUsable() || cw < 2 || ch < 2) return;

  const CRect hoverClip(0, height, lineRight, height + lineBottom);
  for (int k = 0; k < filled; ++k) {
    if (IsCellFilled(k)) BlendRect(pixels, width, content(k, 1), hoverClip, m_hoverColor);
  }

  const Gdiplus::Rect selectClip(0, 2 * height, lineRight, lineBottom);
  const int pen = m_imageMode ? 2 : 1;
  Gdiplus::Pen selectPen{Gdiplus::Color(m_selectColor), static_cast<Gdiplus::REAL>(pen)};
  if (cw - pen - 1 <= 0 || ch - pen - 1 <= 0) return;
  DrawnPixels drawnSelected(pixels + 2 * layer, layer);
  for (int row = 0; row < m_rows; ++row) {
    for (int column = 0; column < m_columns; ++column) {
      const bool edge = atFarEdge(column, row);
      if (edge) graphics.SetClip(selectClip);
      graphics.DrawRectangle(&selectPen, grid.x0 + column * cw + pen, 2 * height + grid.y0 + row * ch + pen,
                             cw - pen - 1, ch - pen - 1);
      if (edge) graphics.ResetClip();
    }
  }
  graphics.Flush(Gdiplus::FlushIntentionSync);
  drawnSelected.MakeDrawnOpaque();
}

// ---------------------------------------------------------------------------------------
// Input

BOOL CSelectBox::HandleMouseMove(UINT, CPoint point) {
  if (m_disable) return FALSE;
  const Grid grid = ComputeGrid();
  int column = -1;
  int row = -1;
  if (grid.IsUsable()) {
    const int left = m_bounds.left + grid.x0;
    const int top = m_bounds.top + grid.y0;
    if (point.x >= left && point.x < left + m_columns * grid.cellWidth && point.y >= top &&
        point.y < top + m_rows * grid.cellHeight) {
      column = (point.x - left) / grid.cellWidth;
      row = (point.y - top) / grid.cellHeight;
      // The selected cell keeps its selected look under the mouse.
      if (column == m_selectColumn && row == m_selectRow) column = row = -1;
    }
  }
  if (column == m_hoverColumn && row == m_hoverRow) return FALSE;
  m_hoverColumn = column;
  m_hoverRow = row;
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}

BOOL CSelectBox::HandleLeftButtonDown(UINT, CPoint point) {
  if (m_disable || !m_bounds.PtInRect(point)) return FALSE;
  if (m_hoverColumn < 0 || m_hoverRow < 0) return FALSE;
  const int index = m_hoverColumn + m_columns * m_hoverRow;
  // A colour cell beyond the last colour has nothing to report: the click is ignored.
  if (!m_imageMode && index >= static_cast<int>(m_colors.size())) return FALSE;

  const BOOL selectionChanged = (m_hoverColumn != m_selectColumn || m_hoverRow != m_selectRow) ? TRUE : FALSE;
  m_selectColumn = m_hoverColumn;
  m_selectRow = m_hoverRow;
  m_hoverColumn = m_hoverRow = -1;
  if (selectionChanged) {
    SelectBoxChoice choice;
    choice.index = index;
    if (m_imageMode) {
      choice.kind = SelectBoxChoice::kPicture;
      choice.color = 0xFF000000;
      m_selectedImage = index;
    } else {
      choice.kind = SelectBoxChoice::kColor;
      choice.color = m_colors[static_cast<size_t>(index)];
      m_selectedColor = choice.color;
    }
    ReportToParent(EVENT_PRESS, 0, reinterpret_cast<LPARAM>(&choice));
  }
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}
