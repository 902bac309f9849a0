#include "kit/ComposedLooks.h"

#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/DeviceContext.h"
#include "platform/GdiObject.h"

namespace kit {

namespace {

// A look larger than this is composed by nobody: a frame that big is a window's background,
// drawn once a paint, and its pixels would crowd out a thousand buttons' looks.
constexpr int kMaxLookPixels = 256 * 1024;
// Pixels of all composed looks together (16 MiB), and looks remembered, composed or asked
// for once; past either, the look used longest ago goes.
constexpr int kMaxComposedPixels = 4 * 1024 * 1024;
constexpr size_t kMaxLooks = 4096;
// The canvas a look is composed on reaches from the device's origin to the look's far
// corner (see Compose): up to a large screen's worth, made for a moment.
constexpr int kMaxCanvasPixels = 4096 * 2160;

struct LookKey {
  Gdiplus::Image* picture;
  std::vector<int> recipe;  // the caller's, then the size and the graphics' settings

  bool operator<(const LookKey& other) const {
    return picture != other.picture ? picture < other.picture : recipe < other.recipe;
  }
};

// A look asked for once has no pixels yet.
struct Look {
  LookKey key;
  std::vector<DWORD> pixels;  // premultiplied, top-down; the bitmap draws from them
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
};

struct LookTable {
  std::mutex lock;
  std::list<Look> looks;  // the most recently drawn first
  std::map<LookKey, std::list<Look>::iterator> byKey;
  // Every shared picture alive, with how many looks it has here.
  std::unordered_map<Gdiplus::Image*, size_t> pictures;
  size_t heldPixels = 0;

  void Erase(std::list<Look>::iterator look) {
    heldPixels -= look->pixels.size();
    auto picture = pictures.find(look->key.picture);
    if (picture != pictures.end()) --picture->second;
    byKey.erase(look->key);
    looks.erase(look);
  }
  void Trim() {
    while (!looks.empty() && (looks.size() > kMaxLooks || heldPixels > size_t(kMaxComposedPixels))) {
      Erase(std::prev(looks.end()));
    }
  }
};

// Never destroyed: pictures freed while the process ends still find it. Its bitmaps go
// before GDI+ does, which ReleaseComposedLooks sees to.
LookTable& Table() {
  static LookTable* table = new LookTable;
  return *table;
}

std::atomic<bool> g_composing{true};

// Composed pixels blend onto the target as the parts did only when the target's graphics
// maps a pixel to a pixel and blends rather than copies (a copy would also copy the clear
// pixels around the parts).
bool BlendsPixelForPixel(Gdiplus::Graphics& graphics) {
  if (graphics.GetCompositingMode() != Gdiplus::CompositingModeSourceOver) return false;
  if (graphics.GetPageScale() != 1.0f) return false;
  const Gdiplus::Unit unit = graphics.GetPageUnit();
  if (unit != Gdiplus::UnitDisplay && unit != Gdiplus::UnitPixel) return false;
  Gdiplus::Matrix transform;
  if (graphics.GetTransform(&transform) != Gdiplus::Ok || !transform.IsIdentity()) return false;
  // Nor may the device context move or scale what is drawn: its pixels are the graphics'.
  const HDC hdc = graphics.GetHDC();
  if (hdc == nullptr) return false;
  POINT viewport = {}, window = {};
  const bool plain = ::GetMapMode(hdc) == MM_TEXT && ::GetGraphicsMode(hdc) == GM_COMPATIBLE &&
                     ::GetViewportOrgEx(hdc, &viewport) && ::GetWindowOrgEx(hdc, &window) && viewport.x == 0 &&
                     viewport.y == 0 && window.x == 0 && window.y == 0;
  graphics.ReleaseHDC(hdc);
  return plain;
}

// The clipping of graphics as a rectangle in pixels: empty when it clips nothing. False for
// clipping of any other shape.
bool ClipRectOf(Gdiplus::Graphics& graphics, CRect& clip) {
  clip.SetRectEmpty();
  Gdiplus::Region region;
  if (graphics.GetClip(&region) != Gdiplus::Ok) return false;
  if (region.IsInfinite(&graphics)) return true;
  Gdiplus::Matrix identity;
  if (region.GetRegionScansCount(&identity) != 1) return false;
  Gdiplus::Rect bounds;
  region.GetBounds(&bounds, &graphics);
  clip.SetRect(bounds.X, bounds.Y, bounds.GetRight(), bounds.GetBottom());
  return !clip.IsRectEmpty();
}

// The look drawn by compose onto clear pixels, through a graphics of the same settings and
// clipping as the target's, on a device context over a 32-bit DIB as the controls' caches
// are: every part lands there blended onto nothing, which leaves its premultiplied pixels
// as they are. GDI+ samples a scaled part from where its pixels lie on the device (a look
// drawn a little further on comes out a shade different here and there), so the canvas
// reaches from the device's origin to the target's far corner, and the parts land on it
// where they land on the target.
bool Compose(Look& look, Gdiplus::Graphics& target, const CRect& area, const CRect& clip,
             const std::function<void(Gdiplus::Graphics&)>& compose) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = area.right;
  info.bmiHeader.biHeight = -area.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CBitmap dib;
  if (!dib.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) || bits == nullptr) {
    return false;
  }
  {
    CMemoryDC canvas;
    if (canvas.GetSafeHdc() == nullptr) return false;
    canvas.SelectObject(&dib);
    Gdiplus::Graphics graphics(canvas.GetSafeHdc());
    graphics.SetInterpolationMode(target.GetInterpolationMode());
    graphics.SetPixelOffsetMode(target.GetPixelOffsetMode());
    graphics.SetCompositingQuality(target.GetCompositingQuality());
    if (!clip.IsRectEmpty()) graphics.SetClip(Gdiplus::Rect(clip.left, clip.top, clip.Width(), clip.Height()));
    compose(graphics);
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  ::GdiFlush();
  const int width = area.Width();
  const int height = area.Height();
  look.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const DWORD* row = static_cast<const DWORD*>(bits) + size_t(area.top + y) * size_t(area.right) + area.left;
    std::memcpy(&look.pixels[size_t(y) * size_t(width)], row, size_t(width) * sizeof(DWORD));
  }
  look.bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB,
                                                  reinterpret_cast<BYTE*>(look.pixels.data()));
  if (look.bitmap->GetLastStatus() != Gdiplus::Ok) {
    look.bitmap.reset();
    look.pixels.clear();
    return false;
  }
  return true;
}

}  // namespace

