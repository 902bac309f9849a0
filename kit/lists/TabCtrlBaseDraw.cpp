// Layout of the strip, its drawing, the page drawing and the slide between pages.
//
// The strip is rendered into the control's image cache as six bands, each the size of the
// strip: bands 0, 1 and 2 hold it in the normal, hover and selected look, bands 3 to 5 a
// clean copy of them without tab buttons. A horizontal strip's bands are rows, a vertical
// strip's columns. Every paint composes the strip from band 0 with the hovered tab's
// entry from band 1 and the current tab's from band 2, so hover, clicks and button states
// cost block copies, not a new render.
#include <algorithm>
#include <climits>
#include <memory>

#include "kit/DrawUtils.h"
#include "kit/DuiPanel.h"
#include "kit/lists/TabCtrlBase.h"

// The GDI+ objects of one render.
struct CTabCtrlBase::StripPaint {
  Gdiplus::Graphics graphics;
  std::unique_ptr<Gdiplus::Font> font;
  Gdiplus::StringFormat format;

  explicit StripPaint(HDC dc) : graphics(dc), format(0, LANG_NEUTRAL) {}
};

// ---------------------------------------------------------------------------------------
// Layout

void CTabCtrlBase::PlaceTabButton(TabEntry& tab, int spanWidth, int spanHeight) {
  if (m_buttonImage.image == nullptr) return;
  const int rx = tab.tabRect.left - m_bounds.left;
  const int ry = tab.tabRect.top - m_bounds.top;
  int left;
  int top;
  if (m_buttonPosCount >= 2) {
    left = rx + ResolveEdgeTerm(spanWidth, 0, &m_buttonPos[0]);
    top = ry + 3 + ResolveEdgeTerm(spanHeight, 0, &m_buttonPos[1]);
  } else {
    left = rx + spanWidth - m_buttonImage.width - 3;
    top = ry + 6;
  }
  tab.buttonRect = CRect(left, top, left + m_buttonImage.width, top + m_buttonImage.height);
}

// A tab's stored width (as the insert made it) and its image height fill in the sizes
// that are still 0.
void CTabCtrlBase::LayoutTabs(BOOL appending) {
  const BOOL vertical = m_tabType == 1;
  const BOOL hasSeparator = m_separatorImage.image != nullptr;
  int x = m_bounds.left + m_insetLeft;
  int y = m_bounds.top + m_insetTop;
  const size_t count = m_tabs.size();
  for (size_t i = 0; i < count; ++i) {
    TabEntry& tab = m_tabs[i];
    const BOOL separatorDue = hasSeparator && i + 1 < count && i < m_separatorRects.size();
    if (!appending && !tab.visible) {
      tab.tabRect = CRect();
      tab.buttonRect = CRect();
      if (i < m_separatorRects.size()) m_separatorRects[i] = CRect();
      continue;
    }
    const int storedWidth = tab.tabRect.Width();
    if (!vertical) {
      if (m_itemWidth == 0) m_itemWidth = storedWidth;
      if (m_tabHeight == 0) m_tabHeight = tab.frameHeight;
      tab.tabRect = CRect(x, y, x + m_itemWidth, y + m_tabHeight);
      PlaceTabButton(tab, m_itemWidth, m_tabHeight);
      x += m_itemWidth;
      if (separatorDue) {
        m_separatorRects[i] = CRect(x, y, x + m_separatorImage.width, y + m_separatorImage.height);
        x += m_separatorImage.width;
      }
    } else {
      if (m_itemHeight == 0) m_itemHeight = tab.frameHeight;
      if (m_tabWidth == 0) m_tabWidth = storedWidth;
      tab.tabRect = CRect(x, y, x + m_tabWidth, y + m_itemHeight);
      PlaceTabButton(tab, m_tabWidth, m_itemHeight);
      y += m_itemHeight;
      if (separatorDue) {
        m_separatorRects[i] = CRect(x, y, x + m_separatorImage.width, y + m_separatorImage.height);
        y += m_separatorImage.height;
      }
    }
    if (appending) tab.buttonState = 0;
  }
}

