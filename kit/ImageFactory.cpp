#include "ImageFactory.h"

#include <objidl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kit/DuiSystem.h"
#include "kit/PictureBudget.h"
#include "kit/PictureHeader.h"
#include "kit/PlainPng.h"
#include "kit/StartupTrace.h"
#include "platform/ResourceModule.h"

namespace {

// A COM stream reference released at the end of a scope.
class StreamRef {
 public:
  StreamRef() = default;
  StreamRef(const StreamRef&) = delete;
  StreamRef& operator=(const StreamRef&) = delete;
  ~StreamRef() {
    if (m_stream != nullptr) m_stream->Release();
  }
  IStream* get() const { return m_stream; }
  IStream** out() { return &m_stream; }

 private:
  IStream* m_stream = nullptr;
};

// Whether a picture may go to a decoder (see CheckPictureLimits), and its pixels taken
// from the budget of decoded pictures (kit/PictureBudget.h) before any decoder allocates
// them: all its frames, as the decoders keep them.
bool AdmitPicture(const void* data, size_t size, const CString& source, kit::PictureHold& hold) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  kit::PictureExtent extent;
  if (CheckPictureLimits(bytes, size, source, &extent) == FALSE) return false;
  return kit::TakePicturePixels(hold, std::max(extent.pixels, extent.width * extent.height), source);
}

CString MemorySource(size_t size) {
  CString source;
  source.Format(L"of %u bytes in memory", UINT(size));
  return source;
}

// Makes a stream over a movable global block that frees the block when the stream's last
// reference goes (GDI+ images keep one for as long as they live). fill writes the block.
template <typename Fill>
bool OpenBlockStream(size_t size, Fill fill, StreamRef& stream) {
  if (size == 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return false;
  void* bytes = GlobalLock(block);
  bool filled = bytes != nullptr && fill(bytes);
  if (bytes != nullptr) GlobalUnlock(block);
  if (!filled || FAILED(CreateStreamOnHGlobal(block, TRUE, stream.out()))) {
    GlobalFree(block);
    return false;
  }
  return true;
}

bool StreamFromBytes(const BYTE* data, int size, StreamRef& stream) {
  if (data == nullptr || size <= 0) return false;
  return OpenBlockStream(
      static_cast<size_t>(size),
      [&](void* bytes) {
        std::memcpy(bytes, data, static_cast<size_t>(size));
        return true;
      },
      stream);
}

// Reads the whole file; others may read it meanwhile but not write it.
bool StreamFromFile(const CString& path, StreamRef& stream, kit::PictureHold& hold) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= MAXDWORD;
  if (ok) {
    const DWORD length = static_cast<DWORD>(size.QuadPart);
    ok = OpenBlockStream(
        length,
        [&](void* bytes) {
          DWORD read = 0;
          return ReadFile(file, bytes, length, &read, nullptr) && read == length &&
                 AdmitPicture(bytes, length, path, hold);
        },
        stream);
  }
  CloseHandle(file);
  return ok;
}

bool StreamFromResource(UINT id, const CString& type, StreamRef& stream, kit::PictureHold& hold) {
  HMODULE module = platform::ResourceModule();
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (info == nullptr) return false;
  const DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return false;
  CString source;
  source.Format(L"resource %u of type %s", id, (LPCWSTR)type);
  if (!AdmitPicture(data, size, source, hold)) return false;
  return OpenBlockStream(
      size,
      [&](void* bytes) {
        std::memcpy(bytes, data, size);
        return true;
      },
      stream);
}

// GDI+ hands back an object even when decoding fails; such an object is no picture.
template <typename T>
bool Loaded(const std::unique_ptr<T>& object) {
  return object != nullptr && object->GetLastStatus() == Gdiplus::Ok;
}

// A picture admitted by its header that no decoder makes anything of (its data damaged, or
// of a form the decoders do not take) is refused like one its header refuses: one line.
bool RefuseUndecoded(const CString& source) {
  if (DuiSystem* kit = DuiSystem::Existing()) {
    kit->WriteLog(LOGSEV_ERROR, L"Load picture %s failed, it cannot be decoded", (LPCWSTR)source);
  }
  return false;
}

