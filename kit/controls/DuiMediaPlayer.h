// "mediaplayer": the ActiveX host preset to the media player object. "url" sets what it
// plays; hiding the containing panel puts the player's interface away.
#pragma once

#include <windows.h>

#include <wmp.h>

#include "kit/controls/DuiActiveX.h"

class CDuiMediaPlayer : public CDuiActiveX {
 protected:
  IWMPPlayer4* m_player = nullptr;  // one reference

 public:
  CDuiMediaPlayer(HWND host, CDuiObject* parent) : CDuiActiveX(host, parent) {}
  ~CDuiMediaPlayer() override;

  static LPCWSTR GetFactoryTag() { return L"mediaplayer"; }

  // Attributes
  IWMPPlayer4* GetPlayer() const { return m_player; }

  // Overridables
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  LPCTSTR GetBaseTag() const override { return CDuiActiveX::GetFactoryTag(); }
  void OnBeforeCreate() override;
  void OnObjectCreated(IUnknown* object) override;
  // Closes the current media, then sets the new URL unless it is empty.
  int OpenUrl(CString url) override;
  // Showing shows the window and the full interface; hiding hides the interface.
  void ShowOwnedWindow(BOOL show) override;
};