void CTabCtrlBase::RefreshTabLayout() {
  LayoutTabs(FALSE);
  RepairTabIndices();
  ShowCurrentPage(FALSE, TRUE);
  RequestRedraw(TRUE, FALSE);
}

// An empty strip has nothing to repair: a control built without tabs keeps tab 0 as its
// current tab for the first one that comes.
void CTabCtrlBase::RepairTabIndices() {
  const int count = GetTabCount();
  if (count > 0 && m_currentTab >= count) {
    m_currentTab = -1;
    for (int i = count - 1; i >= 0; --i) {
      if (m_tabs[i].visible && !m_tabs[i].outlink) {
        m_currentTab = i;
        break;
      }
    }
  }
  if (count > 0 && m_hoverTab >= count) m_hoverTab = -1;
}

void CTabCtrlBase::RefitItemSize(BOOL relayout) {
  if (m_tabType == 1) {
    SetItemHeight(m_itemHeightSetting, m_itemHeightMin, relayout);
  } else {
    SetItemWidth(m_itemWidthSetting, m_itemWidthMin, relayout);
  }
}

// The tab size a fit gives: the setting, or with a minimum the share of the strip each
// tab gets (hidden tabs counted), never below the minimum.
void CTabCtrlBase::FitItemSize(int& size, int setting, int minimum, long long span, BOOL relayout) {
  if (m_tabs.empty()) return;
  int fitted = setting;
  if (minimum > 0) {
    const long long per = span / GetTabCount();
    fitted = per < minimum ? minimum : static_cast<int>(std::min<long long>(setting, per));
  }
  if (fitted == size) return;
  size = fitted;
  if (relayout) RefreshTabLayout();
}

void CTabCtrlBase::SetItemWidth(int width, int minimum, BOOL relayout) {
  m_itemWidthSetting = width;
  m_itemWidthMin = minimum;
  const long long span = static_cast<long long>(m_bounds.right) - m_insetRight - m_insetLeft - m_bounds.left;
  FitItemSize(m_itemWidth, width, minimum, span, relayout);
}

void CTabCtrlBase::SetItemHeight(int height, int minimum, BOOL relayout) {
  m_itemHeightSetting = height;
  m_itemHeightMin = minimum;
  const long long span = static_cast<long long>(m_bounds.bottom) - m_insetBottom - m_insetTop - m_bounds.top;
  FitItemSize(m_itemHeight, height, minimum, span, relayout);
}

void CTabCtrlBase::ApplyBounds(CRect rc) {
  m_bounds = rc;
  RefitItemSize(FALSE);
  RefreshTabLayout();
}

// Hides the pages without touching the strip: the control's own flag stays.
void CTabCtrlBase::SetVisibleFlag(BOOL show) {
  if (m_tabs.empty()) return;
  for (size_t i = 0; i < m_tabs.size(); ++i) {
    if (CDuiPanel* page = m_tabs[i].page) page->SetVisibleFlag(show && static_cast<int>(i) == m_currentTab);
  }
}

// ---------------------------------------------------------------------------------------
// The strip

void CTabCtrlBase::DrawContent(CDC* pDC, CRect rcUpdate) {
  if (m_tabType == 1) {
    DrawVerticalStrip(pDC, rcUpdate);
  } else {
    DrawHorizontalStrip(pDC, rcUpdate);
  }
}

void CTabCtrlBase::DrawHorizontalStrip(CDC* pDC, CRect) { DrawStrip(pDC, FALSE); }

void CTabCtrlBase::DrawVerticalStrip(CDC* pDC, CRect) { DrawStrip(pDC, TRUE); }

