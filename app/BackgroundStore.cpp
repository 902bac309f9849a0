/*
 * Answers the kit's background-store events by reading and writing values under one current-user
 * registry key, using a fresh CRegValueHelper for each event. HandleBackgroundStoreEvent picks the
 * routine by message code. DwordValueOfKind maps the picture-resource and color kinds to their
 * DWORD values. The picture-file kind travels as a CString behind lParam.
 */
#include "BackgroundStore.h"

#include "RegValueHelper.h"
#include "SettingsLog.h"
#include "platform/CString.h"

const wchar_t kBackgroundStoreKey[] = L"Software\\Tessamond\\Orlenta\\Config";

namespace {

const wchar_t kValueKind[] = L"BkType";
const wchar_t kValuePictureResource[] = L"BkPicRes";
const wchar_t kValueColor[] = L"BkColor";
const wchar_t kValuePictureFile[] = L"BkPicFile";

// The DWORD value that holds the setting of a kind; null for the file kind and unknown kinds.
LPCWSTR DwordValueOfKind(WPARAM kind) {
  switch (kind) {
    case BKKIND_PICTURE_RESOURCE:
      return kValuePictureResource;
    case BKKIND_COLOR:
      return kValueColor;
    default:
      return nullptr;
  }
}

// wParam points to the DWORD that receives the kind; a missing "BkType" reads as 0.
LRESULT QueryKind(CRegValueHelper& registry, WPARAM wParam) {
  DWORD* kind = reinterpret_cast<DWORD*>(wParam);
  if (kind == nullptr) return 0;
  *kind = registry.GetDword(nullptr, kBackgroundStoreKey, kValueKind, 0);
  return 1;
}

// The kind decides what lParam points to: a DWORD for the resource and color kinds, a CString for
// the file kind. A missing value gives 0 or the empty text.
LRESULT QueryValue(CRegValueHelper& registry, WPARAM kind, LPARAM lParam) {
  if (lParam == 0) return 0;
  if (LPCWSTR valueName = DwordValueOfKind(kind)) {
    *reinterpret_cast<DWORD*>(lParam) = registry.GetDword(nullptr, kBackgroundStoreKey, valueName, 0);
    return 1;
  }
  if (kind == BKKIND_PICTURE_FILE) {
    *reinterpret_cast<CString*>(lParam) =
        registry.GetString(nullptr, kBackgroundStoreKey, kValuePictureFile, L"");
    return 1;
  }
  return 0;
}

LRESULT Save(CRegValueHelper& registry, WPARAM kind, LPARAM lParam) {
  // For the DWORD kinds lParam carries the value itself, so only the file kind needs a non-null
  // pointer.
  if (kind == BKKIND_PICTURE_FILE && lParam == 0) return 0;
  BOOL ok = registry.SetDword(HKEY_CURRENT_USER, kBackgroundStoreKey, kValueKind, static_cast<DWORD>(kind));
  if (LPCWSTR valueName = DwordValueOfKind(kind)) {
    // The value is written even when the "BkType" write failed, and ok stays FALSE if either write
    // failed.
    ok = registry.SetDword(HKEY_CURRENT_USER, kBackgroundStoreKey, valueName, static_cast<DWORD>(lParam)) &&
         ok;
  } else if (kind == BKKIND_PICTURE_FILE) {
    const CString& file = *reinterpret_cast<const CString*>(lParam);
    ok = registry.SetString(HKEY_CURRENT_USER, kBackgroundStoreKey, kValuePictureFile, file) && ok;
  }
  // The kit applies the new background whatever happens here; the choice is only not
  // remembered for the next run.
  if (!ok)
    LogSettingsError(L"Cannot store the window background (kind %u) in the registry",
                     static_cast<UINT>(kind));
  // An unknown kind writes only "BkType" and is still answered with 1.
  return 1;
}

}  // namespace

LRESULT HandleBackgroundStoreEvent(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CRegValueHelper registry(HKEY_CURRENT_USER);
  switch (uMsg) {
    case BKSTORE_QUERY_KIND:
      return QueryKind(registry, wParam);
    case BKSTORE_QUERY_VALUE:
      return QueryValue(registry, wParam, lParam);
    case BKSTORE_SAVE:
      return Save(registry, wParam, lParam);
    default:
      return 0;
  }
}
