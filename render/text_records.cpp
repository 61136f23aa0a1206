// Text records: the run of text records that share their kind and font,
// written once with its font markup and then character by character.
#include "render/text_records.h"

#include <algorithm>
#include <cstring>

#include "RAZAviZiredod.h"
#include "render/element_stack.h"
#include "render/font_markup.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/output_flush.h"
#include "render/paragraphs.h"
#include "render/run_style_mappings.h"
#include "render/stream_driver.h"
#include "render/stream_internal.h"
#include "render/tag_writers.h"
#include "render/text_conversion.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kTabWidthMax = 80;
constexpr uint8_t kFixedPitchFace = 4;          // every blank of this face is kept
constexpr uint16_t kNoFontMarkupMapping = 0x20;  // the paragraph's mapping suppresses font markup
constexpr uint32_t kColourValueEnd = 7;           // a colour record up to its blue byte
constexpr uint32_t kMinimumLinkRoom = 10;         // characters a link needs after its start
constexpr uint32_t kSmallBlock = 1024;
constexpr const char* kEnSpace = "&#8194;";
constexpr const char* kEmSpace = "&#8195;";
constexpr element_tag kRunClosings[] = {
    ElementTag("</font>"), ElementTag("</strong>"), ElementTag("</b>"),      ElementTag("</em>"),
    ElementTag("</i>"),    ElementTag("</u>"),      ElementTag("</s>"),      ElementTag("</strike>"),
    ElementTag("</sup>"),  ElementTag("</sub>")};

bool IsText(const cdrecord_info* r) { return r && IsTextSignature(r->record_type); }
bool IsEmptyText(const cdrecord_info* r) { return IsText(r) && r->record_length <= kTextChars; }
bool IsFullText(const cdrecord_info* r) { return IsText(r) && r->record_length > kTextChars; }
bool Is(const cdrecord_info* r, uint16_t signature) { return r && r->record_type == signature; }

uint16_t WrappedSignature(const cdrecord_info* r) {
  return r->record_length >= kGroupSignature + 2 ? ReadWord(r->data + kGroupSignature) : 0;
}
bool IsEndOf(const cdrecord_info* r, uint16_t signature) {
  return Is(r, kSigEnd) && WrappedSignature(r) == signature;
}
uint32_t FontOf(const cdrecord_info* r) {
  return r->record_length >= kTextChars ? ReadDword(r->data + kTextFont) : 0;
}
bool SameRun(const cdrecord_info* a, const cdrecord_info* b) {
  return b && a->record_type == b->record_type && FontOf(a) == FontOf(b);
}

// Records that end the test of whether a run stands alone in its paragraph.
bool EndsAloneTest(uint16_t s) {
  return IsTableBeginSignature(s) || IsTableCellSignature(s) || IsTableEndSignature(s) ||
         s == kSigHotspotEnd || s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd ||
         s == kSigHorizontalRule || s == kSigGraphic || s == kSigDocLinkIndexed ||
         s == kSigDocLinkInline;
}

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

void ClearCellEmpty(render_info* c) {
  if (c->TableLevel < kTableLevels) c->LevelCellEmpty[c->TableLevel] = 0;
}

// Text bound for the main buffer, collected in runs so that the writers
// are called seldom. Anything that looks at the cursor drains it first.
class run_output {
 public:
  explicit run_output(render_info* c) : c_(c) {}
  ~run_output() { Drain(); }
  run_output(const run_output&) = delete;
  run_output& operator=(const run_output&) = delete;
  void Put(const char* bytes, uint32_t n) {
    if (used_ + n > sizeof run_) Drain();
    if (n > sizeof run_) {
      WriteOutputBytes(c_, kMainOutput, bytes, n);
      return;
    }
    std::memcpy(run_ + used_, bytes, n);
    used_ += n;
  }
  void Put(const char* text) { Put(text, static_cast<uint32_t>(std::strlen(text))); }
  void Repeat(const char* text, uint32_t times) {
    for (uint32_t k = 0; k < times; ++k) Put(text);
  }
  void Drain() {
    if (used_) WriteOutputBytes(c_, kMainOutput, run_, used_);
    used_ = 0;
  }
  uint32_t pending() const { return used_; }

 private:
  render_info* c_;
  char run_[1024];
  uint32_t used_ = 0;
};

uint32_t FlushThreshold(const render_info* c) { return (c->BlockSize + 4) / 4 * 3; }

