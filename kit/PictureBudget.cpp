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

// One budget of pixels: what is held of it, its limit and the sources refused for it.
// Constant-initialised and trivially destroyed counters: pixels freed while the process
// ends still find them.
struct PixelPool {
  std::atomic<uint64_t> held;
  std::atomic<uint64_t> limit;
  const uint64_t defaultLimit;
  // How a refusal reads: the source, then its pixels, those held and the limit; the
  // summing-up line takes the source and the limit.
  const LPCWSTR refusal;
  const LPCWSTR lastRefusal;
};

PixelPool g_pictures{{0},
                     {kMaxHeldPicturePixels},
                     kMaxHeldPicturePixels,
                     L"Load picture %s failed, its %I64u pixels with the %I64u already held pass the limit of "
                     L"%I64u decoded pixels",
                     L"Load picture %s failed, it passes the limit of %I64u decoded pixels; more pictures refused "
                     L"for this limit are not named"};

PixelPool g_surfaces{{0},
                     {kMaxHeldSurfacePixels},
                     kMaxHeldSurfacePixels,
                     L"Draw %s failed, its surface of %I64u pixels with the %I64u already held passes the limit of "
                     L"%I64u pixels of drawing surfaces",
                     L"Draw %s failed, its surface passes the limit of %I64u pixels of drawing surfaces; more "
                     L"surfaces refused for this limit are not named"};

// A package of thousands of members each past the budget would still name each one: past
// this many names a last line says the rest go unnamed.
constexpr size_t kMaxNamedRefusals = 16;

struct RefusalLog {
  std::mutex lock;
  std::set<std::wstring> named;
  bool saidTheRest = false;
};

// Never destroyed, like the counters; one for each pool.
RefusalLog& Refusals(const PixelPool& pool) {
  static RefusalLog* pictures = new RefusalLog;
  static RefusalLog* surfaces = new RefusalLog;
  return &pool == &g_pictures ? *pictures : *surfaces;
}

void ReportRefusal(const PixelPool& pool, const CString& source, uint64_t pixels, uint64_t held, uint64_t budget) {
  if (!DuiSystem::HasInstance()) return;
  RefusalLog& log = Refusals(pool);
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
    kitlog::LogSafely(LOGSEV_ERROR, pool.refusal, (LPCWSTR)source, pixels, held, budget);
  } else {
    kitlog::LogSafely(LOGSEV_ERROR, pool.lastRefusal, (LPCWSTR)source, budget);
  }
}

bool TakeFrom(PixelPool& pool, uint64_t pixels, const CString& source) {
  if (pixels == 0) return true;
  const uint64_t budget = pool.limit.load();
  uint64_t held = pool.held.load();
  do {
    if (pixels > budget || held > budget - pixels) {
      ReportRefusal(pool, source, pixels, held, budget);
      return false;
    }
  } while (!pool.held.compare_exchange_weak(held, held + pixels));
  return true;
}

void GiveBackTo(PixelPool& pool, uint64_t pixels) {
  if (pixels != 0) pool.held.fetch_sub(pixels);
}

void GiveBack(uint64_t pixels) { GiveBackTo(g_pictures, pixels); }

void ForgetRefusals(const PixelPool& pool) {
  RefusalLog& log = Refusals(pool);
  std::lock_guard<std::mutex> guard(log.lock);
  log.named.clear();
  log.saidTheRest = false;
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
  if (!TakeFrom(g_pictures, pixels, source)) return false;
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

uint64_t HeldPicturePixels() { return g_pictures.held.load(); }

uint64_t GetPicturePixelBudget() { return g_pictures.limit.load(); }

void SetPicturePixelBudget(uint64_t pixels) { g_pictures.limit.store(pixels != 0 ? pixels : g_pictures.defaultLimit); }

bool TakeSurfacePixels(uint64_t pixels, const CString& source) { return TakeFrom(g_surfaces, pixels, source); }

void GiveSurfacePixels(uint64_t pixels) { GiveBackTo(g_surfaces, pixels); }

uint64_t HeldSurfacePixels() { return g_surfaces.held.load(); }

uint64_t GetSurfacePixelBudget() { return g_surfaces.limit.load(); }

void SetSurfacePixelBudget(uint64_t pixels) { g_surfaces.limit.store(pixels != 0 ? pixels : g_surfaces.defaultLimit); }

void ForgetPictureBudgetRefusals() {
  ForgetRefusals(g_pictures);
  ForgetRefusals(g_surfaces);
}

}  // namespace kit
