/*
 * Exercises the kit's picture helpers by their results. Images decoded from files, byte blocks and
 * the resources of a copied module are checked for size and for sample pixels drawn onto a canvas.
 * Failing input must leave the caller's image, bitmap, size or icon as it was. Live GDI bitmap
 * counts taken before and after each block show that decoded bitmaps go with their CBitmap and
 * that a replaced bitmap is deleted. Headers declaring huge pictures must each be refused with one
 * logged ERROR, and the mean-colour and ARGB DIB section helpers are checked on hand-built
 * bitmaps, including sums past 32 bits.
 */
#include "kit/ImageFactory.h"

#include <gtest/gtest.h>

#include <string>

#include "KitFixture.h"
#include "PixelCanvas.h"
#include "platform/ResourceModule.h"
#include "tests/support/ResourceModuleCopy.h"
#include "tests/support/TestPaths.h"

namespace {

using platform::GdiHandleKind;
using platform::LiveGdiHandleCount;
using testsupport::DataFile;
using testsupport::Near;
using testsupport::PixelCanvas;

// Reads a fixture file whole; a missing file is a non-fatal failure and gives an empty string, so
// the test goes on with no bytes.
std::string FixtureBytes(LPCWSTR name) {
  std::string bytes;
  EXPECT_TRUE(testsupport::ReadFileBytes(DataFile(name), bytes)) << "fixture missing";
  return bytes;
}

// Views a std::string as the byte pointer and int length the byte-taking helpers ask for; Size
// narrows size_t to int.
const BYTE* Data(const std::string& bytes) { return reinterpret_cast<const BYTE*>(bytes.data()); }
int Size(const std::string& bytes) { return static_cast<int>(bytes.size()); }

// A PNG signature and header start followed by nonsense.
const std::string kCorrupt("\x89PNG\r\n\x1a\n\0\0\0\rIHDRgarbage-garbage-garbage", 36);

// The colour the fixture nine-frames.png has in frame f at block (column, row).
COLORREF FrameColor(int frame, int column, int row) {
  // Red steps by 80 per column, green by 80 per row and blue by 60 per frame: frame 1, column 1,
  // row 0 gives RGB(120, 40, 90).
  return RGB(40 + 80 * column, 40 + 80 * row, 30 + 60 * frame);
}

// Pixel of an image drawn 1:1 onto a canvas.
COLORREF ImagePixel(Gdiplus::Image* image, int x, int y) {
  // The canvas is the image's own size, so canvas pixel (x, y) is image pixel (x, y).
  PixelCanvas canvas(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
  Gdiplus::Graphics graphics(canvas.hdc());
  graphics.DrawImage(image, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
  // A synchronous flush makes GDI+ finish drawing before the canvas is read.
  graphics.Flush(Gdiplus::FlushIntentionSync);
  return canvas.At(x, y);
}

// Reads one pixel by selecting the bitmap into a memory DC; the selection lasts only as long as
// select.
COLORREF BitmapPixel(CBitmap& bitmap, int x, int y) {
  CMemoryDC dc;
  CScopedSelect select(dc, bitmap);
  return dc.GetPixel(x, y);
}

// Both settings of icm must decode the file; (45, 5) must be within 2 per channel of FrameColor(1,
// 1, 0), RGB(120, 40, 90).
TEST(ImageFactory, ImagesFromFilesAndBytes) {
  for (BOOL icm : {FALSE, TRUE}) {
    std::shared_ptr<Gdiplus::Image> image;
    ASSERT_TRUE(CreateImageFromFile(DataFile(L"images\\nine-frames.png"), icm, image));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(60u, image->GetWidth());
    EXPECT_EQ(60u, image->GetHeight());
    EXPECT_TRUE(Near(ImagePixel(image.get(), 45, 5), FrameColor(1, 1, 0), 2));
  }
  // The image keeps a copy of the block: the caller's buffer may go at once.
  std::shared_ptr<Gdiplus::Image> image;
  {
    std::string bytes = FixtureBytes(L"images\\rgb-3x2.bmp");
    ASSERT_TRUE(CreateImageFromBytes(Size(bytes), image, Data(bytes), FALSE));
    // Overwriting the bytes before the string dies shows that the image does not read the caller's
    // buffer later.
    bytes.assign(bytes.size(), '\0');
  }
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(3u, image->GetWidth());
  EXPECT_EQ(2u, image->GetHeight());
  EXPECT_TRUE(Near(ImagePixel(image.get(), 2, 1), RGB(160, 170, 180), 1));
}

// Corrupt, empty and missing files, and bad byte blocks (corrupt, zero or negative length, null
// pointer), must all fail without touching the caller's outputs.
TEST(ImageFactory, CorruptEmptyAndMissingInputFails) {
  testsupport::ScratchDir scratch;
  const CString corrupt = scratch.File(L"corrupt.png");
  const CString empty = scratch.File(L"empty.png");
  ASSERT_TRUE(testsupport::WriteFileBytes(corrupt, kCorrupt));
  ASSERT_TRUE(testsupport::WriteFileBytes(empty, std::string()));
  const CString missing = scratch.File(L"missing.png");

  // A failure leaves what the caller held in place.
  std::shared_ptr<Gdiplus::Image> image;
  // A valid image is loaded first, so a failure that cleared or replaced it shows as a changed
  // pointer.
  ASSERT_TRUE(CreateImageFromFile(DataFile(L"images\\alpha-2x2.png"), FALSE, image));
  Gdiplus::Image* held = image.get();
  for (const CString& path : {corrupt, empty, missing}) {
    EXPECT_FALSE(CreateImageFromFile(path, FALSE, image)) << path.GetString();
    EXPECT_EQ(held, image.get());
  }
  EXPECT_FALSE(CreateImageFromBytes(Size(kCorrupt), image, Data(kCorrupt), FALSE));
  EXPECT_FALSE(CreateImageFromBytes(0, image, Data(kCorrupt), FALSE));
  EXPECT_FALSE(CreateImageFromBytes(-5, image, Data(kCorrupt), FALSE));
  EXPECT_FALSE(CreateImageFromBytes(10, image, nullptr, FALSE));
  EXPECT_EQ(held, image.get());

  const long bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  CBitmap bitmap;
  CSize size(7, 7);
  // size starts at 7 x 7 so that any write to it by a failing call is seen.
  EXPECT_FALSE(CreateHBitmapFromImageFile(corrupt, &bitmap, &size));
  EXPECT_FALSE(CreateHBitmapFromImageFile(empty, &bitmap, &size));
  EXPECT_FALSE(CreateHBitmapFromImageFile(missing, &bitmap, &size));
  EXPECT_FALSE(CreateHBitmapFromBytes(Size(kCorrupt), Data(kCorrupt), &bitmap, &size));
  EXPECT_FALSE(CreateHBitmapFromBytes(0, Data(kCorrupt), &bitmap, &size));
  EXPECT_EQ(nullptr, bitmap.GetSafeHandle());
  EXPECT_EQ(CSize(7, 7), size);
  // An unchanged live bitmap count shows that no failed decode left a GDI bitmap behind.
  EXPECT_EQ(bitmaps, LiveGdiHandleCount(GdiHandleKind::Bitmap));

  HICON icon = nullptr;
  EXPECT_FALSE(CreateHIconFromBytes(Size(kCorrupt), Data(kCorrupt), icon));
  EXPECT_EQ(nullptr, icon);
}

// Each header declares 20000 x 20000 pixels; all five entry points must refuse it and leave image,
// bitmap and icon null.
TEST(ImageFactory, PicturesDeclaringTooManyPixelsNeverReachADecoder) {
  kittest::ScratchKit kit;
  // The kit starts with a log file so that each refusal can be counted in kit.log.
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>)"));
  kit.Start();
  // le16 writes the low byte first and be32 the high byte first; char() keeps only the low 8 bits
  // of each shift.
  auto le16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // Headers of 20000 x 20000 pictures (1.6 GB decoded) and a few bytes of data each.
  const std::string headers[] = {
      std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(20000) + be32(20000) +
          std::string("\x08\x02\0\0\0\0\0\0\0", 9),
      "BM" + std::string(12, '\0') + std::string("\x0c\0\0\0", 4) + le16(20000) + le16(20000) + le16(1) + le16(24),
      "GIF89a" + le16(16) + le16(16) + std::string("\0\0\0\x2c\0\0\0\0", 8) + le16(20000) + le16(20000) +
          std::string("\0\x02\x02\x44\x01\0\x3b", 7),
      std::string("\xff\xd8\xff\xc0\0\x0b\x08", 7) + le16(0x204e) + le16(0x204e) + std::string("\x01\x01\x11\0", 4),
  };
  int attempts = 0;
  for (const std::string& bytes : headers) {
    // One path is reused: each header overwrites the same file before the file-based calls read
    // it.
    const CString path = kit.File(L"huge.pic");
    kit.Write(L"huge.pic", bytes);
    std::shared_ptr<Gdiplus::Image> image;
    CBitmap bitmap;
    HICON icon = nullptr;
    EXPECT_FALSE(CreateImageFromBytes(Size(bytes), image, Data(bytes), FALSE));
    EXPECT_FALSE(CreateImageFromFile(path, FALSE, image));
    EXPECT_FALSE(CreateHBitmapFromBytes(Size(bytes), Data(bytes), &bitmap, nullptr));
    EXPECT_FALSE(CreateHBitmapFromImageFile(path, &bitmap, nullptr));
    EXPECT_FALSE(CreateHIconFromBytes(Size(bytes), Data(bytes), icon));
    // Five calls per header, so the four headers make twenty expected refusals.
    attempts += 5;
    EXPECT_EQ(nullptr, image.get());
    EXPECT_EQ(nullptr, bitmap.GetSafeHandle());
    EXPECT_EQ(nullptr, icon);
  }
  // Every refusal is one ERROR line saying why.
  int refusals = 0;
  for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(kit.File(L"kit.log")))) {
    // rfind at position 0 tests that the line starts with ERROR; the line must also name the
    // declared size and the limit.
    if (line.rfind("ERROR", 0) == 0 && line.find("failed, 20000 x 20000 pixels is more than 16777216") != std::string::npos) {
      ++refusals;
    }
  }
  // Exactly one ERROR per call: a missing line means a silent refusal, an extra one a repeated
  // message.
  EXPECT_EQ(attempts, refusals);
}

