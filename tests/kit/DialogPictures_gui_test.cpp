// Decoded pictures in real dialogs and menus, under the kit's one budget of decoded
// pixels: a member many controls show is decoded once, distinct pictures add up until
// the budget refuses one (one ERROR line for it however many controls ask), a menu of
// many icons opened by its button, and dialogs opened and closed hundreds of times, which
// give every picture back. The memory the process holds is read besides the budget's
// count, so a copy made outside the count would show.
//
// The drawing surfaces of controls far larger than their dialog, and their own budget,
// are measured the same way.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogClicks.h"
#include "KitFixture.h"
#include "MenuWindows.h"
#include "PackageBuilder.h"
#include "PictureBytes.h"
#include "kit/ControlBaseFont.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "kit/KitMessages.h"
#include "kit/PictureBudget.h"
#include "kit/StartupTrace.h"
#include "kit/controls/DuiMenu.h"
#include "tests/support/MessagePumping.h"

namespace {

using kittest::PackageMember;
using testsupport::PumpPending;
using testsupport::PumpUntil;

constexpr UINT kTemplate = 102;
// A large picture: 8 MiB decoded, a few kilobytes packed.
constexpr int kWide = 2048;
constexpr int kHigh = 1024;
constexpr uint64_t kWidePixels = uint64_t(kWide) * kHigh;

// The memory the process holds in its own pages: one decoded copy of a large picture moves
// it by its size; a copy for each control by many times that.
int64_t HeldMemory() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return int64_t(counters.WorkingSetSize);
}

std::string Dialog(int width, int height, const std::string& body, const std::string& more = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\"" + more + "><body>" + body + "</body></dlg>\n";
}

// count img controls of 16 x 16 in rows of ten, showing the picture each name gives.
template <typename NameOf>
std::string PictureControls(int count, NameOf nameOf) {
  std::string body;
  for (int i = 0; i < count; ++i) {
    const int x = 4 + (i % 10) * 20;
    const int y = 4 + (i / 10) * 20;
    body += "<img name=\"pic" + std::to_string(i) + "\" image=\"" + nameOf(i) + "\" pos=\"" + std::to_string(x) +
            "," + std::to_string(y) + "," + std::to_string(x + 16) + "," + std::to_string(y + 16) + "\"/>";
  }
  return body;
}

std::string Member(int i) { return "p" + std::to_string(i) + ".png"; }

class DialogPictures : public ::testing::Test {
 protected:
  void SetUp() override { m_heldAtStart = kit::HeldPicturePixels(); }

  void TearDown() override {
    m_dialogs.clear();
    PumpPending();
    DuiSystem::DestroyInstance();
    kit::SetPicturePixelBudget(0);
    kit::SetSurfacePixelBudget(0);
    kit::SetHeldPixelBudget(0);
    EXPECT_EQ(m_heldAtStart, kit::HeldPicturePixels()) << "every picture is given back";
  }

