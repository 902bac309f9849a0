#include "kit/PictureHeader.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace kit {

namespace {

uint32_t BigEndian32(const BYTE* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t BigEndian16(const BYTE* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }
uint32_t LittleEndian16(const BYTE* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t LittleEndian32(const BYTE* p) { return LittleEndian16(p) | (LittleEndian16(p + 2) << 16); }

// A signed 32-bit field by its magnitude: a BMP's negative height means rows top-down.
uint64_t Magnitude32(uint32_t value) {
  const int64_t signedValue = static_cast<int32_t>(value);
  return static_cast<uint64_t>(signedValue < 0 ? -signedValue : signedValue);
}

// Frames are added up without wrapping: an icon may list 65535 images of 2^32 x 2^32.
void AddFrame(PictureExtent& extent, uint64_t width, uint64_t height) {
  const uint64_t pixels = width * height;  // each side is below 2^32
  extent.pixels = pixels > UINT64_MAX - extent.pixels ? UINT64_MAX : extent.pixels + pixels;
  ++extent.frames;
}

bool StartsWith(const BYTE* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

// Signature, then the IHDR chunk: length, type, width, height (big-endian).
bool ReadPng(const BYTE* data, size_t size, uint64_t& width, uint64_t& height) {
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  width = BigEndian32(data + 16);
  height = BigEndian32(data + 20);
  return true;
}

// The 14-byte file header, then the info header: 12 bytes with 16-bit sizes in the old
// core form, 32-bit signed sizes in every later one.
bool ReadBmp(const BYTE* data, size_t size, uint64_t& width, uint64_t& height) {
  if (size < 18) return false;
  const uint32_t headerSize = LittleEndian32(data + 14);
  if (headerSize == 12) {
    if (size < 22) return false;
    width = LittleEndian16(data + 18);
    height = LittleEndian16(data + 20);
    return true;
  }
  if (size < 26) return false;
  width = Magnitude32(LittleEndian32(data + 18));
  height = Magnitude32(LittleEndian32(data + 22));
  return true;
}

// The logical screen, then the blocks: a frame may reach beyond the screen, and the
// decoder makes room for it. The decoder unpacks every frame at its own size up front.
bool ReadGif(const BYTE* data, size_t size, PictureExtent& extent) {
  if (size < 13) return false;
  uint64_t& width = extent.width;
  uint64_t& height = extent.height;
  width = LittleEndian16(data + 6);
  height = LittleEndian16(data + 8);
  auto colourTableSize = [](BYTE flags) -> size_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
  size_t at = 13 + colourTableSize(data[10]);
  // Sub-blocks: a length byte, that many bytes, until a zero length.
  auto skipSubBlocks = [&]() {
    while (at < size && data[at] != 0) at += 1 + data[at];
    ++at;
  };
  while (at < size) {
    const BYTE block = data[at];
    if (block == 0x2C) {  // a frame
      if (size - at < 10) break;
      const uint64_t right = uint64_t(LittleEndian16(data + at + 1)) + LittleEndian16(data + at + 5);
      const uint64_t bottom = uint64_t(LittleEndian16(data + at + 3)) + LittleEndian16(data + at + 7);
      width = std::max(width, right);
      height = std::max(height, bottom);
      AddFrame(extent, LittleEndian16(data + at + 5), LittleEndian16(data + at + 7));
      at += 10 + colourTableSize(data[at + 9]) + 1;  // the descriptor, its colours, the code size
      skipSubBlocks();
    } else if (block == 0x21) {  // an extension: its label, then sub-blocks
      at += 2;
      skipSubBlocks();
    } else {
      break;  // the trailer, or damage the decoder will find
    }
  }
  return true;
}

// The segments up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC), whose
// height and width follow its length and sample precision. Between segments the decoders
// look for the next marker past anything that is none: stray bytes, fill bytes (0xFF
// repeated) and 0xFF 0x00; so does this, or a stray byte would hide the frame from the
// limit and not from the decoder.
bool ReadJpeg(const BYTE* data, size_t size, uint64_t& width, uint64_t& height) {
  size_t at = 2;
  for (;;) {
    while (at < size && data[at] != 0xFF) ++at;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) return false;
    const BYTE marker = data[at++];
    if (marker == 0x00) continue;                                    // not a marker
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;  // data before any frame
    if (size - at < 2) return false;
    const size_t length = BigEndian16(data + at);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || size - at < 7) return false;
      height = BigEndian16(data + at + 3);
      width = BigEndian16(data + at + 5);
      return true;
    }
    if (length < 2) return false;
    at += length;
  }
}

// The directory of an icon file, then each image: a PNG of its own, or a DIB whose header
// counts the mask's rows too. The largest image is the canvas; every image is a frame. An
// image whose own header cannot be read makes the icon unreadable: the directory's sizes
// are a byte each and say nothing of what a decoder finds there.
bool ReadIcon(const BYTE* data, size_t size, PictureExtent& extent) {
  if (size < 6) return false;
  const size_t count = LittleEndian16(data + 4);
  if (count == 0 || 6 + count * 16 > size) return false;
  uint64_t largest = 0;
  for (size_t i = 0; i < count; ++i) {
    const BYTE* entry = data + 6 + i * 16;
    const size_t offset = LittleEndian32(entry + 12);
    if (offset >= size || size - offset < 12) return false;
    const BYTE* image = data + offset;
    uint64_t w = 0;
    uint64_t h = 0;
    if (std::memcmp(image, "\x89PNG", 4) == 0) {
      if (!ReadPng(image, size - offset, w, h)) return false;
    } else {
      const uint32_t headerSize = LittleEndian32(image);
      if (headerSize == 12) {  // the old core form, 16-bit sizes
        w = LittleEndian16(image + 4);
        h = LittleEndian16(image + 6) / 2;
      } else if (headerSize >= 16) {
        w = Magnitude32(LittleEndian32(image + 4));
        h = Magnitude32(LittleEndian32(image + 8)) / 2;
      } else {
        return false;
      }
    }
    if (w * h >= largest) {
      largest = w * h;
      extent.width = w;
      extent.height = h;
    }
    AddFrame(extent, w, h);
  }
  return true;
}

// The byte order mark, the first directory's place, then the chain of directories, one a
// page: ImageWidth (256) and ImageLength (257), each one integer of 8, 16 or 32 bits, then
// the next directory's place (0 at the end). The first directory is the canvas, which the
// decoders show; a chain that comes back to a directory already read ends there. A page
// whose sides cannot be read (missing, several values, a type not read here) makes the
// picture unreadable: a decoder may still find a size there.
bool ReadTiff(const BYTE* data, size_t size, PictureExtent& extent) {
  if (size < 8) return false;
  const bool little = data[0] == 'I';
  auto read16 = [&](size_t at) { return little ? LittleEndian16(data + at) : BigEndian16(data + at); };
  auto read32 = [&](size_t at) { return little ? LittleEndian32(data + at) : BigEndian32(data + at); };
  std::set<size_t> seen;
  for (size_t directory = read32(4); directory != 0 && seen.insert(directory).second;) {
    if (directory > size || size - directory < 2) {
      if (extent.frames == 0) return false;
      break;  // no decoder finds a page there
    }
    const size_t count = read16(directory);
    uint64_t width = 0;
    uint64_t height = 0;
    bool haveWidth = false;
    bool haveHeight = false;
    for (size_t i = 0; i < count && directory + 2 + (i + 1) * 12 <= size; ++i) {
      const size_t entry = directory + 2 + i * 12;
      const uint32_t tag = read16(entry);
      const uint32_t type = read16(entry + 2);
      // Decoders take the first entry of a tag, of any integer type that fits the field.
      if ((tag != 256 && tag != 257) || (tag == 256 ? haveWidth : haveHeight)) continue;
      if (read32(entry + 4) != 1) return false;  // the value is elsewhere, or several
      uint64_t value = 0;
      if (type == 1 || type == 6) {
        value = data[entry + 8];  // BYTE, SBYTE
      } else if (type == 3 || type == 8) {
        value = read16(entry + 8);  // SHORT, SSHORT (a negative side is taken as huge)
      } else if (type == 4 || type == 9 || type == 13) {
        value = read32(entry + 8);  // LONG, SLONG, IFD
      } else {
        return false;
      }
      (tag == 256 ? width : height) = value;
      (tag == 256 ? haveWidth : haveHeight) = true;
    }
    if (!haveWidth || !haveHeight) return false;
    if (extent.frames == 0) {
      extent.width = width;
      extent.height = height;
    }
    AddFrame(extent, width, height);
    // One past the limit is enough to refuse the picture.
    if (extent.frames > kMaxPictureFrames) break;
    const size_t next = directory + 2 + count * 12;
    if (next > size || size - next < 4) break;
    directory = read32(next);
  }
  return extent.frames > 0;
}

}  // namespace

