// Readers of the table records, the style buffer of the table renderer and
// the pool texts of one call.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <limits>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

// Gives the table renderer bounds-checked reads of records, a style text built up in side buffer
// 2, helpers that close open elements, and the option texts of one call. Style text is appended
// piece by piece, read through StyleText and emptied by StyleClear. The option texts are copies in
// the session's pool, owned by the table_call: the Take functions fill them, and the Release
// functions free them and set them to null, so releasing twice does nothing.
uint8_t RecordByte(const cdrecord_info* r, uint32_t offset) {
  return r && r->data && offset < r->record_length ? r->data[offset] : 0;
}

bool IsGroupOf(const cdrecord_info* r, uint16_t group_signature, uint16_t element) {
  return r && r->record_type == group_signature && RecordWord(r, kGroupSignature) == element;
}

// The record ends where its characters would begin.
bool IsEmptyText(const cdrecord_info* r) {
  return r && IsTextSignature(r->record_type) && r->record_length == kTextChars;
}

bool IsCell(const cdrecord_info* r) { return r && IsTableCellSignature(r->record_type); }

// The texts lie one after another behind the head, with their lengths in a row of words inside it.
// The pointers lead into the record's own data and are not terminated, so they must be used with
// their lengths.
html_texts ReadHTMLTexts(const cdrecord_info* r) {
  html_texts h;
  if (!r || !r->data || r->record_length < html_attributes::kHead) return h;
  uint32_t at = html_attributes::kHead;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    uint32_t length = RecordWord(r, html_attributes::kLengths + 2 * i);
    // Cuts a length that runs past the record: with 50 bytes and a text at 40 claiming 20, 10
    // remain and the later texts get length 0. This keeps at within the record, so the subtraction
    // can't wrap.
    if (at + length > r->record_length) length = r->record_length - at;
    h.text[i] = reinterpret_cast<const char*>(r->data) + at;
    h.length[i] = static_cast<uint16_t>(length);
    at += length;
  }
  return h;
}

// Levels from kTableLevels upward share the last slot, which keeps indexes inside the per-level
// arrays.
uint16_t StateLevel(uint16_t level) { return level < kTableLevels ? level : kTableLevels - 1; }

// Without a last record, a record that isn't null is in range.
bool InRenderRange(const render_info* c, const cdrecord_info* r) {
  if (!r) return false;
  return !c->LastRecord || r->record_number <= c->LastRecord->record_number;
}

cdrecord_info* CellPreTable(const cdrecord_info* cell) {
  const cell_side_block* side = CellSideBlockOf(cell);
  return side ? side->pretable : nullptr;
}

cdrecord_info* CellTableBegin(const cdrecord_info* cell) {
  const cell_side_block* side = CellSideBlockOf(cell);
  return side ? side->table_begin : nullptr;
}

void StyleAdd(render_info* c, const char* text) {
  if (text && *text) AppendOutputString(c, kSideBuffer2, text);
}

// One call adds at most 511 characters; longer results are cut.
void StyleAddFormat(render_info* c, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  StyleAdd(c, text);
}

void StyleAddNumber(render_info* c, const char* before, int64_t number, const char* after) {
  StyleAdd(c, TextAroundNumber(before, number, after).c_str());
}

// The last byte is forced to zero so that a full buffer still reads as a string. The pointer leads
// into the context's buffer, so later additions or a clear change what it shows.
const char* StyleText(render_info* c) {
  c->SideBuffer2[kSideBufferSize - 1] = '\0';
  return c->SideBuffer2;
}

void StyleClear(render_info* c) { ResetOutputBuffer(c, kSideBuffer2, 0); }

// Answers false if the element isn't open in the innermost table, or if nothing was closed.
bool CloseInTable(render_info* c, const char* closing) {
  if (!IsElementOpenBefore(c, 0, closing, "</table>", nullptr, nullptr)) return false;
  CloseSectionsWithin(c, closing);
  return CloseOpenElementsNoText(c, 0, closing, 1, 1, 0, 0, 0) != 0;
}

void CloseListsInRow(render_info* c) {
  for (const char* tag : {"</ul>", "</ol>"}) {
    // Lists outside the current row are left alone. A close that fails ends the loop, which would
    // otherwise not finish.
    while (IsElementOpenBefore(c, 0, tag, "</tr>", "</table>", nullptr) &&
           CloseOpenElementsNoText(c, 0, tag, 1, 1, 0, 0, 0)) {
      if (c->ListDepth > 0) {
        --c->ListDepth;
        // The depth can exceed the slots of the stack, so the slot is cleared only where one
        // exists.
        if (c->ListDepth < kListDepthSlots) c->ListStack[c->ListDepth] = nullptr;
      }
    }
  }
}

