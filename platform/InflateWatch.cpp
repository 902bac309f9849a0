#include "platform/InflateWatch.h"

namespace {

thread_local platform::InflateWatch* t_watch = nullptr;

}  // namespace

// The program links with the symbol inflate wrapped: every caller comes here.
extern "C" int __real_inflate(z_streamp stream, int flush);
extern "C" int __wrap_inflate(z_streamp stream, int flush) {
  const int result = __real_inflate(stream, flush);
  if (t_watch != nullptr) t_watch->Note(stream, result);
  return result;
}

namespace platform {

InflateWatch::InflateWatch() : m_outer(t_watch) { t_watch = this; }

InflateWatch::~InflateWatch() { t_watch = m_outer; }

}  // namespace platform
