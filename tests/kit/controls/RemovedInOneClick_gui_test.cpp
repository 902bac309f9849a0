// Controls taken out of their containers inside one click, in the orders code takes them:
// a child and then its holder, a holder and then its child or grandchild, several children
// before and after their holder, and many of those together. Each control goes once, when
// the click has returned (with its holder when it was still in it); one whose parent went
// before it no longer points at that parent when it goes itself; and what stays keeps no
// link to what went (the dialog is closed afterwards). Run with the heap that fills freed
// blocks, so that a write into a freed control faults.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/ControlBase.h"
#include "kit/ControlFactoryRecord.h"
#include "kit/DlgBase.h"
#include "kit/DuiSystem.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/MessagePumping.h"

namespace {

constexpr UINT kTemplate = 102;

// Destructor calls of the numbered controls, by number; the controls gone so far; the
// controls the click took out; and the controls freed on their own whose parent had gone
// before them.
std::map<int, int> g_freed;
std::set<const CDuiObject*> g_gone;
std::set<const CDuiObject*> g_takenOut;
std::vector<int> g_sawGoneParent;

class NumberedControl : public CControlBase {
 public:
  NumberedControl(HWND host, CDuiObject* parent, int number) : CControlBase(host, parent), m_number(number) {}
  ~NumberedControl() override {
    ++g_freed[m_number];
    // A control that goes with its holder sees that holder half gone, as it always has; one
    // taken out and freed on its own must not see a parent that went before it.
    if (g_takenOut.count(this) != 0 && m_parent != nullptr && g_gone.count(m_parent) != 0) g_sawGoneParent.push_back(m_number);
    g_gone.insert(this);
  }

 private:
  int m_number;
};

// What the click does, and how many numbered controls went while it ran.
std::function<void()> g_onClick;
int g_freedInsideClick = -1;

int FreedCount() {
  int count = 0;
  for (const auto& [number, times] : g_freed) count += times;
  return count;
}

class RemovingControl : public CControlBase {
 public:
  RemovingControl(HWND host, CDuiObject* parent) : CControlBase(host, parent) {}
  static LPCWSTR GetFactoryTag() { return L"remover"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL HandleLeftButtonDown(UINT, CPoint) override { return TRUE; }
  BOOL HandleLeftButtonUp(UINT, CPoint) override {
    if (!g_onClick) return TRUE;
    const int before = FreedCount();
    std::function<void()> removal = std::move(g_onClick);
    g_onClick = nullptr;
    removal();
    g_freedInsideClick = FreedCount() - before;
    return TRUE;
  }
};

// Controls numbered from 1 under the container "box" (number 0), and the removals the click
// makes, in order.
struct Placed {
  int number;
  int listedIn;  // the control whose children list it
  int named;     // the control it names as its parent (-1: the one listing it)
};
struct Removal {
  int from;
  int number;
};
struct Shape {
  std::string name;
  std::vector<Placed> controls;
  std::vector<Removal> removals;
  std::set<int> staying;  // numbers still in the dialog after the click
};

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes = {
      {"a child, then its holder", {{1, 0, -1}, {2, 1, -1}}, {{1, 2}, {0, 1}}, {}},
      {"a holder, then its child", {{1, 0, -1}, {2, 1, -1}}, {{0, 1}, {1, 2}}, {}},
      {"a holder, then its grandchild", {{1, 0, -1}, {2, 1, -1}, {3, 2, -1}}, {{0, 1}, {2, 3}}, {}},
      {"children before and after their holder",
       {{1, 0, -1}, {2, 1, -1}, {3, 1, -1}, {4, 1, -1}, {5, 1, -1}, {6, 1, -1}},
       {{1, 3}, {1, 5}, {0, 1}, {1, 6}, {1, 2}},
       {}},
      {"a child of a holder that stays", {{1, 0, -1}, {2, 1, -1}, {3, 1, -1}, {4, 1, -1}}, {{1, 3}, {1, 2}}, {1, 4}},
      // A container may list a control built for another: the one it names goes first.
      {"a control whose named parent goes first", {{1, 0, -1}, {2, 0, -1}, {3, 2, 1}}, {{0, 1}, {2, 3}}, {2}},
  };
  // Many holders of three children in one click, each way round, a child going with its
  // holder and another taken from a holder that stays.
  Shape many{"a hundred holders of each kind", {}, {}, {}};
  int number = 1;
  for (int i = 0; i < 300; ++i) {
    const int holder = number++;
    const int first = number++;
    const int second = number++;
    const int third = number++;
    many.controls.push_back({holder, 0, -1});
    for (int child : {first, second, third}) many.controls.push_back({child, holder, -1});
    switch (i % 3) {
      case 0:
        many.removals.insert(many.removals.end(), {{holder, first}, {holder, third}, {0, holder}});
        break;
      case 1:
        many.removals.insert(many.removals.end(), {{0, holder}, {holder, first}, {holder, third}});
        break;
      default:
        many.removals.push_back({holder, second});
        many.staying.insert({holder, first, third});
        break;
    }
  }
  shapes.push_back(many);
  return shapes;
}

class ControlsRemovedInOneClick : public ::testing::Test {
 protected:
  void SetUp() override {
    m_kit.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
    m_kit.Start();
    DuiSystem::ObtainInstance()->AddControlFactory(MakeControlFactory<RemovingControl>());
  }
  void TearDown() override {
    g_onClick = nullptr;
    testsupport::PumpPending();
  }