// Transparency is composed over black: a fully transparent pixel reads 0, and half-alpha blue
// reads about 128.
TEST(ImageFactory, BitmapsPutTransparencyOnBlack) {
  const long bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  {
    CBitmap bitmap;
    CSize size;
    ASSERT_TRUE(CreateHBitmapFromImageFile(DataFile(L"images\\alpha-2x2.png"), &bitmap, &size));
    EXPECT_EQ(CSize(2, 2), size);
    // Exactly one new bitmap exists while the CBitmap holds it.
    EXPECT_EQ(bitmaps + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 0, 0), RGB(255, 0, 0), 1));
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 1, 0), RGB(0, 0, 0), 1));  // transparent white
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 0, 1), RGB(0, 255, 0), 1));
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 1, 1), RGB(0, 0, 128), 2));  // half blue

    // A second picture takes the place of the first, which is freed.
    HGDIOBJ first = bitmap.GetSafeHandle();
    const std::string bmp = FixtureBytes(L"images\\rgb-3x2.bmp");
    // Loading into the same CBitmap must delete the old handle: GetObjectType returns 0 for a
    // handle that is no longer a GDI object, and the count stays one above the start.
    ASSERT_TRUE(CreateHBitmapFromBytes(Size(bmp), Data(bmp), &bitmap, &size));
    EXPECT_EQ(CSize(3, 2), size);
    EXPECT_EQ(0u, GetObjectType(first));
    EXPECT_EQ(bitmaps + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 0, 0), RGB(10, 20, 30), 1));
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 2, 1), RGB(160, 170, 180), 1));

    CSize queried;
    EXPECT_TRUE(QueryBitmapSize(&bitmap, &queried));
    EXPECT_EQ(CSize(3, 2), queried);
    // A null size pointer is accepted on success.
    EXPECT_TRUE(CreateHBitmapFromBytes(Size(bmp), Data(bmp), &bitmap, nullptr));
  }
  // Leaving the scope freed the last handle with its CBitmap.
  EXPECT_EQ(bitmaps, LiveGdiHandleCount(GdiHandleKind::Bitmap));
  CBitmap none;
  CSize untouched(4, 4);
  // An empty CBitmap gives no size and leaves the output as it was.
  EXPECT_FALSE(QueryBitmapSize(&none, &untouched));
  EXPECT_EQ(CSize(4, 4), untouched);
}