  // Starts the kit over a package of these members besides its index, which names the
  // log and the dialog files.
  void StartPackage(std::vector<PackageMember> members) {
    members.insert(members.begin(),
                   {"xml/resource.xml", kittest::ResourceXml(R"(<res type="cfg" name="logfile" value="kit.log"/>
<res type="xml" name="dlg_pictures" file="pictures.xml"/>)")});
    m_kit.Write(L"Tessamond.ui", kittest::BuildPackage(members));
    m_system = m_kit.Start(L"Tessamond.ui", 1033, L"", kTemplate);
    ASSERT_TRUE(m_system->IsPackageOpen());
  }

  // A dialog of the package built into its shown and painted window.
  CDlgBase& Open(LPCWSTR file) {
    auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    dialog->SetXmlName(file);
    EXPECT_TRUE(dialog->Create(kTemplate));
    dialog->ShowWindow(SW_SHOW);
    dialog->UpdateWindow();
    PumpPending();
    m_dialogs.push_back(std::move(dialog));
    return *m_dialogs.back();
  }

  uint64_t HeldSinceStart() const { return kit::HeldPicturePixels() - m_heldAtStart; }

  // Log lines that refuse a picture (or, with the other limit's words, a surface) for the
  // budget.
  std::vector<std::string> BudgetRefusals(const char* limit = "decoded pixels") const {
    std::vector<std::string> found;
    for (const std::string& line : kittest::SplitCrLf(kittest::ReadText(m_kit.File(L"kit.log")))) {
      if (line.find("ERROR") != std::string::npos && line.find(limit) != std::string::npos) {
        found.push_back(line.substr(line.find("] : ") + 4));
      }
    }
    return found;
  }

  kittest::ScratchKit m_kit;
  DuiSystem* m_system = nullptr;
  uint64_t m_heldAtStart = 0;
  std::vector<std::unique_ptr<CDlgBase>> m_dialogs;
};

// ---------------------------------------------------------------------------------------
// Sharing

// Fifty controls show one large member: the kit holds it once, by its count and by the
// process's memory, and gives it back with the dialog. A plain file beside the program
// may change on disk, so each control reads it afresh, and each copy counts.
TEST_F(DialogPictures, OneMemberShownByFiftyControlsIsHeldOnce) {
  ASSERT_NO_FATAL_FAILURE(StartPackage({
      {"skins/wide.png", kittest::SolidPng(kWide, kHigh)},
      {"xml/fifty.xml", Dialog(220, 120, PictureControls(50, [](int) { return std::string("wide.png"); }))},
      {"xml/disk.xml", Dialog(220, 120, PictureControls(3, [](int) { return std::string("disk.png"); }))},
  }));
  m_kit.Write(L"disk.png", kittest::SolidPng(64, 32));

  const int64_t memoryBefore = HeldMemory();
  CDlgBase& dialog = Open(L"fifty.xml");
  const int64_t grown = HeldMemory() - memoryBefore;
  EXPECT_EQ(kWidePixels, HeldSinceStart());
  EXPECT_LT(grown, int64_t(3 * kWidePixels * 4)) << "one decoded copy is " << kWidePixels * 4 << " bytes";
  Gdiplus::Image* shown = nullptr;
  for (int i = 0; i < 50; ++i) {
    auto* picture = dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(CString(L"pic") + std::to_wstring(i).c_str()));
    ASSERT_NE(nullptr, picture);
    ASSERT_NE(nullptr, picture->GetImage());
    if (shown == nullptr) shown = picture->GetImage();
    EXPECT_EQ(shown, picture->GetImage()) << "control " << i;
  }
  EXPECT_EQ(kHigh, static_cast<CControlBaseFont*>(dialog.FindControlByName(L"pic49"))->GetImageHeight());

  m_dialogs.clear();
  PumpPending();
  EXPECT_EQ(0u, HeldSinceStart());

  Open(L"disk.xml");
  EXPECT_EQ(3u * 64 * 32, HeldSinceStart());
  m_dialogs.clear();
  EXPECT_EQ(0u, HeldSinceStart());
}

// ---------------------------------------------------------------------------------------
// The budget

// Twelve distinct large members, each shown twice, fit the budget together. With a budget
// of five, the first five show and the other seven are refused: one line each, naming the
// member and the limit, though two controls asked for each.
TEST_F(DialogPictures, DistinctPicturesAddUpUntilTheBudgetRefusesEachOnceWithOneLine) {
  std::vector<PackageMember> members = {
      {"xml/twelve.xml", Dialog(260, 80, PictureControls(24, [](int i) { return Member(i % 12); }))}};
  for (int i = 0; i < 12; ++i) members.push_back({"skins/" + Member(i), kittest::SolidPng(1024, 1024, 0x10203FFu + i)});
  ASSERT_NO_FATAL_FAILURE(StartPackage(members));

  Open(L"twelve.xml");
  EXPECT_EQ(12u * 1024 * 1024, HeldSinceStart());
  EXPECT_TRUE(BudgetRefusals().empty());
  m_dialogs.clear();
  ASSERT_EQ(0u, HeldSinceStart());

  const uint64_t budget = m_heldAtStart + 5 * 1024 * 1024 + 1000;
  kit::SetPicturePixelBudget(budget);
  CDlgBase& dialog = Open(L"twelve.xml");
  EXPECT_EQ(5u * 1024 * 1024, HeldSinceStart());
  for (int i = 0; i < 24; ++i) {
    auto* picture = dynamic_cast<CControlBaseFont*>(dialog.FindControlByName(CString(L"pic") + std::to_wstring(i).c_str()));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(i % 12 < 5, picture->GetImage() != nullptr) << "control " << i;
  }
  std::vector<std::string> expected;
  for (int i = 5; i < 12; ++i) {
    expected.push_back("Load picture the UI package member " + Member(i) + " failed, its 1048576 pixels with the " +
                       std::to_string(m_heldAtStart + 5 * 1024 * 1024) + " already held pass the limit of " +
                       std::to_string(budget) + " decoded pixels");
  }
  EXPECT_EQ(expected, BudgetRefusals());

  // Opened again, the same pictures are refused without a word more.
  Open(L"twelve.xml");
  EXPECT_EQ(5u * 1024 * 1024, HeldSinceStart()) << "the second dialog shows the first one's pictures";
  EXPECT_EQ(expected.size(), BudgetRefusals().size());
}

// A package of very many pictures past the budget names the first sixteen and then says
// once that the rest go unnamed.
TEST_F(DialogPictures, RefusalsPastSixteenNamesAreSummedUpInOneLine) {
  std::vector<PackageMember> members = {{"xml/many.xml", Dialog(220, 120, PictureControls(40, Member))}};
  for (int i = 0; i < 40; ++i) members.push_back({"skins/" + Member(i), kittest::SolidPng(8, 8)});
  ASSERT_NO_FATAL_FAILURE(StartPackage(members));
  kit::SetPicturePixelBudget(m_heldAtStart + 2 * 64);

  Open(L"many.xml");
  EXPECT_EQ(2u * 64, HeldSinceStart());
  const std::vector<std::string> refusals = BudgetRefusals();
  ASSERT_EQ(17u, refusals.size());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(0u, refusals[i].find("Load picture the UI package member " + Member(i + 2)));
  EXPECT_EQ("Load picture the UI package member " + Member(18) + " failed, it passes the limit of " +
                std::to_string(m_heldAtStart + 2 * 64) +
                " decoded pixels; more pictures refused for this limit are not named",
            refusals[16]);
}

// ---------------------------------------------------------------------------------------
// Drawing surfaces

// The bytes the kit's drawing surfaces hold.
int64_t SurfaceBytes() { return kit::GetHeldMemory(kit::MemoryKind::ControlImageCache); }

COLORREF ShownPixel(CDlgBase& dialog, int x, int y) {
  HDC dc = GetDC(dialog.m_hWnd);
  const COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(dialog.m_hWnd, dc);
  return color;
}

std::string Repeated(int count, const std::function<std::string(int)>& element) {
  std::string text;
  for (int i = 0; i < count; ++i) text += element(i);
  return text;
}

// Controls far larger than their 680 x 460 dialog keep no more than the dialog shows of
// them (looks side by side are cut at the top and bottom only, and the buttons' 64 looks
// meet the budget), look the same where they show, and give everything back with the
// dialog. Each used to keep a surface of its whole size: 256 MB for one 8000-pixel square.
TEST_F(DialogPictures, ControlsFarLargerThanTheirDialogKeepOnlyWhatItShows) {
  constexpr int64_t kShown = 680 * 460 * 4;
  const int64_t budget = int64_t(kit::kMaxHeldPixels) * 4;
  const struct Case {
    const char* what;
    std::string body;
    COLORREF seen;    // at (600, 400)
    int64_t mostHeld;  // by the surfaces, the dialog's own included
  } cases[] = {
      {"one rect", R"(<rect pos="0,0,8000,8000" color="3060A0"/>)", RGB(0x30, 0x60, 0xA0), 2 * kShown},
      {"thirty rects", Repeated(30, [](int i) { return "<rect pos=\"" + std::to_string(i) + ",0,8000,8000\" color=\"3060A0\"/>"; }),
       RGB(0x30, 0x60, 0xA0), 31 * kShown},
      {"an area", R"(<area pos="0,0,8000,8000" color="3060A0" begin-transparent="0" end-transparent="1"/>)",
       RGB(0x30, 0x60, 0xA0), 2 * kShown},
      {"a text of many rows", R"(<text pos="0,0,8000,8000" crtext="3060A0" title=")" + Repeated(2000, [](int) { return std::string("row&#10;"); }) + R"("/>)",
       CLR_INVALID, 2 * kShown},
      {"a scrolling panel", R"(<div pos="0,0,8000,8000" scroll="1"><rect pos="0,0,16000,16000" color="3060A0"/></div>)",
       RGB(0x30, 0x60, 0xA0), 3 * kShown},
      {"ten buttons of 64 looks",
       Repeated(10, [](int i) { return "<button pos=\"" + std::to_string(i) + ",0,1000,1000\" maxindex=\"60\"/>"; }),
       CLR_INVALID, budget + kShown},
  };
  std::vector<PackageMember> members;
  for (size_t i = 0; i < std::size(cases); ++i) {
    members.push_back({"xml/large" + std::to_string(i) + ".xml", Dialog(680, 460, cases[i].body, R"( crbk="FFFFFF")")});
  }
  ASSERT_NO_FATAL_FAILURE(StartPackage(members));

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int64_t surfacesBefore = SurfaceBytes();
    const int64_t memoryBefore = HeldMemory();
    CDlgBase& dialog = Open(CString(L"large") + std::to_wstring(i).c_str() + L".xml");
    dialog.InvalidateRect(nullptr, TRUE);
    dialog.UpdateWindow();
    PumpPending();
    EXPECT_LE(SurfaceBytes() - surfacesBefore, c.mostHeld) << c.what;
    EXPECT_LT(HeldMemory() - memoryBefore, c.mostHeld + (int64_t(32) << 20)) << c.what;
    if (c.seen != CLR_INVALID) {
      // The area's wash is a shade lighter there; a channel may differ by one or two.
      const COLORREF shown = ShownPixel(dialog, 600, 400);
      EXPECT_NEAR(GetRValue(c.seen), GetRValue(shown), 2) << c.what;
      EXPECT_NEAR(GetGValue(c.seen), GetGValue(shown), 2) << c.what;
      EXPECT_NEAR(GetBValue(c.seen), GetBValue(shown), 2) << c.what;
    }
    m_dialogs.clear();
    PumpPending();
    EXPECT_EQ(surfacesBefore, SurfaceBytes()) << c.what << ": everything is given back";
  }
}

