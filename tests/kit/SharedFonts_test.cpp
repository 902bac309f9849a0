// Fonts shared by face, pixel size and style while the kit runs GDI+.
#include <memory>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/DuiSystem.h"
#include "kit/SharedFonts.h"

namespace {

// Once the kit runs, ObtainFont hands out one shared font per face, pixel size and style. The same
// three values return the same pointer and leave `own` empty, so four distinct ones make a count
// of 4.
TEST(SharedFonts, OneFontPerFaceSizeAndStyleWhileTheKitRuns) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
  kit.Start();
  std::unique_ptr<Gdiplus::Font> own;
  Gdiplus::Font* normal = kit::ObtainFont(L"Tahoma", 12, 0, own);
  EXPECT_EQ(nullptr, own) << "the kit keeps it";
  EXPECT_EQ(normal, kit::ObtainFont(L"Tahoma", 12, 0, own));
  EXPECT_NE(normal, kit::ObtainFont(L"Tahoma", 13, 0, own));
  EXPECT_NE(normal, kit::ObtainFont(L"Tahoma", 12, Gdiplus::FontStyleBold, own));
  EXPECT_NE(normal, kit::ObtainFont(L"Arial", 12, 0, own));
  EXPECT_EQ(4u, kit::GetSharedFontCount());

  // Released with GDI+: nothing outlives the kit.
  DuiSystem::DestroyInstance();
  // Releasing the kit empties the shared set.
  EXPECT_EQ(0u, kit::GetSharedFontCount());
}

TEST(SharedFonts, WithoutTheKitEveryCallerOwnsItsFont) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
  {
    std::unique_ptr<Gdiplus::Font> own;
    Gdiplus::Font* font = kit::ObtainFont(L"Tahoma", 12, 0, own);
    EXPECT_EQ(own.get(), font);
    EXPECT_EQ(0u, kit::GetSharedFontCount());
  }
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
