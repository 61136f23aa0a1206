// Applying a parsed paragraph string to a paragraph definition: margins and
// their offset and percent forms, spacing, tabs, justification, flag masks,
// list styles and margin shifts.
#include "richtext/construct/pab_utils.h"
#include "format/record_layout.h"
#include "richtext/model/model.h"

namespace {

constexpr uint16_t kFlagsMarked = 0x0100;
constexpr uint16_t kBulletOrNumbered = 0x1400;
constexpr uint16_t kListStyleBits = 0x3802;
// This and the next bit belong to Flags2; kFlagsMarked has the same value 0x0100 but goes into
// Flags.
constexpr uint16_t kLeftMarginKept = 0x0100;
constexpr uint16_t kFirstMarginKept = 0x0200;
constexpr uint16_t kFullLength = 0x8000;
constexpr uint16_t kShortLength = 82;
constexpr uint16_t kLongLength = 90;
constexpr int32_t kListIndent = 360;
// The percent counterpart of kListIndent: 3 * 12,024 / 100 truncates to 360.
constexpr int32_t kListIndentPercent = 3;
constexpr int32_t kFreshOffset = 1440;
constexpr int32_t kFreshPercent = 12;
constexpr int32_t kPercentBase = 12024;

// The sum is taken in 32 bits and then cut to 16, so it wraps instead of stopping at a limit: 100
// shifted by -360 gives 65,276.
uint16_t Add(uint16_t value, int32_t shift) { return uint16_t(int32_t(value) + shift); }

// The working state of one adjustment.
struct Adjust {
  CDPABDEFEXT* d;
  // The parsed values. Steps also store derived values and mode bits here, for later steps to copy
  // into d.
  CDPABDEFEXT* s;
  // The caller's own marker array. A mark set by one step steers the steps after it, which is why
  // their order matters.
  uint32_t* m;
  uint16_t flags_set, flags_clear, flags2_set, flags2_clear, flags3_set, flags3_clear;
  uint32_t list_set, list_clear;
  int32_t shift_left, shift_right, shift_left_percent, shift_right_percent;
  bool automatic, force;
  bool copied = false;         // a margin extension field was copied
  bool flags3_pending = false;