// With a small budget of surfaces, the controls past it are left undrawn, each named once
// in one ERROR line with the dialog's file and the limit however often the dialog repaints;
// what they held comes back with the dialog.
TEST_F(DialogPictures, SurfacesPastTheirBudgetAreRefusedOnceEach) {
  ASSERT_NO_FATAL_FAILURE(StartPackage({
      {"xml/rects.xml", Dialog(300, 200, Repeated(4, [](int i) {
                                 return "<rect name=\"r" + std::to_string(i) + "\" pos=\"" + std::to_string(i * 50) +
                                        ",0," + std::to_string(i * 50 + 40) + ",100\" color=\"3060A0\"/>";
                               }))},
  }));
  const uint64_t heldBefore = kit::HeldSurfacePixels();
  // The dialog's own picture and two of the rects.
  kit::SetSurfacePixelBudget(heldBefore + 300 * 200 + 2 * 40 * 100);
  CDlgBase& dialog = Open(L"rects.xml");
  for (int round = 0; round < 3; ++round) {
    dialog.InvalidateRect(nullptr, TRUE);
    dialog.UpdateWindow();
    PumpPending();
  }
  EXPECT_EQ(RGB(0x30, 0x60, 0xA0), ShownPixel(dialog, 70, 50));
  EXPECT_NE(RGB(0x30, 0x60, 0xA0), ShownPixel(dialog, 170, 50)) << "refused, left undrawn";
  std::vector<std::string> expected;
  for (int i = 2; i < 4; ++i) {
    expected.push_back("Draw rect \"r" + std::to_string(i) + "\" of rects.xml failed, its surface of 4000 pixels with the " +
                       std::to_string(heldBefore + 300 * 200 + 2 * 40 * 100) + " already held passes the limit of " +
                       std::to_string(heldBefore + 300 * 200 + 2 * 40 * 100) + " pixels of drawing surfaces");
  }
  EXPECT_EQ(expected, BudgetRefusals("drawing surfaces"));
  m_dialogs.clear();
  PumpPending();
  EXPECT_EQ(heldBefore, kit::HeldSurfacePixels());
}