// Decoded pixels are counted at four bytes each, whatever the format GDI+ keeps.
void CountDecoded(UINT width, UINT height) {
  kit::AddHeldMemory(kit::MemoryKind::DecodedImages, LONGLONG(width) * LONGLONG(height) * 4);
}

// Whether the picture has more than one frame, a page or a moment of an animation.
bool HasFrames(Gdiplus::Image& image) {
  const UINT dimensions = image.GetFrameDimensionsCount();
  if (dimensions == 0) return false;
  std::vector<GUID> ids(dimensions);
  if (image.GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok) return true;
  return std::any_of(ids.begin(), ids.end(), [&image](const GUID& id) { return image.GetFrameCount(&id) > 1; });
}

// GDI+ reads a part of a picture of fewer than 8 bits a pixel (1- and 4-bit palettes: what
// PNG optimisers write for a picture of a few colours, and such BMPs) from the byte the
// part's first pixel lies in, and copies a part of it in whole bytes only: a part that
// starts or ends within a byte (a frame of a strip, a piece of a nine-part picture) comes
// out a pixel off, with palette entry 0 for the pixels it left out. Such a still picture is
// kept at 32 bits a pixel, converted whole from its first byte, which keeps every colour
// and alpha of its palette. A picture of many frames keeps its form: a copy keeps one.
std::unique_ptr<Gdiplus::Image> AtWholeBytes(std::unique_ptr<Gdiplus::Image> image) {
  if (image->GetType() != Gdiplus::ImageTypeBitmap || Gdiplus::GetPixelFormatSize(image->GetPixelFormat()) >= 8 ||
      HasFrames(*image)) {
    return image;
  }
  std::unique_ptr<Gdiplus::Bitmap> copy(static_cast<Gdiplus::Bitmap*>(image.get())
                                            ->Clone(0, 0, INT(image->GetWidth()), INT(image->GetHeight()),
                                                    PixelFormat32bppARGB));
  if (copy == nullptr) return image;
  return copy;
}

bool ImageFromStream(IStream* stream, BOOL bICM, std::unique_ptr<Gdiplus::Image>& image) {
  kit::StartupSpan span(kit::StartupSpanKind::DecodeImage);
  std::unique_ptr<Gdiplus::Image> loaded(new Gdiplus::Image(stream, bICM));
  if (!Loaded(loaded)) return false;
  CountDecoded(loaded->GetWidth(), loaded->GetHeight());
  image = AtWholeBytes(std::move(loaded));
  return true;
}

// The decoded picture handed out with its hold, which covers what was decoded.
bool SharePicture(std::unique_ptr<Gdiplus::Image> decoded, kit::PictureHold hold, const CString& source,
                  std::shared_ptr<Gdiplus::Image>& image) {
  if (!kit::CoverDecodedPicture(hold, decoded->GetWidth(), decoded->GetHeight(), source)) return false;
  image = kit::ShareHeldPicture(std::move(decoded), std::move(hold));
  return true;
}

bool SharedImageFromStream(IStream* stream, BOOL bICM, kit::PictureHold hold, const CString& source,
                           std::shared_ptr<Gdiplus::Image>& image) {
  std::unique_ptr<Gdiplus::Image> decoded;
  if (!ImageFromStream(stream, bICM, decoded)) return RefuseUndecoded(source);
  return SharePicture(std::move(decoded), std::move(hold), source, image);
}

bool HBitmapFromGdiplus(Gdiplus::Bitmap& bitmap, CBitmap* out, CSize* size) {
  HBITMAP handle = nullptr;
  if (bitmap.GetHBITMAP(Gdiplus::Color(0xFF000000), &handle) != Gdiplus::Ok || handle == nullptr) {
    return false;
  }
  out->Attach(handle);
  if (size != nullptr) {
    *size = CSize(static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()));
  }
  return true;
}

// A plain PNG (see PlainPng.h) read without GDI+'s codecs; false leaves the bytes to GDI+.
bool PlainPngFromBytes(const BYTE* data, int size, std::unique_ptr<Gdiplus::Bitmap>& bitmap) {
  if (data == nullptr || size <= 0) return false;
  kit::StartupSpan span(kit::StartupSpanKind::DecodeImage);
  return kit::DecodePlainPng(data, static_cast<size_t>(size), bitmap);
}