// One text record (or the computed text that stands for it) being written.
struct text_writer {
  render_info* c;
  run_output out;
  const cdrecord_info* record = nullptr;
  const char* text = nullptr;
  uint32_t length = 0;
  uint32_t column = 0;
  uint16_t tab_width = 0;
  uint8_t face = 0;
  bool caption = false;  // a button's caption: no automatic links, no trailing break
  const char* nbsp = "&nbsp;";

  explicit text_writer(render_info* context) : c(context), out(context) {
    if (c->NbspText) nbsp = c->NbspText;
    tab_width = c->PreserveTabs > kTabWidthMax ? kTabWidthMax : c->PreserveTabs;
  }

  // A flush left the start of a pending link behind the cursor: it is gone.
  bool LinkPending() {
    if (c->PendingLinkStart && c->PendingLinkStart > c->MainCursor) c->PendingLinkStart = nullptr;
    return c->PendingLinkStart != nullptr;
  }
  void CloseLink() {
    if (!LinkPending()) return;
    out.Drain();
    CloseAutomaticLink(c);
  }
  void Flush() {
    out.Drain();
    (void)RunFlushSteps(c, 0, 0);  // a failed flush stays the run's write status
  }
  // The text written since the last flush (text that earlier flushes kept
  // for the caller does not count) passes three quarters of a block. The
  // cursor stands at the end of the text here: no catching up is needed.
  bool FlushDue(uint32_t extra) {
    char* buffer = c->MainBuffer;
    char* cursor = c->MainCursor;
    if (c->BlockSize == 0 || !buffer || !cursor || cursor < buffer ||
        cursor > buffer + c->BufferCapacity)
      return false;
    uint32_t used = static_cast<uint32_t>(cursor - buffer);
    used = used > c->KeptLength ? used - c->KeptLength : 0;
    return used + out.pending() + extra > FlushThreshold(c);
  }
  void LineBreak() {
    out.Drain();
    WriteLineBreak(c, 0, 0);
    ClearCellEmpty(c);
  }

  void Render();
  void Character(uint32_t& i);
  void Ascii(uint32_t& i);
  void Blank(uint32_t& i);
  void Tab();
  void TrailingBreak();
  bool StartLink(uint32_t& i);
  bool DropsLineEnd(uint32_t i);
};

bool IsURLCharacter(unsigned char ch) {
  return IsAsciiAlnum(static_cast<char>(ch)) || std::strchr("_-#,.?!=/\\%@';", ch) != nullptr;
}

// A line break inside a wrapped URL: dropped while the link is pending.
bool text_writer::DropsLineEnd(uint32_t i) {
  if (text[i] != '\0' || !LinkPending()) return false;
  if (i + 1 == length) return true;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return next != ' ' && next != '\0' && !IsAsciiAlnum(static_cast<char>(next));
}

void text_writer::Render() {
  column = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (DropsLineEnd(i)) continue;
    const bool tab = text[i] == '\t';
    Character(i);
    if (FlushDue(0)) Flush();
    if (tab_width > 2 && !tab && ++column >= tab_width) column = 0;
  }
  out.Drain();
}

void text_writer::Character(uint32_t& i) {
  const uint32_t n = TextCharBytes(text + i, length - i);
  const auto byte = static_cast<unsigned char>(text[i]);
  char piece[kCharacterEntityRoom];
  const uint32_t entity = CharacterEntity(c, text + i, n, piece);
  if (entity) {
    out.Put(piece, entity);
    i += n - 1;
    return;
  }
  if (n > 1 || byte >= 0x80) {
    out.Put(piece, OutputCharacter(c, text + i, n, piece));
    i += n - 1;
    return;
  }
  Ascii(i);
}

void text_writer::Ascii(uint32_t& i) {
  const char ch = text[i];
  switch (ch) {
    case '\0':
      CloseLink();
      if (!caption && i + 1 == length) TrailingBreak();
      LineBreak();
      return;
    case '\t':
      CloseLink();
      Tab();
      return;
    case ' ':
      CloseLink();
      Blank(i);
      return;
    case '"':
      CloseLink();
      out.Put("&quot;");
      return;
    case '&':
      // "&amp;" in the link's address too: the href stays well-formed.
      out.Put("&amp;");
      return;
    case '<':
      CloseLink();
      out.Put("&lt;");
      return;
    case '>':
      CloseLink();
      out.Put("&gt;");
      return;
    default:
      break;
  }
  const char lower = static_cast<char>(ch | 0x20);
  if (!caption && (lower == 'h' || lower == 'm' || lower == 's') && StartLink(i)) return;
  if (LinkPending() && !IsURLCharacter(static_cast<unsigned char>(ch))) CloseLink();
  out.Put(text + i, 1);
}