// Pictures and surfaces draw from one budget: with it filled by a dialog's surfaces, the
// rects past it are left undrawn and a picture opened afterwards is refused, each in one
// line naming it and the shared limit, and what both hold together never passes it. Each
// kind used to have a budget of its own, so a package could fill both.
TEST_F(DialogPictures, PicturesAndSurfacesShareOneBudget) {
  ASSERT_NO_FATAL_FAILURE(StartPackage({
      {"xml/rects.xml", Dialog(300, 200, Repeated(4, [](int i) {
                                 return "<rect name=\"r" + std::to_string(i) + "\" pos=\"" + std::to_string(i * 50) +
                                        ",0," + std::to_string(i * 50 + 40) + ",100\" color=\"3060A0\"/>";
                               }))},
      {"xml/picture.xml", Dialog(100, 60, PictureControls(1, [](int) { return std::string("big.png"); }))},
      {"skins/big.png", kittest::SolidPng(512, 512)},
  }));
  const uint64_t budget = kit::HeldPixels() + 300 * 200 + 2 * 40 * 100;
  kit::SetHeldPixelBudget(budget);
  CDlgBase& dialog = Open(L"rects.xml");
  Open(L"picture.xml");
  for (int round = 0; round < 3; ++round) {
    for (auto& shown : m_dialogs) {
      shown->InvalidateRect(nullptr, TRUE);
      shown->UpdateWindow();
    }
    PumpPending();
  }
  EXPECT_EQ(RGB(0x30, 0x60, 0xA0), ShownPixel(dialog, 70, 50));
  EXPECT_NE(RGB(0x30, 0x60, 0xA0), ShownPixel(dialog, 170, 50)) << "refused, left undrawn";
  EXPECT_EQ(0u, HeldSinceStart()) << "the picture is refused";
  EXPECT_LE(kit::HeldPixels(), budget);
  EXPECT_EQ(kit::HeldPicturePixels() + kit::HeldSurfacePixels(), kit::HeldPixels());

  const std::vector<std::string> refusals = BudgetRefusals("together");
  auto naming = [&](const std::string& what) {
    return std::count_if(refusals.begin(), refusals.end(),
                         [&](const std::string& line) { return line.find(what) != std::string::npos; });
  };
  EXPECT_EQ(1, naming("Load picture the UI package member big.png failed, its 262144 pixels")) << refusals.size();
  for (const char* rect : {"r2", "r3"}) {
    EXPECT_EQ(1, naming(std::string("Draw rect \"") + rect + "\" of rects.xml failed")) << rect;
  }
  EXPECT_EQ(0, naming("\"r1\""));
  for (const std::string& line : refusals) {
    EXPECT_NE(std::string::npos,
              line.find("limit of " + std::to_string(budget) + " pixels of pictures and drawing surfaces together"))
        << line;
  }
  EXPECT_TRUE(BudgetRefusals("decoded pixels").empty()) << "no picture is refused for a budget of its own";
  m_dialogs.clear();
  PumpPending();
  kit::SetHeldPixelBudget(0);
}

