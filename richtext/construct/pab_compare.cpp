// Comparing paragraph definitions: against a parsed match string, and with
// each other for merging.
#include <cstring>
#include <string>

#include "richtext/construct/pab_utils.h"
#include "richtext/model/model.h"

namespace {

constexpr uint16_t kHiddenByFormula = 0x0800;
constexpr uint16_t kTabStops = 20;

// The margin mode bits of one side agree, and so do the fields they name.
bool SameMode(const CDPABDEFEXT* a, const CDPABDEFEXT* b, uint16_t offset_bit, uint16_t percent_bit,
              uint16_t a_offset, uint16_t b_offset, uint16_t a_percent, uint16_t b_percent) {
  const uint16_t bits = offset_bit | percent_bit;
  if ((a->Flags2 & bits) != (b->Flags2 & bits)) return false;
  // The bits agree by now, so testing one side is enough. A value whose bit is clear is not
  // compared: two definitions in offset mode match even if their percentages differ.
  if ((a->Flags2 & offset_bit) && a_offset != b_offset) return false;
  if ((a->Flags2 & percent_bit) && a_percent != b_percent) return false;
  return true;
}

// Compares just the margins marked in k; an unmarked margin may differ freely.
bool MarginsMatch(const CDPABDEFEXT* d, const CDPABDEFEXT* m, const uint32_t* k) {
  if (k[kMarkLeftMargin] && d->LeftMargin != m->LeftMargin) return false;
  if (k[kMarkRightMargin] && d->RightMargin != m->RightMargin) return false;
  if (k[kMarkFirstLeftMargin] && d->FirstLineLeftMargin != m->FirstLineLeftMargin) return false;
  if (k[kMarkLeftMarginMode] && !SameMode(d, m, 0x0004, 0x0008, d->LeftMarginOffset, m->LeftMarginOffset,
                                          d->LeftMarginPercent, m->LeftMarginPercent))
    return false;
  if (k[kMarkRightMarginMode] && !SameMode(d, m, 0x0040, 0x0080, d->RightMarginOffset, m->RightMarginOffset,
                                           d->RightMarginPercent, m->RightMarginPercent))
    return false;
  if (k[kMarkFirstLeftMarginMode] &&
      !SameMode(d, m, 0x0010, 0x0020, d->FirstLineLeftMarginOffset, m->FirstLineLeftMarginOffset,
                d->FirstLineLeftMarginPercent, m->FirstLineLeftMarginPercent))
    return false;
  return true;
}

bool TabsMatch(const CDPABDEFEXT* d, const CDPABDEFEXT* m, const uint32_t* k) {
  if (k[kMarkTabs]) {
    if (d->Tabs != m->Tabs || d->TabTypes != m->TabTypes) return false;
    // The counts are equal here, so one bound serves both arrays; the second keeps the loop inside
    // the 20 stops.
    for (uint16_t i = 0; i < d->Tabs && i < kTabStops; ++i)
      if (d->Tab[i] != m->Tab[i]) return false;
  }
  // An interval lives in Tab[0] with a count of 0, so a definition with its own tab stops fails
  // even if its first stop has the same value.
  if (k[kMarkTabInterval] && (d->Tab[0] != m->Tab[0] || d->Tabs != 0)) return false;
  return true;
}

// The definition as a zeroed 90-byte area holding at most its record length.
void CopyDefinition(const CDPABDEFEXT* from, CDPABDEFEXT* to) {
  // Zeroing first gives the bytes beyond a short record a fixed value, which the bytewise
  // comparison and the key depend on.
  std::memset(to, 0, sizeof *to);
  uint32_t length = from->Length;
  if (length > sizeof *to) length = sizeof *to;
  std::memcpy(to, from, length);
}

// The part of a definition that equality compares: the zeroed area without
// its length and ID (and without its tabs unless kept).
void ComparedPart(const CDPABDEFEXT* from, bool keep_tabs, CDPABDEFEXT* to) {
  CopyDefinition(from, to);
  // With the length gone, an 82-byte record equals a 90-byte one whose last 8 bytes are zero and
  // whose other compared bytes agree.
  to->Length = 0;
  to->PABID = 0;
  if (keep_tabs) return;
  to->Tabs = 0;
  std::memset(to->Tab, 0, sizeof to->Tab);
  to->TabTypes = 0;
}

}  // namespace

// Returns 1 when every marked property agrees, so with no marks set any definition matches. A null
// argument gives 0.
int ParagraphDefinitionsMatch(const CDPABDEFEXT* d, const CDPABDEFEXT* m, uint32_t list_set,
                              uint32_t list_clear, const uint32_t* k) {
  if (!d || !m || !k) return 0;
  if (!MarginsMatch(d, m, k)) return 0;
  if (k[kMarkListSet] && !ParagraphHasAnyListStyle(d, list_set)) return 0;
  // A marked clear list asks that the paragraph have none of the named styles; kListAny is taken
  // out first, so it alone rules nothing out.
  if (k[kMarkListClear] && ParagraphHasAnyListStyle(d, list_clear & ~uint32_t(kListAny))) return 0;
  if (k[kMarkAbove] && d->ParagraphSpacingBefore != m->ParagraphSpacingBefore) return 0;
  if (k[kMarkBelow] && d->ParagraphSpacingAfter != m->ParagraphSpacingAfter) return 0;
  if (k[kMarkInterLine] && d->LineSpacing != m->LineSpacing) return 0;
  if (!TabsMatch(d, m, k)) return 0;
  if (k[kMarkJustify] && d->JustifyMode != m->JustifyMode) return 0;
  if (k[kMarkFlags] && d->Flags != m->Flags) return 0;
  return 1;
}

int ParagraphDefinitionsEqual(const void*, const CDPABDEFEXT* a, const CDPABDEFEXT* b, int compare_lengths,
                              int keep_tabs) {
  if (!a || !b) return 0;
  if (compare_lengths && a->Length != b->Length) return 0;
  CDPABDEFEXT x, y;
  ComparedPart(a, keep_tabs != 0, &x);
  ComparedPart(b, keep_tabs != 0, &y);
  // A definition with this bit equals nothing, not even itself, so it is never merged on the
  // strength of this result.
  if ((a->Flags & kHiddenByFormula) || (b->Flags & kHiddenByFormula)) return 0;
  return std::memcmp(&x, &y, sizeof x) == 0 ? 1 : 0;
}

// Two keys are the same exactly when ParagraphDefinitionsEqual, comparing lengths and keeping
// tabs, returns 1. That lets a lookup replace pairwise comparison, as long as both functions
// change together. On false the key is left untouched.
bool ParagraphDefinitionEqualityKey(const CDPABDEFEXT* definition, std::string* key) {
  if (!definition || !key || (definition->Flags & kHiddenByFormula)) return false;
  CDPABDEFEXT compared;
  ComparedPart(definition, true, &compared);
  const uint16_t length = definition->Length;
  // The length goes in front because ComparedPart zeroes it. The key is binary and can hold zero
  // bytes, so it must be handled by size, not as a C string.
  key->assign(reinterpret_cast<const char*>(&length), sizeof length);
  key->append(reinterpret_cast<const char*>(&compared), sizeof compared);
  return true;
}