void text_writer::Blank(uint32_t& i) {
  const bool keep = c->OptionFlagsA & PreserveSpaces;
  if (keep && (i + 1 == length || text[i + 1] == ' ' || face == kFixedPitchFace)) {
    while (i < length && text[i] == ' ') {
      out.Put(nbsp);
      ++i;
    }
    --i;
    return;
  }
  out.Put(" ");
}

bool StartsWith(const char* text, uint32_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

void text_writer::Tab() {
  const uint16_t w = tab_width;
  if (w == 0) {
    out.Put(" ");
    return;
  }
  if (w <= 2) {
    // En spaces, as every other tab width writes (a combining mark would
    // attach itself to the character before the tab).
    const bool roundtrip = c->OptionFlagsA & SupportRoundtrip;
    if (roundtrip) out.Put("<kbd class='NotesTab'>");
    out.Repeat(kEnSpace, w);
    if (roundtrip) out.Put("</kbd>");
    column = 0;
    return;
  }
  uint32_t em = 0;
  if (c->MailHeaderSection) {
    if ((StartsWith(text, length, "From:") || StartsWith(text, length, "Date:")) && length >= 6)
      em = 5;
    else if (StartsWith(text, length, "To:") && length >= 4)
      em = 6;
    else if (StartsWith(text, length, "Subject:") && length >= 8)
      em = 4;
  }
  if (em) {
    out.Repeat(kEmSpace, em);
  } else {
    const uint32_t k = w > column ? w - column : 0;
    out.Repeat(kEnSpace, k >= 2 ? k : 2u * w - column);
  }
  column = 0;
}

// A NUL that ends the text, before the paragraph's end: an empty
// paragraph keeps its height, a line that ends one gets its second break.
void text_writer::TrailingBreak() {
  const cdrecord_info* r = record->next;
  while (r && (IsEmptyText(r) || Is(r, kSigEnd) || Is(r, kSigColourMarker) ||
               Is(r, kSigTextCompanion)))
    r = r->next;
  if (!Is(r, kSigParagraph)) return;
  const bool single = length == 1;
  const cdrecord_info* before = record->prev;
  if (single && before && (IsEndOf(before, kSigHotspotEndV4) ||
                           (before->prev && IsEndOf(before->prev, kSigHotspotEndV4)))) {
    out.Put(nbsp);
    LineBreak();
  } else if (single && (!before || !IsText(before) || IsEmptyText(before))) {
    out.Put(nbsp);
  } else {
    LineBreak();
  }
}

struct link_scheme {
  const char* name;
  uint32_t length;
  bool takes_extra;  // "ExtraURLHotspotParams=" goes into the anchor
};

const link_scheme* SchemeAt(const char* text, uint32_t avail) {
  static const link_scheme kSchemes[] = {
      {"https://", 8, true}, {"http://", 7, true}, {"mailto:", 7, false}, {"skype:", 6, false}};
  for (const link_scheme& s : kSchemes) {
    if (avail > s.length && CompareAsciiNoCaseUpTo(text, s.name, s.length) == 0 &&
        IsAsciiAlnum(text[s.length]))
      return &s;
  }
  return nullptr;
}

bool text_writer::StartLink(uint32_t& i) {
  if (!(c->OptionFlagsA & MakeURLHotspots) || length <= i + kMinimumLinkRoom || LinkPending() ||
      c->HotspotDepth != 0)
    return false;
  const link_scheme* scheme = SchemeAt(text + i, length - i);
  if (!scheme) return false;
  out.Drain();
  if (c->BlockSize != 0) {
    const uint32_t used = MainTextLength(c);
    if ((c->BlockSize < kSmallBlock && used > 0) || used > (c->BlockSize + 2) / 2) Flush();
  }
  char extra[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (scheme->takes_extra && c->Session &&
      GetPairValue(p.names, p.lengths, p.count, "ExtraURLHotspotParams=", extra) && *extra)
    AppendOutputFormat(c, kMainOutput, "<a %s href=\"", extra);
  else
    AppendOutputString(c, kMainOutput, "<a href=\"");
  c->PendingLinkStart = CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text + i, scheme->length);
  i += scheme->length - 1;
  return true;
}

// ---- the run ------------------------------------------------------------

// Whether the run stands alone in its paragraph, looking back.
bool AloneBefore(const cdrecord_info* record) {
  for (const cdrecord_info* r = record->prev; r; r = r->prev) {
    if (IsFullText(r)) return false;
    if (Is(r, kSigPabReference)) return true;
  }
  return true;
}

// Looking forward; an empty paragraph that ends a cell gets its line break.
bool AloneAfter(render_info* c, const cdrecord_info* record) {
  for (const cdrecord_info* r = record->next; r; r = r->next) {
    if (IsFullText(r)) return false;
    if (Is(r, kSigPabReference)) return true;
    if (!EndsAloneTest(r->record_type)) continue;
    const uint16_t s = r->record_type;
    if ((IsTableCellSignature(s) || IsTableEndSignature(s)) && IsEmptyText(record) &&
        Is(record->prev, kSigPabReference)) {
      WriteLineBreak(c, 0, 0);
      ClearCellEmpty(c);
    }
    return false;
  }
  return true;
}

// The first text record or END from the record on, within the range.
cdrecord_info* FirstTextOrEnd(const render_info* c, cdrecord_info* r) {
  const uint32_t last = LastRecordNumber(c);
  while (!IsText(r) && !Is(r, kSigEnd) && r->next && r->record_number < last) r = r->next;
  return r;
}

// The run's font: a font record before the text (or before its BEGIN)
// overrides the text record's own.
void RunFont(const cdrecord_info* text, uint8_t* font) {
  const cdrecord_info* r = text->prev;
  if (Is(r, kSigBegin)) r = Is(r->prev, kSigTextCompanion) ? r->prev : nullptr;
  const cdrecord_info* source = Is(r, kSigTextCompanion) && r->record_length >= kTextChars ? r : text;
  const uint32_t id = FontOf(source);
  std::memcpy(font, &id, 4);
}

const uint8_t* ColourValue(const cdrecord_info* r) {
  return Is(r, kSigColourMarker) && r->record_length >= kColourValueEnd ? r->data + 2 : nullptr;
}

// The run's true colour: in a BEGIN group the last colour record after the
// text; otherwise only one standing right after it.
const uint8_t* RunColour(const cdrecord_info* text) {
  const cdrecord_info* back = text->prev;
  while (IsText(back)) back = back->prev;
  if (!Is(back, kSigBegin)) return ColourValue(text->next);
  const uint8_t* colour = nullptr;
  for (const cdrecord_info* r = text->next; r && (Is(r, kSigColourMarker) || IsText(r));
       r = r->next) {
    if (const uint8_t* value = ColourValue(r)) colour = value;
  }
  return colour;
}

// Markup identical to what stands right before it is taken back.
}  // namespace