// A copy of this test program with pictures added as resources, loaded as data and used as
// the resource module for the length of a test.
class ImageResources : public testing::Test {
 protected:
  // Resource ids in the copied module; kCorruptId holds the same bytes as kCorrupt, under the type
  // PNG.
  static constexpr UINT kPngId = 101;
  static constexpr UINT kBmpId = 102;
  static constexpr UINT kCorruptId = 103;

  // A copy that could not be built or loaded stops each test before its body runs.
  void SetUp() override { ASSERT_TRUE(m_resources.IsLoaded()); }

  // A member initialiser, so the copy is built when the fixture is constructed, before SetUp
  // checks it.
  testsupport::ResourceModuleCopy m_resources{{
      {L"PNG", kPngId, FixtureBytes(L"images\\nine-frames.png")},
      {L"BMP", kBmpId, FixtureBytes(L"images\\rgb-3x2.bmp")},
      {L"PNG", kCorruptId, kCorrupt},
  }};
};

TEST_F(ImageResources, PicturesFromResources) {
  std::shared_ptr<Gdiplus::Image> image;
  // (35, 35) must be within 2 per channel of FrameColor(3, 0, 0), RGB(40, 40, 210).
  ASSERT_TRUE(CreateImageFromResource(kPngId, L"PNG", FALSE, image));
  EXPECT_EQ(60u, image->GetWidth());
  EXPECT_TRUE(Near(ImagePixel(image.get(), 35, 35), FrameColor(3, 0, 0), 2));
  ASSERT_TRUE(CreateImageFromResource(kBmpId, L"BMP", TRUE, image));
  EXPECT_EQ(3u, image->GetWidth());

  Gdiplus::Image* held = image.get();
  // A right id under the wrong type, an unknown id and a corrupt resource all fail without
  // replacing the held image.
  EXPECT_FALSE(CreateImageFromResource(kBmpId, L"PNG", FALSE, image));  // wrong type
  EXPECT_FALSE(CreateImageFromResource(999, L"PNG", FALSE, image));
  EXPECT_FALSE(CreateImageFromResource(kCorruptId, L"PNG", FALSE, image));
  EXPECT_EQ(held, image.get());

  const long bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  {
    CBitmap bitmap;
    CSize size;
    // Unlike CreateImageFromResource, this call takes the resource type last.
    ASSERT_TRUE(CreateHBitmapFromResource(kBmpId, &bitmap, &size, L"BMP"));
    EXPECT_EQ(CSize(3, 2), size);
    EXPECT_TRUE(Near(BitmapPixel(bitmap, 1, 0), RGB(40, 50, 60), 1));
    EXPECT_FALSE(CreateHBitmapFromResource(kCorruptId, &bitmap, &size, L"PNG"));
    EXPECT_FALSE(CreateHBitmapFromResource(999, &bitmap, &size, L"PNG"));
    // The failed loads left the size from the successful one.
    EXPECT_EQ(CSize(3, 2), size);
  }
  EXPECT_EQ(bitmaps, LiveGdiHandleCount(GdiHandleKind::Bitmap));

  HICON icon = nullptr;
  EXPECT_FALSE(LoadIconResource(999, icon));
  EXPECT_EQ(nullptr, icon);
}