// A strip without thickness or length draws nothing and makes no cache.
void CTabCtrlBase::DrawStrip(CDC* pDC, BOOL vertical) {
  const int band = vertical ? m_tabWidth : m_tabHeight;
  const int length = vertical ? m_bounds.Height() : m_bounds.Width();
  if (pDC == nullptr || band <= 0 || length <= 0 || static_cast<long long>(band) * 6 > INT_MAX) return;
  if (!m_imageCurrent || GetImageCacheDC() == nullptr) RenderBands(pDC, vertical, band);
  CDC* cache = GetImageCacheDC();
  if (cache == nullptr) return;
  if (m_buttonImage.image != nullptr) DrawTabButtons(cache, vertical, band);
  ComposeStrip(pDC, cache, vertical, band);
}

void CTabCtrlBase::RenderBands(CDC* pDC, BOOL vertical, int band) {
  const int W = m_bounds.Width();
  const int H = m_bounds.Height();
  PrepareImageCache(vertical ? 6 * band : W, vertical ? H : 6 * band, pDC);
  CDC* cache = GetImageCacheDC();
  if (cache == nullptr) return;

  StripPaint paint(cache->GetSafeHdc());
  paint.font = kit::lists::MakePixelFont(m_fontFace, m_fontSize, m_fontStyle);
  paint.graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  paint.format.SetAlignment(kit::lists::HorizontalAlignment(m_align));
  paint.format.SetLineAlignment(kit::lists::VerticalAlignment(m_valign));
  paint.format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

  const BOOL hasSeparator = m_separatorImage.image != nullptr;
  const size_t count = m_tabs.size();
  // The strip runs on past the control's end when its tabs do not fit, and the band ends
  // with the control: the tabs wholly past it are never seen, so a strip of thousands of
  // tabs renders the few in view, not every title three times.
  const int length = vertical ? H : W;
  for (int s = 0; s < 3; ++s) {
    const int bandX = vertical ? s * band : 0;
    const int bandY = vertical ? 0 : s * band;
    cache->BitBlt(bandX, bandY, vertical ? band : W, vertical ? H : band, pDC, m_bounds.left, m_bounds.top, SRCCOPY);
    int x = m_insetLeft + bandX;
    int y = m_insetTop + bandY;
    for (size_t i = 0; i < count; ++i) {
      TabEntry& tab = m_tabs[i];
      if (!tab.visible) continue;
      if ((vertical ? y : x) >= length) break;
      PaintTab(paint, tab, s, x, y, vertical);
      const BOOL separatorDue = hasSeparator && i + 1 < count;
      if (!vertical) {
        x += tab.tabRect.Width();
        if (separatorDue) {
          paint.graphics.DrawImage(m_separatorImage.image.get(), Gdiplus::Rect(x, y, m_separatorImage.width,
                                                                               tab.tabRect.Height()));
          x += m_separatorImage.width;
        }
      } else {
        y += tab.tabRect.Height();
        if (separatorDue) {
          paint.graphics.DrawImage(m_separatorImage.image.get(), Gdiplus::Rect(x, y, tab.tabRect.Width(),
                                                                               m_separatorImage.height));
          y += m_separatorImage.height;
        }
      }
    }
  }
  // The clean copy that tab buttons are drawn over on every paint.
  if (vertical) {
    cache->BitBlt(3 * band, 0, 3 * band, H, cache, 0, 0, SRCCOPY);
  } else {
    cache->BitBlt(0, 3 * band, W, 3 * band, cache, 0, 0, SRCCOPY);
  }
}