PictureKind IdentifyPicture(const BYTE* data, size_t size) {
  if (data == nullptr) return PictureKind::None;
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return PictureKind::Png;
  if (StartsWith(data, size, "BM", 2)) return PictureKind::Bmp;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return PictureKind::Gif;
  if (StartsWith(data, size, "\xFF\xD8", 2)) return PictureKind::Jpeg;
  // A cursor file has an icon's layout but no decoder here takes it.
  if (StartsWith(data, size, "\0\0\1\0", 4)) return PictureKind::Icon;
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return PictureKind::Tiff;
  return PictureKind::None;
}

bool ReadPictureExtent(const BYTE* data, size_t size, PictureExtent& extent) {
  PictureExtent read;
  auto single = [&](bool (*reader)(const BYTE*, size_t, uint64_t&, uint64_t&)) {
    if (!reader(data, size, read.width, read.height)) return false;
    AddFrame(read, read.width, read.height);
    return true;
  };
  bool known = false;
  switch (IdentifyPicture(data, size)) {
    case PictureKind::Png:
      known = single(ReadPng);
      break;
    case PictureKind::Bmp:
      known = single(ReadBmp);
      break;
    case PictureKind::Gif:
      known = ReadGif(data, size, read);
      break;
    case PictureKind::Jpeg:
      known = single(ReadJpeg);
      break;
    case PictureKind::Icon:
      known = ReadIcon(data, size, read);
      break;
    case PictureKind::Tiff:
      known = ReadTiff(data, size, read);
      break;
    case PictureKind::None:
      break;
  }
  if (!known) return false;
  extent = read;
  return true;
}

bool ReadPictureDimensions(const BYTE* data, size_t size, uint64_t& width, uint64_t& height) {
  PictureExtent extent;
  if (!ReadPictureExtent(data, size, extent)) return false;
  width = extent.width;
  height = extent.height;
  return true;
}

bool HasPixels(const PictureExtent& extent) { return extent.width != 0 && extent.height != 0; }

bool IsPictureWithinLimit(const BYTE* data, size_t size, PictureExtent* extent) {
  PictureExtent read;
  if (!ReadPictureExtent(data, size, read)) return false;
  if (extent != nullptr) *extent = read;
  // Each side is below 2^32, so the canvas's product cannot overflow.
  return read.width * read.height <= kMaxPicturePixels && read.pixels <= kMaxPicturePixels &&
         read.frames <= kMaxPictureFrames && HasPixels(read);
}

}  // namespace kit
