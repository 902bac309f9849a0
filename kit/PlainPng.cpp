#include "kit/PlainPng.h"

#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "kit/ImageFactory.h"
#include "kit/PictureHeader.h"
#include "platform/InflateWatch.h"

namespace kit {

namespace {

constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Larger pictures are left to GDI+; the limits keep every size below far from overflow.
constexpr UINT32 kMaxSide = 16384;

UINT32 ReadBigEndian32(const BYTE* p) {
  return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
}

struct Chunk {
  const BYTE* type = nullptr;
  const BYTE* data = nullptr;
  UINT32 length = 0;

  bool Is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
};

// The layout of a plain PNG, found by walking its chunks; their CRCs are the decoder's to
// check.
struct PlainLayout {
  UINT32 width = 0;
  UINT32 height = 0;
  bool alpha = false;
  std::vector<Chunk> idat;
};

// False unless the data is a plain PNG (with opaqueOnly, one without alpha): IHDR, one
// unbroken run of IDAT chunks, IEND; any other chunk asks for GDI+.
bool ReadLayout(const BYTE* data, size_t size, bool opaqueOnly, PlainLayout& layout) {
  if (data == nullptr || size < sizeof(kSignature) || std::memcmp(data, kSignature, sizeof(kSignature)) != 0) {
    return false;
  }
  size_t at = sizeof(kSignature);
  auto next = [&](Chunk& chunk) {
    if (size - at < 12) return false;
    const UINT32 length = ReadBigEndian32(data + at);
    if (length > size - at - 12) return false;
    chunk.type = data + at + 4;
    chunk.data = chunk.type + 4;
    chunk.length = length;
    at += 12 + size_t(length);
    return true;
  };
  Chunk chunk;
  if (!next(chunk) || !chunk.Is("IHDR") || chunk.length != 13) return false;
  layout.width = ReadBigEndian32(chunk.data);
  layout.height = ReadBigEndian32(chunk.data + 4);
  const BYTE depth = chunk.data[8];
  const BYTE colour = chunk.data[9];
  // Compression, filter method and interlacing: only the plain form of each.
  if (depth != 8 || (colour != 2 && (colour != 6 || opaqueOnly)) || chunk.data[10] != 0 || chunk.data[11] != 0 ||
      chunk.data[12] != 0) {
    return false;
  }
  if (layout.width == 0 || layout.height == 0 || layout.width > kMaxSide || layout.height > kMaxSide ||
      uint64_t(layout.width) * uint64_t(layout.height) > kit::kMaxPicturePixels) {
    return false;
  }
  layout.alpha = colour == 6;
  while (next(chunk)) {
    if (chunk.Is("IDAT")) {
      layout.idat.push_back(chunk);
    } else if (chunk.Is("IEND") && chunk.length == 0 && !layout.idat.empty()) {
      return true;
    } else {
      return false;
    }
  }
  return false;
}

// The decoder stops inflating at the last pixel. The stream must end right there, its
// checksum right, with nothing after it in the IDAT run: the rest is inflated here, on
// the decoder's own stream, from where the decoder left it (within the chunk it was
// handed last).
bool StreamEndsWithTheRun(const platform::InflateWatch& watch, const std::vector<Chunk>& idat) {
  const z_streamp stream = watch.Stream();
  if (stream == nullptr) return false;
  size_t current = 0;
  while (current < idat.size() &&
         !(stream->next_in >= idat[current].data && stream->next_in <= idat[current].data + idat[current].length)) {
    ++current;
  }
  if (current == idat.size() || stream->next_in + stream->avail_in != idat[current].data + idat[current].length) {
    return false;
  }
  bool ended = watch.LastResult() == Z_STREAM_END;
  BYTE extra = 0;
  while (!ended) {
    if (stream->avail_in == 0) {
      if (++current == idat.size()) return false;
      stream->next_in = const_cast<BYTE*>(idat[current].data);
      stream->avail_in = idat[current].length;
      continue;
    }
    stream->next_out = &extra;
    stream->avail_out = 1;
    const int result = inflate(stream, Z_NO_FLUSH);
    if (stream->avail_out == 0 || (result != Z_OK && result != Z_STREAM_END)) return false;
    ended = result == Z_STREAM_END;
  }
  return stream->avail_in == 0 && current + 1 == idat.size();
}

// A decoder over the bytes of a plain PNG, rows read one at a time into the caller's
// memory.
class PlainPngRows {
 public:
  PlainPngRows() = default;
  ~PlainPngRows() {
    if (m_context != nullptr) spng_ctx_free(m_context);
  }
  PlainPngRows(const PlainPngRows&) = delete;
  PlainPngRows& operator=(const PlainPngRows&) = delete;

