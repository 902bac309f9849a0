/*
 * Checks the kit's PNG readers, DecodePlainPng and DecodeOpaquePlainPngToDib, against what GDI+
 * decodes from the same bytes. MakePng builds each test file from a PngSpec: it fills rows from
 * Sample, filters every row with its own predictor, compresses the result with zlib and wraps it
 * in CRC-checked chunks, with knobs that cut, damage or pad the stream. The two Expect helpers
 * decode through both paths and compare sizes, formats, resolutions and every pixel or DIB byte.
 * The remaining tests give both readers damaged or unsupported files and expect false, with their
 * outputs left as they came in.
 */
#include "kit/PlainPng.h"

#include <gtest/gtest.h>
#include <objidl.h>
#include <shlwapi.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"

namespace {

// What a test PNG is made of; the defaults make a plain file.
struct PngSpec {
  UINT32 width = 7;
  UINT32 height = 5;
  BYTE depth = 8;
  BYTE colour = 6;      // 2 truecolour, 6 with alpha
  BYTE interlace = 0;
  int filter = -1;      // every row with this filter; -1 for row y with filter y % 5
  std::string before;   // chunks between IHDR and IDAT
  int idatPieces = 1;   // the zlib stream split over that many IDAT chunks
  std::string zlibTail; // bytes after the zlib stream, inside the IDAT run
  size_t zlibCut = 0;   // bytes cut off the end of the zlib stream (its checksum first)
  bool badChecksum = false;  // the stream's checksum one off
  bool end = true;      // an IEND chunk
};

// Most significant byte first, as PNG stores lengths and sizes: 0x1C is written as 00 00 00 1C.
void Put32(std::string& to, UINT32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) to += char((value >> shift) & 0xFF);
}

std::string Chunk(const char* type, const std::string& data) {
  std::string chunk;
  Put32(chunk, UINT32(data.size()));
  // The CRC covers the type and the data but not the length, while the length counts only the
  // data.
  std::string body = std::string(type, 4) + data;
  chunk += body;
  Put32(chunk, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
  return chunk;
}

// A pixel of the test picture: every channel varies, alpha takes 0 and 255 too.
BYTE Sample(UINT32 x, UINT32 y, int channel) {
  // Alpha covers 0, 255 and values in between: (0,0) gives 0 because 0 % 7 == 0; (1,2) gives 159 %
  // 7 == 5 and 3 % 3 == 0, so 255; (1,0) gives 40 + 13 = 53.
  if (channel == 3) return BYTE((x * 97 + y * 31) % 7 == 0 ? 0 : (x + y) % 3 == 0 ? 255 : 40 + 13 * x + 29 * y);
  // The BYTE cast wraps the sum, so colours change across the picture: (1,1) in channel 0 gives 37
  // + 91 + 0 + 1 = 129.
  return BYTE(x * 37 + y * 91 + channel * 71 + (x * y) % 17);
}

// Picks the neighbour closest to left + up - upLeft, with ties going to left and then to up. For
// left 10, up 20 and upLeft 15, p is 15, so a = 5, b = 5, c = 0 and upLeft wins.
int Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int a = std::abs(p - left), b = std::abs(p - up), c = std::abs(p - upLeft);
  return a <= b && a <= c ? left : b <= c ? up : upLeft;
}

