// Ticks of the main dialog's named timers handed to the listed handlers.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/DuiHandler.h"
#include "kit/DuiSystem.h"

namespace {

// Records each timer tick it receives into a vector owned by the test, as "label:id:name", and can
// be told to throw after recording.
class TickRecorder : public CDuiHandler {
 public:
  TickRecorder(std::vector<std::string>& ticks, std::string label, bool throws)
      : m_ticks(ticks), m_label(std::move(label)), m_throws(throws) {}
  void OnTimerEvent(UINT timerId, CString timerName) override {
    m_ticks.push_back(m_label + ":" + std::to_string(timerId) + ":" + kittest::Narrow(timerName));
    // The throw comes after the push, so the tick is recorded first, and the test can then show
    // that the next handler is still called.
    if (m_throws) throw std::runtime_error("tick failed");
  }

 private:
  std::vector<std::string>& m_ticks;
  std::string m_label;
  bool m_throws;
};

TEST(MainTimerDispatch, EveryHandlerInListOrderEvenAfterOneThrows) {
  kittest::ScratchKit scratch;
  scratch.Write(L"xml\\resource.xml", kittest::ResourceXml(""));
  DuiSystem* kit = scratch.Start();
  std::vector<std::string> ticks;
  kit->AddHandlerUnique(new TickRecorder(ticks, "first", true));
  kit->AddHandlerUnique(new TickRecorder(ticks, "second", false));

  // Expects "first:12:refresh" then "second:12:refresh": handlers are called in the order they
  // were added, and the exception from the first does not stop the second.
  kit->DispatchTimerToHandlers(12, L"refresh");
  EXPECT_EQ((std::vector<std::string>{"first:12:refresh", "second:12:refresh"}), ticks);
}

}  // namespace
