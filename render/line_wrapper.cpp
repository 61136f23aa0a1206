// The line wrapper: where a line may end (after a line feed, at a blank, a
// ";", before "<" or after ">" of a tag, never inside "<br", and never
// between two characters of the text a reader sees, where the line end would
// read as a blank), and how it ends (a line end, or a quoted-printable soft
// break).
#include "render/line_wrapper.h"

#include <cstring>

#include "render/option_flags.h"
#include "session/session.h"

using namespace genopt;

wrap_settings WrapSettingsOf(const render_info* c) {
  wrap_settings s{};
  s.line_length = c->MaxLineLength;
  s.quoted_printable = c->OutputFormat & QuotedPrintable;
  s.mime = c->MimeOutput;
  s.to_file = c->OutputFile || c->PartFile;
  s.part_file = c->PartFile && !c->OutputFile;
  s.newline_crlf = c->OptionFlagsA & NewlineCRLF;
  s.newline_nl = c->OptionFlagsA & NewlineNL;
  return s;
}

namespace {

constexpr uint32_t kLookAhead = 1000;

// The state that lives across lines.
struct tag_state {
  bool inside_tag = false;
  bool closing_tag = false;
};

// Where the scan of one line ended and what it found.
struct line_scan {
  uint32_t end = 0;         // j
  uint32_t brk = 0;         // b (0: none)
  uint32_t tag = 0;         // t (0: none)
  int64_t last_blank = -1;  // position of the last blank, -1: none
  bool stopped_at_lf = false;
};

// A byte of the page's text (or of an entity in it) rather than markup or
// white space.
bool IsTextByte(char byte) {
  return byte != '<' && byte != '>' && byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\0';
}

// A line end at p (between the bytes p - 1 and p) would read as a blank
// between two pieces of the text: two text bytes, or a tag and the text
// beside it (two tags side by side may part).
bool PartsText(const char* text, uint32_t len, uint32_t p) {
  if (p == 0 || p >= len) return false;
  const char before = text[p - 1], after = text[p];
  if (before == '>' && after == '<') return false;
  return (IsTextByte(before) || before == '>') && (IsTextByte(after) || after == '<');
}

line_scan ScanLine(const wrap_settings& w, const char* text, uint32_t len, uint32_t s,
                   tag_state& tags) {
  const uint32_t L = w.line_length;
  line_scan r;
  uint32_t j = s;
  auto in_reach = [&](uint32_t candidate) {
    return (candidate == 0 || j - s + 1 <= L) && j + 1 - s < L + kLookAhead && j > s;
  };
  auto follows = [&](uint32_t at, const char* what) {
    const size_t n = std::strlen(what);
    return at + n <= len && std::memcmp(text + at, what, n) == 0;
  };
  // A line may end before `at` without parting the text (a soft break of
  // quoted-printable parts nothing).
  auto safe = [&](uint32_t at) { return w.quoted_printable || !PartsText(text, len, at); };
  while (j - s < 2 * L && (r.brk < s || r.brk == 0 || r.brk - s + 1 < L) &&
         j - s < L + kLookAhead && j < len) {
    const char byte = text[j];
    switch (byte) {
      case '\0':
        if (w.quoted_printable && in_reach(r.brk)) r.brk = j;
        break;
      case '\n':
        r.tag = j;
        r.brk = j;
        if (j > 0 && (L < 100 || j - s + 1 > 4)) r.stopped_at_lf = true;
        break;
      case ' ':
        tags.closing_tag = false;
        r.last_blank = j;
        if (!tags.inside_tag) {
          if (in_reach(r.brk)) r.brk = j - 1;
          if (in_reach(r.tag) && ((j > s && text[j - 1] == '>') || follows(j + 1, "<"))) r.tag = j;
        }
        break;
      case '/':
        if (j > s && text[j - 1] == '<') tags.closing_tag = true;
        break;
      case ';':
        if (in_reach(r.brk) && (tags.inside_tag || safe(j + 1))) r.brk = j;
        break;
      case '<':
        tags.inside_tag = true;
        if (j > s && in_reach(r.brk) && safe(j)) r.brk = j - 1;
        break;
      case '>': {
        tags.inside_tag = false;
        const bool three_follow = j + 3 < len;
        const bool br_follows = follows(j + 1, "<br");
        const bool parts_text = !safe(j + 1);
        if (in_reach(r.tag) && !parts_text &&
            (tags.closing_tag || (three_follow && text[j + 1] == '<' && text[j + 2] != '/' &&
                                  !br_follows)))
          r.tag = j;
        if (in_reach(r.brk) && !parts_text &&
            ((r.brk == 0 && j - s + 1 > L + 100) || !three_follow || !br_follows))
          r.brk = j;
        tags.closing_tag = false;
        break;
      }
      default:
        break;
    }
    if (r.stopped_at_lf || (r.brk != 0 && j - s + 1 >= L)) break;
    ++j;
  }
  r.end = j;
  if (j + 1 >= len) r.brk = j;
  return r;
}

// Quoted-printable: a cut never splits "=XX" or a CR LF pair.
uint32_t KeepEncodedWhole(const char* line, uint32_t n, uint32_t left) {
  if (n > 1 && line[n - 1] == '=') return n - 1;
  if (n >= 3 && line[n - 2] == '=') return n - 2;
  if (n > 3 && line[n - 3] == '=') return n - 3;
  if (n > 1 && n < left && line[n - 1] == '\r' && line[n] == '\n') return n - 1;
  return n;
}

// The cut moved back to the last place in the line that parts no text;
// the cut as it was when the line has none, or ends in a soft break.
uint32_t KeepTextWhole(const wrap_settings& w, const char* text, uint32_t len, uint32_t s, uint32_t n) {
  if (w.quoted_printable) return n;
  for (uint32_t m = n; m > 1; --m)
    if (!PartsText(text, len, s + m)) return m;
  return n;
}

// The bytes of the next line; *plain_cut: no place to break was found and
// the text is cut at the line length.
uint32_t ChooseCut(const wrap_settings& w, const char* text, uint32_t len, uint32_t s,
                   const line_scan& r, bool* plain_cut) {
  const uint32_t L = w.line_length;
  const uint32_t left = len - s;
  const int64_t half = L / 2;
  uint32_t n;
  *plain_cut = r.brk == 0 && (r.last_blank < 0 || left <= L);
  if (*plain_cut) return KeepTextWhole(w, text, len, s, left < L ? left : L);
  const int64_t b = r.brk, t = r.tag, ss = s;
  if (r.stopped_at_lf && r.brk && b - ss + 1 <= L) {
    n = static_cast<uint32_t>(b - ss + 1);
  } else if (r.last_blank < 0 || r.last_blank - ss + 1 < half) {
    if (t < b && t - ss + 1 < half)
      n = static_cast<uint32_t>(b - ss + 1);
    else if (t == 0 || (t > b && t - ss + 1 > L))
      n = b > ss ? static_cast<uint32_t>(b - ss + 1) : (L < 2 ? 70 : L - 1);
    else
      n = static_cast<uint32_t>(t - ss + 1);
  } else {
    n = static_cast<uint32_t>(r.last_blank - ss);
  }
  if (w.mime || w.quoted_printable) {
    if (n > L - 1) {
      n = L - 1;
    } else if (n > 64 && n < half) {
      const int64_t blank = r.last_blank - ss;
      if (r.last_blank >= 0 && blank > 6 && blank < L - 1)
        n = static_cast<uint32_t>(blank);
      else if (left > L && L > 69)
        n = L - 1;
    }
  }
  while (n >= half && n > 0 && s + n <= len && text[s + n - 1] == ' ') --n;
  if (n == 0) n = L > 1 ? L - 1 : 1;  // every line takes a byte: the wrapper always ends
  return KeepTextWhole(w, text, len, s, n);
}

// Builds the lines into the area, handing it on when full.
class line_builder {
 public:
  line_builder(char* area, uint32_t room, wrap_sink sink, void* target)
      : area_(area), room_(room), sink_(sink), target_(target) {}
  // Makes room for a line of up to `size` bytes; false (status set) when
  // even an empty area cannot hold it.
  bool Reserve(uint32_t size) {
    if (used_ + size <= room_) return true;
    if (Hand() != 0) return false;
    if (size > room_) {
      status_ = kStatusOutOfMemory;
      return false;
    }
    return true;
  }
  void Put(const char* bytes, uint32_t n) {
    std::memcpy(area_ + used_, bytes, n);
    used_ += n;
  }
  void Put(char byte) { area_[used_++] = byte; }
  char* At(uint32_t from) { return area_ + from; }
  uint32_t used() const { return used_; }
  uint16_t Hand() {
    if (used_ == 0 || status_) return status_;
    area_[used_] = '\0';
    status_ = sink_(target_, area_, used_);
    used_ = 0;
    return status_;
  }
  uint16_t status() const { return status_; }

