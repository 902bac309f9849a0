#include "kit/PictureBudget.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kit/ComposedLooks.h"
#include "kit/DuiSystem.h"
#include "kit/SafeLog.h"

namespace kit {

namespace {

// The pixels of one kind (pictures or surfaces): what that kind holds, the share of the
// budget it may take (the whole budget unless a test narrowed it) and the sources refused.
// Constant-initialised and trivially destroyed counters: pixels freed while the process
// ends still find them.
struct PixelPool {
  std::atomic<uint64_t> held;
  std::atomic<uint64_t> limit;
  // How a refusal reads: the source, then its pixels, those held and the limit; the
  // summing-up line takes the source and the limit. The first pair is for the kind's own
  // share, the second for the budget both kinds share.
  const LPCWSTR refusal;
  const LPCWSTR lastRefusal;
  const LPCWSTR sharedRefusal;
  const LPCWSTR lastSharedRefusal;
};

PixelPool g_pictures{{0},
                     {kMaxHeldPixels},
                     L"Load picture %s failed, its %I64u pixels with the %I64u already held pass the limit of "
                     L"%I64u decoded pixels",
                     L"Load picture %s failed, it passes the limit of %I64u decoded pixels; more pictures refused "
                     L"for this limit are not named",
                     L"Load picture %s failed, its %I64u pixels with the %I64u already held pass the limit of "
                     L"%I64u pixels of pictures and drawing surfaces together",
                     L"Load picture %s failed, it passes the limit of %I64u pixels of pictures and drawing surfaces "
                     L"together; more pictures refused for this limit are not named"};

PixelPool g_surfaces{{0},
                     {kMaxHeldPixels},
                     L"Draw %s failed, its surface of %I64u pixels with the %I64u already held passes the limit of "
                     L"%I64u pixels of drawing surfaces",
                     L"Draw %s failed, its surface passes the limit of %I64u pixels of drawing surfaces; more "
                     L"surfaces refused for this limit are not named",
                     L"Draw %s failed, its surface of %I64u pixels with the %I64u already held passes the limit of "
                     L"%I64u pixels of pictures and drawing surfaces together",
                     L"Draw %s failed, its surface passes the limit of %I64u pixels of pictures and drawing "
                     L"surfaces together; more surfaces refused for this limit are not named"};

// What both kinds hold together, and the budget they share.
std::atomic<uint64_t> g_heldTogether{0};
std::atomic<uint64_t> g_sharedLimit{kMaxHeldPixels};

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

void ReportRefusal(const PixelPool& pool, bool shared, const CString& source, uint64_t pixels, uint64_t held,
                   uint64_t budget) {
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
    kitlog::LogSafely(LOGSEV_ERROR, shared ? pool.sharedRefusal : pool.refusal, (LPCWSTR)source, pixels, held, budget);
  } else {
    kitlog::LogSafely(LOGSEV_ERROR, shared ? pool.lastSharedRefusal : pool.lastRefusal, (LPCWSTR)source, budget);
  }
}

// Adds pixels to counter unless that passes limit; false, nothing added, when it would,
// with what was held then.
bool TryAdd(std::atomic<uint64_t>& counter, uint64_t limit, uint64_t pixels, uint64_t& held) {
  held = counter.load();
  do {
    if (pixels > limit || held > limit - pixels) return false;
  } while (!counter.compare_exchange_weak(held, held + pixels));
  return true;
}

// The shared budget is asked first: in the program the kinds' shares are the whole budget,
// so the shared one is the limit a refusal names. beyond: the pixels the taker may hold
// past both.
bool TakeFrom(PixelPool& pool, uint64_t pixels, const CString& source, uint64_t beyond = 0) {
  if (pixels == 0) return true;
  const uint64_t sharedLimit = g_sharedLimit.load() + beyond;
  uint64_t held = 0;
  if (!TryAdd(g_heldTogether, sharedLimit, pixels, held)) {
    ReportRefusal(pool, true, source, pixels, held, sharedLimit);
    return false;
  }
  const uint64_t limit = pool.limit.load() + beyond;
  if (!TryAdd(pool.held, limit, pixels, held)) {
    g_heldTogether.fetch_sub(pixels);
    ReportRefusal(pool, false, source, pixels, held, limit);
    return false;
  }
  return true;
}

void GiveBackTo(PixelPool& pool, uint64_t pixels) {
  if (pixels == 0) return;
  pool.held.fetch_sub(pixels);
  g_heldTogether.fetch_sub(pixels);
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
    ForgetComposedPicture(image);
    delete image;
    GiveBack(pixels);
  });
  AdmitComposedPicture(picture.release());
  hold.m_pixels = 0;
  return shared;
}

uint64_t HeldPicturePixels() { return g_pictures.held.load(); }

void SetPicturePixelBudget(uint64_t pixels) { g_pictures.limit.store(pixels != 0 ? pixels : kMaxHeldPixels); }

bool TakeSurfacePixels(uint64_t pixels, const CString& source, bool windowPart) {
  return TakeFrom(g_surfaces, pixels, source, windowPart ? kWindowPartPixels : 0);
}

void GiveSurfacePixels(uint64_t pixels) { GiveBackTo(g_surfaces, pixels); }

uint64_t HeldSurfacePixels() { return g_surfaces.held.load(); }

void SetSurfacePixelBudget(uint64_t pixels) { g_surfaces.limit.store(pixels != 0 ? pixels : kMaxHeldPixels); }

uint64_t HeldPixels() { return g_heldTogether.load(); }

void SetHeldPixelBudget(uint64_t pixels) { g_sharedLimit.store(pixels != 0 ? pixels : kMaxHeldPixels); }

void ForgetPictureBudgetRefusals() {
  ForgetRefusals(g_pictures);
  ForgetRefusals(g_surfaces);
}

}  // namespace kit
