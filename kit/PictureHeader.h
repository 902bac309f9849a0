// The size a picture declares in its header, read before any decoder sees the picture: a
// small file can declare billions of pixels, and a decoder allocates them all before it
// finds out the data is not there.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace kit {

// The most pixels a picture may declare: 64 MB at four bytes a pixel, far beyond any skin
// picture (the quick PNG reader keeps the same limit).
constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 24;

// The width and height a PNG, BMP, GIF, JPEG, icon or TIFF declares: the header's for
// PNG and BMP, the logical screen grown to every frame's extent for GIF, the first frame
// header's for JPEG, the largest image's for an icon, the first directory's for TIFF.
// False for other formats and for a header cut short.
bool ReadPictureDimensions(const BYTE* data, size_t size, uint64_t& width, uint64_t& height);

// False when the picture declares more than kMaxPicturePixels; true for anything else,
// which is left to the decoders (a format not read here, a header they will refuse).
bool IsPictureWithinLimit(const BYTE* data, size_t size, uint64_t* width = nullptr, uint64_t* height = nullptr);

}  // namespace kit
