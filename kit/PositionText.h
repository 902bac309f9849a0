// The position syntax of the "pos" attribute: two or four comma-separated edges inside a
// rectangle, each a plain offset from the near edge, an offset from the far edge ("-"),
// an offset from the centre ("|") or a percentage of the span ("%").
//
//   "10,20"           left 10, top 20; right and bottom come from "width" and "height"
//   "0,0,-0,-0"       the whole rectangle
//   "|-50,|-20,|50,|20"  100 x 40 centred
//   "%25,%10,%75,%90" proportional
#pragma once

#include <windows.h>

// One parsed edge.
struct EdgeTerm {
  enum Mode : int { kPlain = 0, kCentred = 1, kPercentage = 2 };

  int mode = kPlain;
  BOOL fromFarEdge = FALSE;
  float value = 0.0f;
};

// The most items a position text is read for; further items are ignored.
constexpr int kMaxEdgeTerms = 4;

// Every edge a position resolves to lies within +-kCoordinateLimit, so the difference of
// two edges (a width, a height) always fits an int, whatever numbers the text holds.
constexpr int kCoordinateLimit = 0x3FFFFFFF;

// Reads one item at text into term. Returns where the next item starts (after the next
// ','), or NULL when the text is finished.
LPCWSTR ParseEdgeTerm(LPCWSTR text, EdgeTerm* term);

// Reads up to kMaxEdgeTerms items of text into terms; returns how many were read (0 for a
// NULL text, at least 1 otherwise: an empty item reads as a plain 0).
int ParseEdgeTerms(LPCWSTR text, EdgeTerm terms[kMaxEdgeTerms]);

// The coordinate of term between near and far (left and right, or top and bottom).
int ResolveEdgeTerm(int farEdge, int nearEdge, const EdgeTerm* term);

// A 64-bit coordinate brought into +-kCoordinateLimit.
int ClampCoordinate(long long value);