bool HBitmapFromStream(IStream* stream, CBitmap* out, CSize* size, kit::PictureHold& hold, const CString& source) {
  kit::StartupSpan span(kit::StartupSpanKind::DecodeImage);
  std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(stream, FALSE));
  if (!Loaded(bitmap)) return RefuseUndecoded(source);
  CountDecoded(bitmap->GetWidth(), bitmap->GetHeight());
  return kit::CoverDecodedPicture(hold, bitmap->GetWidth(), bitmap->GetHeight(), source) &&
         HBitmapFromGdiplus(*bitmap, out, size);
}

// A bitmap's hold goes to the caller that keeps the bitmap, or back at once.
BOOL KeepBitmapHold(BOOL made, kit::PictureHold& hold, kit::PictureHold* keep) {
  if (made && keep != nullptr) *keep = std::move(hold);
  return made;
}

}  // namespace

// --- GDI+ images ------------------------------------------------------------------

BOOL CheckPictureLimits(const BYTE* data, size_t size, const CString& source, kit::PictureExtent* admitted) {
  kit::PictureExtent extent;
  if (kit::IsPictureWithinLimit(data, size, &extent)) {
    if (admitted != nullptr) *admitted = extent;
    return TRUE;
  }
  DuiSystem* kit = DuiSystem::Existing();
  if (kit == nullptr) return FALSE;
  if (kit::IdentifyPicture(data, size) == kit::PictureKind::None) {
    kit->WriteLog(LOGSEV_ERROR, L"Load picture %s failed, it is no PNG, JPEG, GIF, BMP, TIFF or icon picture",
                  (LPCWSTR)source);
  } else if (!kit::ReadPictureExtent(data, size, extent)) {
    kit->WriteLog(LOGSEV_ERROR, L"Load picture %s failed, its size cannot be read from its header", (LPCWSTR)source);
  } else if (!kit::HasPixels(extent)) {
    kit->WriteLog(LOGSEV_ERROR, L"Load picture %s failed, its header gives it %I64u x %I64u pixels, nothing to show",
                  (LPCWSTR)source, extent.width, extent.height);
  } else if (extent.frames <= 1) {
    kit->WriteLog(LOGSEV_ERROR, L"Load picture %s failed, %u x %u pixels is more than %u", (LPCWSTR)source,
                  UINT(extent.width), UINT(extent.height), UINT(kit::kMaxPicturePixels));
  } else {
    kit->WriteLog(LOGSEV_ERROR,
                  L"Load picture %s failed, %I64u frames of %I64u pixels in all on %I64u x %I64u is more than %u "
                  L"frames or %u pixels",
                  (LPCWSTR)source, extent.frames, extent.pixels, extent.width, extent.height,
                  UINT(kit::kMaxPictureFrames), UINT(kit::kMaxPicturePixels));
  }
  return FALSE;
}

BOOL CreateImageFromFile(const CString& path, BOOL bICM, std::shared_ptr<Gdiplus::Image>& image) {
  StreamRef stream;
  kit::PictureHold hold;
  return StreamFromFile(path, stream, hold) && SharedImageFromStream(stream.get(), bICM, std::move(hold), path, image);
}

BOOL CreateImageFromResource(UINT id, const CString& type, BOOL bICM,
                             std::shared_ptr<Gdiplus::Image>& image) {
  StreamRef stream;
  kit::PictureHold hold;
  CString source;
  source.Format(L"resource %u of type %s", id, (LPCWSTR)type);
  return StreamFromResource(id, type, stream, hold) &&
         SharedImageFromStream(stream.get(), bICM, std::move(hold), source, image);
}