void CTabCtrlBase::PaintTab(StripPaint& paint, TabEntry& tab, int band, int x, int y, BOOL vertical) {
  Gdiplus::Graphics& graphics = paint.graphics;
  const int spanWidth = vertical ? m_tabWidth : m_itemWidth;
  const int spanHeight = vertical ? m_itemHeight : m_tabHeight;
  const int fw = tab.frameWidth;
  const int fh = tab.frameHeight;
  int xo = m_align == ALIGN_CENTER ? (spanWidth - fw) / 2 : m_align == ALIGN_RIGHT ? spanWidth - fw : 0;
  int yo = m_valign == VALIGN_MIDDLE ? (spanHeight - fh) / 2 : m_valign == VALIGN_BOTTOM ? spanHeight - fh : 0;
  // A titled tab puts its image first: above the title, or left of it in a vertical strip.
  if (!tab.title.IsEmpty()) (vertical ? xo : yo) = 0;

  if (tab.image != nullptr) {
    const int frame = tab.frameCount == 1 ? 0 : band;
    graphics.DrawImage(tab.image.get(), Gdiplus::Rect(x + xo, y + yo, fw, fh), frame * fw, 0, fw, fh,
                       Gdiplus::UnitPixel);
  } else if (m_image.image != nullptr && tab.imageIndex != -1) {
    if (m_tabImageMode == 0) {
      graphics.DrawImage(m_image.image.get(), Gdiplus::Rect(x + xo, y + yo, fw, fh), tab.imageIndex * fw, 0, fw, fh,
                         Gdiplus::UnitPixel);
    } else if (m_tabImageMode == 2) {
      DrawNineGridImageWithBorders(CRect(x, y, x + spanWidth, y + spanHeight), m_nineGridLeft, m_nineGridTop,
                                   &graphics, m_image.image.get(), band * m_image.width, m_image.width,
                                   m_image.height, m_nineGridRight, m_nineGridBottom);
    }
  }

  const int tw = tab.tabRect.Width();
  const int th = tab.tabRect.Height();
  if (m_hoverImage.image != nullptr && band >= 1) {
    const int hw = m_hoverImage.width;
    const int hh = m_hoverImage.height;
    const int hx = vertical ? x : x + std::max(0, (tw - hw) / 2);
    const int hy = vertical ? y + std::max(0, (th - hh) / 2) : y;
    graphics.DrawImage(m_hoverImage.image.get(), Gdiplus::Rect(hx, hy, hw, hh), (band - 1) * hw, 0, hw, hh,
                       Gdiplus::UnitPixel);
  }

  if (tab.title.IsEmpty()) return;
  Gdiplus::ARGB color = m_textColor;
  if (band == 1 && m_hoverTextColor != 0) color = m_hoverTextColor;
  if (band == 2 && m_pushTextColor != 0) color = m_pushTextColor;
  const BOOL hasButton = m_buttonImage.image != nullptr;
  CRect layout;
  if (!vertical) {
    const int width = tw - (hasButton ? m_buttonImage.width : 0);
    layout = m_tabHeight <= fh ? CRect(x, y, x + width, y + m_tabHeight)
                               : CRect(x, y + fh + 1, x + width, y + m_tabHeight);
  } else {
    const int height = th - (hasButton ? m_buttonImage.height : 0);
    layout = m_tabWidth <= fw ? CRect(x, y, x + m_tabWidth, y + height)
                              : CRect(x + fw + 1, y, x + m_tabWidth, y + height);
  }
  CSize extent;
  MeasureStringExtentNoWrap(paint.font.get(), extent, tab.title);
  tab.titleClipped = extent.cx > layout.Width() ? TRUE : FALSE;
  Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
  const Gdiplus::RectF rect(static_cast<Gdiplus::REAL>(layout.left), static_cast<Gdiplus::REAL>(layout.top),
                            static_cast<Gdiplus::REAL>(layout.Width()), static_cast<Gdiplus::REAL>(layout.Height()));
  DrawShownString(graphics, tab.title, paint.font.get(), rect, &paint.format, &brush);
}