  bool M(int i) const { return m[i] != 0; }
  void Set(int i) { m[i] = 1; }
  // Collects Flags2 bits for FlagsAndLength, which ignores the masks unless these two marks are
  // set. It clears before it sets, so a bit given in both masks ends up set.
  void Masks(uint16_t set, uint16_t clear) {
    Set(kMarkSetMask);
    Set(kMarkClearMask);
    flags2_set |= set;
    flags2_clear |= clear;
  }
};

bool IsList(const CDPABDEFEXT* d) {
  return (d->Flags & kBulletOrNumbered) || (d->Flags2 & kListStyleBits);
}

bool NoMarginNamed(const Adjust& a) {
  return !a.M(kMarkLeftMargin) && !a.M(kMarkFirstLeftMargin) && !a.M(kMarkLeftMarginMode) &&
         !a.M(kMarkFirstLeftMarginMode);
}

// A shift the caller marked is kept; offset and percent are decided separately, so one may be the
// caller's and the other automatic.
void AutomaticIndent(Adjust& a, int32_t offset, int32_t percent) {
  if (!a.M(kMarkShiftLeftOffset)) {
    a.Set(kMarkShiftLeftOffset);
    a.shift_left = offset;
  }
  if (!a.M(kMarkShiftLeftPercent)) {
    a.Set(kMarkShiftLeftPercent);
    a.shift_left_percent = percent;
  }
}

// Turns a list change into a left shift, which the margin steps then apply. It must see the
// definition before its list style changes: a paragraph that is already a list gets no second
// indent. With a bullet set on a plain paragraph whose left margins are both 1,440, the shift of
// 360 makes both 1,800. Any named left or first-line margin or mode suppresses the indent.
void IndentForList(Adjust& a) {
  if (a.M(kMarkListSet) && (a.list_set & kListStyles) && !IsList(a.d) && NoMarginNamed(a))
    AutomaticIndent(a, kListIndent, kListIndentPercent);
  else if (a.M(kMarkListClear) && ParagraphHasAnyListStyle(a.d, a.list_clear) && NoMarginNamed(a))
    AutomaticIndent(a, -kListIndent, -kListIndentPercent);
}

// Makes a plain left margin count as a named offset: the value and its bit go into the source, and
// the mark makes LeftOffsetAndPercent copy them.
void TakeLeftOffsetFromMargin(Adjust& a) {
  a.Set(kMarkLeftMarginMode);
  a.s->LeftMarginOffset = a.s->LeftMargin;
  a.s->Flags2 |= kPabLeftOffset;
  a.Masks(kPabLeftOffset, 0x0108);
}

void TakeFirstOffset(Adjust& a, uint16_t value, uint16_t clear) {
  a.Set(kMarkFirstLeftMarginMode);
  a.s->FirstLineLeftMarginOffset = value;
  a.s->Flags2 |= kPabFirstOffset;
  a.Masks(kPabFirstOffset, clear);
}

// A named margin wins over a shift. In automatic mode a left margin of 2,160 named alone also
// becomes the first-line margin and, through the later steps, both offsets.
void LeftMargin(Adjust& a) {
  if (a.M(kMarkLeftMargin)) {
    a.d->LeftMargin = a.s->LeftMargin;
    if (!a.automatic) return;
    if (!a.M(kMarkFirstLeftMargin)) a.d->FirstLineLeftMargin = a.s->LeftMargin;
    if (!a.M(kMarkLeftMarginMode)) TakeLeftOffsetFromMargin(a);
    if (!a.M(kMarkFirstLeftMarginMode) && !a.M(kMarkFirstLeftMargin)) TakeFirstOffset(a, a.s->LeftMargin, 0x0220);
  } else if (a.M(kMarkShiftLeftOffset)) {
    a.d->LeftMargin = Add(a.d->LeftMargin, a.shift_left);
    if (!a.automatic) return;
    a.Set(kMarkClearMask);
    a.flags2_clear |= 0x0300;
  }
}

void RightMargin(Adjust& a) {
  if (a.M(kMarkRightMargin)) {
    a.d->RightMargin = a.s->RightMargin;
    if (!a.automatic || a.M(kMarkRightMarginMode)) return;
    a.Set(kMarkRightMarginMode);
    // A nonzero right margin becomes an offset; zero becomes 100 percent. RightOffsetAndPercent
    // does the copying, since the mode is now marked.
    if (a.s->RightMargin) {
      a.s->RightMarginOffset = a.s->RightMargin;
      a.s->Flags2 |= kPabRightOffset;
      a.Masks(kPabRightOffset, kPabRightOffset | kPabRightPercent);
    } else {
      a.s->RightMarginPercent = 100;
      a.s->Flags2 |= kPabRightPercent;
      a.Masks(kPabRightPercent, kPabRightOffset);
    }
    return;
  }
  if (a.M(kMarkShiftRightOffset)) a.d->RightMargin = Add(a.d->RightMargin, a.shift_right);
  if (a.automatic && !a.M(kMarkRightMarginMode) && !(a.d->Flags2 & 0x04C0)) {
    a.s->RightMarginPercent = 100;
    a.Masks(0x0480, kPabRightOffset);
  }
}

void FirstLineMargin(Adjust& a) {
  if (a.M(kMarkFirstLeftMargin)) {
    a.d->FirstLineLeftMargin = a.s->FirstLineLeftMargin;
    if (!a.automatic) return;
    // Read before TakeFirstOffset sets this mark, so both tests below see whether the mode was
    // marked on entry to this step.
    const bool first_mode = a.M(kMarkFirstLeftMarginMode);
    if (!a.M(kMarkLeftMargin) && !first_mode) a.d->LeftMargin = a.s->FirstLineLeftMargin;
    if (!first_mode) TakeFirstOffset(a, a.s->FirstLineLeftMargin, 0x0220);
  } else if (a.M(kMarkShiftLeftOffset)) {
    a.d->FirstLineLeftMargin = Add(a.d->FirstLineLeftMargin, a.shift_left);
    if (!a.automatic) return;
    a.Set(kMarkClearMask);
    a.flags2_clear |= 0x0200;
  }
}

// A shifted offset, or a fresh one when there was none.
void ShiftOffset(Adjust& a, uint16_t* field, int32_t shift, int32_t fresh, uint16_t kept_bit) {
  // A zero field counts as having no value yet, so the shift starts from the fresh one. With a
  // shift of 360, a stored 720 becomes 1,080, while a stored 0 becomes 360 + 1,440 = 1,800.
  if (*field) {
    *field = Add(*field, shift);
  } else {
    *field = uint16_t(shift + fresh);
    a.d->Flags2 = uint16_t(a.d->Flags2 & ~kept_bit);
  }
}

// A named left mode wins over a shift. In automatic mode the plain margins and the first-line mode
// follow the left value unless they were named themselves, so this has to run before
// FirstOffsetAndPercent, which copies the first-line values prepared here.
void LeftOffsetAndPercent(Adjust& a) {
  if (a.M(kMarkLeftMarginMode) || a.M(kMarkShiftLeftOffset)) a.flags2_clear |= 0x0300;
  const bool left = a.M(kMarkLeftMargin), first = a.M(kMarkFirstLeftMargin);
  if (a.M(kMarkLeftMarginMode)) {
    a.Set(kMarkClearMask);
    if (a.s->Flags2 & kPabLeftOffset) {
      a.d->LeftMarginOffset = a.s->LeftMarginOffset;
      a.copied = true;
      if (a.automatic) {
        if (!a.M(kMarkFirstLeftMarginMode) && !first) TakeFirstOffset(a, a.s->LeftMarginOffset, kPabFirstPercent);
        if (!left) a.d->LeftMargin = a.s->LeftMarginOffset;
        if (!left && !first) a.d->FirstLineLeftMargin = a.s->LeftMarginOffset;
      }
    }
    if (a.s->Flags2 & kPabLeftPercent) {
      a.d->LeftMarginPercent = a.s->LeftMarginPercent;
      a.copied = true;
      if (a.automatic) {
        if (!a.M(kMarkFirstLeftMarginMode) && !first) {
          a.Set(kMarkFirstLeftMarginMode);
          a.d->FirstLineLeftMarginPercent = a.s->FirstLineLeftMarginPercent = a.s->LeftMarginPercent;
          a.s->Flags2 |= kPabFirstPercent;
          a.Masks(kPabFirstPercent, kPabFirstOffset);
        }
        // The plain margins hold absolute values, so the percentage is converted with truncation:
        // 12 percent gives 12 * 12,024 / 100 = 1,442.
        const uint16_t margin = uint16_t(int32_t(a.s->LeftMarginPercent) * kPercentBase / 100);
        if (!left) a.d->LeftMargin = margin;
        if (!left && !first) a.d->FirstLineLeftMargin = margin;
      }
    }
  } else if (a.M(kMarkShiftLeftOffset)) {
    a.Set(kMarkClearMask);
    // The shift applies to a form in use on either side, so a definition without the bit is still
    // shifted when the source has it.
    const uint16_t either = uint16_t(a.d->Flags2 | a.s->Flags2);
    if (either & kPabLeftOffset) ShiftOffset(a, &a.d->LeftMarginOffset, a.shift_left, kFreshOffset, kLeftMarginKept);
    if (either & kPabLeftPercent)
      ShiftOffset(a, &a.d->LeftMarginPercent, a.shift_left_percent, kFreshPercent, kLeftMarginKept);
  }
}

void RightOffsetAndPercent(Adjust& a) {
  if (a.M(kMarkRightMarginMode)) {
    if (a.s->Flags2 & kPabRightOffset) {
      a.d->RightMarginOffset = a.s->RightMarginOffset;
      a.Masks(kPabRightOffset, kPabRightPercent);
      a.copied = true;
    }
    if (a.s->Flags2 & kPabRightPercent) {
      a.d->RightMarginPercent = a.s->RightMarginPercent;
      // A percentage of 0 stands for 100, and the source is corrected along with the definition.
      if (!a.d->RightMarginPercent) a.d->RightMarginPercent = a.s->RightMarginPercent = 100;
      a.Masks(kPabRightPercent, kPabRightOffset);
      a.copied = true;
    }
  } else if (a.M(kMarkShiftRightOffset)) {
    const uint16_t either = uint16_t(a.d->Flags2 | a.s->Flags2);
    if (either & kPabRightOffset) a.d->RightMarginOffset = Add(a.d->RightMarginOffset, a.shift_right);
    if (either & kPabRightPercent) a.d->RightMarginPercent = Add(a.d->RightMarginPercent, a.shift_right_percent);
  }
}

// Works on marks and source values that LeftMargin, FirstLineMargin or LeftOffsetAndPercent may
// have filled in, so it comes after all three. Offset and percent each clear the other's bit
// through the masks.
void FirstOffsetAndPercent(Adjust& a) {
  if (a.M(kMarkFirstLeftMarginMode) || a.M(kMarkShiftLeftOffset)) a.flags2_clear |= 0x0200;
  if (a.M(kMarkFirstLeftMarginMode)) {
    a.Set(kMarkClearMask);
    if (a.s->Flags2 & kPabFirstOffset) {
      a.d->FirstLineLeftMarginOffset = a.s->FirstLineLeftMarginOffset;
      a.Masks(kPabFirstOffset, kPabFirstPercent);
      a.copied = true;
    }
    if (a.s->Flags2 & kPabFirstPercent) {
      a.d->FirstLineLeftMarginPercent = a.s->FirstLineLeftMarginPercent;
      a.Masks(kPabFirstPercent, kPabFirstOffset);
      a.copied = true;
    }
  } else if (a.M(kMarkShiftLeftOffset)) {
    a.Set(kMarkClearMask);
    const uint16_t either = uint16_t(a.d->Flags2 | a.s->Flags2);
    if (either & kPabFirstOffset)
      ShiftOffset(a, &a.d->FirstLineLeftMarginOffset, a.shift_left, kFreshOffset, kFirstMarginKept);
    if (either & kPabFirstPercent)
      ShiftOffset(a, &a.d->FirstLineLeftMarginPercent, a.shift_left_percent, kFreshPercent, kFirstMarginKept);
  }
}

void SpacingTabsAndJustification(Adjust& a) {
  if (a.M(kMarkAbove)) a.d->ParagraphSpacingBefore = a.s->ParagraphSpacingBefore;
  if (a.M(kMarkBelow)) a.d->ParagraphSpacingAfter = a.s->ParagraphSpacingAfter;
  if (a.M(kMarkInterLine)) a.d->LineSpacing = a.s->LineSpacing;
  if (a.M(kMarkTabs)) {
    a.d->Tabs = a.s->Tabs;
    // The definition has room for 20 stops, so the copy ends there whatever count the source
    // gives.
    for (uint16_t i = 0; i < a.s->Tabs && i < 20; ++i) a.d->Tab[i] = a.s->Tab[i];
    a.d->TabTypes = a.s->TabTypes;
  }
  // An interval is stored as Tab[0] with a count of 0. Coming after the tab list, it wins when
  // both are marked.
  if (a.M(kMarkTabInterval)) {
    a.d->Tab[0] = a.s->Tab[0];
    a.d->Tabs = 0;
  }
  if (a.M(kMarkJustify)) a.d->JustifyMode = a.s->JustifyMode;
  // Replaces both flag words whole, including bits set earlier, so it must come before the list
  // styles and masks, which then work on the new words.
  if (a.M(kMarkFlags)) {
    a.d->Flags = a.s->Flags;
    a.d->Flags2 = a.s->Flags2;
  }
}

// Removes the list only when the paragraph has a style named in list_clear; naming a different
// style leaves it as it is.
void ClearListStyles(Adjust& a) {
  if (!a.M(kMarkListClear)) return;
  for (uint32_t bit = kListAny; bit <= kListUpperRoman; bit <<= 1)
    if ((a.list_clear & bit) && ParagraphHasListStyle(a.d, bit)) RemoveParagraphList(a.d);
}

// Gives at most one style, the lowest bit named from kListBullet up; kListAny is used only when no
// such bit is set. A request naming bits in kListStyles removes the old list first, so two styles
// don't mix.
void SetListStyle(Adjust& a) {
  if (!a.M(kMarkListSet)) return;
  if (a.list_set & kListStyles) RemoveParagraphList(a.d);
  for (uint32_t bit = kListBullet; bit <= kListUpperRoman; bit <<= 1) {
    if (!(a.list_set & bit)) continue;
    GiveParagraphListStyle(a.d, bit);
    return;
  }
  if (a.list_set & kListAny) GiveParagraphListStyle(a.d, kListAny);
}

// The order is clear, list style, forced extension, set. What SetListStyle changes is therefore
// out of reach of the clear masks, and the set masks have the last word.
void FlagsAndLength(Adjust& a) {
  CDPABDEFEXT* d = a.d;
  if (a.M(kMarkClearMask)) {
    d->Flags = uint16_t(d->Flags & ~a.flags_clear);
    d->Flags2 = uint16_t(d->Flags2 & ~a.flags2_clear);
    d->Flags3 &= ~uint32_t(a.flags3_clear);
  }
  SetListStyle(a);
  if (a.force) {
    d->Flags2 |= kFullLength;
    d->ExtensionFlags = 1;
    // A record shorter than 90 bytes starts Flags3 afresh at 0x0004; one of 90 or more keeps its
    // value.
    if (d->Length < kLongLength) d->Flags3 = 0x0004;
    a.flags3_pending = true;
  }
  if (a.M(kMarkSetMask)) {
    d->Flags |= a.flags_set;
    d->Flags2 |= a.flags2_set;
    if (a.flags3_set) {
      d->Flags2 |= kFullLength;
      d->ExtensionFlags |= 1;
      d->Flags3 |= a.flags3_set;
      a.flags3_pending = true;
    }
  }
}

// Runs last, when Flags3 and the copied fields are final. Pending nonzero Flags3 raises the record
// to 90 bytes, otherwise a copied margin field raises it to at least 82; it never shrinks. A
// record still under 90 then loses kFullLength and the extension bit, so those agree with the
// length.
void SetLength(Adjust& a) {
  CDPABDEFEXT* d = a.d;
  if (a.flags3_pending && d->Flags3 && d->Length < kLongLength) {
    d->Length = kLongLength;
    d->ExtensionFlags |= 1;
    d->Flags2 |= kFullLength;
  } else if (a.copied && d->Length < kShortLength) {
    d->Length = kShortLength;
  }
  if (d->Length < kLongLength) {
    d->ExtensionFlags &= ~uint32_t(1);
    d->Flags2 = uint16_t(d->Flags2 & ~kFullLength);
  }
}

}  // namespace