// A window's own controls, its caption's buttons, are drawn after its body and over it, and
// show however much the body holds: image buttons and picture controls with nothing to
// draw (no picture, no title) keep no surface at all, and a body whose looks pass the
// budget is refused on its own while the caption keeps its buttons. Picture-less buttons
// used to keep fourteen looks each, filled the budget and left the caption without its
// buttons, a refusal line each.
TEST_F(DialogPictures, CaptionButtonsAreDrawnWhateverTheBodyHolds) {
  constexpr uint64_t kComposed = 680 * 460;           // the dialog's own picture
  constexpr uint64_t kBodyLooks = 14 * 90 * 20;       // an image button of 90 x 20, its looks side by side
  constexpr uint64_t kCaptionLooks = 3 * 14 * 30 * 28;
  constexpr uint64_t kStrip = 120 * 28;               // four looks of 30 x 28, shared by every button
  constexpr int kBodyButtons = 300;
  constexpr int kBodyFits = 50;                       // of the body's buttons, in the budget below
  const COLORREF kCaptionColor = RGB(0x30, 0x60, 0xA0);
  const struct Case {
    const char* what;
    const char* bodyButton;
    bool bodyRefused;
    uint64_t mostHeld;  // by the surfaces, the dialog's own included
  } cases[] = {
      {"picture-less buttons", R"(<imgbtn pos="0,0,90,20"/>)", false, kComposed + kCaptionLooks},
      {"picture controls without a picture", R"(<img pos="0,0,90,20"/>)", false, kComposed + kCaptionLooks},
      {"animated images without a picture", R"(<animateimg pos="0,0,90,20"/>)", false, kComposed + kCaptionLooks},
      {"buttons with a picture", R"(<imgbtn pos="0,0,90,20" image="strip.png"/>)", true,
       kComposed + kBodyFits * kBodyLooks + kCaptionLooks},
  };
  const std::string caption = R"(<base><imgbtn name="button.skin" pos="-91,1" width="30" height="28" image="strip.png"/>)"
                              R"(<imgbtn name="button.min" pos="-61,1" width="30" height="28" image="strip.png"/>)"
                              R"(<imgbtn name="button.close" pos="-31,1" width="30" height="28" image="strip.png"/></base>)";
  std::vector<PackageMember> members = {{"skins/strip.png", kittest::SolidPng(120, 28, 0x3060A0FFu)}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    members.push_back({"xml/caption" + std::to_string(i) + ".xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"680\" height=\"460\" crbk=\"FFFFFF\">" +
                           caption + "<body>" + Repeated(kBodyButtons, [&](int) { return std::string(cases[i].bodyButton); }) +
                           "</body></dlg>\n"});
  }
  ASSERT_NO_FATAL_FAILURE(StartPackage(members));
  // A hovered caption button would show a step of its animation.
  SetCursorPos(0, 0);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const uint64_t surfacesBefore = kit::HeldSurfacePixels();
    const uint64_t budget = kit::HeldPixels() + kStrip + kComposed + kBodyFits * kBodyLooks;
    kit::SetHeldPixelBudget(budget);
    CDlgBase& dialog = Open(CString(L"caption") + std::to_wstring(i).c_str() + L".xml");
    for (int round = 0; round < 2; ++round) {
      dialog.InvalidateRect(nullptr, TRUE);
      dialog.UpdateWindow();
      PumpPending();
    }
    for (const int x : {680 - 91 + 15, 680 - 61 + 15, 680 - 31 + 15}) {
      EXPECT_EQ(kCaptionColor, ShownPixel(dialog, x, 15)) << c.what << ": the caption button at " << x;
    }
    EXPECT_LE(kit::HeldSurfacePixels() - surfacesBefore, c.mostHeld) << c.what;
    EXPECT_LE(kit::HeldPixels(), budget + kit::kWindowPartPixels) << c.what;
    std::vector<std::string> refusals;
    for (const std::string& line : BudgetRefusals("together")) {
      if (line.find("of caption" + std::to_string(i) + ".xml") != std::string::npos) refusals.push_back(line);
    }
    EXPECT_EQ(c.bodyRefused, !refusals.empty()) << c.what;
    for (const std::string& line : refusals) {
      EXPECT_EQ(0u, line.find("Draw imgbtn of caption")) << c.what << ": " << line;
    }
    m_dialogs.clear();
    PumpPending();
    kit::SetHeldPixelBudget(0);
    EXPECT_EQ(surfacesBefore, kit::HeldSurfacePixels()) << c.what << ": everything is given back";
  }
}