std::string MakePng(const PngSpec& spec) {
  // Only colour type 6 is written with four bytes a pixel; every other colour type gets three,
  // whatever the header says.
  const size_t channels = spec.colour == 6 ? 4 : 3;
  const size_t rowBytes = spec.width * channels;
  // Starting from zeros makes the first row's up and upLeft neighbours read as 0.
  std::vector<BYTE> prior(rowBytes, 0);
  std::string raw;
  for (UINT32 y = 0; y < spec.height; ++y) {
    std::vector<BYTE> row(rowBytes);
    for (UINT32 x = 0; x < spec.width; ++x) {
      for (size_t c = 0; c < channels; ++c) row[x * channels + c] = Sample(x, y, int(c));
    }
    // With the default -1, the five rows of the standard picture use filters 0 to 4 once each.
    const int filter = spec.filter >= 0 ? spec.filter : int(y % 5);
    raw += char(filter);
    for (size_t i = 0; i < rowBytes; ++i) {
      // The left neighbour is the same channel of the previous pixel, which lies channels bytes
      // back. The first pixel of a row has none, so it uses 0.
      const int left = i >= channels ? row[i - channels] : 0;
      const int upLeft = i >= channels ? prior[i - channels] : 0;
      // Index 5 serves any filter byte above 4 and has predictor 0, so the row bytes go out
      // unchanged under a filter type the format does not define. The average filter takes the
      // integer floor.
      const int predictor[] = {0, left, prior[i], (left + prior[i]) / 2, Paeth(left, prior[i], upLeft), 0};
      // The char cast wraps the difference modulo 256.
      raw += char(row[i] - predictor[filter < 5 ? filter : 5]);
    }
    prior = row;
  }
  // compressBound gives enough room for any input, and compress then sets packedSize to the bytes
  // it actually used.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(packedSize);
  // The damage comes before the cut and the tail goes on after it. A cut of 4 removes exactly the
  // Adler-32 checksum that ends the zlib stream, and badChecksum flips the low bit of that
  // checksum's last byte.
  if (spec.badChecksum) packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 0x01);
  packed.resize(packed.size() - std::min(spec.zlibCut, packed.size()));
  packed += spec.zlibTail;

  std::string header;
  Put32(header, spec.width);
  Put32(header, spec.height);
  // Compression method and filter method are both 0, which completes the 13-byte IHDR.
  header += {char(spec.depth), char(spec.colour), 0, 0, char(spec.interlace)};
  std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + spec.before;
  // Ceiling division, so fewer chunks than asked can result: 130 packed bytes over 60 pieces gives
  // 3 bytes a chunk and 44 chunks.
  const size_t piece = (packed.size() + spec.idatPieces - 1) / spec.idatPieces;
  for (size_t at = 0; at < packed.size(); at += piece) png += Chunk("IDAT", packed.substr(at, piece));
  if (spec.end) png += Chunk("IEND", "");
  return png;
}

// What GDI+ itself makes of the bytes.
std::unique_ptr<Gdiplus::Bitmap> GdiplusDecode(const std::string& bytes) {
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
  if (stream == nullptr) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(stream, FALSE));
  stream->Release();
  // A failed decode leaves GDI+ with an object in an error status rather than a null pointer, so
  // the status is checked.
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return bitmap;
}

std::vector<UINT32> Pixels(Gdiplus::Bitmap& bitmap) {
  const UINT width = bitmap.GetWidth(), height = bitmap.GetHeight();
  std::vector<UINT32> pixels(size_t(width) * height);
  Gdiplus::Rect all(0, 0, INT(width), INT(height));
  Gdiplus::BitmapData data = {};
  data.Width = width;
  data.Height = height;
  data.Stride = INT(width * 4);
  data.PixelFormat = PixelFormat32bppARGB;
  data.Scan0 = pixels.data();
  // ImageLockModeUserInputBuf makes GDI+ convert straight into pixels, so both bitmaps are
  // compared as 32-bit ARGB whatever their own formats are. Failure yields an empty vector.
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                      &data) != Gdiplus::Ok) {
    return {};
  }
  bitmap.UnlockBits(&data);
  return pixels;
}

// The quick reader takes the bytes and makes of them what GDI+ makes.
void ExpectReadAsGdiplusReadsIt(const std::string& bytes, const std::string& what) {
  std::unique_ptr<Gdiplus::Bitmap> quick;
  // ASSERT in this void helper ends only the helper, so what labels each failure.
  ASSERT_TRUE(kit::DecodePlainPng(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), quick)) << what;
  ASSERT_NE(nullptr, quick) << what;
  std::unique_ptr<Gdiplus::Bitmap> reference = GdiplusDecode(bytes);
  ASSERT_NE(nullptr, reference) << what;
  EXPECT_EQ(reference->GetWidth(), quick->GetWidth()) << what;
  EXPECT_EQ(reference->GetHeight(), quick->GetHeight()) << what;
  // The format and the DPI must match as well as the pixels.
  EXPECT_EQ(reference->GetPixelFormat(), quick->GetPixelFormat()) << what;
  EXPECT_EQ(reference->GetHorizontalResolution(), quick->GetHorizontalResolution()) << what;
  EXPECT_EQ(reference->GetVerticalResolution(), quick->GetVerticalResolution()) << what;
  const std::vector<UINT32> expected = Pixels(*reference);
  // An empty reference would make the equality check below pass with nothing compared.
  ASSERT_FALSE(expected.empty()) << what;
  EXPECT_TRUE(expected == Pixels(*quick)) << what;
}

// The bitmap GDI+ hands out for the bytes (on opaque black), as its DIB section header and
// bits; empty when there is none.
struct DibPicture {
  BITMAPINFOHEADER header = {};
  std::string bits;
};