 private:
  char* area_;
  uint32_t room_;
  wrap_sink sink_;
  void* target_;
  uint32_t used_ = 0;
  uint16_t status_ = 0;
};

}  // namespace

uint16_t WrapLines(const wrap_settings& w, const char* text, uint32_t len, char* area,
                   uint32_t room, wrap_sink sink, void* target) {
  const uint32_t L = w.line_length;
  if (L == 0 || room < 8) return kStatusOutOfMemory;
  const char* line_end = w.to_file ? "\n" : "\r\n";
  const uint32_t line_end_size = w.to_file ? 1 : 2;
  line_builder out(area, room - 1, sink, target);
  tag_state tags;
  uint32_t s = 0;
  while (s < len) {
    const line_scan r = ScanLine(w, text, len, s, tags);
    const uint32_t left = len - s;
    bool plain_cut = false;
    uint32_t n = ChooseCut(w, text, len, s, r, &plain_cut);
    if (n > left) n = left;
    if (w.quoted_printable) {
      if (n >= L) n = L - 1;  // room for the soft break
      n = KeepEncodedWhole(text + s, n, left);
      if (n == 0) n = 1;
    }
    const bool follows = s + n < len;
    const char next = follows ? text[s + n] : '\0';
    // A line of n bytes grows by at most its line ends and "=20=".
    if (!out.Reserve(n + 4 + 3 * line_end_size)) return out.status();
    const uint32_t line_start = out.used();
    const char* line = text + s;
    bool last_seen_early = false;  // the last CR or LF of the line lies in its first half
    for (uint32_t k = 0; k < n; ++k) {
      const char byte = line[k];
      if (byte == '\r' || byte == '\n') last_seen_early = k < n / 2;
      if (w.part_file && !w.quoted_printable && byte == '\r' && k + 1 < n && line[k + 1] == '\n')
        continue;
      if ((w.part_file || w.quoted_printable) && byte == '\0' && k > 0 && !r.stopped_at_lf &&
          last_seen_early) {
        if (k + 1 == n) {
          if (w.quoted_printable) {
            out.Put('=');
            out.Put(line_end, line_end_size);
          } else {
            out.Put('\n');
          }
        }
        continue;
      }
      out.Put(byte);
    }
    const uint32_t written = out.used() - line_start;
    const char* built = out.At(line_start);
    const char last = written ? built[written - 1] : '\0';
    if (!w.quoted_printable) {
      // A cut without a place to break adds no line end of its own, but in
      // a MIME body every line ends (base64 text has no place to break).
      if ((!plain_cut || w.mime) && !w.newline_crlf && !w.newline_nl && !r.stopped_at_lf && last != '\n')
        out.Put(line_end, line_end_size);
    } else if (last != '\n') {
      // Quoted-printable: unless a hard line break follows, the line ends in a
      // soft break, also at the end of the block (the next block begins a new
      // line); a blank before it is written encoded.
      const bool hard_break_follows = follows && (next == '\r' || next == '\n');
      if (last == ' ' && !plain_cut) {
        out.At(line_start)[written - 1] = '=';
        out.Put("20", 2);
      }
      if (!hard_break_follows) {
        out.Put('=');
        out.Put(line_end, line_end_size);
      }
    }
    if (w.newline_crlf) {
      if (!r.stopped_at_lf) out.Put(line_end, line_end_size);
    } else if (w.newline_nl) {
      // A line feed, not the NUL that stands for a new line in stored text:
      // a NUL ends the text handed back at its first line and has no place
      // in an HTML file or a package entry.
      const uint32_t size = out.used() - line_start;
      if (size == 0 || out.At(line_start)[size - 1] != '\n') out.Put('\n');
    }
    s += n;
  }
  return out.Hand();
}
