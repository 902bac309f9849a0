// What a test can see of the libraries the kit starts for the process: the rich edit
// library, COM on the calling thread.
#pragma once

#include <windows.h>

#include <objbase.h>

namespace kittest {

// Whether the process holds the rich edit library (the kit loads the first of the two
// it finds).
inline bool RichEditLoaded() {
  return GetModuleHandleW(L"msftedit.dll") != nullptr || GetModuleHandleW(L"riched20.dll") != nullptr;
}

// Whether CoInitialize calls are outstanding on this thread: entering the apartment here
// is then not the first time (S_FALSE) rather than a fresh start (S_OK).
inline bool ComOutstanding() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr != S_OK;
}

// How many CoInitialize calls are outstanding on this thread; they are left and entered
// again to count them, so nothing COM made may live on the thread meanwhile.
inline int ComDepth() {
  int depth = 0;
  for (; ComOutstanding() && depth < 64; ++depth) CoUninitialize();
  for (int i = 0; i < depth; ++i) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return depth;
}

}  // namespace kittest
