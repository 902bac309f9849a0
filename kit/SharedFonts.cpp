/*
 * Keeps one GDI+ font per face, pixel size and style in a mutex-guarded map while the kit runs
 * GDI+, and otherwise makes each caller a font of its own. ObtainFont makes a shared font on its
 * first request and returns the same pointer afterwards; ReleaseSharedFonts empties the map, after
 * which every pointer handed out is dangling.
 */
#include "kit/SharedFonts.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "kit/DuiSystem.h"
#include "kit/StartupTrace.h"

namespace kit {

namespace {

using FontKey = std::tuple<std::wstring, int, int>;

struct FontTable {
  std::mutex lock;
  std::map<FontKey, std::unique_ptr<Gdiplus::Font>> fonts;
};

// Never destroyed: the fonts must go before GDI+ does, which ReleaseSharedFonts sees to,
// not the end of the process.
FontTable& Table() {
  static FontTable* table = new FontTable;
  return *table;
}

std::unique_ptr<Gdiplus::Font> MakeFont(const CString& face, int size, int style) {
  // Counts this font's making in the start-up trace.
  StartupSpan span(StartupSpanKind::CreateFont);
  const Gdiplus::FontFamily family(face);
  return std::make_unique<Gdiplus::Font>(&family, static_cast<Gdiplus::REAL>(size), style, Gdiplus::UnitPixel);
}

}  // namespace

Gdiplus::Font* ObtainFont(const CString& face, int size, int style, std::unique_ptr<Gdiplus::Font>& own) {
  if (!DuiSystem::IsGdiplusStarted()) {
    // The caller's own pointer holds this font, so it lives exactly as long as the caller keeps
    // it.
    own = MakeFont(face, size, style);
    return own.get();
  }
  FontTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // operator[] inserts an empty slot for a new key, which the next line fills; the face is copied
  // into the key.
  std::unique_ptr<Gdiplus::Font>& font = table.fonts[FontKey(std::wstring(face.GetString()), size, style)];
  if (!font) font = MakeFont(face, size, style);
  return font.get();
}

void ReleaseSharedFonts() {
  FontTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.fonts.clear();
}

size_t GetSharedFontCount() {
  FontTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.fonts.size();
}

}  // namespace kit
