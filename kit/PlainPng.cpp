#include "kit/PlainPng.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kit/ImageFactory.h"

namespace kit {

namespace {

constexpr BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Larger pictures are left to GDI+; the limits keep every size below far from overflow.
constexpr UINT32 kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

UINT32 ReadBigEndian32(const BYTE* p) {
  return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
}

struct Chunk {
  const BYTE* type = nullptr;
  const BYTE* data = nullptr;
  UINT32 length = 0;

  bool Is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
};

// The chunks after the signature, in order, each checked against its CRC.
class ChunkReader {
 public:
  ChunkReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

  // False at the end of the data and at a chunk that runs past it or fails its CRC.
  bool Next(Chunk& chunk) {
    if (m_size - m_at < 12) return false;
    const UINT32 length = ReadBigEndian32(m_data + m_at);
    if (length > m_size - m_at - 12) return false;
    const BYTE* type = m_data + m_at + 4;
    const uLong crc = crc32(crc32(crc32(0, nullptr, 0), type, 4), type + 4, length);
    if (crc != ReadBigEndian32(type + 4 + length)) return false;
    chunk.type = type;
    chunk.data = type + 4;
    chunk.length = length;
    m_at += 12 + size_t(length);
    return true;
  }

 private:
  const BYTE* m_data;
  size_t m_size;
  size_t m_at = sizeof(kSignature);
};

// The zlib stream the IDAT chunks carry between them, read a row at a time.
class IdatStream {
 public:
  explicit IdatStream(const std::vector<Chunk>& chunks) : m_chunks(chunks) {}
  ~IdatStream() {
    if (m_open) inflateEnd(&m_zlib);
  }
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  bool Open() { return m_open = inflateInit(&m_zlib) == Z_OK; }

  // Exactly length bytes; false when the stream ends or breaks before.
  bool Read(BYTE* target, size_t length) {
    m_zlib.next_out = target;
    m_zlib.avail_out = static_cast<uInt>(length);
    while (m_zlib.avail_out > 0) {
      if (!Step()) return false;
    }
    return true;
  }

  // True when the stream ends here, its checksum right, with nothing after it.
  bool EndsHere() {
    BYTE extra = 0;
    m_zlib.next_out = &extra;
    m_zlib.avail_out = 1;
    while (!m_ended && m_zlib.avail_out > 0) {
      if (!Step()) break;
    }
    return m_ended && m_zlib.avail_out == 1 && m_zlib.avail_in == 0 && m_next == m_chunks.size();
  }

 private:
  // One call of inflate, fed the next chunk first when its input is used up.
  bool Step() {
    if (m_ended) return false;
    if (m_zlib.avail_in == 0) {
      if (m_next == m_chunks.size()) return false;
      m_zlib.next_in = const_cast<BYTE*>(m_chunks[m_next].data);
      m_zlib.avail_in = m_chunks[m_next].length;
      ++m_next;
      return true;
    }
    const int result = inflate(&m_zlib, Z_NO_FLUSH);
    if (result == Z_STREAM_END) m_ended = true;
    return result == Z_OK || result == Z_STREAM_END;
  }

