// The renderer's text converter: LMBCS text as HTML text in the output
// character set, with entities, non-breaking blanks and line breaks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "html/parser/parser.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/text_conversion.h"
#include "render/text_formula.h"
#include "richtext/model/model.h"

using namespace genopt;

namespace {

// Turns LMBCS text, or the result of a formula, into HTML text. The public converters set up a
// text_sink for a fixed buffer, the main cursor or a growing string; ConvertInto then settles the
// switches and evaluates a formula, and ConvertCharacters decides what each character becomes. A
// character is tried as an entity first, then as one outside ASCII, and last by the ASCII rules.
// When streaming, the sink holds back bytes of its own, so it must be drained before the main
// buffer is measured, flushed or has its pending link closed.
constexpr uint32_t kFlushEvery = 100;  // characters between looks at the block size
constexpr uint16_t kTabWidthMax = 80;
constexpr uint16_t kNoSpacePreservation = 0x80;

// Where converted text goes: a caller's buffer, or the main buffer at the
// cursor (staged in a small run so that the writers are called seldom).
class text_sink {
 public:
  // The caller's buffer is terminated at once, so it holds an empty text even when nothing is put.
  text_sink(render_info* c, char* dest, uint32_t dest_size, bool streaming)
      : c_(c), dest_(dest), size_(dest_size), streaming_(streaming) {
    if (!streaming_ && dest_ && size_) dest_[0] = '\0';
  }
  // Into a text that grows with what is put.
  text_sink(render_info* c, std::string* whole) : c_(c), dest_(nullptr), size_(0), streaming_(false), whole_(whole) {}
  // The last staged bytes may reach the main buffer only here, so code that needs them there must
  // let the sink go out of scope first.
  ~text_sink() { Drain(); }
  void Put(const char* bytes, uint32_t n) {
    if (whole_) {
      whole_->append(bytes, n);
      return;
    }
    if (streaming_) {
      // Draining first keeps the order: with 1020 bytes staged, a piece of 6 sends those 1020 out
      // and then starts the run again.
      if (used_ + n > sizeof run_) Drain();
      // A piece longer than the whole run goes straight to the main buffer. The line above has
      // just emptied the run, so no earlier bytes are overtaken.
      if (n > sizeof run_) {
        WriteOutputBytes(c_, kMainOutput, bytes, n);
        return;
      }
      std::memcpy(run_ + used_, bytes, n);
      used_ += n;
      return;
    }
    // A piece that does not fit is left out whole; the text stays terminated.
    if (!dest_ || size_ == 0 || full_ || written_ + n + 1 > size_) {
      // After the first refusal later pieces are refused as well, even shorter ones, so the text
      // is cut at one point and has no gaps. With size 10 and 4 bytes written, the six bytes of
      // "&nbsp;" would need 11 and set this.
      full_ = true;
      return;
    }
    std::memcpy(dest_ + written_, bytes, n);
    written_ += n;
    dest_[written_] = '\0';
  }
  void Put(const char* text) { Put(text, static_cast<uint32_t>(std::strlen(text))); }
  void Drain() {
    if (streaming_ && used_) WriteOutputBytes(c_, kMainOutput, run_, used_);
    used_ = 0;
  }

