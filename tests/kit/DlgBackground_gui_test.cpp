// A dialog's background: the user's choice kept by the first handler, changes from the
// skin picker and picture files dropped on the window.
#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapFile.h"
#include "DropFiles.h"
#include "KitFixture.h"
#include "RecordingSkinHandler.h"
#include "kit/DlgBase.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/controls/DlgSkin.h"
#include "kit/controls/SelectBox.h"
#include "platform/MessagePump.h"
#include "tests/support/MessagePumping.h"
#include "tests/support/ResourceModuleCopy.h"

namespace {

constexpr UINT kTemplate = 102;

// Hands each queued message to the platform's pump until the queue is empty; messages posted after
// it returns wait for the next call.
void PumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) platform::PumpMessage(&msg);
}

using kittest::SkinHandler;
using kittest::SkinRequest;

// Left half red, right half blue: a copied picture differs from its mean colour everywhere.
std::string TwoColourBitmap(int width, int height) {
  // For a width of 300, columns 0 to 149 are red and 150 to 299 blue, so (50, 50) reads red and
  // (250, 50) blue unless the picture is scaled or washed.
  return kittest::BitmapFileBytes(width, height,
                                  [width](int x, int) { return x < width / 2 ? RGB(0xFF, 0, 0) : RGB(0, 0, 0xFF); });
}

class DialogBackgroundTest : public ::testing::Test {
 protected:
  // The picture's absolute path is kept so that the handler can answer with a file the dialog can
  // open; the handler is added only after the kit has started.
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Write(L"pictures\\split.bmp", TwoColourBitmap(300, 200));
    m_picture = m_kit.Folder() + L"\\pictures\\split.bmp";
    m_kit.Start();
    m_handler = new SkinHandler;
    DuiSystem::ObtainInstance()->AddHandlerUnique(m_handler);
  }
  // The dialog goes first and its leftover messages are pumped while the kit is still up.
  void TearDown() override {
    m_dialog.reset();
    PumpPending();
  }

  // Topmost keeps other windows off the points that PixelAt reads. With showWhenReady FALSE the
  // dialog is built but left hidden, which the hidden-dialog test relies on.
  CDlgBase& Open(const char* attributes = "", BOOL showWhenReady = TRUE) {
    m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    m_dialog->SetShowWhenReady(showWhenReady);
    m_dialog->SetXmlSource(CString((std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<dlg width=\"300\" height=\"200\" topmost=\"1\" ") +
                                    attributes + "/>\n")
                                       .c_str()));
    EXPECT_TRUE(m_dialog->Create(kTemplate));
    PumpPending();
    return *m_dialog;
  }

  // Pending paints are finished before the screen is read, so the pixel is the one the dialog last
  // drew.
  COLORREF PixelAt(int x, int y) {
    m_dialog->UpdateWindow();
    PumpPending();
    HDC dc = GetDC(m_dialog->m_hWnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(m_dialog->m_hWnd, dc);
    return c;
  }

  kittest::ScratchKit m_kit;
  CString m_picture;
  SkinHandler* m_handler = nullptr;  // owned by the kit
  std::unique_ptr<CDlgBase> m_dialog;
};

TEST_F(DialogBackgroundTest, DialogWithoutItsOwnBackgroundUsesTheHandlersChoice) {
  // A kind of 1 answers with a colour and 2 with a file; left and right differ only for the
  // two-coloured picture.
  struct Case {
    const char* label;
    int kind;
    COLORREF color;
    bool file;
    COLORREF left, right;  // pixels at (50, 50) and (250, 50)
  } cases[] = {
      {"colour", 1, RGB(0x20, 0x40, 0x60), false, RGB(0x20, 0x40, 0x60), RGB(0x20, 0x40, 0x60)},
      {"picture file", 2, 0, true, RGB(0xFF, 0, 0), RGB(0, 0, 0xFF)},
  };
  // Each case starts with no recorded requests and a fresh dialog, since a dialog asks the handler
  // only while it prepares its background.
  for (const Case& c : cases) {
    m_handler->requests.clear();
    m_handler->stored = true;
    m_handler->kind = c.kind;
    m_handler->color = c.color;
    m_handler->file = c.file ? m_picture : CString();
    Open();
    // Two requests in order: codes 1 then 2, and the second carries the kind.
    const std::vector<UINT> expected = {1, 2};
    EXPECT_EQ(expected, m_handler->Codes()) << c.label;
    ASSERT_FALSE(m_handler->requests.empty());
    EXPECT_EQ(WPARAM(c.kind), m_handler->requests.back().wParam) << c.label << ": the value is asked for the kind";
    EXPECT_EQ(c.left, PixelAt(50, 50)) << c.label;
    EXPECT_EQ(c.right, PixelAt(250, 50)) << c.label;
    m_dialog.reset();
  }
}

