#include "kit/PictureBudget.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"

namespace kit {

namespace {

// Constant-initialised and trivially destroyed: pictures freed while the process ends
// still find them.
std::atomic<uint64_t> g_heldPixels{0};
std::atomic<uint64_t> g_budget{kMaxHeldPicturePixels};

// A package of thousands of members each past the budget would still name each one: past
// this many names a last line says the rest go unnamed.
constexpr size_t kMaxNamedRefusals = 16;

struct RefusalLog {
  std::mutex lock;
  std::set<std::wstring> named;
  bool saidTheRest = false;
};

// Never destroyed, like the counters.
RefusalLog& Refusals() {
  static RefusalLog* log = new RefusalLog;
  return *log;
}

void ReportRefusal(const CString& source, uint64_t pixels, uint64_t held, uint64_t budget) {
  if (!DuiSystem::HasInstance()) return;
  RefusalLog& log = Refusals();
  bool named = false;
  {
    std::lock_guard<std::mutex> guard(log.lock);
    const std::wstring key(source.GetString());
    if (log.named.count(key) != 0) return;
    if (log.named.size() < kMaxNamedRefusals) {
      log.named.insert(key);
      named = true;
    } else if (log.saidTheRest) {
      return;
    }
    if (!named) log.saidTheRest = true;
  }
  // Pictures are also made where no kit runs (a control kept past the release): the line
  // then goes nowhere rather than start a kit.
  if (named) {
    kitlog::LogSafely(LOGSEV_ERROR,
                      L"Load picture %s failed, its %I64u pixels with the %I64u already held pass the limit of %I64u "
                      L"decoded pixels",
                      (LPCWSTR)source, pixels, held, budget);
  } else {
    kitlog::LogSafely(LOGSEV_ERROR,
                      L"Load picture %s failed, it passes the limit of %I64u decoded pixels; more pictures refused for "
                      L"this limit are not named",
                      (LPCWSTR)source, budget);
  }
}

void GiveBack(uint64_t pixels) {
  if (pixels != 0) g_heldPixels.fetch_sub(pixels);
}

}  // namespace

PictureHold::PictureHold(PictureHold&& other) noexcept : m_pixels(std::exchange(other.m_pixels, 0)) {}

PictureHold& PictureHold::operator=(PictureHold&& other) noexcept {
  if (this != &other) {
    Reset();
    m_pixels = std::exchange(other.m_pixels, 0);
  }
  return *this;
}

void PictureHold::Reset() { GiveBack(std::exchange(m_pixels, 0)); }

bool TakePicturePixels(PictureHold& hold, uint64_t pixels, const CString& source) {
  if (pixels == 0) return true;
  const uint64_t budget = g_budget.load();
  uint64_t held = g_heldPixels.load();
  do {
    if (pixels > budget || held > budget - pixels) {
      ReportRefusal(source, pixels, held, budget);
      return false;
    }
  } while (!g_heldPixels.compare_exchange_weak(held, held + pixels));
  hold.m_pixels += pixels;
  return true;
}

bool CoverDecodedPicture(PictureHold& hold, UINT width, UINT height, const CString& source) {
  const uint64_t decoded = uint64_t(width) * uint64_t(height);
  return decoded <= hold.Pixels() || TakePicturePixels(hold, decoded - hold.Pixels(), source);
}

std::shared_ptr<Gdiplus::Image> ShareHeldPicture(std::unique_ptr<Gdiplus::Image> picture, PictureHold hold) {
  if (picture == nullptr) return nullptr;
  // A deleter must be copyable, a hold is not: its count moves into the deleter, which
  // gives it back after the picture is gone.
  std::shared_ptr<Gdiplus::Image> shared(picture.get(), [pixels = hold.Pixels()](Gdiplus::Image* image) {
    delete image;
    GiveBack(pixels);
  });
  picture.release();
  hold.m_pixels = 0;
  return shared;
}

uint64_t HeldPicturePixels() { return g_heldPixels.load(); }

uint64_t GetPicturePixelBudget() { return g_budget.load(); }

void SetPicturePixelBudget(uint64_t pixels) { g_budget.store(pixels != 0 ? pixels : kMaxHeldPicturePixels); }

void ForgetPictureBudgetRefusals() {
  RefusalLog& log = Refusals();
  std::lock_guard<std::mutex> guard(log.lock);
  log.named.clear();
  log.saidTheRest = false;
}

}  // namespace kit