  const std::vector<Chunk>& m_chunks;
  size_t m_next = 0;
  z_stream m_zlib = {};
  bool m_open = false;
  bool m_ended = false;
};

BYTE Paeth(BYTE left, BYTE up, BYTE upLeft) {
  const int estimate = int(left) + int(up) - int(upLeft);
  const int toLeft = std::abs(estimate - int(left));
  const int toUp = std::abs(estimate - int(up));
  const int toUpLeft = std::abs(estimate - int(upLeft));
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes a row's filter in place; prior is the row above as already unfiltered (zeros above
// the first). False for an unknown filter.
bool Unfilter(BYTE filter, BYTE* row, const BYTE* prior, size_t length, size_t pixelBytes) {
  switch (filter) {
    case 0: return true;
    case 1:
      for (size_t i = pixelBytes; i < length; ++i) row[i] = BYTE(row[i] + row[i - pixelBytes]);
      return true;
    case 2:
      for (size_t i = 0; i < length; ++i) row[i] = BYTE(row[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < length; ++i) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        row[i] = BYTE(row[i] + (left + prior[i]) / 2);
      }
      return true;
    case 4:
      for (size_t i = 0; i < length; ++i) {
        const BYTE left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const BYTE upLeft = i >= pixelBytes ? prior[i - pixelBytes] : 0;
        row[i] = BYTE(row[i] + Paeth(left, prior[i], upLeft));
      }
      return true;
    default: return false;
  }
}

// A row of RGB or RGBA pixels into a row of BGR or BGRA; RGB into BGRA gets an alpha of 255.
void CopyRow(const BYTE* from, size_t fromBytes, BYTE* to, size_t toBytes, UINT32 width) {
  for (UINT32 x = 0; x < width; ++x, from += fromBytes, to += toBytes) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    if (toBytes == 4) to[3] = fromBytes == 4 ? from[3] : 0xFF;
  }
}

// The header, chunks and rows of a plain PNG, a row at a time, unfiltered, as RGB or RGBA.
class PlainPngRows {
 public:
  // False when the data is no plain PNG (or, with opaqueOnly, has alpha), or a chunk of it
  // is damaged.
  bool Open(const BYTE* data, size_t size, bool opaqueOnly) {
    if (data == nullptr || size < sizeof(kSignature) || std::memcmp(data, kSignature, sizeof(kSignature)) != 0) {
      return false;
    }
    ChunkReader reader(data, size);
    Chunk chunk;
    if (!reader.Next(chunk) || !chunk.Is("IHDR") || chunk.length != 13) return false;
    m_width = ReadBigEndian32(chunk.data);
    m_height = ReadBigEndian32(chunk.data + 4);
    const BYTE depth = chunk.data[8];
    const BYTE colour = chunk.data[9];
    // Compression, filter method and interlacing: only the plain form of each.
    if (depth != 8 || (colour != 2 && (colour != 6 || opaqueOnly)) || chunk.data[10] != 0 || chunk.data[11] != 0 ||
        chunk.data[12] != 0) {
      return false;
    }
    if (m_width == 0 || m_height == 0 || m_width > kMaxSide || m_height > kMaxSide ||
        uint64_t(m_width) * uint64_t(m_height) > kMaxPixels) {
      return false;
    }
    // IHDR, one unbroken run of IDAT chunks, IEND: any other chunk asks for GDI+.
    bool ended = false;
    while (!ended && reader.Next(chunk)) {
      if (chunk.Is("IDAT")) {
        m_idat.push_back(chunk);
      } else if (chunk.Is("IEND") && chunk.length == 0 && !m_idat.empty()) {
        ended = true;
      } else {
        return false;
      }
    }
    if (!ended) return false;
    m_pixelBytes = colour == 6 ? 4 : 3;
    m_rowBytes = size_t(m_width) * m_pixelBytes;
    m_rows.assign(2 * m_rowBytes + 1, 0);
    return m_stream.Open();
  }

  UINT32 Width() const { return m_width; }
  UINT32 Height() const { return m_height; }
  bool HasAlpha() const { return m_pixelBytes == 4; }

  // The next row's pixels (valid until the next call); nullptr when the data breaks off.
  const BYTE* NextRow() {
    BYTE* prior = m_rows.data();            // zeros above the first row
    BYTE* row = prior + m_rowBytes + 1;     // after its filter byte
    if (m_rowsRead > 0) std::memcpy(prior, row, m_rowBytes);
    if (!m_stream.Read(row - 1, m_rowBytes + 1) || !Unfilter(row[-1], row, prior, m_rowBytes, m_pixelBytes)) {
      return nullptr;
    }
    ++m_rowsRead;
    return row;
  }

  // Every row read and the stream ends there, its checksum right.
  bool Finish() { return m_rowsRead == m_height && m_stream.EndsHere(); }

 private:
  UINT32 m_width = 0;
  UINT32 m_height = 0;
  size_t m_pixelBytes = 0;
  size_t m_rowBytes = 0;
  std::vector<Chunk> m_idat;
  std::vector<BYTE> m_rows;
  IdatStream m_stream{m_idat};
  UINT32 m_rowsRead = 0;
};

bool DecodeToBitmap(const BYTE* data, size_t size, std::unique_ptr<Gdiplus::Bitmap>& out) {
  PlainPngRows png;
  if (!png.Open(data, size, false)) return false;
  const UINT32 width = png.Width();
  const UINT32 height = png.Height();
  const size_t pixelBytes = png.HasAlpha() ? 4 : 3;
  const Gdiplus::PixelFormat format = png.HasAlpha() ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(INT(width), INT(height), format));
  if (bitmap == nullptr || bitmap->GetLastStatus() != Gdiplus::Ok) return false;
  Gdiplus::Rect all(0, 0, INT(width), INT(height));
  Gdiplus::BitmapData locked = {};
  if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, format, &locked) != Gdiplus::Ok) return false;
  bool good = true;
  for (UINT32 y = 0; good && y < height; ++y) {
    const BYTE* row = png.NextRow();
    good = row != nullptr;
    if (good) {
      CopyRow(row, pixelBytes, static_cast<BYTE*>(locked.Scan0) + ptrdiff_t(y) * locked.Stride, pixelBytes, width);
    }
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
  if (!png.Open(data, size, true)) return false;
  const UINT32 width = png.Width();
  const UINT32 height = png.Height();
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
    const BYTE* row = png.NextRow();
    good = row != nullptr;
    if (!good) break;
    CopyRow(row, 3, bits + size_t(height - 1 - y) * width * 4, 4, width);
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