void CountImprovement(render_info* c) {
  if (c->OptionFlagsD & genopt::LogImprovements) ++c->ImprovementCount;
}

bool DebugAbove(const render_info* c, uint16_t level) { return RendererDebugLevel(c) > level; }

bool HasKey(const char* text, const char* key) {
  if (!text || !*text) return false;
  char value[kOptionValueMax + 1];
  return GetOptionValue(text, key, value) != 0;
}

bool KeyIsYes(const char* text, const char* key) {
  if (!text || !*text) return false;
  char value[kOptionValueMax + 1];
  return GetOptionValue(text, key, value) && EqualsNoCase(value, std::strlen(value), "Yes", 3);
}

void CutTrailingBlanks(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

namespace {

// Adds the terminator that texts inside records lack. Returns null if the length is too large or
// the pool has no room.
char* PoolCopy(RAZAviZiredod* s, const char* text, size_t length) {
  if (length >= std::numeric_limits<uint32_t>::max()) return nullptr;
  auto* copy = static_cast<char*>(TARNO_ALLOC(s, static_cast<uint32_t>(length + 1), 0));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

void FreePoolText(table_call& t, char*& text, const char* name, const char* exit) {
  if (!text) return;
  TARNO_FREE(t.c->Session, text);
  text = nullptr;
  if (RendererDebugLevel(t.c) > 0) LogText(0, "Cleaned up %s %s", name, exit);
}

// A missing key, a value without a number, or one outside 0 to 4 gives mode 0: "3" gives 3, "7"
// gives 0.
int16_t DataTableMode(const char* text) {
  char value[kOptionValueMax + 1];
  if (!GetOptionValue(text, "TarnoDataTable=", value)) return 0;
  const long mode = std::strtol(value, nullptr, 10);
  return mode >= 0 && mode <= 4 ? static_cast<int16_t>(mode) : 0;
}

}  // namespace

uint16_t TakeTableAttributes(table_call& t, cdrecord_info* record) {
  const html_texts h = ReadHTMLTexts(record);
  // Old text goes first, so a record without extra attributes leaves t.other null, with caption
  // and mode untouched.
  ReleaseOther(t, "#1");
  if (h.length[kHtmlExtra] == 0) return 0;
  char* other = PoolCopy(t.c->Session, h.text[kHtmlExtra], h.length[kHtmlExtra]);
  if (!other) return kStatusOutOfMemory;
  char value[kOptionValueMax + 1];
  if (GetOptionValue(other, "Caption=", value) && value[0]) {
    FreePoolText(t, t.caption, "html_caption", "#1");
    t.caption = PoolCopy(t.c->Session, value, std::strlen(value));
    if (!t.caption) {
      // The copy isn't in t.other yet, so ReleasePoolTexts would not free it.
      TARNO_FREE(t.c->Session, other);
      return kStatusOutOfMemory;
    }
  }
  // Read before the key is removed below.
  t.data_mode = DataTableMode(other);
  RemoveOption(other, "Caption=");
  RemoveOption(other, "TarnoDataTable=");
  CutTrailingBlanks(other);
  const size_t lead = std::strspn(other, " ");
  // Source and target overlap, hence memmove; the extra 1 carries the terminator along.
  std::memmove(other, other + lead, std::strlen(other + lead) + 1);
  if (!*other) {
    TARNO_FREE(t.c->Session, other);
    return 0;
  }
  t.other = other;
  return 0;
}

// Unlike TakeTableAttributes, a record without extra text leaves t.other as it stands, and the
// keys stay in the copy for the row and cell writers.
uint16_t TakeCellAttributes(table_call& t, const cdrecord_info* record) {
  const html_texts h = ReadHTMLTexts(record);
  if (h.length[kHtmlExtra] == 0) return 0;
  ReleaseOther(t, "#2");
  t.other = PoolCopy(t.c->Session, h.text[kHtmlExtra], h.length[kHtmlExtra]);
  return t.other ? 0 : kStatusOutOfMemory;
}

void ReleaseOther(table_call& t, const char* exit) {
  FreePoolText(t, t.other, "html_other_buffer", exit);
}

void ReleasePoolTexts(table_call& t, const char* exit) {
  FreePoolText(t, t.other, "html_other_buffer", exit);
  FreePoolText(t, t.caption, "html_caption", exit);
}