bool DrawComposedLook(Gdiplus::Graphics& graphics, Gdiplus::Image* picture, std::vector<int> recipe,
                      const CRect& target, const std::function<void(Gdiplus::Graphics&)>& compose) {
  const int width = target.Width();
  const int height = target.Height();
  if (!g_composing.load() || picture == nullptr || width <= 0 || height <= 0 || target.left < 0 || target.top < 0 ||
      width > kMaxLookPixels / height || target.right > kMaxCanvasPixels / target.bottom) {
    return false;
  }
  CRect clip;
  if (!BlendsPixelForPixel(graphics) || !ClipRectOf(graphics, clip)) return false;
  recipe.insert(recipe.end(), {target.left, target.top, width, height, int(graphics.GetInterpolationMode()),
                               int(graphics.GetPixelOffsetMode()), int(graphics.GetCompositingQuality()), clip.left,
                               clip.top, clip.right, clip.bottom});
  LookTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto picturesLooks = table.pictures.find(picture);
  if (picturesLooks == table.pictures.end()) return false;
  LookKey key{picture, std::move(recipe)};
  auto found = table.byKey.find(key);
  if (found == table.byKey.end()) {
    table.looks.push_front(Look{std::move(key), {}, nullptr});
    table.byKey.emplace(table.looks.front().key, table.looks.begin());
    ++picturesLooks->second;
    table.Trim();
    return false;
  }
  auto look = found->second;
  table.looks.splice(table.looks.begin(), table.looks, look);
  if (look->bitmap == nullptr) {
    if (!Compose(*look, graphics, target, clip, compose)) return false;
    table.heldPixels += look->pixels.size();
  }
  graphics.DrawImage(look->bitmap.get(), Gdiplus::Rect(target.left, target.top, width, height), 0, 0, width, height,
                     Gdiplus::UnitPixel);
  table.Trim();
  return true;
}

void AdmitComposedPicture(Gdiplus::Image* picture) {
  if (picture == nullptr) return;
  LookTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.pictures[picture] = 0;
}

void ForgetComposedPicture(Gdiplus::Image* picture) {
  LookTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.pictures.find(picture);
  if (found == table.pictures.end()) return;
  if (found->second != 0) {
    for (auto look = table.looks.begin(); look != table.looks.end();) {
      auto next = std::next(look);
      if (look->key.picture == picture) table.Erase(look);
      look = next;
    }
  }
  table.pictures.erase(picture);
}

void ReleaseComposedLooks() {
  LookTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.byKey.clear();
  table.looks.clear();
  table.heldPixels = 0;
  for (auto& picture : table.pictures) picture.second = 0;
}

size_t CountComposedLooks() {
  LookTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  size_t composed = 0;
  for (const Look& look : table.looks) composed += look.bitmap != nullptr ? 1 : 0;
  return composed;
}

void SetComposedLooksForTest(bool compose) { g_composing.store(compose); }

}  // namespace kit
