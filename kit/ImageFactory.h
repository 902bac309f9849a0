// Pictures, bitmaps and icons from files, resources of the program and memory blocks
// (the UI package's extracted members).
//
// Each creator returns TRUE on success. On failure it returns FALSE and leaves its output
// as it was: a file that cannot be opened, read or decoded, an empty file or block, a
// missing resource or a lack of memory are all failures. GDI+ must be running.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <memory>

#include "kit/PictureBudget.h"
#include "platform/CString.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObject.h"
#include "platform/Geometry.h"

namespace kit {
struct PictureExtent;
}

// Whether a picture may go to a decoder: one whose header declares more pixels or frames
// than the kit allows (kit/PictureHeader.h), whose size cannot be read from its header, or
// that is of no kind read there is refused with one ERROR line naming source and the
// reason, before any decoder allocates anything. The creators below check their input
// this way; a caller that knows the picture's name checks first to have it named. extent,
// when given, receives what the header says of an admitted picture.
BOOL CheckPictureLimits(const BYTE* data, size_t size, const CString& source, kit::PictureExtent* extent = nullptr);

// Every picture decoded here takes its pixels from the kit's budget of decoded pictures
// (kit/PictureBudget.h) before a decoder sees it: one past the budget is refused with one
// ERROR line naming source (the file's path, the resource, or the caller's name for a
// block; "of N bytes in memory" when the caller gives none) and the limit.

// GDI+ images, shared by whoever holds them; their pixels go back to the budget when the
// last holder lets go. An image GDI+ decodes keeps the memory block it was decoded from
// until it is deleted. From memory blocks, a plain PNG (kit/PlainPng.h) is read without
// GDI+'s codecs into the same bitmap. With bICM the image's embedded colour profile is
// applied. Nothing may change a picture that may be shared: draw from it, or copy it.
BOOL CreateImageFromFile(const CString& path, BOOL bICM, std::shared_ptr<Gdiplus::Image>& image);
// Resource id of the given type ("PNG" or "BMP") in platform::ResourceModule().
BOOL CreateImageFromResource(UINT id, const CString& type, BOOL bICM,
                             std::shared_ptr<Gdiplus::Image>& image);
BOOL CreateImageFromBytes(int size, std::shared_ptr<Gdiplus::Image>& image, const BYTE* data,
                          BOOL bICM, const CString& source = CString());

// GDI bitmaps: transparent areas come out on opaque black. The bitmap is attached to out
// in place of what out held (freed when out owned it); size, when not NULL, receives the
// width and height. A caller that keeps the bitmap passes keep, which then holds its
// pixels of the budget; without keep they go back when the function returns.
BOOL CreateHBitmapFromImageFile(const CString& path, CBitmap* out, CSize* size, kit::PictureHold* keep = nullptr);
BOOL CreateHBitmapFromResource(UINT id, CBitmap* out, CSize* size, const CString& type,
                               kit::PictureHold* keep = nullptr);
BOOL CreateHBitmapFromBytes(int size, const BYTE* data, CBitmap* out, CSize* sizeOut,
                            const CString& source = CString(), kit::PictureHold* keep = nullptr);

// The icon the shell shows for a file (the caller destroys it with DestroyIcon). Paths of
// MAX_PATH characters or more are refused.
BOOL GetFileAssociatedIcon(const CString& path, HICON& icon);
// An icon resource of platform::ResourceModule(). The icon is shared: never destroy it.
BOOL LoadIconResource(UINT id, HICON& icon);
// An icon from a picture in memory (the caller destroys it with DestroyIcon). The picture
// counts against the budget only while the icon is made.
BOOL CreateHIconFromBytes(int size, const BYTE* data, HICON& icon, const CString& source = CString());

// Width and height of the bitmap; FALSE when it has no handle.
BOOL QueryBitmapSize(CBitmap* bitmap, CSize* size);

// The mean red, green and blue of a bitmap of the given size, read as 32-bit pixels
// through a memory DC compatible with pDC. An empty size gives black and FALSE; FALSE too
// when the pixels cannot be read.
BOOL ComputeBitmapMeanColor(COLORREF& color, CDC* pDC, CBitmap* bitmap, CSize size);

// A 32-bit bottom-up DIB section of rc's width and height for per-pixel alpha drawing
// (layered windows). The caller owns the handle; NULL when it cannot be made.
HBITMAP CreateArgbDibSection(CRect rc);
