// Real dialogs receiving the running-instance message: only the main dialog (the one whose
// window takes the worker's tasks) hands it to the handlers.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/TaskQueue.h"

namespace {

constexpr UINT kTemplate = 102;

class InstanceRecorder : public CDuiHandler {
 public:
  explicit InstanceRecorder(std::vector<CString>& texts) : m_texts(texts) {}
  LRESULT OnDuiMessage(UINT uID, CString, UINT, WPARAM, LPARAM lParam) override {
    if (uID == 100 && lParam != 0) m_texts.push_back(reinterpret_cast<const wchar_t*>(lParam + 400));
    return 0;
  }

 private:
  std::vector<CString>& m_texts;
};

std::unique_ptr<CDlgBase> OpenDialog() {
  auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  dialog->SetXmlSource(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"100\" height=\"80\"/>\n");
  EXPECT_TRUE(dialog->Create(kTemplate));
  return dialog;
}

TEST(DialogInstanceMessage, OnlyTheMainDialogDelivers) {
  kittest::ScratchKit scratch;
  scratch.Write(L"xml\\resource.xml",
                kittest::ResourceXml("<res type=\"cfg\" name=\"appMutex\" value=\"Tessamond\"/>\n"));
  DuiSystem* kit = scratch.Start();
  std::vector<CString> texts;
  kit->AddHandlerUnique(new InstanceRecorder(texts));
  {
    std::unique_ptr<CDlgBase> main = OpenDialog();
    std::unique_ptr<CDlgBase> other = OpenDialog();
    // Listed as the kit lists them; each leaves the list when it is deleted.
    kit->AppendDialog(main.get());
    kit->AppendDialog(other.get());
    ASSERT_EQ(main->GetSafeHwnd(), kit->GetTaskQueue()->GetMainDialogWindow());

    // The broadcast reaches both dialogs of this thread; one delivery is expected.
    ASSERT_TRUE(DuiSystem::NotifyRunningInstance(0, 7, 1, L"Tessamond", L"hello"));
    EXPECT_EQ(std::vector<CString>{L"hello"}, texts);

    // The sender closed its mapping and nobody else holds it: nothing to read.
    EXPECT_EQ(0, ::SendMessageW(main->GetSafeHwnd(), WM_KIT_INSTANCE, 7, 0));
    EXPECT_EQ(1u, texts.size());
    other->DestroyWindow();
    main->DestroyWindow();
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

}  // namespace
