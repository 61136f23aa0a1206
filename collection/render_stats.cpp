// Counts of the rich text features of a note for which this library's
// rendering improves on the plain one, and the session's question whether it
// improves a note.
#include "collection/render_stats.h"

#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// A record's fields by offset from its first byte; bytes past its end read 0.
struct RecordView {
  // Counts, by feature number, the rich text elements in a note that this rendering improves.
  // CountRenderingElements sets up one WalkState and scans the note's items, CountItem passes the
  // records of each composite item on, and CountRecord tests each record by its signature and
  // counts through the filter. The state carries over from one record to the next, so the records
  // must arrive in document order. The session's RenderingImproved turns the counts into a yes or
  // no and adds them to the caller's counters.
  const uint8_t* bytes;
  uint32_t length;
  uint8_t Byte(uint32_t at) const { return at < length ? bytes[at] : 0; }
  // Both bytes must lie inside the record: with length 12, Byte(11) is read but Word(11) gives 0.
  // The tests below can therefore read fixed offsets without checking the length.
  uint16_t Word(uint32_t at) const { return at + 2 <= length ? ReadWord(bytes + at) : 0; }
  uint32_t Dword(uint32_t at) const { return at + 4 <= length ? ReadDword(bytes + at) : 0; }
};

struct WalkState {
  const char* filter;  // may be null
  int32_t* stats;
  bool under_graphic;  // flag A: inside an element begun for signature 153
  bool under_table;    // flag B: inside an element begun for signature 0xFFFB
};

// Features are numbered from 1, the filter's characters from 0. A filter too short for a feature
// leaves it on: "NY" switches off feature 1 only. The loop stops at the terminator, so nothing
// behind it is read.
bool FeatureOn(const char* filter, int feature) {
  if (!filter) return true;
  for (int i = 0; i < feature - 1; ++i)
    if (!filter[i]) return true;
  return filter[feature - 1] != 'N';
}

void Count(WalkState* s, int feature) {
  if (FeatureOn(s->filter, feature)) s->stats[feature - 1] += 1;
}

bool IsResource(uint16_t sig) {
  return sig == kSigResourceFF5A || sig == kSigBorderImage || sig == kSigResourceFF71 ||
         sig == kSigResourceFF78 || sig == kSigResource;
}
bool IsHotspot(uint16_t sig) {
  return sig == kSigHotspotContinuation || sig == kSigHotspotBegin || sig == kSigHotspotBeginV4;
}
bool IsColourRecord(uint16_t sig) { return sig == kSigLayer114 || sig == kSigColourMarker || sig == kSigCellColour; }

bool AllEqual(const uint16_t* values, int n) {
  for (int i = 1; i < n; ++i)
    if (values[i] != values[0]) return false;
  return true;
}

// A cell whose four borders differ.
bool CellBordersDiffer(const RecordView& r) {
  uint16_t sides[4];
  // This bit selects the layout: four bits per side in a word, or else two bits per side in a
  // byte. In the byte form 0x55 gives 1, 1, 1, 1 and is even, while 0x54 gives 0, 1, 1, 1 and
  // differs.
  if (r.Byte(11) & 0x02) {
    const uint16_t word = r.Word(12);
    for (int i = 0; i < 4; ++i) sides[i] = (word >> (4 * i)) & 0x0F;
  } else {
    const uint8_t byte = r.Byte(10);
    for (int i = 0; i < 4; ++i) sides[i] = (byte >> (2 * i)) & 0x03;
  }
  return !AllEqual(sides, 4);
}

bool BorderHasShadowOrSpace(const RecordView& r) {
  // Covers the eight words at offsets 26 to 40; one that is not zero is enough.
  for (uint32_t at = 26; at <= 40; at += 2)
    if (r.Word(at)) return true;
  return false;
}

// Plain means style 0 or 1 with four equal widths of 0 or 1. Widths 2, 2, 2, 2 are equal but still
// count as styled, and so do 1, 1, 1, 0.
bool BorderIsStyled(const RecordView& r) {
  const uint16_t style = r.Word(8);
  if (style != 0 && style != 1) return true;
  const uint16_t widths[4] = {r.Word(10), r.Word(12), r.Word(14), r.Word(16)};
  if (!AllEqual(widths, 4)) return true;
  for (uint16_t w : widths)
    if (w > 1) return true;
  return false;
}

bool SectionTitleCounts15(const RecordView& r) {
  const uint32_t flags = r.Dword(4);
  // Three bits above bit 27: flags 0x10000000 give kind 1 and count, but 0x10002000 does not,
  // because bit 0x2000 rules it out.
  const uint32_t kind = (flags >> 28) & 0x7;
  return !(flags & 0x2000) && (kind == 1 || kind == 2);
}

void CountTableExtension(WalkState* s, const RecordView& r) {
  const uint8_t style = r.Byte(18);
  // Style 4 counts by itself, style 5 only together with its flag bit.
  if (style == 4 || (style == 5 && (r.Dword(4) & 0x80))) Count(s, 3);
  if (style == 8) Count(s, 23);
  if (r.Word(20)) Count(s, 25);
}

void CountHotspot(WalkState* s, const RecordView& r) {
  namespace hb = hotspot_begin;
  const uint16_t kind = r.Word(kHotspotKind);
  const bool bit = (r.Dword(kHotspotFlags) & hb::kComputedText) != 0;
  if (kind == hb::kButton) Count(s, 7);
  if (kind == hb::kActionHotspot) Count(s, 8);
  // An ordinary popup falls under 13 or 17 depending on the computed bit, never both; a V5 popup
  // is 13 either way.
  if (kind == hb::kPopupV5 || (kind == hb::kPopup && !bit)) Count(s, 13);
  if (kind == hb::kPopup && bit) Count(s, 17);
  if (kind == hb::kControl || kind == hb::kZoneControl) Count(s, 19);
}