// A dialog built hidden (the notification dialog, made at every start) prepares its
// background only when it is first shown, whichever way it is shown.
TEST_F(DialogBackgroundTest, AHiddenDialogAsksForItsBackgroundOnlyWhenShown) {
  const COLORREF colour = RGB(0x20, 0x40, 0x60);
  m_handler->stored = true;
  m_handler->kind = 1;
  m_handler->color = colour;
  // Both SW_SHOW and SWP_SHOWWINDOW must trigger the first preparation, and each must trigger it
  // only once.
  for (const bool byPosition : {false, true}) {
    m_handler->requests.clear();
    CDlgBase& dlg = Open("", FALSE);
    EXPECT_TRUE(m_handler->requests.empty()) << "nothing is asked while the dialog is hidden";
    if (byPosition) {
      dlg.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    } else {
      dlg.ShowWindow(SW_SHOW);
    }
    EXPECT_EQ(colour, PixelAt(50, 50)) << (byPosition ? "by position" : "by showing");
    const std::vector<UINT> expected = {1, 2};
    EXPECT_EQ(expected, m_handler->Codes()) << "asked once";
    m_dialog.reset();
  }
}

// A saved picture resource is a PNG among the program's resources; id 0, or an id with no
// picture, leaves the default (here none: the kit's colour).
TEST_F(DialogBackgroundTest, SavedPictureResourceIsLoadedFromTheProgram) {
  constexpr UINT kPictureId = 7101;
  std::string png;
  ASSERT_TRUE(testsupport::ReadFileBytes(testsupport::DataFile(L"images\\split-300x200.png"), png));
  // The PNG is placed under kPictureId in a resource module, where the kit looks for saved picture
  // resources.
  testsupport::ResourceModuleCopy resources({{L"PNG", kPictureId, png}});
  ASSERT_TRUE(resources.IsLoaded());
  const struct {
    const char* label;
    UINT id;
    COLORREF left, right;  // pixels at (50, 50) and (250, 50)
  } cases[] = {
      {"the program's picture", kPictureId, RGB(0xFF, 0, 0), RGB(0, 0, 0xFF)},
      {"id 0", 0, 0xEFE2BA, 0xEFE2BA},
      {"no such picture", kPictureId + 1, 0xEFE2BA, 0xEFE2BA},
  };
  // Kind 0 asks for a resource; the id decides whether a picture is found or the kit's colour
  // stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    m_handler->requests.clear();
    m_handler->stored = true;
    m_handler->kind = 0;
    m_handler->resourceId = c.id;
    Open();
    EXPECT_EQ((std::vector<UINT>{1, 2}), m_handler->Codes());
    EXPECT_EQ(c.left, PixelAt(50, 50));
    EXPECT_EQ(c.right, PixelAt(250, 50));
    m_dialog.reset();
  }
}

TEST_F(DialogBackgroundTest, OwnColourOrNoAnswerLeavesTheHandlerChoiceUnused) {
  m_handler->stored = true;
  m_handler->kind = 1;
  m_handler->color = RGB(0x20, 0x40, 0x60);
  // The attribute is read as RRGGBB, so "102030" paints RGB(0x10, 0x20, 0x30).
  Open("crbk=\"102030\"");
  EXPECT_TRUE(m_handler->requests.empty()) << "a dialog with its own colour asks nothing";
  EXPECT_EQ(RGB(0x10, 0x20, 0x30), PixelAt(50, 50));
  m_dialog.reset();

  m_handler->stored = false;  // answers 0: no saved choice, no skin default: the kit colour
  Open();
  // Without an answer to the first request, the second is never sent.
  EXPECT_EQ(std::vector<UINT>{1}, m_handler->Codes());
  EXPECT_EQ(COLORREF(0xEFE2BA), PixelAt(50, 50));
}

// The 300 x 200 picture sits at the top-left of a 500 x 400 window; everything right of column 300
// or below row 200 is filled.
TEST_F(DialogBackgroundTest, OwnPictureSmallerThanTheWindowFadesIntoItsMeanColour) {
  m_handler->stored = true;
  m_handler->kind = 1;
  m_handler->color = RGB(0x20, 0x40, 0x60);
  const std::string path = kittest::Narrow(m_picture);
  m_dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
  m_dialog->SetXmlSource(CString(("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"500\" height=\"400\" "
                                  "topmost=\"1\" bkimg=\"" + path + "\"/>\n").c_str()));
  ASSERT_TRUE(m_dialog->Create(kTemplate));
  PumpPending();
  EXPECT_TRUE(m_handler->requests.empty()) << "a dialog with its own picture asks nothing";

  // The mean of the red and blue halves should carry some of both channels and be neither pure
  // colour.
  const COLORREF mean = m_dialog->GetBackgroundColor();
  EXPECT_NE(RGB(0xFF, 0, 0), mean);
  EXPECT_NE(RGB(0, 0, 0xFF), mean);
  EXPECT_NE(0u, GetRValue(mean)) << "the mean of red and blue has both";
  EXPECT_NE(0u, GetBValue(mean));
  EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(50, 50)) << "the picture's top-left is copied as it is";
  EXPECT_EQ(mean, PixelAt(400, 300)) << "beyond the picture the window shows its mean colour";
  EXPECT_EQ(mean, PixelAt(450, 50));
  // Column 295 is within the picture's last five columns, where the blue has faded nearly to the
  // mean: red within 16 of the mean's red.
  const COLORREF fading = PixelAt(295, 50);  // the last columns of the picture, nearly faded out
  EXPECT_NE(RGB(0, 0, 0xFF), fading);
  EXPECT_NEAR(int(GetRValue(mean)), int(GetRValue(fading)), 16);
}

