// Wildcard text search over multibyte text: whole characters, the platform's
// text comparison for case and accents, '?' and the first '*' as wildcards,
// and whole-word matches.
#include <cstring>

#include "platform/charset.h"
#include "platform/collate.h"
#include "session/text_pattern.h"

namespace {

inline constexpr uint32_t kMemoSize = 256;  // a power of two

// One character of at most three bytes packed with its length, or 0 when it
// is longer (such characters are not remembered).
uint32_t PackCharacter(const char* p, uint32_t length) {
  if (length == 0 || length > 3) return 0;
  uint32_t packed = length << 24;
  for (uint32_t i = 0; i < length; ++i) packed |= uint32_t(uint8_t(p[i])) << (8 * i);
  return packed;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Compares single characters under the search switches. Comparisons that
// need the platform's collation are remembered for the rest of the search:
// a pattern has few characters and a text repeats its own.
class CharMatcher {
 public:
  CharMatcher(const plat::NlsInfo* info, bool case_sensitive, bool accent_sensitive)
      : info_(info),
        case_sensitive_(case_sensitive),
        flags_(uint16_t((accent_sensitive ? plat::COLLATE_ACCENT_SENSITIVE : 0) |
                        (case_sensitive ? plat::COLLATE_CASE_SENSITIVE : 0))) {
    std::memset(memo_, 0, sizeof memo_);
  }

  // Bytes of the character at p (at least 1, at most avail).
  uint32_t Bytes(const char* p, uint32_t avail) const {
    if (avail == 0) return 0;
    if (uint8_t(*p) >= 0x20 && uint8_t(*p) < 0x80) return 1;
    const uint32_t n = plat::NlsCharBytes(info_, p, avail);
    return n == 0 ? 1 : n > avail ? avail : n;
  }

  bool Equal(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
    if (a_length == 1 && b_length == 1 && uint8_t(*a) < 0x80 && uint8_t(*b) < 0x80)
      return case_sensitive_ ? *a == *b : UpperAscii(*a) == UpperAscii(*b);
    if (a_length == b_length && std::memcmp(a, b, a_length) == 0) return true;
    const uint32_t ka = PackCharacter(a, a_length);
    const uint32_t kb = PackCharacter(b, b_length);
    if (!ka || !kb) return plat::CollateCompare(a, a_length, b, b_length, flags_) == 0;
    Entry& e = memo_[(ka * 2654435761u ^ kb * 40503u) & (kMemoSize - 1)];
    if (e.a != ka || e.b != kb) {
      e.a = ka;
      e.b = kb;
      e.equal = plat::CollateCompare(a, a_length, b, b_length, flags_) == 0;
    }
    return e.equal;
  }

  bool IsWordCharacter(const char* p, uint32_t avail) const { return plat::NlsIsAlnum(info_, p, avail); }

 private:
  struct Entry {
    uint32_t a;
    uint32_t b;
    bool equal;
  };
  const plat::NlsInfo* info_;
  bool case_sensitive_;
  uint16_t flags_;
  Entry memo_[kMemoSize];
};

uint32_t CountCharacters(const plat::NlsInfo* info, const char* text, uint32_t length) {
  uint32_t count = 0;
  if (plat::NlsStringChars(info, text, length, &count)) return length;
  return count;
}

struct Piece {
  const char* text;
  uint32_t length;
};

// The pattern split at its first '*' (a wildcard only with the wildcards on).
struct Pattern {
  Piece whole;
  Piece prefix;       // before the '*' (the whole pattern without one)
  Piece suffix;       // after it
  bool star;
  bool question;      // '?' matches one character
  uint32_t characters;
};

Pattern SplitPattern(const char* pattern, uint32_t length, bool wildcards, CharMatcher& m) {
  Pattern p{{pattern, length}, {pattern, length}, {pattern + length, 0}, false, false, 0};
  if (!wildcards) return p;
  bool question = false;
  for (uint32_t i = 0; i < length;) {
    const uint32_t n = m.Bytes(pattern + i, length - i);
    if (n == 1 && pattern[i] == '*') {
      p.star = true;
      p.prefix = {pattern, i};
      p.suffix = {pattern + i + 1, length - i - 1};
      p.question = true;
      return p;
    }
    question = question || (n == 1 && pattern[i] == '?');
    i += n;
  }
  p.question = question;
  return p;
}

// Compares the piece with the text at `at`, character by character; the
// text bytes it covers, or -1.
int64_t MatchPiece(const Piece& piece, bool question, const char* at, uint32_t avail, CharMatcher& m) {
  uint32_t i = 0, j = 0;
  while (i < piece.length) {
    if (j >= avail) return -1;
    const uint32_t pn = m.Bytes(piece.text + i, piece.length - i);
    const uint32_t tn = m.Bytes(at + j, avail - j);
    const bool any = question && pn == 1 && piece.text[i] == '?';
    if (!any && !m.Equal(piece.text + i, pn, at + j, tn)) return -1;
    i += pn;
    j += tn;
  }
  return j;
}

// The suffix after a '*' at `at`, its bytes compared in upper case; a '?'
// takes any one whole character of the text. The text bytes it covers, or
// -1.
int64_t SuffixMatch(const Piece& suffix, const char* at, uint32_t avail, CharMatcher& m) {
  uint32_t j = 0;
  for (uint32_t i = 0; i < suffix.length;) {
    if (j >= avail) return -1;
    const uint32_t n = m.Bytes(suffix.text + i, suffix.length - i);
    if (n == 1 && suffix.text[i] == '?') {
      j += m.Bytes(at + j, avail - j);
      ++i;
      continue;
    }
    for (const uint32_t end = i + n; i < end; ++i, ++j)
      if (j >= avail || UpperAscii(suffix.text[i]) != UpperAscii(at[j])) return -1;
  }
  return j;
}

// After the prefix matched at `start`: the length of the match from
// `match_start`, or -1. The '*' takes the fewest whole characters possible.
int64_t MatchAfterStar(const Pattern& p, const char* text, uint32_t length, uint32_t match_start,
                       uint32_t start, CharMatcher& m) {
  if (p.suffix.length == 0) return length - match_start;
  for (uint32_t at = start; at + p.suffix.length <= length; at += m.Bytes(text + at, length - at)) {
    const int64_t covered = SuffixMatch(p.suffix, text + at, length - at, m);
    if (covered >= 0) return at + covered - match_start;
  }
  return -1;
}

bool AtWordBoundaries(const char* text, uint32_t length, uint32_t start, uint32_t previous, uint32_t end,
                      CharMatcher& m) {
  if (start > 0 && m.IsWordCharacter(text + previous, start - previous)) return false;
  return end >= length || !m.IsWordCharacter(text + end, length - end);
}

}  // namespace

int32_t FindTextPattern(const char* text, uint32_t text_length, const char* pattern,
                        uint32_t pattern_length, int wildcards, int case_sensitive,
                        int accent_sensitive, int word_boundaries, int /*regular_expression*/,
                        uint32_t* match_length, const void* charset_data) {
  if (match_length) *match_length = 0;
  if (!text || !pattern || text_length == 0 || pattern_length == 0) return -1;
  const auto* info = charset_data ? static_cast<const plat::NlsInfo*>(charset_data) : plat::NlsProcessInfo();
  const uint32_t text_characters = CountCharacters(info, text, text_length);
  const uint32_t pattern_characters = CountCharacters(info, pattern, pattern_length);
  if (wildcards ? pattern_characters > text_characters + 1 : pattern_characters > text_characters) return -1;
  if (match_length) *match_length = pattern_length;

  CharMatcher m(info, case_sensitive != 0, accent_sensitive != 0);
  const Pattern p = SplitPattern(pattern, pattern_length, wildcards != 0, m);
  const uint32_t fixed_characters = p.star ? 0 : pattern_characters;
  uint32_t remaining = text_characters;  // characters from the position on
  uint32_t previous = 0;                 // start of the character before it
  for (uint32_t at = 0; at < text_length; previous = at, at += m.Bytes(text + at, text_length - at)) {
    if (p.star ? p.suffix.length > text_length - at : remaining < fixed_characters) return -1;
    if (remaining) --remaining;
    const int64_t head = MatchPiece(p.prefix, p.question, text + at, text_length - at, m);
    if (head < 0) continue;
    const int64_t found = p.star ? MatchAfterStar(p, text, text_length, at, at + uint32_t(head), m) : head;
    if (found < 0) continue;
    if (word_boundaries && !AtWordBoundaries(text, text_length, at, previous, at + uint32_t(found), m)) continue;
    if (match_length) *match_length = uint32_t(found);
    return int32_t(at);
  }
  return -1;
}