BOOL CreateImageFromBytes(int size, std::shared_ptr<Gdiplus::Image>& image, const BYTE* data, BOOL bICM,
                          const CString& source) {
  if (data == nullptr || size <= 0) return FALSE;
  const CString named = source.IsEmpty() ? MemorySource(size_t(size)) : source;
  kit::PictureHold hold;
  if (!AdmitPicture(data, size_t(size), named, hold)) return FALSE;
  std::unique_ptr<Gdiplus::Bitmap> plain;
  if (PlainPngFromBytes(data, size, plain)) {
    CountDecoded(plain->GetWidth(), plain->GetHeight());
    return SharePicture(std::move(plain), std::move(hold), named, image);
  }
  StreamRef stream;
  return StreamFromBytes(data, size, stream) && SharedImageFromStream(stream.get(), bICM, std::move(hold), named, image);
}

// --- GDI bitmaps ------------------------------------------------------------------

// Read into memory first, like every other picture, so its header is checked before GDI+
// sees it.
BOOL CreateHBitmapFromImageFile(const CString& path, CBitmap* out, CSize* size, kit::PictureHold* keep) {
  if (out == nullptr) return FALSE;
  StreamRef stream;
  kit::PictureHold hold;
  return KeepBitmapHold(StreamFromFile(path, stream, hold) && HBitmapFromStream(stream.get(), out, size, hold, path),
                        hold, keep);
}

BOOL CreateHBitmapFromResource(UINT id, CBitmap* out, CSize* size, const CString& type, kit::PictureHold* keep) {
  if (out == nullptr) return FALSE;
  StreamRef stream;
  kit::PictureHold hold;
  CString source;
  source.Format(L"resource %u of type %s", id, (LPCWSTR)type);
  return KeepBitmapHold(
      StreamFromResource(id, type, stream, hold) && HBitmapFromStream(stream.get(), out, size, hold, source), hold,
      keep);
}

BOOL CreateHBitmapFromBytes(int size, const BYTE* data, CBitmap* out, CSize* sizeOut, const CString& source,
                            kit::PictureHold* keep) {
  if (out == nullptr || data == nullptr || size <= 0) return FALSE;
  const CString named = source.IsEmpty() ? MemorySource(size_t(size)) : source;
  kit::PictureHold hold;
  if (!AdmitPicture(data, size_t(size), named, hold)) return FALSE;
  {
    kit::StartupSpan span(kit::StartupSpanKind::DecodeImage);
    HBITMAP dib = nullptr;
    SIZE dimensions = {};
    if (kit::DecodeOpaquePlainPngToDib(data, static_cast<size_t>(size), dib, dimensions)) {
      CountDecoded(UINT(dimensions.cx), UINT(dimensions.cy));
      if (!kit::CoverDecodedPicture(hold, UINT(dimensions.cx), UINT(dimensions.cy), named)) {
        DeleteObject(dib);
        return FALSE;
      }
      out->Attach(dib);
      if (sizeOut != nullptr) *sizeOut = CSize(dimensions.cx, dimensions.cy);
      return KeepBitmapHold(TRUE, hold, keep);
    }
  }
  std::unique_ptr<Gdiplus::Bitmap> plain;
  if (PlainPngFromBytes(data, size, plain)) {
    CountDecoded(plain->GetWidth(), plain->GetHeight());
    return KeepBitmapHold(kit::CoverDecodedPicture(hold, plain->GetWidth(), plain->GetHeight(), named) &&
                              HBitmapFromGdiplus(*plain, out, sizeOut),
                          hold, keep);
  }
  StreamRef stream;
  return KeepBitmapHold(
      StreamFromBytes(data, size, stream) && HBitmapFromStream(stream.get(), out, sizeOut, hold, named), hold, keep);
}

// --- Icons ------------------------------------------------------------------------

BOOL GetFileAssociatedIcon(const CString& path, HICON& icon) {
  // The shell may write the path of the icon's own file back into the buffer.
  if (path.GetLength() >= MAX_PATH) return FALSE;
  wchar_t buffer[MAX_PATH] = {};
  std::wmemcpy(buffer, path.GetString(), static_cast<size_t>(path.GetLength()));
  WORD index = 0;
  HICON found = ExtractAssociatedIconW(GetModuleHandleW(nullptr), buffer, &index);
  if (found == nullptr) return FALSE;
  icon = found;
  return TRUE;
}

BOOL LoadIconResource(UINT id, HICON& icon) {
  HICON found = LoadIconW(platform::ResourceModule(), MAKEINTRESOURCEW(id));
  if (found == nullptr) return FALSE;
  icon = found;
  return TRUE;
}

