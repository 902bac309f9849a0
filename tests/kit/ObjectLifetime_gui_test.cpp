// An object that is both a window and a kit object keeps one lifetime: its window-side and
// kit-side references answer alike, and one watch tells whether it may still be used.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/DuiObject.h"
#include "kit/DuiSystem.h"
#include "kit/ObjectWatch.h"
#include "platform/Wnd.h"
#include "tests/kit/KitFixture.h"
#include "tests/support/MessagePumping.h"

namespace {

// The smallest kit window: what a newcomer's dialog or popup class is made of.
class KitWindow : public CWnd, public CDuiObject {
 public:
  bool Open() {
    return CreateEx(0, RegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 40, 30), nullptr) != FALSE;
  }
  HWND GetObjectWindow() const override { return m_hWnd; }
};

struct Seen {
  std::string point;
  bool windowSide;
  bool kitSide;
};

Seen Look(const std::string& point, const WeakRef<CWnd>& window, const WeakRef<CDuiObject>& object) {
  return {point, window.Get() != nullptr, object.Get() != nullptr};
}

}  // namespace

// Asked to go while held, then deleted outright with a free still waiting: the free runs
// inside the deletion, where neither side may be reached any more.
TEST(KitWindowLifetime, BothReferencesAnswerAlikeAtEveryPointOfTheDeletion) {
  auto* object = new KitWindow;
  ASSERT_TRUE(object->Open());
  const WeakRef<CWnd> window = object->GetWeakRef();
  const WeakRef<CDuiObject> kitSide = object->GetRef();
  std::vector<Seen> seen;
  seen.push_back(Look("before", window, kitSide));
  {
    const CWndHold hold(object);
    object->FreeWhenReleased([&] { seen.push_back(Look("waiting free, run by the deletion", window, kitSide)); });
    EXPECT_FALSE(object->DeleteWhenReleased());
    seen.push_back(Look("deletion asked while held", window, kitSide));
    EXPECT_TRUE(kitSide.Get()->IsDeleteAsked()) << "the kit side sees the asking too";
    delete object;
    seen.push_back(Look("deleted outright", window, kitSide));
  }
  seen.push_back(Look("hold ended", window, kitSide));

  const std::vector<std::pair<std::string, bool>> expected = {
      {"before", true},
      {"deletion asked while held", true},
      {"waiting free, run by the deletion", false},
      {"deleted outright", false},
      {"hold ended", false},
  };
  ASSERT_EQ(expected.size(), seen.size());
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.point);
    EXPECT_EQ(s.windowSide, s.kitSide) << "the two sides disagree";
    for (const auto& e : expected) {
      if (e.first == s.point) {
        EXPECT_EQ(e.second, s.windowSide);
      }
    }
  }
}

// Each way an object is taken away during a watched call makes the watch lost; an object
// only asked to go stays whole until the watch (its hold) ends. A kit started during a call
// watched under none takes nothing away.
TEST(ObjectWatch, LostAnswersEveryWayTheObjectIsTakenAway) {
  kittest::ScratchKit scratch;
  enum class Taken { Nothing, DeletedOutright, DeletionAsked, WindowDestroyed, KitReleased, KitStarted };
  const struct {
    const char* name;
    Taken taken;
    bool lost;
  } cases[] = {
      {"nothing happens", Taken::Nothing, false},
      {"deleted outright", Taken::DeletedOutright, true},
      {"its deletion asked", Taken::DeletionAsked, true},
      {"its window destroyed", Taken::WindowDestroyed, true},
      {"the kit released", Taken::KitReleased, true},
      {"a kit started, none before", Taken::KitStarted, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.taken != Taken::KitStarted) scratch.Start();
    auto* object = new KitWindow;
    ASSERT_TRUE(object->Open());
    const WeakRef<CWnd> ref = object->GetWeakRef();
    {
      const ObjectWatch watch(object);
      switch (c.taken) {
        case Taken::Nothing: break;
        case Taken::DeletedOutright: delete object; break;
        case Taken::DeletionAsked: EXPECT_FALSE(object->DeleteWhenReleased()); break;
        case Taken::WindowDestroyed: object->DestroyWindow(); break;
        case Taken::KitReleased: DuiSystem::DestroyInstance(); break;
        case Taken::KitStarted: scratch.Start(); break;
      }
      EXPECT_EQ(c.lost, watch.Lost());
      EXPECT_EQ(c.lost ? nullptr : static_cast<CDuiObject*>(object), watch.Get());
      if (c.taken == Taken::DeletionAsked) {
        EXPECT_NE(nullptr, ref.Get()) << "held by the watch, still whole";
      }
    }
    if (c.taken == Taken::DeletionAsked) {
      EXPECT_TRUE(testsupport::PumpUntil([&] { return ref.Get() == nullptr; })) << "deleted once the watch ended";
    } else if (ref.Get() != nullptr) {
      delete object;
    }
    DuiSystem::DestroyInstance();
  }
}
