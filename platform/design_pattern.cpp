// Design-flag patterns.
//
// A design note's "$Flags" text is a set of one-character flags; a pattern
// says which flags the note must and must not carry. A pattern is a row of
// clauses; each clause is a mode character followed by the flag characters
// of its set, up to the next mode character or the end:
//
//   "+abc"  at least one of a, b, c is present (any of);
//   "-abc"  none of a, b, c is present;
//   "*abc"  every one of a, b, c is present (all of).
//
// All clauses must hold. A clause with an empty set asks nothing, so the
// pattern "*" matches every note. A leading "(" opens a combined pattern
// that lists its clauses in the order "+", "-", "*", keeping the empty ones
// ("(+U-40n*": U present, none of 4, 0, n; "(+-*W": W present); it is read
// like any other row of clauses. Flag characters before the first mode
// character are required, as under "*". An empty pattern (or nullptr)
// matches everything. "+", "-" and "*" always start a clause, so they cannot
// be named as flags; "(" is a flag character anywhere but at the start.
//
// How the kinds come apart (flags as design notes carry them):
//   form        "" "C" "CD" "P" "w"         -FQMUGXWy#i:|@0nK;g~%z^   (or -U-W)
//   subform     "CUA3" "CUx3N"              (+U-40n*                  (or +U)
//   page        "C34WQ"                      (+-*W                     (or +W)
//   frameset    "#34CQ"                      (+-*#
//   image       "34CiQ"                      +i
//   file        "345CgQ" "345Cg>Q"           +g-K[];`,
//   style sheet "D34C=Q" "34C=Q"             +=   (file resources: (+g=-/* finds both)
//   XPage       "gC~4K"                      *gK
//   custom ctl  "gC~4;"                      *g;
//   theme       "34567Cg~`"                  *~Cg
//   view        "Y" "PYd"                    -G40n^   (class 8)
//   JS library  "h534Q"                      +h       (class 512)
//   server JS   ".5834Q"                     +.       (class 512)
//   LotusScript "s34Q"                       (+s-jh.* (class 512)
#include <cstring>

#include "platform/design.h"

namespace plat {
namespace {

bool IsMode(char c) { return c == '+' || c == '-' || c == '*'; }

bool ClauseHolds(char mode, const char* set, size_t set_len, const char* flags) {
  if (set_len == 0) return true;
  size_t present = 0;
  for (size_t i = 0; i < set_len; ++i)
    if (std::strchr(flags, set[i]) != nullptr) ++present;
  switch (mode) {
    case '+': return present > 0;
    case '-': return present == 0;
    default: return present == set_len;  // '*' and flags before any mode
  }
}

}  // namespace

bool DesignFlagsMatch(const char* flags, const char* pattern) {
  if (pattern == nullptr || *pattern == '\0') return true;
  if (flags == nullptr) flags = "";
  const char* p = pattern;
  if (*p == '(') ++p;
  char mode = '*';
  while (*p != '\0') {
    if (IsMode(*p)) mode = *p++;
    const char* set = p;
    while (*p != '\0' && !IsMode(*p)) ++p;
    if (!ClauseHolds(mode, set, static_cast<size_t>(p - set), flags)) return false;
  }
  return true;
}

}  // namespace plat