// Returns 0 in every case; with a null definition, source or marker array nothing is changed. The
// source and the markers are working storage too: derived margin values, mode bits and marks
// remain in them afterwards, so a caller that applies the same pair again starts from the extended
// state.
uint16_t AdjustParagraphDefinition(CDPABDEFEXT* definition, CDPABDEFEXT* source, uint16_t flags_set,
                                   uint16_t flags_clear, uint16_t flags2_set, uint16_t flags2_clear,
                                   uint16_t flags3_set, uint16_t flags3_clear, uint32_t list_set,
                                   uint32_t list_clear, int32_t shift_left_offset,
                                   int32_t shift_right_offset, int32_t shift_left_percent,
                                   int32_t shift_right_percent, uint32_t* markers,
                                   uint32_t automatic_list_indent, uint32_t force_flags3) {
  if (!definition || !source || !markers) return 0;
  Adjust a{definition, source, markers, flags_set, flags_clear, flags2_set, flags2_clear, flags3_set,
           flags3_clear, list_set, list_clear, shift_left_offset, shift_right_offset, shift_left_percent,
           shift_right_percent, automatic_list_indent != 0, force_flags3 != 0};
  definition->Flags |= kFlagsMarked;
  // Saved before IndentForList can set them, because an automatic indent depends on the list state
  // of this one paragraph.
  const uint32_t shift_marker = markers[kMarkShiftLeftOffset];
  const uint32_t percent_marker = markers[kMarkShiftLeftPercent];
  if (a.automatic) IndentForList(a);
  LeftMargin(a);
  RightMargin(a);
  FirstLineMargin(a);
  LeftOffsetAndPercent(a);
  RightOffsetAndPercent(a);
  FirstOffsetAndPercent(a);
  SpacingTabsAndJustification(a);
  ClearListStyles(a);
  FlagsAndLength(a);
  // Takes the automatic shift marks back out, so that a later call with the same markers doesn't
  // take them for shifts the caller asked for.
  if (a.automatic) {
    markers[kMarkShiftLeftOffset] = shift_marker;
    markers[kMarkShiftLeftPercent] = percent_marker;
  }
  SetLength(a);
  return 0;
}