// An icon made from the PNG bytes keeps the picture's 60-pixel width in its colour bitmap.
TEST(ImageFactory, Icons) {
  const std::string png = FixtureBytes(L"images\\nine-frames.png");
  HICON icon = nullptr;
  ASSERT_TRUE(CreateHIconFromBytes(Size(png), Data(png), icon));
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour = {};
  GetObjectW(info.hbmColor, sizeof(colour), &colour);
  EXPECT_EQ(60, colour.bmWidth);
  // GetIconInfo hands out bitmaps that the caller must delete, and the icon is destroyed
  // separately.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);

  // A program of the system that carries icons of its own.
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  icon = nullptr;
  // The system directory is asked for at run time, not assumed.
  ASSERT_TRUE(GetFileAssociatedIcon(CString(system) + L"\\notepad.exe", icon));
  EXPECT_NE(nullptr, icon);
  DestroyIcon(icon);

  // Paths that would not fit the shell's buffer with their terminator are refused.
  HICON untouched = reinterpret_cast<HICON>(0x1234);
  // A non-null sentinel shows that the refusal leaves the output untouched.
  icon = untouched;
  // "C:\" is 3 characters, and MAX_PATH - 3 letters make MAX_PATH in all, with no room left for
  // the terminator.
  const CString tooLong = CString(L"C:\\") + CString(L'a', MAX_PATH - 3);
  ASSERT_EQ(MAX_PATH, tooLong.GetLength());
  EXPECT_FALSE(GetFileAssociatedIcon(tooLong, icon));
  EXPECT_EQ(untouched, icon);
}