// Buttons look the same in all three bands; only the tab behind them differs.
void CTabCtrlBase::DrawTabButtons(CDC* cache, BOOL vertical, int band) {
  const CSize size = GetImageCacheSize();
  if (vertical) {
    cache->BitBlt(0, 0, 3 * band, size.cy, cache, 3 * band, 0, SRCCOPY);
  } else {
    cache->BitBlt(0, 0, size.cx, 3 * band, cache, 0, 3 * band, SRCCOPY);
  }
  Gdiplus::Graphics graphics(cache->GetSafeHdc());
  const int bw = m_buttonImage.width;
  const int bh = m_buttonImage.height;
  const long length = vertical ? size.cy : size.cx;
  for (int s = 0; s < 3; ++s) {
    for (const TabEntry& tab : m_tabs) {
      if (tab.buttonRect.IsRectEmpty() || (vertical ? tab.buttonRect.top : tab.buttonRect.left) >= length) continue;
      const int state = std::clamp(tab.buttonState, 0, 2);
      const int left = tab.buttonRect.left + (vertical ? s * band : 0);
      const int top = tab.buttonRect.top + (vertical ? 0 : s * band);
      graphics.DrawImage(m_buttonImage.image.get(), Gdiplus::Rect(left, top, bw, bh), state * bw, 0, bw, bh,
                         Gdiplus::UnitPixel);
    }
  }
}

void CTabCtrlBase::ComposeStrip(CDC* pDC, CDC* cache, BOOL vertical, int band) {
  const int L = m_bounds.left;
  const int T = m_bounds.top;
  if (vertical) {
    pDC->BitBlt(L, T, band, m_bounds.Height(), cache, 0, 0, SRCCOPY);
  } else {
    pDC->BitBlt(L, T, m_bounds.Width(), band, cache, 0, 0, SRCCOPY);
  }
  auto copyEntry = [&](int index, int fromBand) {
    const CRect& r = m_tabs[index].tabRect;
    const int dx = vertical ? fromBand * band : 0;
    const int dy = vertical ? 0 : fromBand * band;
    pDC->BitBlt(r.left, r.top, r.Width(), r.Height(), cache, r.left - L + dx, r.top - T + dy, SRCCOPY);
  };
  if (IsValidTab(m_hoverTab)) copyEntry(m_hoverTab, 1);
  if (vertical) BeforeCurrentEntryComposed();
  if (IsValidTab(m_currentTab)) copyEntry(m_currentTab, 2);
}

// ---------------------------------------------------------------------------------------
// Pages and the slide

BOOL CTabCtrlBase::DrawChildren(CDC* pDC, CRect rcUpdate) {
  if (!m_running) return CControlBaseFont::DrawChildren(pDC, rcUpdate);
  return DrawSlide(pDC, rcUpdate);
}

int CTabCtrlBase::ClampSlideOffset(int offset, int span) { return std::clamp(offset, -std::max(span, 0), std::max(span, 0)); }