  // Rows come as RGBA for a picture with alpha, otherwise in opaqueFormat (RGB, or RGBA
  // with an alpha of 255).
  bool Open(const BYTE* data, size_t size, bool opaqueOnly, int opaqueFormat) {
    if (!ReadLayout(data, size, opaqueOnly, m_layout)) return false;
    const int format = m_layout.alpha ? SPNG_FMT_RGBA8 : opaqueFormat;
    m_context = spng_ctx_new(0);
    if (m_context == nullptr || spng_set_png_buffer(m_context, data, size) != 0) return false;
    size_t bytes = 0;
    if (spng_decoded_image_size(m_context, format, &bytes) != 0) return false;
    m_rowBytes = bytes / m_layout.height;
    return spng_decode_image(m_context, nullptr, 0, format, SPNG_DECODE_PROGRESSIVE) == 0;
  }

  const PlainLayout& Layout() const { return m_layout; }
  size_t RowBytes() const { return m_rowBytes; }

  // The next row, from the top, into target (RowBytes() long).
  bool ReadRow(BYTE* target) {
    const int result = spng_decode_row(m_context, target, m_rowBytes);
    ++m_rowsRead;
    return result == 0 || (result == SPNG_EOI && m_rowsRead == m_layout.height);
  }

  // Every row read, the stream ends with the IDAT run, and IEND's CRC is right.
  bool Finish() {
    return m_rowsRead == m_layout.height && StreamEndsWithTheRun(m_watch, m_layout.idat) &&
           spng_decode_chunks(m_context) == 0;
  }

 private:
  PlainLayout m_layout;
  platform::InflateWatch m_watch;
  spng_ctx* m_context = nullptr;
  size_t m_rowBytes = 0;
  UINT32 m_rowsRead = 0;
};

// RGB or RGBA pixels to BGR or BGRA, in place.
void SwapRedAndBlue(BYTE* row, size_t pixelBytes, UINT32 width) {
  for (UINT32 x = 0; x < width; ++x, row += pixelBytes) {
    const BYTE red = row[0];
    row[0] = row[2];
    row[2] = red;
  }
}

bool DecodeToBitmap(const BYTE* data, size_t size, std::unique_ptr<Gdiplus::Bitmap>& out) {
  PlainPngRows png;
  if (!png.Open(data, size, false, SPNG_FMT_RGB8)) return false;
  const bool alpha = png.Layout().alpha;
  const UINT32 width = png.Layout().width;
  const UINT32 height = png.Layout().height;
  const size_t pixelBytes = alpha ? 4 : 3;
  const Gdiplus::PixelFormat format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(INT(width), INT(height), format));
  if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok) return false;
  Gdiplus::Rect all(0, 0, INT(width), INT(height));
  Gdiplus::BitmapData locked = {};
  if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, format, &locked) != Gdiplus::Ok) return false;
  bool good = png.RowBytes() == size_t(width) * pixelBytes && size_t(locked.Stride) >= png.RowBytes();
  for (UINT32 y = 0; good && y < height; ++y) {
    BYTE* row = static_cast<BYTE*>(locked.Scan0) + ptrdiff_t(y) * locked.Stride;
    good = png.ReadRow(row);
    if (good) SwapRedAndBlue(row, pixelBytes, width);
  }
  bitmap->UnlockBits(&locked);
  if (!good || !png.Finish()) return false;
  out = std::move(bitmap);
  return true;
}

// An opaque picture as the 32-bit bottom-up DIB section GDI+'s GetHBITMAP makes of it (on
// opaque black): blue, green, red and an alpha of 255.
bool DecodeToDib(const BYTE* data, size_t size, HBITMAP& out, SIZE& dimensions) {
  PlainPngRows png;
  if (!png.Open(data, size, true, SPNG_FMT_RGBA8)) return false;
  const UINT32 width = png.Layout().width;
  const UINT32 height = png.Layout().height;
  if (png.RowBytes() != size_t(width) * 4) return false;
  HBITMAP dib = CreateArgbDibSection(CRect(0, 0, int(width), int(height)));
  DIBSECTION section = {};
  if (dib == nullptr || GetObjectW(dib, sizeof(section), &section) != int(sizeof(section)) ||
      section.dsBm.bmBits == nullptr) {
    if (dib != nullptr) DeleteObject(dib);
    return false;
  }
  BYTE* const bits = static_cast<BYTE*>(section.dsBm.bmBits);
  bool good = true;
  for (UINT32 y = 0; good && y < height; ++y) {
    BYTE* row = bits + size_t(height - 1 - y) * width * 4;
    good = png.ReadRow(row);
    if (good) SwapRedAndBlue(row, 4, width);
  }
  if (!good || !png.Finish()) {
    DeleteObject(dib);
    return false;
  }
  out = dib;
  dimensions = SIZE{LONG(width), LONG(height)};
  return true;
}

}  // namespace

bool DecodePlainPng(const BYTE* data, size_t size, std::unique_ptr<Gdiplus::Bitmap>& out) {
  try {
    return DecodeToBitmap(data, size, out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DecodeOpaquePlainPngToDib(const BYTE* data, size_t size, HBITMAP& out, SIZE& dimensions) {
  try {
    return DecodeToDib(data, size, out, dimensions);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace kit
