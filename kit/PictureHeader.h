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

// The most frames (animation frames, pages, icon images) a picture may hold. Decoders
// keep every frame, so the pixel limit is on all of them together; this bounds the frames
// of a few pixels each, whose cost is their number. Skin animations have a few dozen.
constexpr uint64_t kMaxPictureFrames = 1000;

// What a picture declares before it is decoded.
struct PictureExtent {
  // The canvas: for GIF the logical screen grown to every frame's extent, for an icon its
  // largest image, for TIFF the first directory's, otherwise the one image.
  uint64_t width = 0;
  uint64_t height = 0;
  // Frames, pages or icon images, and their pixels added up (saturating, never wrapping).
  uint64_t frames = 0;
  uint64_t pixels = 0;
};

// The kinds of picture read here: every raster kind the decoders take. Anything else
// (a metafile or a cursor file among them) is no picture for the kit.
enum class PictureKind { None, Png, Bmp, Gif, Jpeg, Icon, Tiff };

// The kind by the signature the decoders choose by; None for anything else.
PictureKind IdentifyPicture(const BYTE* data, size_t size);

// The extent a PNG, BMP, GIF, JPEG, icon or TIFF declares: GIF frames, icon images and
// TIFF directories are each a frame; the other formats hold one. False for other kinds
// and for a header that cannot be read (cut short, or not where the decoders find it; a
// GIF or TIFF cut after its first frame still counts the frames before the cut).
bool ReadPictureExtent(const BYTE* data, size_t size, PictureExtent& extent);

// The canvas of ReadPictureExtent alone.
bool ReadPictureDimensions(const BYTE* data, size_t size, uint64_t& width, uint64_t& height);

// Whether the canvas has a pixel to show. Decoders make nothing of a side of 0, and a JPEG
// frame of height 0 leaves its height to a later segment they do not read.
bool HasPixels(const PictureExtent& extent);

// True when ReadPictureExtent reads the picture, its canvas HasPixels, and its canvas and
// its frames together hold at most kMaxPicturePixels and at most kMaxPictureFrames frames.
// A picture whose extent cannot be read is not within the limit: what the header does not
// say, the decoder may still find.
bool IsPictureWithinLimit(const BYTE* data, size_t size, PictureExtent* extent = nullptr);

}  // namespace kit