  void Run(const Shape& shape) {
    SCOPED_TRACE(shape.name);
    g_freed.clear();
    g_gone.clear();
    g_takenOut.clear();
    g_sawGoneParent.clear();
    g_freedInsideClick = -1;

    auto dialog = std::make_unique<CDlgBase>(kTemplate, nullptr);
    dialog->SetXmlSource(CString(
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"200\"><body>"
        L"<remover name=\"go\" pos=\"10,10,60,40\"/><div name=\"box\" pos=\"0,50,-0,-0\"/></body></dlg>"));
    ASSERT_TRUE(dialog->Create(kTemplate));
    dialog->ShowWindow(SW_SHOWNOACTIVATE);
    const HWND window = dialog->GetSafeHwnd();
    CControlBase* box = dialog->FindControlByName(L"box");
    CControlBase* button = dialog->FindControlByName(L"go");
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, button);
    std::map<int, CControlBase*> controls = {{0, box}};
    for (const Placed& placed : shape.controls) {
      CControlBase* listing = controls.at(placed.listedIn);
      CControlBase* named = placed.named < 0 ? listing : controls.at(placed.named);
      controls[placed.number] = new NumberedControl(window, named, placed.number);
      listing->AppendChild(controls[placed.number]);
    }
    testsupport::PumpPending();

    g_onClick = [&controls, &shape] {
      for (const Removal& removal : shape.removals) {
        CControlBase* removed = controls.at(removal.number);
        EXPECT_TRUE(controls.at(removal.from)->RemoveChild(removed))
            << "control " << removal.number << " from " << removal.from;
        g_takenOut.insert(removed);
      }
    };
    const CPoint centre = button->GetBounds().CenterPoint();
    const LPARAM point = MAKELPARAM(centre.x, centre.y);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, point);
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(window, WM_LBUTTONUP, 0, point);
    EXPECT_FALSE(g_onClick) << "the click never reached the removing control";
    EXPECT_EQ(0, g_freedInsideClick) << "controls went while the click still ran";
    EXPECT_EQ(0, FreedCount()) << "controls went before the message loop turned";
    // What the click removed goes at the loop's turn.
    const int removed = static_cast<int>(shape.controls.size() - shape.staying.size());
    testsupport::PumpUntil([removed] { return FreedCount() >= removed; });

    for (const Placed& placed : shape.controls) {
      const int expected = shape.staying.count(placed.number) != 0 ? 0 : 1;
      EXPECT_EQ(expected, g_freed[placed.number]) << "control " << placed.number << " once the loop turned";
    }
    EXPECT_EQ(std::vector<int>(), g_sawGoneParent) << "freed on their own, still pointing at a parent gone before";

    dialog->DestroyWindow();
    dialog.reset();
    testsupport::PumpPending();
    for (const Placed& placed : shape.controls) {
      EXPECT_EQ(1, g_freed[placed.number]) << "control " << placed.number << " once the dialog went";
    }
  }

  kittest::ScratchKit m_kit;
};

TEST_F(ControlsRemovedInOneClick, EachGoesOnceAfterTheClickInEveryOrder) {
  for (const Shape& shape : Shapes()) Run(shape);
}

}  // namespace