void DropRepeatedMarkup(render_info* c, char* start) {
  char* end = CatchUpMainCursor(c);
  if (!start || !end || end <= start || start < c->MainBuffer ||
      start > c->MainBuffer + c->BufferCapacity)
    return;
  const auto n = static_cast<size_t>(end - start);
  if (static_cast<size_t>(start - c->MainBuffer) < n || std::memcmp(start - n, start, n) != 0) return;
  if (memmem(start, n, "<font", 5)) CloseOpenElements(c, 0, "</font>", 0, 1, nullptr, nullptr, 0, 0, 0);
  std::memset(start, 0, n);
  c->MainCursor = start;
}

namespace {

void WriteMarkup(render_info* c, const cdrecord_info* text, int alone) {
  uint8_t font[4];
  RunFont(text, font);
  uint32_t font_id = 0;
  std::memcpy(&font_id, font, sizeof font_id);
  FitFontStyleMappings(c, font_id);
  Trace(c, "ProcessXMLText - About to check color value");
  const uint8_t* colour = RunColour(text);
  char* start = CatchUpMainCursor(c);
  const _StyleMapping_Info* mapping = c->CurrentStyleMapping;
  if (mapping && (mapping->flags & kNoFontMarkupMapping)) return;
  WriteFontTags(font, colour, nullptr, c, 0, text->record_type == kSigTextRtl, alone, 0);
  DropRepeatedMarkup(c, start);
}

}  // namespace

void WriteDisabledScriptNote(render_info* c) {
  if (!(c->OptionFlagsE & BrixLinksMode) && !(c->OptionFlagsB & RavelmontMode)) return;
  if (!c->DisabledScriptNote[0]) return;
  CatchUpMainCursor(c);
  const bool italic_open = IsElementOpen(c, 0, "</i>", 0);
  if (!italic_open) AppendOutputString(c, kMainOutput, "<i>");
  AppendOutputString(c, kMainOutput, c->DisabledScriptNote);
  if (!italic_open) AppendOutputString(c, kMainOutput, "</i>");
  std::memset(c->DisabledScriptNote, 0, sizeof c->DisabledScriptNote);
}