// A 32-bit bitmap of the given pixels, row by row from the top.
void MakeBitmap(CBitmap& bitmap, int width, int height, const DWORD* pixels) {
  // ASSERT inside a void helper returns from the helper only; the caller goes on even if creation
  // failed.
  ASSERT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, pixels));
}

TEST(ImageFactory, MeanColour) {
  const DWORD pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF,  // red green blue white
                          0x00000000, 0x00000000, 0x00102030, 0x00000000};
  CBitmap bitmap;
  MakeBitmap(bitmap, 4, 2, pixels);
  CMemoryDC reference;
  COLORREF color = 0;
  ASSERT_TRUE(ComputeBitmapMeanColor(color, &reference, &bitmap, CSize(4, 2)));
  // Red, green, blue and white add 255 + 255 to each channel, and 0x102030 adds 0x10, 0x20 and
  // 0x30. Integer division by 8 gives RGB(65, 67, 69).
  EXPECT_EQ(RGB((255 + 255 + 0x10) / 8, (255 + 255 + 0x20) / 8, (255 + 255 + 0x30) / 8), color);

  // Nothing to average: black, and no division by zero.
  color = RGB(1, 2, 3);
  // A zero width or height fails and sets black instead of keeping the old colour.
  EXPECT_FALSE(ComputeBitmapMeanColor(color, &reference, &bitmap, CSize(0, 2)));
  EXPECT_EQ(RGB(0, 0, 0), color);
  color = RGB(1, 2, 3);
  EXPECT_FALSE(ComputeBitmapMeanColor(color, &reference, &bitmap, CSize(4, 0)));
  EXPECT_EQ(RGB(0, 0, 0), color);

  CBitmap none;
  // A CBitmap with no handle fails as well.
  EXPECT_FALSE(ComputeBitmapMeanColor(color, &reference, &none, CSize(4, 2)));
}

