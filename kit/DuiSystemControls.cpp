// The control registry: XML tags to control classes.
#include <cwchar>

#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/ControlBudget.h"
#include "kit/controls/Area.h"
#include "kit/controls/CheckButton.h"
#include "kit/controls/Circle.h"
#include "kit/controls/DuiActiveX.h"
#include "kit/controls/DuiAnimateImage.h"
#include "kit/controls/DuiButtonVorsel.h"
#include "kit/controls/DuiComboBox.h"
#include "kit/controls/DuiEdit.h"
#include "kit/controls/DuiFlash.h"
#include "kit/controls/DuiFrame.h"
#include "kit/controls/DuiLayout.h"
#include "kit/controls/DuiMediaPlayer.h"
#include "kit/controls/DuiNativeWnd.h"
#include "kit/controls/DuiPictureVorsel.h"
#include "kit/controls/DuiProgress.h"
#include "kit/controls/DuiProgressVorsel.h"
#include "kit/controls/DuiRadioButton.h"
#include "kit/controls/DuiRichEdit.h"
#include "kit/controls/DuiSlider.h"
#include "kit/controls/DuiText.h"
#include "kit/controls/DuiWebBrowser.h"
#include "kit/controls/HideButton.h"
#include "kit/controls/ImageString.h"
#include "kit/controls/LinkButton.h"
#include "kit/controls/MenuItem.h"
#include "kit/controls/Rectangle.h"
#include "kit/controls/RectangleVorsel.h"
#include "kit/controls/SelectBox.h"
#include "kit/controls/TextButton.h"
#include "kit/lists/DuiTreeCtrl.h"
#include "kit/lists/DuiTreeCtrlVorsel.h"
#include "kit/DuiButton.h"
#include "kit/DuiPanel.h"
#include "kit/DuiPicture.h"
#include "kit/DuiScrollHorizontal.h"
#include "kit/DuiScrollVertical.h"
#include "kit/lists/DuiGridCtrl.h"
#include "kit/lists/DuiGridCtrlVorsel.h"
#include "kit/lists/DuiListCtrl.h"
#include "kit/lists/DuiTabCtrl.h"
#include "kit/lists/DuiTabCtrlVorsel.h"

void DuiSystem::AddControlFactory(ControlFactoryRecord* record) {
  if (record == nullptr) return;
  for (const auto& listed : m_controlFactories) {
    if (listed.get() == record) return;
  }
  m_controlFactories.emplace_back(record);
}