void CloseRunMarkup(render_info* c) {
  for (const element_tag& closing : kRunClosings) {
    if (IsTagOpen(c, 0, closing, 0))
      CloseOpenElements(c, 0, closing.text, 1, 1, nullptr, nullptr, 0, 0, 0);
  }
}

void WriteCaptionCharacters(render_info* c, const char* text, uint32_t length, uint8_t face) {
  text_writer w(c);
  w.caption = true;
  w.face = face;
  w.text = text;
  w.length = length;
  w.Render();
}

namespace {

// Writes the run that starts at the text record and moves CurrentRecord
// past it.
// The record after the run that goes on at `r`: past the text records of
// its signature and font that follow within the range.
cdrecord_info* AfterRun(const render_info* c, cdrecord_info* r) {
  cdrecord_info* next = r->next;
  while (IsText(next) && SameRun(r, next) && InRange(c, next)) {
    r = next;
    next = next->next;
  }
  return next;
}

void RenderRun(render_info* c, cdrecord_info* first, int blank_as_break, int alone) {
  WriteMarkup(c, first, alone);
  text_writer w(c);
  uint8_t font[4];
  RunFont(first, font);  // a font record before the text gives the run's face
  w.face = font[0];
  bool computed = c->ComputedTextPending && c->Session && c->ComputedText;
  // A computed text stands for its whole placeholder run.
  const bool placeholder = computed;
  for (cdrecord_info* r = first;;) {
    w.record = r;
    if (computed) {
      w.text = c->ComputedText;
      w.length = c->ComputedTextLength;
      computed = false;
    } else {
      w.text = reinterpret_cast<const char*>(r->data) + kTextChars;
      w.length = r->record_length > kTextChars ? r->record_length - kTextChars : 0;
      if (blank_as_break && IsBlankText(w.text, static_cast<uint16_t>(w.length))) {
        w.text = "";
        w.length = 1;
      }
    }
    if (w.length) ClearCellEmpty(c);
    if (w.FlushDue(w.length)) {
      w.CloseLink();
      w.Flush();
    }
    w.Render();
    w.LinkPending();
    cdrecord_info* next = r->next;
    while (IsEmptyText(next) && SameRun(r, next) && InRange(c, next)) next = next->next;
    if (placeholder) next = AfterRun(c, r);
    const bool continues = !placeholder && IsFullText(next) && SameRun(r, next) && InRange(c, next);
    if (w.LinkPending() && !continues) w.CloseLink();
    else WriteDisabledScriptNote(c);
    c->CurrentRecord = next;
    if (!continues) break;
    r = next;
  }
  CloseRunMarkup(c);
}

}  // namespace

uint16_t ProcessXMLText(render_info* c, uint16_t enclosing, int blank_as_break, int /*unused*/) {
  if (!c || !c->CurrentRecord) return 0;
  if (RendererDebugLevel(c) > 2)
    LogText(0, "ProcessXMLText - IN record_type=%ld, record_length=%ld",
            static_cast<long>(c->CurrentRecord->record_type),
            static_cast<long>(c->CurrentRecord->record_length));
  const bool on_begin = Is(c->CurrentRecord, kSigBegin);
  if (on_begin) {
    c->CurrentRecord = c->CurrentRecord->next;
    if (!c->CurrentRecord) return 0;
  }
  int alone = AloneBefore(c->CurrentRecord);
  c->CurrentRecord = FirstTextOrEnd(c, c->CurrentRecord);
  if (alone) alone = AloneAfter(c, c->CurrentRecord);
  CatchUpMainCursor(c);
  (void)UnicodeSetOf(c);

  cdrecord_info* record = c->CurrentRecord;
  if (IsText(record)) {
    if (IsEmptyText(record) && !alone && !c->ComputedTextPending)
      c->CurrentRecord = record->next;
    else
      RenderRun(c, record, blank_as_break, alone);
  }

  if (IsTextSignature(enclosing))
    while (c->CurrentRecord && !Is(c->CurrentRecord, kSigEnd))
      c->CurrentRecord = c->CurrentRecord->next;
  if (IsElementOpen(c, 0, "</span>", 0))
    CloseOpenElements(c, 0, "</span>", 1, 1, nullptr, nullptr, 0, 0, 0);
  Trace(c, "ProcessXMLText - OUT");
  if (on_begin && Is(c->CurrentRecord, kSigEnd)) c->CurrentRecord = c->CurrentRecord->next;
  c->AtBlockStart = 0;
  return 0;
}