// Decoded pictures are DIB sections, read in place: top-down or bottom-up, the mean is the
// one GDI gives for the same pixels.
TEST(ImageFactory, MeanColourOfADibSectionIsTheMeanOfTheSamePixelsInGdi) {
  // The same eight pixels as in MeanColour are laid into DIB sections with height 2 (bottom-up)
  // and -2 (top-down); row order must not change the mean.
  const DWORD pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF,
                          0x00000000, 0x00000000, 0x00102030, 0x00000000};
  const COLORREF expected = RGB((255 + 255 + 0x10) / 8, (255 + 255 + 0x20) / 8, (255 + 255 + 0x30) / 8);
  for (const int rows : {2, -2}) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)));
    memcpy(bits, pixels, sizeof(pixels));
    COLORREF color = 0;
    // No reference DC is passed, so the mean comes from the DIB section alone.
    ASSERT_TRUE(ComputeBitmapMeanColor(color, nullptr, &bitmap, CSize(4, 2))) << rows;
    EXPECT_EQ(expected, color) << "rows " << rows;
  }
}

TEST(ImageFactory, MeanColourOfAPictureWhoseSumsPassThirtyTwoBits) {
  // 4200 x 4100 white pixels: each channel sums to about 4.4e9.
  const int width = 4200, height = 4100;
  // 4200 x 4100 = 17,220,000 pixels; times 255 that is 4,391,100,000 per channel, above
  // 4,294,967,295. A 32-bit sum would wrap and the mean would not be white.
  HBITMAP dib = CreateArgbDibSection(CRect(0, 0, width, height));
  ASSERT_NE(nullptr, dib);
  CBitmap bitmap;
  bitmap.Attach(dib);
  DIBSECTION section = {};
  ASSERT_EQ(static_cast<int>(sizeof(section)), bitmap.GetObject(sizeof(section), &section));
  // 32-bit rows have no padding, so width * height * 4 bytes covers the whole section and sets
  // every channel to 255.
  memset(section.dsBm.bmBits, 0xFF, static_cast<size_t>(width) * height * 4);
  COLORREF color = 0;
  ASSERT_TRUE(ComputeBitmapMeanColor(color, nullptr, &bitmap, CSize(width, height)));
  EXPECT_EQ(RGB(255, 255, 255), color);
}

TEST(ImageFactory, ArgbDibSectionLayout) {
  const long bitmaps = LiveGdiHandleCount(GdiHandleKind::Bitmap);
  {
    CBitmap bitmap;
    // CRect(10, 20, 35, 32) gives width 25 and height 12; only the size counts, not the offset.
    ASSERT_TRUE(bitmap.Attach(CreateArgbDibSection(CRect(10, 20, 35, 32))));
    DIBSECTION section = {};
    ASSERT_EQ(static_cast<int>(sizeof(section)), bitmap.GetObject(sizeof(section), &section));
    EXPECT_EQ(40u, section.dsBmih.biSize);
    EXPECT_EQ(25, section.dsBmih.biWidth);
    EXPECT_EQ(12, section.dsBmih.biHeight);  // positive: bottom-up
    EXPECT_EQ(1, section.dsBmih.biPlanes);
    EXPECT_EQ(32, section.dsBmih.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), section.dsBmih.biCompression);
    EXPECT_NE(nullptr, section.dsBm.bmBits);
    // A null dshSection means the memory is not backed by a file mapping.
    EXPECT_EQ(nullptr, section.dshSection);
    EXPECT_EQ(bitmaps + 1, LiveGdiHandleCount(GdiHandleKind::Bitmap));
  }
  EXPECT_EQ(bitmaps, LiveGdiHandleCount(GdiHandleKind::Bitmap));
  // A zero-width rectangle gives no bitmap.
  EXPECT_EQ(nullptr, CreateArgbDibSection(CRect(0, 0, 0, 10)));
}

}  // namespace