BOOL DuiSystem::RemoveControlFactory(LPCWSTR tag) {
  if (tag == nullptr) return FALSE;
  for (auto it = m_controlFactories.begin(); it != m_controlFactories.end(); ++it) {
    const ControlFactoryRecord* record = it->get();
    if (record->tagGetter == nullptr) continue;
    LPCWSTR recordTag = record->tagGetter();
    if (recordTag != nullptr && wcscmp(recordTag, tag) == 0) {
      m_controlFactories.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// One explicit list in registration order; a tag answered earlier hides any later factory
// for the same tag. The order:
// div, layout, nativewnd, button, imgbtn, chkbtn, radiobtn, hidebtn, linkbtn, textbtn,
// listctrl, gridctrl, treectrl, area, frame, imgstr, rect, animateimg, scrollv, scrollh,
// selectbox, img, progress, slider, tabctrl, text, menuitem, edit, richedit, combobox,
// activex, webbrowser, flash, mediaplayer, progressVorsel, gridctrlvorsel, treectrlvorsel,
// circle, tabctrlvorsel, rectvorsel, imgvorsel, buttonvorsel.
void DuiSystem::RegisterBuiltinControls() {
  AddControlFactory(MakeControlFactory<CDuiPanel>());
  AddControlFactory(MakeControlFactory<CDuiLayout>());
  AddControlFactory(MakeControlFactory<CDuiNativeWnd>());
  AddControlFactory(MakeControlFactory<CDuiButton>());
  AddControlFactory(MakeControlFactory<CImageButton>());
  AddControlFactory(MakeControlFactory<CCheckButton>());
  AddControlFactory(MakeControlFactory<CDuiRadioButton>());
  AddControlFactory(MakeControlFactory<CHideButton>());
  AddControlFactory(MakeControlFactory<CLinkButton>());
  AddControlFactory(MakeControlFactory<CTextButton>());
  AddControlFactory(MakeControlFactory<CDuiListCtrl>());
  AddControlFactory(MakeControlFactory<CDuiGridCtrl>());
  AddControlFactory(MakeControlFactory<CDuiTreeCtrl>());
  AddControlFactory(MakeControlFactory<CArea>());
  AddControlFactory(MakeControlFactory<CDuiFrame>());
  AddControlFactory(MakeControlFactory<CImageString>());
  AddControlFactory(MakeControlFactory<CRectangle>());
  AddControlFactory(MakeControlFactory<CDuiAnimateImage>());
  AddControlFactory(MakeControlFactory<CDuiScrollVertical>());
  AddControlFactory(MakeControlFactory<CDuiScrollHorizontal>());
  AddControlFactory(MakeControlFactory<CSelectBox>());
  AddControlFactory(MakeControlFactory<CDuiPicture>());
  AddControlFactory(MakeControlFactory<CDuiProgress>());
  AddControlFactory(MakeControlFactory<CDuiSlider>());
  AddControlFactory(MakeControlFactory<CDuiTabCtrl>());
  AddControlFactory(MakeControlFactory<CDuiText>());
  AddControlFactory(MakeControlFactory<CMenuItem>());
  AddControlFactory(MakeControlFactory<CDuiEdit>());
  AddControlFactory(MakeControlFactory<CDuiRichEdit>());
  AddControlFactory(MakeControlFactory<CDuiComboBox>());
  AddControlFactory(MakeControlFactory<CDuiActiveX>());
  AddControlFactory(MakeControlFactory<CDuiWebBrowserCtrl>());
  AddControlFactory(MakeControlFactory<CDuiFlashCtrl>());
  AddControlFactory(MakeControlFactory<CDuiMediaPlayer>());
  AddControlFactory(MakeControlFactory<CDuiProgressVorsel>());
  AddControlFactory(MakeControlFactory<CDuiGridCtrlVorsel>());
  AddControlFactory(MakeControlFactory<CDuiTreeCtrlVorsel>());
  AddControlFactory(MakeControlFactory<CCircle>());
  AddControlFactory(MakeControlFactory<CDuiTabCtrlVorsel>());
  AddControlFactory(MakeControlFactory<CRectangleVorsel>());
  AddControlFactory(MakeControlFactory<CDuiPictureVorsel>());
  AddControlFactory(MakeControlFactory<CDuiButtonVorsel>());
}

void DuiSystem::ClearControlFactories() {
  // Taken out of the list first, so that a cleanup that reaches back into the registry
  // sees it empty.
  ControlFactoryList factories;
  factories.swap(m_controlFactories);
  for (auto& record : factories) {
    if (record->cleanup != nullptr) record->cleanup();
    record.reset();
  }
}

CControlBase* DuiSystem::CreateControlForTag(LPCWSTR tag, HWND host, CDuiObject* parent) {
  if (!kit::ControlBudget::NestsUnder(parent)) return nullptr;
  // The loader refuses what it loads once the budget is spent; the rest of the file
  // costs nothing more. A costly control takes its weight before it is built, so a file
  // of them is refused before it has cost more than a file of plain ones.
  const size_t weight = kit::ControlBudget::WeightOf(tag);
  if (!kit::ControlBudget::Available(weight)) return nullptr;
  // By index: a creator may add factories while the search runs.
  for (size_t i = 0; i < m_controlFactories.size(); ++i) {
    ControlFactoryRecord* record = m_controlFactories[i].get();
    if (record->creator == nullptr) continue;
    if (CControlBase* control = record->creator(tag, host, parent)) {
      kit::ControlBudget::Count(weight);
      return control;
    }
  }
  return nullptr;
}