DibPicture DibOf(HBITMAP bitmap) {
  DibPicture picture;
  DIBSECTION section = {};
  // GetObjectW fills a whole DIBSECTION only for a DIB section, so any other bitmap leaves the
  // picture empty.
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(section), &section) != int(sizeof(section))) return picture;
  picture.header = section.dsBmih;
  // Stride times rows, so row padding and row order are compared as well.
  picture.bits.assign(static_cast<const char*>(section.dsBm.bmBits),
                      size_t(section.dsBm.bmWidthBytes) * size_t(section.dsBm.bmHeight));
  return picture;
}

void ExpectOpaqueDibAsGdiplusMakesIt(const std::string& bytes, const std::string& what) {
  HBITMAP quick = nullptr;
  SIZE size = {};
  ASSERT_TRUE(kit::DecodeOpaquePlainPngToDib(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), quick, size))
      << what;
  std::unique_ptr<Gdiplus::Bitmap> decoded = GdiplusDecode(bytes);
  ASSERT_NE(nullptr, decoded) << what;
  HBITMAP reference = nullptr;
  // GetHBITMAP blends the picture onto this opaque black background.
  ASSERT_EQ(Gdiplus::Ok, decoded->GetHBITMAP(Gdiplus::Color(0xFF000000), &reference)) << what;
  const DibPicture expected = DibOf(reference);
  const DibPicture got = DibOf(quick);
  EXPECT_EQ(LONG(decoded->GetWidth()), size.cx) << what;
  EXPECT_EQ(LONG(decoded->GetHeight()), size.cy) << what;
  EXPECT_EQ(expected.header.biWidth, got.header.biWidth) << what;
  EXPECT_EQ(expected.header.biHeight, got.header.biHeight) << what;
  EXPECT_EQ(expected.header.biBitCount, got.header.biBitCount) << what;
  EXPECT_FALSE(expected.bits.empty()) << what;
  EXPECT_TRUE(expected.bits == got.bits) << what;
  DeleteObject(reference);
  DeleteObject(quick);
}

TEST(PlainPng, EveryFilterReadsAsGdiplusReadsIt) {
  // The DIB comparison runs only for colour type 2, because the opaque reader refuses pictures
  // with alpha.
  for (BYTE colour : {BYTE(2), BYTE(6)}) {
    for (int filter = -1; filter <= 4; ++filter) {
      PngSpec spec;
      spec.colour = colour;
      spec.filter = filter;
      const std::string what = "colour " + std::to_string(colour) + " filter " + std::to_string(filter);
      ExpectReadAsGdiplusReadsIt(MakePng(spec), what);
      if (colour == 2) ExpectOpaqueDibAsGdiplusMakesIt(MakePng(spec), what);
    }
  }
  PngSpec single;
  // The only pixel has no left or upper neighbour for any filter to use.
  single.width = single.height = 1;
  ExpectReadAsGdiplusReadsIt(MakePng(single), "one pixel");
  PngSpec split;
  // 300 pixels at four bytes plus a filter byte make 1201 bytes a row, 48040 over 40 rows, before
  // compression.
  split.width = 300;
  split.height = 40;
  split.idatPieces = 9;
  ExpectReadAsGdiplusReadsIt(MakePng(split), "stream over nine IDAT chunks");
}

TEST(PlainPng, TheSkinsPicturesReadAsGdiplusReadsThem) {
  const CString folder = testsupport::SourceDir() + L"ui\\skins\\";
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW(folder + L"*.png", &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  int count = 0;
  do {
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes(folder + found.cFileName, bytes));
    std::string name;
    for (const wchar_t* c = found.cFileName; *c != 0; ++c) name += char(*c);
    ExpectReadAsGdiplusReadsIt(bytes, name);
    // Offset 25 is 8 signature bytes, then 4 length, 4 type, 4 width, 4 height and 1 depth.
    if (bytes[25] == 2) ExpectOpaqueDibAsGdiplusMakesIt(bytes, name);  // the IHDR's colour type
    ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // A nearly empty folder must not pass unnoticed.
  EXPECT_GT(count, 10);
}

// The zlib stream must end with its checksum right at the end of the IDAT run, also when
// the last pixels come out of an earlier chunk than the stream's end.
TEST(PlainPng, TheStreamIsReadToItsEndWhereverTheChunksSplitIt) {
  PngSpec split;
  split.colour = 2;
  split.idatPieces = 60;  // a few bytes a chunk: the checksum lies chunks after the last pixel
  ExpectReadAsGdiplusReadsIt(MakePng(split), "checksum in later chunks");
  ExpectOpaqueDibAsGdiplusMakesIt(MakePng(split), "checksum in later chunks");

  const struct {
    const char* what;
    int pieces;
    size_t cut;
    bool badChecksum;
    std::string tail;
  } refused[] = {
      {"checksum cut off", 1, 4, false, ""},
      {"checksum cut off, split", 60, 4, false, ""},
      {"wrong checksum, split", 60, 0, true, ""},
      {"wrong checksum", 1, 0, true, ""},
      {"data after the stream, split", 60, 0, false, "xyz"},
  };
  // Each case must fail in both readers and leave their outputs null.
  for (const auto& c : refused) {
    PngSpec spec;
    spec.colour = 2;
    spec.idatPieces = c.pieces;
    spec.zlibCut = c.cut;
    spec.badChecksum = c.badChecksum;
    spec.zlibTail = c.tail;
    const std::string bytes = MakePng(spec);
    std::unique_ptr<Gdiplus::Bitmap> out;
    EXPECT_FALSE(kit::DecodePlainPng(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out)) << c.what;
    EXPECT_EQ(nullptr, out) << c.what;
    HBITMAP dib = nullptr;
    SIZE size = {};
    EXPECT_FALSE(kit::DecodeOpaquePlainPngToDib(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), dib, size))
        << c.what;
    EXPECT_EQ(nullptr, dib) << c.what;
  }
}