// ---------------------------------------------------------------------------------------
// Menus and dialogs opened by the user

using kittest::OpenMenuOfThisThread;
// Forty rows show one large icon: clicked open, the menu holds the icon once and answers;
// closed, it gives it back.
TEST_F(DialogPictures, MenuOfFortyIconsOpenedHoldsTheIconOnce) {
  std::string rows;
  for (int i = 0; i < 40; ++i) rows += "<item title=\"Row " + std::to_string(i) + "\" image=\"icon.png\"/>";
  ASSERT_NO_FATAL_FAILURE(StartPackage({
      {"skins/icon.png", kittest::SolidPng(kWide, kHigh)},
      {"xml/icons.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu width=\"160\">" + rows + "</menu>\n"},
      {"xml/opener.xml", Dialog(200, 100, R"(<button name="open" pos="10,10,90,40" action="menu:icons.xml"/>)")},
  }));
  CDlgBase& dialog = Open(L"opener.xml");
  const int64_t memoryBefore = HeldMemory();

  kittest::ClickControl(&dialog, dialog.FindControlByName(L"open"));
  ASSERT_TRUE(PumpUntil([] { return OpenMenuOfThisThread() != nullptr && OpenMenuOfThisThread()->IsWindowVisible(); }));
  PumpPending();
  CDuiMenu* menu = OpenMenuOfThisThread();
  EXPECT_EQ(kWidePixels, HeldSinceStart());
  EXPECT_LT(HeldMemory() - memoryBefore, int64_t(3 * kWidePixels * 4));
  DWORD_PTR answer = 0;
  EXPECT_NE(0, SendMessageTimeoutW(menu->GetSafeHwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));

  menu->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return OpenMenuOfThisThread() == nullptr; }));
  // The closed menu's object goes at the loop's turn after its window.
  PumpUntil([this] { return HeldSinceStart() == 0; });
  EXPECT_EQ(0u, HeldSinceStart());
}