void CountParagraph(WalkState* s, const RecordView& r) {
  const uint16_t flags62 = r.Word(62), flags68 = r.Word(68);
  if (flags68 & 0x2) Count(s, 18);
  // Two flags lead to the same feature, joined in one test so that a paragraph with both counts
  // once.
  if ((flags62 & 0x8000) || (flags68 & 0x1)) Count(s, 20);
  if (flags62 & 0x800) Count(s, 21);
}

void CountBorder(WalkState* s, const RecordView& r) {
  const bool test9 = BorderHasShadowOrSpace(r), test10 = BorderIsStyled(r);
  // Inside a graphic the two tests count separately. Inside a table they share feature 11, so a
  // border passing both counts once. Elsewhere a border counts nothing, and the graphic wins when
  // both flags are set.
  if (s->under_graphic) {
    if (test9) Count(s, 9);
    if (test10) Count(s, 10);
  } else if (s->under_table && (test9 || test10)) {
    Count(s, 11);
  }
}

// Keeps no depth: an end record, or a begin record naming another element, clears both flags.
// Beginning a graphic or a table sets its own flag and leaves the other alone.
void TrackElement(WalkState* s, uint16_t sig, const RecordView& r) {
  if (sig == kSigBegin) {
    const uint16_t named = r.Word(4);
    if (named == kSigGraphic)
      s->under_graphic = true;
    else if (named == kSigPreTable)
      s->under_table = true;
    else
      s->under_graphic = s->under_table = false;
  } else if (sig == kSigEnd) {
    s->under_graphic = s->under_table = false;
  }
}

// The tests are independent, so one record can count under several features. Each record gets 0 as
// its answer, so that no record ends the walk early.
[[nodiscard]] plat::STATUS CountRecord(void* context, const char* record, uint16_t sig, uint32_t length) {
  auto* s = static_cast<WalkState*>(context);
  const RecordView r{reinterpret_cast<const uint8_t*>(record), length};
  TrackElement(s, sig, r);
  // For resource records the word at offset 8 decides: 2 counts with the document links, 3 under
  // feature 12 on the next line.
  if (sig == kSigDocLinkIndexed || sig == kSigDocLinkInline || (IsResource(sig) && r.Word(8) == 2)) Count(s, 1);
  if (IsResource(sig) && r.Word(8) == 3) Count(s, 12);
  if (sig == kSigTableCell) {
    if (CellBordersDiffer(r)) Count(s, 2);
    if (r.Byte(11) & 0x10) Count(s, 24);
  }
  if (sig == kSigSectionStyle && r.Word(4) == 128) Count(s, 16);
  if (sig == kSigPreTable || sig == kSigSectionStyle) CountTableExtension(s, r);
  if (sig == kSigHorizontalRule) Count(s, 4);
  if (sig == kSigLayoutRegion) Count(s, 6);
  if (IsHotspot(sig)) CountHotspot(s, r);
  if (sig == kSigBorder) CountBorder(s, r);
  if (IsColourRecord(sig)) {
    // Both tests read the same word: 0x1010 counts under 14 and under 24.
    const uint16_t word = r.Word(2);
    if (word & 0xF000) Count(s, 14);
    if (word & 0x10) Count(s, 24);
  }
  if (sig == kSigSectionTitle) Count(s, SectionTitleCounts15(r) ? 15 : 16);
  if (sig == kSigPabDefinition) CountParagraph(s, r);
  if (sig == kSigKeywordChoices) Count(s, 19);
  if (sig == kSigStorageLink) Count(s, 22);
  return 0;
}

[[nodiscard]] plat::STATUS CountItem(void* context, const char*, uint16_t, const plat::ItemRef& item) {
  // The first two bytes of the value are not records and are skipped below, so a length of 2 or
  // less has nothing to count.
  if (item.type != plat::TYPE_COMPOSITE || item.length <= 2) return 0;
  const auto* value = static_cast<const char*>(plat::LockBlock(item.value));
  if (!value) return 0;
  (void)plat::CompositeEnumerate(value + 2, item.length - 2, CountRecord, context);  // a value that stops making sense ends its own count only
  plat::UnlockBlock(item.value);
  return 0;
}

}  // namespace

// Adds to stats without clearing it, so callers pass a zeroed array with a place for each
// category.
[[nodiscard]] plat::STATUS CountRenderingElements(plat::NOTEHANDLE note, const char* mask, int32_t* stats) {
  if (note == 0 || !stats) return kStatusBadInput;
  WalkState state{mask, stats, false, false};
  // Feature 5 depends on the item's presence, not on a record, so it counts at most once per note,
  // before the scan.
  if (plat::ItemIsPresent(note, "$Body", 5)) Count(&state, 5);
  return plat::ItemScan(note, CountItem, &state);
}

// The caller's note handle is used as it is and stays open.
int RAZAviZiredod::RenderingImproved(uint32_t note_handle, const char* mask, int32_t* counters,
                                     int once) {
  return Guarded(this, [&]() -> int {
    if (note_handle == 0) return 0;
    int32_t stats[kRenderingCategories] = {};
    (void)CountRenderingElements(note_handle, mask, stats);  // a note whose items cannot be read counts nothing: the zeroed counts stand
    int improved = 0;
    for (int i = 0; i < kRenderingCategories; ++i) {
      if (stats[i] == 0) continue;
      improved = 1;
      // With once set, a category found in the note adds 1 however often it occurs; otherwise the
      // full count is added.
      if (counters) counters[i] += once ? 1 : stats[i];
    }
    return improved;
  }, 0);
}