TEST_F(DialogBackgroundTest, PickerColourIsStoredAndPaintedAndOtherNoticesChangeNothing) {
  CDlgBase& dlg = Open();
  m_handler->requests.clear();

  SelectBoxChoice choice;
  choice.kind = SelectBoxChoice::kColor;
  // 0x80FF0000 is alpha 0x80 over red 0xFF; stored as a COLORREF, it becomes 0x0000FF, which is
  // RGB(0xFF, 0, 0).
  choice.color = 0x80FF0000;  // half-transparent red
  choice.index = 3;
  // The picker's close notice and an empty choice are not choices, and a record no picker
  // is sending (a message from another thread or program names an address of its own) is
  // never read.
  dlg.SendMessage(WM_KIT_SETBACKGROUND, 1, 0);
  CDlgSkin::SendChoice(dlg.m_hWnd, WM_KIT_SETBACKGROUND, 0);
  dlg.SendMessage(WM_KIT_SETBACKGROUND, 1001, LPARAM(&choice));
  std::atomic<bool> sent{false};
  // SendMessageW from another thread blocks until the dialog's thread handles it, so this thread
  // must pump until it is sent and only then join.
  std::thread other([&] {
    ::SendMessageW(dlg.m_hWnd, WM_KIT_SETBACKGROUND, 1001, LPARAM(&choice));
    sent = true;
  });
  EXPECT_TRUE(testsupport::PumpUntil([&] { return sent.load(); }, 10000));
  other.join();
  // None of the four notices reaches the handler or changes the kit colour.
  EXPECT_TRUE(m_handler->requests.empty());
  EXPECT_EQ(COLORREF(0xEFE2BA), PixelAt(50, 50));

  CDlgSkin::SendChoice(dlg.m_hWnd, WM_KIT_SETBACKGROUND, LPARAM(&choice));
  const SkinRequest* store = m_handler->LastStore();
  ASSERT_NE(nullptr, store);
  EXPECT_EQ(1u, store->wParam);
  EXPECT_EQ(LPARAM(0x0000FF), store->value) << "the alpha is dropped";
  // The store (code 3) comes first; the reload then asks again with codes 1 and 2.
  EXPECT_EQ(std::vector<UINT>({3, 1, 2}), m_handler->Codes()) << "stored, then the dialog reloads its background";
  EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(50, 50));
  EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(250, 150));

  // A picture cell without a skin picture has no file: nothing is stored or shown.
  m_handler->requests.clear();
  // The picture kind with index 7 has no skin picture behind it, so the choice is dropped and the
  // red from before stays.
  choice.kind = SelectBoxChoice::kPicture;
  choice.index = 7;
  CDlgSkin::SendChoice(dlg.m_hWnd, WM_KIT_SETBACKGROUND, LPARAM(&choice));
  EXPECT_EQ(nullptr, m_handler->LastStore());
  EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(50, 50));
}

using kittest::MakeDrop;

TEST_F(DialogBackgroundTest, DroppedPictureFileIsStoredAsAFileAndShown) {
  const CString upper = m_kit.Folder() + L"\\pictures\\SPLIT.BMP";  // same file, upper-case type
  CDlgBase& dlg = Open();
  m_handler->requests.clear();

  // The list holds a folder, a text file, the upper-case picture and then a png; the upper-case
  // one is the first that is a picture, so it is stored as typed.
  dlg.SendMessage(WM_DROPFILES, WPARAM(MakeDrop({m_kit.Folder() + L"\\pictures", m_kit.Folder() + L"\\notes.txt",
                                                 upper, m_kit.Folder() + L"\\other.png"})),
                  0);
  const SkinRequest* store = m_handler->LastStore();
  ASSERT_NE(nullptr, store);
  EXPECT_EQ(2u, store->wParam);
  EXPECT_EQ(upper, store->file) << "the folder and the text file are skipped, the first picture is taken";
  EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(50, 50));
  EXPECT_EQ(RGB(0, 0, 0xFF), PixelAt(250, 50));

  // A drop without a picture changes nothing.
  m_handler->requests.clear();
  // With no picture in the list, nothing is asked and the background keeps its red.
  dlg.SendMessage(WM_DROPFILES, WPARAM(MakeDrop({m_kit.Folder() + L"\\notes.txt"})), 0);
  EXPECT_TRUE(m_handler->requests.empty());
  EXPECT_EQ(RGB(0xFF, 0, 0), PixelAt(50, 50));
}

}  // namespace
