// A test program whose tests pass and which then faults, the way TM_FAULT asks, after
// GoogleTest has printed its summary: check-wine-run.sh shows that the runner reports
// such a program as failed.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Deep enough to overflow any thread's stack; the frame keeps the call from becoming a loop.
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int Recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}

volatile int g_zero = 0;
int g_value = 3;

// As on a system without a debugger, an unhandled exception ends the process with its code
// (Wine would start its debugger instead).
LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// Faults once the summary ("[  PASSED  ] 1 test.") is out: end events reach the listeners
// added last first, and the program end comes after every listener's iteration end.
class FaultAtProgramEnd : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramEnd(const testing::UnitTest&) override {
    const char* fault = std::getenv("TM_FAULT");
    if (fault == nullptr) return;
    std::fflush(stdout);
    // "unhandled" leaves the exception to Wine's debugger.
    if (std::strcmp(fault, "unhandled") == 0) {
      volatile int seven = 7;
      std::printf("%d\n", seven / g_zero);
      return;
    }
    SetUnhandledExceptionFilter(EndWithExceptionCode);
    if (std::strcmp(fault, "divide") == 0) {
      RaiseException(EXCEPTION_INT_DIVIDE_BY_ZERO, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    if (std::strcmp(fault, "access") == 0) std::printf("%d\n", *static_cast<volatile int*>(nullptr));
    if (std::strcmp(fault, "overflow") == 0) std::printf("%d\n", Recurse(0));
    if (std::strcmp(fault, "exit") == 0) std::exit(-1);
    if (std::strcmp(fault, "freed") == 0) {
      // A pointer read back from its block after the block was freed: the heap checks
      // fill freed blocks, so the pointer no longer leads anywhere.
      HANDLE heap = GetProcessHeap();
      auto* block = static_cast<int* volatile*>(HeapAlloc(heap, 0, 64));
      *block = &g_value;
      HeapFree(heap, 0, const_cast<int**>(block));
      std::printf("%d\n", **block);
    }
  }
};

TEST(FaultAfterPass, Passes) { EXPECT_EQ(2, 1 + 1); }

// Registered before main runs; the listener list takes ownership.
[[maybe_unused]] const bool g_registered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FaultAtProgramEnd);
  return true;
}();

}  // namespace