// Files that are no plain PNG, or are damaged, are left to GDI+ and out keeps what it held.
TEST(PlainPng, AnythingElseIsLeftToGdiplus) {
  // Builds the default spec with one change applied.
  auto with = [](auto change) {
    PngSpec spec;
    change(spec);
    return MakePng(spec);
  };
  std::string badCrc = MakePng(PngSpec());
  // The last 12 bytes are IEND and the 4 before them are the IDAT CRC, so size - 20 is the
  // fourth-last IDAT data byte.
  badCrc[badCrc.size() - 20] ^= 0x01;  // inside the IDAT data
  const std::string plain = MakePng(PngSpec());
  // Offset 33 lies just past the signature (8 bytes) and the 25-byte IHDR chunk, so the long-chunk
  // case replaces the first IDAT's length. Cutting 30 bytes loses IEND and the end of the IDAT.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"palette colour", with([](PngSpec& s) { s.colour = 3; })},
      {"sixteen bits a channel", with([](PngSpec& s) { s.depth = 16; })},
      {"interlaced", with([](PngSpec& s) { s.interlace = 1; })},
      {"gamma to apply", with([](PngSpec& s) { s.before = Chunk("gAMA", std::string("\0\0\xB1\x8F", 4)); })},
      {"resolution to apply", with([](PngSpec& s) { s.before = Chunk("pHYs", std::string(9, '\x01')); })},
      {"no IEND", with([](PngSpec& s) { s.end = false; })},
      {"data after the zlib stream", with([](PngSpec& s) { s.zlibTail = "xx"; })},
      {"unknown filter", with([](PngSpec& s) { s.filter = 5; })},
      {"zero width", with([](PngSpec& s) { s.width = 0; })},
      {"wider than read here", with([](PngSpec& s) { s.width = 20000; s.height = 1; })},
      {"a CRC that does not match", badCrc},
      {"cut short", plain.substr(0, plain.size() - 30)},
      {"a chunk longer than the file", plain.substr(0, 33) + std::string("\x7F\xFF\xFF\xFF", 4) + plain.substr(37)},
      {"no PNG at all", std::string("GIF89a and more bytes than a signature")},
      {"empty", std::string()},
  };
  for (const auto& c : cases) {
    const BYTE* data = reinterpret_cast<const BYTE*>(c.bytes.data());
    // A bitmap already in out shows whether a failing reader replaced or reset it.
    std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(1, 1, PixelFormat32bppARGB));
    Gdiplus::Bitmap* before = out.get();
    EXPECT_FALSE(kit::DecodePlainPng(data, c.bytes.size(), out)) << c.what;
    EXPECT_EQ(before, out.get()) << c.what;
    HBITMAP dib = nullptr;
    SIZE size = {};
    EXPECT_FALSE(kit::DecodeOpaquePlainPngToDib(data, c.bytes.size(), dib, size)) << c.what;
    EXPECT_EQ(nullptr, dib) << c.what;
  }
  // A picture with alpha is made into a GDI bitmap by GDI+, which premultiplies it.
  const std::string alpha = MakePng(PngSpec());
  HBITMAP dib = nullptr;
  SIZE size = {};
  // The default spec is colour type 6, so the opaque reader returns false.
  EXPECT_FALSE(kit::DecodeOpaquePlainPngToDib(reinterpret_cast<const BYTE*>(alpha.data()), alpha.size(), dib, size));
}

}  // namespace
