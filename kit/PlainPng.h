// A quick reader for the plain PNG files skins are made of. GDI+ reads any picture, but
// each call goes through the system's codec machinery, which costs far more than the
// pixels of a small skin picture; a plain file is read here with libspng, its rows
// straight into the bitmap.
//
// Plain means: 8 bits a channel, truecolour with or without alpha, not interlaced, and no
// chunks but IHDR, the IDAT run and IEND (no palette, transparency key, gamma, colour
// profile or resolution to apply). The bitmap comes out as GDI+ would decode such a file:
// the same size, pixels, pixel format (24bppRGB, or 32bppARGB with alpha) and resolution.
//
// Anything else, and anything damaged (a wrong CRC or zlib checksum, data too short or too
// long, a bad filter byte), answers false with out untouched: the caller hands the bytes
// to GDI+, which decodes or refuses them as before.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cstddef>
#include <memory>

namespace kit {

bool DecodePlainPng(const BYTE* data, size_t size, std::unique_ptr<Gdiplus::Bitmap>& out);

// A plain PNG without alpha straight into a GDI bitmap: the 32-bit bottom-up DIB section
// GDI+'s GetHBITMAP makes of it on opaque black, without the GDI+ bitmap between. False
// (out and dimensions untouched) for a picture with alpha and for anything DecodePlainPng
// refuses. The caller owns the bitmap.
bool DecodeOpaquePlainPngToDib(const BYTE* data, size_t size, HBITMAP& out, SIZE& dimensions);

}  // namespace kit
