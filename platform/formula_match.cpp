// Patterns of @Matches:
//   ?        any one character          *     any text, also none
//   {ABC}    one of A, B, C             {A-Z} one of a range   {!AB} none of them
//   \c       the character c itself     !p    one character that p does not match
//   +p       any number of what p matches (none included)
//   c        any other character stands for itself (case-sensitive)
#include "platform/formula_match.h"

#include <vector>

namespace plat::formula {
namespace {

struct Atom {
  enum Kind : uint8_t { Char, AnyChar, Set, AnyText } kind = Char;
  bool negate = false;   // !p
  bool repeat = false;   // +p
  char c = 0;
  std::vector<std::pair<unsigned char, unsigned char>> ranges;  // Set
  bool set_negated = false;
};

bool Matches(const Atom& a, unsigned char ch) {
  bool hit;
  switch (a.kind) {
    case Atom::Char: hit = static_cast<unsigned char>(a.c) == ch; break;
    case Atom::Set: {
      hit = false;
      for (auto [lo, hi] : a.ranges) hit = hit || (ch >= lo && ch <= hi);
      hit = hit != a.set_negated;
      break;
    }
    default: hit = true;
  }
  return hit != a.negate;
}

bool ParsePattern(std::string_view p, std::vector<Atom>* out) {
  size_t i = 0;
  while (i < p.size()) {
    Atom a;
    while (i < p.size() && (p[i] == '!' || p[i] == '+')) (p[i++] == '!' ? a.negate : a.repeat) = true;
    if (i >= p.size()) return false;
    const char c = p[i++];
    if (c == '*') {
      a.kind = Atom::AnyText;
    } else if (c == '?') {
      a.kind = Atom::AnyChar;
    } else if (c == '\\') {
      if (i >= p.size()) return false;
      a.c = p[i++];
    } else if (c == '{') {
      a.kind = Atom::Set;
      if (i < p.size() && p[i] == '!') {
        a.set_negated = true;
        ++i;
      }
      while (i < p.size() && p[i] != '}') {
        const auto lo = static_cast<unsigned char>(p[i++]);
        auto hi = lo;
        if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != '}') {
          hi = static_cast<unsigned char>(p[i + 1]);
          i += 2;
        }
        a.ranges.emplace_back(lo, hi);
      }
      if (i >= p.size()) return false;
      ++i;  // '}'
    } else {
      a.c = c;
    }
    out->push_back(std::move(a));
  }
  return true;
}

}  // namespace

MatchResult MatchPattern(std::string_view text, std::string_view pattern) {
  std::vector<Atom> atoms;
  if (!ParsePattern(pattern, &atoms)) return MatchResult::BadPattern;
  const size_t n = text.size(), m = atoms.size();
  if ((n + 1) * (m + 1) > kMaxMatchCells) return MatchResult::TooLarge;
  // can[j][i]: atoms j.. match text i..; filled from the end.
  std::vector<char> can((n + 1) * (m + 1), 0);
  auto at = [&](size_t j, size_t i) -> char& { return can[j * (n + 1) + i]; };
  at(m, n) = 1;
  for (size_t j = m; j-- > 0;) {
    const Atom& a = atoms[j];
    for (size_t i = n + 1; i-- > 0;) {
      const bool one = i < n && Matches(a, static_cast<unsigned char>(text[i]));
      if (a.kind == Atom::AnyText && !a.negate) {
        at(j, i) = at(j + 1, i) || (i < n && at(j, i + 1));
      } else if (a.repeat) {
        at(j, i) = at(j + 1, i) || (one && at(j, i + 1));
      } else {
        at(j, i) = one && at(j + 1, i + 1);
      }
    }
  }
  return at(0, 0) ? MatchResult::Match : MatchResult::NoMatch;
}

}  // namespace plat::formula