 private:
  render_info* c_;
  char* dest_;
  uint32_t size_;
  bool streaming_;
  std::string* whole_ = nullptr;
  char run_[1024];
  uint32_t used_ = 0;
  uint32_t written_ = 0;
  bool full_ = false;
};

// The int switches of the public functions as they stand for one whole conversion, after
// ConvertInto has applied the export's override.
struct convert_switches {
  bool drop_line_ends, all_blanks, raw, line_break, entity_line_break;
};

// Flushes the main buffer once it holds three quarters of a block.
void FlushWhenFull(render_info* c, text_sink& out) {
  if (c->BlockSize == 0) return;
  // The staged bytes must count in the length tested next and go out with the flush.
  out.Drain();
  // In whole numbers, a block size of 1000 gives 251 * 3 = 753, so the flush comes from 754 bytes
  // on.
  if (MainTextLength(c) <= (c->BlockSize + 4) / 4 * 3) return;
  if (c->PendingLinkStart) CloseAutomaticLink(c);
  (void)RunFlushSteps(c, 0, 0);  // a failed flush stays the run's write status
}

// A mapping's own width goes before PreserveTabs. One above the maximum counts as 0 and is not
// capped: 80 gives 80 non-breaking blanks, 81 a single plain one.
uint16_t TabWidth(const render_info* c, const _StyleMapping_Info* mapping) {
  if (mapping && mapping->tab_width)
    return mapping->tab_width > kTabWidthMax ? 0 : mapping->tab_width;
  return c->PreserveTabs;
}

// The mapping can only switch preservation off; without its flag the run's option decides.
bool PreservesSpaces(const render_info* c, const _StyleMapping_Info* mapping) {
  if (mapping && (mapping->flags & kNoSpacePreservation)) return false;
  return c->OptionFlagsA & PreserveSpaces;
}

// The entity of a character, written as "&name;"; false when it has none.
bool PutEntity(render_info* c, const char* bytes, uint32_t n, text_sink& out) {
  char entity[kCharacterEntityRoom];
  const uint32_t length = CharacterEntity(c, bytes, n, entity);
  if (length == 0) return false;
  out.Put(entity, length);
  return true;
}

// Branches that take a character of n bytes move i by n - 1 and leave the last step to the loop.
void ConvertCharacters(render_info* c, const char* text, uint32_t length,
                       const _StyleMapping_Info* mapping, const convert_switches& s,
                       bool streaming, text_sink& out) {
  const char* nbsp = c->NbspText ? c->NbspText : "&nbsp;";
  const bool keep_spaces = PreservesSpaces(c, mapping);
  for (uint32_t i = 0; i < length; ++i) {
    // The first look comes at i = 0, before anything of this text is put. Buffers and strings are
    // not flushed.
    if (streaming && i % kFlushEvery == 0) FlushWhenFull(c, out);
    const uint32_t n = TextCharBytes(text + i, length - i);
    const auto byte = static_cast<unsigned char>(text[i]);
    // Entities come before the ASCII rules because under a symbol font even a plain byte can have
    // one.
    if (PutEntity(c, text + i, n, out)) {
      i += n - 1;
      continue;
    }
    if (n > 1 || byte >= 0x80) {
      char piece[16];
      out.Put(piece, OutputCharacter(c, text + i, n, piece));
      i += n - 1;
      continue;
    }
    switch (byte) {
      case '\t': {
        const uint16_t width = TabWidth(c, mapping);
        if (width == 0) out.Put(" ");
        for (uint16_t k = 0; k < width; ++k) out.Put(nbsp);
        break;
      }
      case ' ': {
        if (s.raw) {
          out.Put(" ");
          break;
        }
        // A blank counts as part of a run when another follows or the text ends. With preservation
        // on, "a b" keeps its plain blank, while two blanks between the letters both become
        // non-breaking.
        const bool run = i + 1 == length || text[i + 1] == ' ';
        if (s.all_blanks || (keep_spaces && run)) {
          while (i < length && text[i] == ' ') {
            out.Put(nbsp);
            ++i;
          }
          // The inner loop stops one past the run; stepping back lets the outer loop land on the
          // byte that follows.
          --i;
        } else {
          out.Put(" ");
        }
        break;
      }
      case '"': out.Put("&quot;"); break;
      case '&': out.Put(s.raw ? "&" : "&amp;"); break;
      case '<': out.Put("&lt;"); break;
      case '>': out.Put("&gt;"); break;
      case '\r':
      case '\n':
        if (s.drop_line_ends) break;
        if (s.line_break) {
          out.Put(s.entity_line_break ? "&#13;&#10;" : "<br />");
          // Two neighbouring line-end bytes make one break, so "\r\n" gives one and "\r\n\r\n"
          // gives two.
          if (i + 1 < length && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
        } else {
          out.Put(text + i, 1);
        }
        break;
      case '\0': break;
      default: out.Put(text + i, 1);
    }
  }
}

}  // namespace

bool WritesXmlReferences(const render_info* c) {
  return (c->OptionFlagsC & UseXMLEntities) || c->Flavour == FlavourXHTML;
}

bool WritesXhtml(const render_info* c) { return c->Flavour == FlavourXHTML || (c->OptionFlagsE & EPubOutput); }

bool IsBookPage(const render_info* c) { return (c->OptionFlagsE & EPubOutput) && c->EPubZip && c->EPubEntryName; }

const char* NbspTextFor(const render_info* c) { return WritesXmlReferences(c) ? "&#160;" : "&nbsp;"; }

// A return of 0 leaves the character to the caller, which then translates or copies it.
uint32_t CharacterEntity(render_info* c, const char* bytes, uint32_t n, char* out) {
  const auto byte = static_cast<unsigned char>(bytes[0]);
  const bool xml = WritesXmlReferences(c);
  const char* name = nullptr;
  char numeric[16] = "";
  if (c->SymbolFont && n == 1) name = EntityNameFromCodePageChar(byte, c->SymbolFont, !xml);
  // XML output in UTF-8 can hold these characters directly, so no entity is looked up for them.
  // Plain ASCII bytes are passed over as well; ConvertCharacters has its own rules for those.
  if (!name && !(xml && c->CharsetNum == plat::CS_UTF8) && (n > 1 || byte >= 0x80)) {
    name = EntityNameFromChar(plat::NlsProcessInfo(), bytes, n, numeric);
    if (name && xml && numeric[0]) name = numeric;
  }
  if (!name) return 0;
  const int length = std::snprintf(out, kCharacterEntityRoom, "&%s;", name);
  // snprintf returns the length the whole entity needs, so a value that reaches the room means it
  // was cut, and a cut entity is not used.
  return length > 0 && static_cast<uint32_t>(length) < kCharacterEntityRoom
             ? static_cast<uint32_t>(length)
             : 0;
}

namespace {

// The text, or the result of the formula it holds, converted into the sink.
void ConvertInto(render_info* c, const char* text, uint32_t length, const _StyleMapping_Info* mapping,
                 int drop_line_ends, int all_blanks, int formula, int raw, bool streaming, int line_break,
                 int entity_line_break, text_sink& out) {
  // A bare line end would end an unquoted CSV record and is not allowed inside a JSON string, so
  // the caller's switch is overridden.
  if (c->CollectionBeingExported && (c->OutputFormat & (CSVOutput | JSONOutput)))
    drop_line_ends = 1;
  const convert_switches s{drop_line_ends != 0, all_blanks != 0, raw != 0, line_break != 0,
                           entity_line_break != 0};
  if (formula) {
    // The evaluator takes a 16-bit length. Capping cuts a longer formula at 65535 bytes, where a
    // plain cast would turn 65537 into 1.
    const formula_text result = EvaluateTextFormula(c, text, static_cast<uint16_t>(std::min<uint32_t>(length, UINT16_MAX)));
    ConvertCharacters(c, result.text.data(), static_cast<uint32_t>(result.text.size()), mapping, s, streaming, out);
  } else if (text) {
    ConvertCharacters(c, text, length, mapping, s, streaming, out);
  }
}

}  // namespace

void ConvertTextToHTML(render_info* c, const char* text, uint16_t length,
                       const _StyleMapping_Info* mapping, char* dest, uint32_t dest_size,
                       int drop_line_ends, int all_blanks, int formula, int raw, int streaming,
                       int line_break, int entity_line_break) {
  if (!c || (!streaming && !dest)) return;
  {
    // The inner block ends the sink's life before the pending link is closed, so the link's last
    // characters are in the main buffer by then.
    text_sink out(c, dest, dest_size, streaming != 0);
    ConvertInto(c, text, length, mapping, drop_line_ends, all_blanks, formula, raw, streaming != 0, line_break,
                entity_line_break, out);
  }
  if (streaming && c->PendingLinkStart) CloseAutomaticLink(c);
}

std::string ConvertedTextHTML(render_info* c, const char* text, uint32_t length,
                              const _StyleMapping_Info* mapping, int drop_line_ends, int all_blanks, int formula,
                              int raw, int line_break, int entity_line_break) {
  std::string whole;
  if (!c) return whole;
  // This sink appends straight to the string and stages nothing, so the text is complete before
  // the sink is destroyed.
  text_sink out(c, &whole);
  ConvertInto(c, text, length, mapping, drop_line_ends, all_blanks, formula, raw, false, line_break,
              entity_line_break, out);
  return whole;
}

void AppendTextAsHTML(render_info* c, const char* text, uint16_t length,
                      const _StyleMapping_Info* mapping, int drop_line_ends, int all_blanks,
                      int formula, int line_break, int entity_line_break) {
  if (!c) return;
  CatchUpMainCursor(c);
  ConvertTextToHTML(c, text, length, mapping, nullptr, 0, drop_line_ends, all_blanks, formula, 0,
                    1, line_break, entity_line_break);
  CatchUpMainCursor(c);
}