// One frame of the slide, from one reading of its state: the previous page moved by the
// offset, and the current page entering beside it. Both are drawn in memory DCs in the
// target's coordinates and copied in parts.
BOOL CTabCtrlBase::DrawSlide(CDC* pDC, CRect rcUpdate) {
  const int previous = m_previousTab;
  const int current = m_currentTab;
  if (!IsValidTab(previous) || !IsValidTab(current)) return FALSE;
  CDuiPanel* previousPage = m_tabs[previous].page;
  CDuiPanel* currentPage = m_tabs[current].page;
  if (previousPage == nullptr || currentPage == nullptr || previousPage == currentPage || pDC == nullptr) {
    return CControlBaseFont::DrawChildren(pDC, rcUpdate);
  }
  const BOOL vertical = m_tabType == 1;
  const int L = m_bounds.left;
  const int T = m_bounds.top;
  const int W = m_bounds.Width();
  const int H = m_bounds.Height();
  const int d = ClampSlideOffset(vertical ? m_slideOffsetY : m_slideOffsetX, vertical ? H : W);

  // The pages are drawn in the window's coordinates, into surfaces that hold only the part
  // of each page that slides into the part of the control the window shows.
  CRect shown = GetShownPart(pDC);
  shown.OffsetRect(L, T);
  const int span = vertical ? H : W;
  auto source = [&](int shift) {
    CRect area = shown;
    area.OffsetRect(vertical ? 0 : shift, vertical ? shift : 0);
    // A page that shows nothing of itself still needs a surface to be drawn into.
    return area.IntersectRect(CRect(area), m_bounds) ? area : shown;
  };
  const CRect leavingArea = source(d);
  const CRect enteringArea = source(d > 0 ? d - span : d + span);
  ControlImageSurface leaving;
  ControlImageSurface entering;
  if (shown.IsRectEmpty() || !leaving.Cover(leavingArea, pDC, this) || !entering.Cover(enteringArea, pDC, this)) {
    return CControlBaseFont::DrawChildren(pDC, rcUpdate);
  }
  CDC* first = leaving.GetDC();
  CDC* second = entering.GetDC();
  first->BitBlt(L, T, W, H, pDC, L, T, SRCCOPY);
  second->BitBlt(L, T, W, H, pDC, L, T, SRCCOPY);

  previousPage->SetVisibleAndRedraw(TRUE);
  currentPage->SetVisibleAndRedraw(FALSE);
  previousPage->DrawTree(first, rcUpdate);
  const int bottom = m_bounds.bottom;
  const int right = m_bounds.right;
  if (!vertical) {
    const int p = previousPage->GetBounds().top;
    if (d > 0) {
      pDC->BitBlt(L, p, W - d, bottom - p, first, L + d, p, SRCCOPY);
    } else {
      pDC->BitBlt(L - d, p, W + d, bottom - p, first, L, p, SRCCOPY);
    }
  } else {
    const int q = previousPage->GetBounds().left;
    if (d > 0) {
      pDC->BitBlt(q, T, right - q, H - d, first, q, T + d, SRCCOPY);
    } else {
      pDC->BitBlt(q, T - d, right - q, H + d, first, q, T, SRCCOPY);
    }
  }

  previousPage->SetVisibleAndRedraw(FALSE);
  currentPage->SetVisibleAndRedraw(TRUE);
  currentPage->DrawTree(second, rcUpdate);
  if (!vertical) {
    const int p = currentPage->GetBounds().top;
    if (d > 0) {
      pDC->BitBlt(L + W - d, p, d, bottom - p, second, L, p, SRCCOPY);
    } else if (d < 0) {
      pDC->BitBlt(L, p, -d, bottom - p, second, L + W + d, p, SRCCOPY);
    }
  } else {
    const int q = previousPage->GetBounds().left;
    if (d > 0) {
      pDC->BitBlt(q, T + H - d, right - q, d, second, q, T, SRCCOPY);
    } else if (d < 0) {
      pDC->BitBlt(q, T, right - q, -d, second, q, T + H + d, SRCCOPY);
    }
  }
  return TRUE;
}

// A slide needs the page it leaves: a handler may have deleted it during the press.
void CTabCtrlBase::StartSlide() {
  m_slideOffsetX = 0;
  m_slideOffsetY = 0;
  m_running = (IsValidTab(m_previousTab) && m_previousTab != m_currentTab) ? TRUE : FALSE;
}

// One step of the slide, on the UI thread (the dialog's animation tick). A step is at
// least one pixel, so a strip narrower than the step count still ends its slide.
BOOL CTabCtrlBase::HandleTimerTick() {
  if (!m_running || m_previousTab == -1) return FALSE;
  const BOOL vertical = m_tabType == 1;
  const int span = vertical ? m_bounds.Height() : m_bounds.Width();
  const int steps = std::max(1, m_animateCount);
  const int step = std::max(1, span / steps);
  int& offset = vertical ? m_slideOffsetY : m_slideOffsetX;
  if (m_currentTab > m_previousTab) {
    offset = static_cast<int>(std::min<long long>(static_cast<long long>(offset) + step, INT_MAX));
    if (offset >= span) m_running = FALSE;
  } else {
    offset = static_cast<int>(std::max<long long>(static_cast<long long>(offset) - step, INT_MIN));
    if (static_cast<long long>(offset) + span <= 0) m_running = FALSE;
  }
  RequestRedraw(FALSE, FALSE);
  return TRUE;
}