// Closes the dialog the opener's click opened as soon as it shows, from a timer its modal
// loop runs, after noting what the budget held meanwhile.
class ModalCloser {
 public:
  explicit ModalCloser(CDlgBase* opener) : m_opener(opener) {
    s_current = this;
    m_timer = SetTimer(nullptr, 0, 10, &ModalCloser::Tick);
  }
  ~ModalCloser() {
    KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  ModalCloser(const ModalCloser&) = delete;
  ModalCloser& operator=(const ModalCloser&) = delete;

  uint64_t heldWhileOpen = 0;
  bool closed = false;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (s_current != nullptr) s_current->Step();
  }
  void Step() {
    HWND window = GetLastActivePopup(m_opener->GetSafeHwnd());
    CDlgBase* dialog = dynamic_cast<CDlgBase*>(CWnd::FromHandle(window));
    if (closed || dialog == nullptr || dialog == m_opener || !dialog->IsReady() || !dialog->IsWindowVisible()) {
      if (++m_ticks > 300 && !closed && window != m_opener->GetSafeHwnd()) ::PostMessageW(window, WM_CLOSE, 0, 0);
      return;
    }
    heldWhileOpen = kit::HeldPicturePixels();
    closed = true;
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  }

  static ModalCloser* s_current;
  CDlgBase* m_opener;
  UINT_PTR m_timer = 0;
  int m_ticks = 0;
};

ModalCloser* ModalCloser::s_current = nullptr;

// A dialog of shared members, a background picture and a plain file, opened by its
// button and closed by the system's close command two hundred times: each time it holds
// the same pixels, and the count returns to where it started.
TEST_F(DialogPictures, DialogsOpenedAndClosedHundredsOfTimesGiveEveryPictureBack) {
  const std::string body = PictureControls(12, [](int i) { return i == 11 ? std::string("disk.png") : Member(i % 2); });
  ASSERT_NO_FATAL_FAILURE(StartPackage({
      {"skins/" + Member(0), kittest::SolidPng(40, 30)},
      {"skins/" + Member(1), kittest::SolidPng(20, 10)},
      {"skins/back.png", kittest::SolidPng(300, 200)},
      {"xml/pictures.xml", Dialog(220, 120, body, R"( bkimg="back.png")")},
      {"xml/opener.xml", Dialog(200, 100, R"(<button name="open" pos="10,10,90,40" action="dlg:dlg_pictures"/>)")},
  }));
  m_kit.Write(L"disk.png", kittest::SolidPng(16, 16));
  CDlgBase& opener = Open(L"opener.xml");
  const uint64_t perDialog = 40 * 30 + 20 * 10 + 300 * 200 + 16 * 16;

  for (int round = 0; round < 200; ++round) {
    ModalCloser closer(&opener);
    kittest::ClickControl(&opener, opener.FindControlByName(L"open"));
    ASSERT_TRUE(closer.closed) << "round " << round;
    ASSERT_EQ(m_heldAtStart + perDialog, closer.heldWhileOpen) << "round " << round;
    PumpUntil([this] { return HeldSinceStart() == 0; });
    ASSERT_EQ(0u, HeldSinceStart()) << "round " << round;
  }
  EXPECT_TRUE(BudgetRefusals().empty());
}

}  // namespace
