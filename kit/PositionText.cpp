#include "kit/PositionText.h"

#include <cfloat>
#include <cmath>
#include <cwchar>

namespace {

// Whole part of a parsed number, toward zero. NaN reads as 0 and values beyond the
// coordinate range are held at its ends, so nothing downstream overflows.
long long TruncateToCoordinate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kCoordinateLimit) return kCoordinateLimit;
  if (value <= -kCoordinateLimit) return -kCoordinateLimit;
  return static_cast<long long>(std::trunc(value));
}

}  // namespace

int ClampCoordinate(long long value) {
  if (value > kCoordinateLimit) return kCoordinateLimit;
  if (value < -kCoordinateLimit) return -kCoordinateLimit;
  return static_cast<int>(value);
}

LPCWSTR ParseEdgeTerm(LPCWSTR text, EdgeTerm* term) {
  EdgeTerm parsed;
  if (text == nullptr) {
    if (term != nullptr) *term = parsed;
    return nullptr;
  }
  const wchar_t* p = text;
  while (*p == L' ') ++p;
  if (*p == L'|') {
    parsed.mode = EdgeTerm::kCentred;
    ++p;
  } else if (*p == L'%') {
    parsed.mode = EdgeTerm::kPercentage;
    ++p;
  }
  if (*p == L'-') {
    parsed.fromFarEdge = TRUE;
    ++p;
  }
  // The number as the runtime reads it; no number at all gives 0. A number beyond the
  // range of a float becomes an infinity, which resolving holds at the coordinate limit.
  double number = std::wcstod(p, nullptr);
  if (std::isfinite(number) && std::fabs(number) > FLT_MAX) number = std::copysign(HUGE_VAL, number);
  parsed.value = static_cast<float>(number);
  if (term != nullptr) *term = parsed;

  const wchar_t* comma = std::wcschr(p, L',');
  return comma != nullptr ? comma + 1 : nullptr;
}

int ParseEdgeTerms(LPCWSTR text, EdgeTerm terms[kMaxEdgeTerms]) {
  int count = 0;
  for (LPCWSTR p = text; p != nullptr && count < kMaxEdgeTerms; ++count) {
    p = ParseEdgeTerm(p, &terms[count]);
  }
  return count;
}

int ResolveEdgeTerm(int farEdge, int nearEdge, const EdgeTerm* term) {
  if (term == nullptr) return nearEdge;
  const long long span = static_cast<long long>(farEdge) - nearEdge;
  switch (term->mode) {
    case EdgeTerm::kCentred: {
      long long offset = TruncateToCoordinate(term->value);
      if (term->fromFarEdge) offset = -offset;
      return ClampCoordinate(nearEdge + offset + span / 2);
    }
    case EdgeTerm::kPercentage: {
      // The far-edge mark has no meaning for a share of the span.
      long long offset = TruncateToCoordinate(static_cast<double>(term->value) * span / 100.0);
      long long edge = nearEdge + offset;
      if (edge > farEdge) edge = farEdge;
      return ClampCoordinate(edge);
    }
    default: {
      long long offset = TruncateToCoordinate(term->value);
      return ClampCoordinate(term->fromFarEdge ? farEdge - offset : nearEdge + offset);
    }
  }
}
