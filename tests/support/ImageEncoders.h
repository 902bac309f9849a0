// The system's picture encoders, for tests that write pictures.
#pragma once

#include <windows.h>

#include <gdiplus.h>

#include <cwchar>
#include <vector>

namespace testsupport {

// The encoder of a MIME type ("image/png"); false when the system has none.
inline bool FindImageEncoder(LPCWSTR mimeType, CLSID* clsid) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, mimeType) == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace testsupport