// The decoded picture is held only while the icon is made: every caller makes its own
// icons at the few sizes the system shows and lets this one go.
BOOL CreateHIconFromBytes(int size, const BYTE* data, HICON& icon, const CString& source) {
  if (data == nullptr || size <= 0) return FALSE;
  const CString named = source.IsEmpty() ? MemorySource(size_t(size)) : source;
  kit::PictureHold hold;
  if (!AdmitPicture(data, size_t(size), named, hold)) return FALSE;
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  if (!PlainPngFromBytes(data, size, bitmap)) {
    StreamRef stream;
    if (!StreamFromBytes(data, size, stream)) return FALSE;
    bitmap.reset(new Gdiplus::Bitmap(stream.get(), FALSE));
  }
  if (!Loaded(bitmap)) return RefuseUndecoded(named);
  HICON made = nullptr;
  if (!kit::CoverDecodedPicture(hold, bitmap->GetWidth(), bitmap->GetHeight(), named) ||
      bitmap->GetHICON(&made) != Gdiplus::Ok || made == nullptr) {
    return FALSE;
  }
  icon = made;
  return TRUE;
}

// --- Bitmap facts -----------------------------------------------------------------

BOOL QueryBitmapSize(CBitmap* bitmap, CSize* size) {
  BITMAP info = {};
  if (bitmap == nullptr || size == nullptr || !bitmap->GetBitmap(&info)) return FALSE;
  *size = CSize(info.bmWidth, info.bmHeight);
  return TRUE;
}

BOOL ComputeBitmapMeanColor(COLORREF& color, CDC* pDC, CBitmap* bitmap, CSize size) {
  if (size.cx <= 0 || size.cy <= 0) {
    color = RGB(0, 0, 0);
    return FALSE;
  }
  if (bitmap == nullptr || bitmap->GetSafeHandle() == nullptr) return FALSE;
  const uint64_t pixels = static_cast<uint64_t>(size.cx) * static_cast<uint64_t>(size.cy);
  if (pixels > SIZE_MAX / 4) return FALSE;

  // Pixels are blue, green, red, unused.
  uint64_t sums[3] = {};
  auto answer = [&] {
    color = RGB(static_cast<BYTE>(sums[2] / pixels), static_cast<BYTE>(sums[1] / pixels),
                static_cast<BYTE>(sums[0] / pixels));
    return TRUE;
  };
  // A 32-bit DIB section of that size (what pictures are decoded into) is read in place.
  DIBSECTION section = {};
  if (::GetObjectW(bitmap->GetSafeHandle(), sizeof(section), &section) == sizeof(section) &&
      section.dsBm.bmBits != nullptr && section.dsBm.bmBitsPixel == 32 && section.dsBm.bmWidth == size.cx &&
      std::abs(section.dsBm.bmHeight) == size.cy) {
    const BYTE* row = static_cast<const BYTE*>(section.dsBm.bmBits);
    for (int y = 0; y < size.cy; ++y, row += section.dsBm.bmWidthBytes) {
      for (int x = 0; x < size.cx; ++x) {
        sums[0] += row[x * 4];
        sums[1] += row[x * 4 + 1];
        sums[2] += row[x * 4 + 2];
      }
    }
    return answer();
  }

  std::vector<BYTE> buffer;
  try {
    buffer.assign(static_cast<size_t>(pixels) * 4, 0);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  int lines = 0;
  {
    CMemoryDC memory(pDC);
    CScopedSelect select(memory, *bitmap);
    lines = GetDIBits(memory, *bitmap, 0, static_cast<UINT>(size.cy), buffer.data(), &info,
                      DIB_RGB_COLORS);
  }
  if (lines == 0) return FALSE;

  for (size_t i = 0; i < buffer.size(); i += 4) {
    sums[0] += buffer[i];
    sums[1] += buffer[i + 1];
    sums[2] += buffer[i + 2];
  }
  return answer();
}

HBITMAP CreateArgbDibSection(CRect rc) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = rc.Width();
  info.bmiHeader.biHeight = rc.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}
