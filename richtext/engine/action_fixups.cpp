// Fixup: keyword and check-mark lists turned into text (kind 11), text and
// hotspot nesting (kinds 12 and 13); every other kind repairs the table
// structure (action_fixup_tables.cpp).
#include <cstring>

#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_properties.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

enum : int32_t { kKindLists = 11, kKindNesting = 12, kKindNestingAndLists = 13 };

constexpr uint16_t kCheckListUnchecked = 0x2000;  // second flags word of a bulleted definition
constexpr uint16_t kCheckListChecked = 0x0002;

uint16_t Begun(const cdrecord_info* n) { return n ? BegunSignature(n->data, n->record_length) : 0; }
bool IsBeginOf(const cdrecord_info* n, uint16_t s) { return n && n->record_type == kSigBegin && Begun(n) == s; }
bool IsEndOf(const cdrecord_info* n, uint16_t s) { return n && n->record_type == kSigEnd && Begun(n) == s; }
uint16_t Word(const cdrecord_info* n, uint32_t at) { return RecordWord(n->data, n->record_length, at); }

// ---- kind 11

const char* CheckMarkPrefix(const cdrecord_info* pab) {
  if (!(Word(pab, kPabFlags) & kPabFlagBullet)) return nullptr;
  const uint16_t flags2 = Word(pab, kPabFlags2);
  if (flags2 & kCheckListUnchecked) return "[ ] ";
  if (flags2 & kCheckListChecked) return "[x] ";
  return nullptr;
}

void NotePrefix(const uint8_t* r, uint32_t length, rtaction_info* c) {
  const uint16_t id = RecordWord(r, length, kPabRefId);
  for (const cdrecord_info* n = c->node ? c->node->prev : nullptr; n; n = n->prev) {
    if (n->record_type != kSigPabDefinition || Word(n, kPabId) != id) continue;
    c->checkmark_prefix = CheckMarkPrefix(n);
    return;
  }
}

// The end (174 or 170) of the hotspot that begins at `begin`, or none.
const cdrecord_info* HotspotEndAfter(const cdrecord_info* begin) {
  for (const cdrecord_info* n = begin ? begin->next : nullptr; n; n = n->next)
    if (n->record_type == kSigHotspotEndV4 || n->record_type == kSigHotspotEnd) return n;
  return nullptr;
}

// The text runs of the hotspot, in their order.
[[nodiscard]] plat::STATUS WriteHotspotTexts(const cdrecord_info* begin, const cdrecord_info* end, rtaction_info* c,
                                             bool* written) {
  for (const cdrecord_info* n = begin->next; n && n != end; n = n->next) {
    if (!IsTextSignature(n->record_type)) continue;
    if (plat::STATUS status = AppendCDRecord(n->data, n->record_type, n->record_length, &c->writer)) return status;
    *written = true;
  }
  return 0;
}

// A keyword field's hotspot: its choices, or its shown text, as plain text.
// A hotspot that never ends is left as it stands: its records after it are
// walked and written in any case.
[[nodiscard]] plat::STATUS FlattenKeywordHotspot(rtaction_info* c, ReemitRecord* out) {
  const cdrecord_info* end = HotspotEndAfter(c->node);
  if (!end) return 0;
  cdrecord_info* keyword = nullptr;
  bool written = false;
  for (cdrecord_info* n = c->node->next; n != end; n = n->next) {
    const uint16_t s = n->record_type;
    if (s == kSigKeywordChoices) keyword = n;
    if (s != kSigFieldFFF7 || !keyword) continue;
    const uint16_t value = Word(n, 16);
    if (value != 1 && value != 2) continue;
    const uint16_t style = (RecordDword(n->data, n->record_length, 4) & 1) ? 2 : 1;
    if (plat::STATUS status = FormatKeywordChoices(c, keyword, value, value == 2 ? style : 0)) return status;
    written = true;
  }
  if (!written)
    if (plat::STATUS status = WriteHotspotTexts(c->node, end, c, &written)) return status;
  if (!written) return 0;
  out->length = 0;
  MarkItemModified(c);
  // The records up to the hotspot's end were turned into the text above.
  c->skip_through = end->record_number;
  return 0;
}

[[nodiscard]] plat::STATUS FixListsToText(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s == kSigPabReference) {
    NotePrefix(r, length, c);
    return 0;
  }
  if (IsTextSignature(s) && c->checkmark_prefix) {
    const char* prefix = c->checkmark_prefix;
    c->checkmark_prefix = nullptr;
    MarkItemModified(c);
    return AppendCDText(prefix, uint16_t(std::strlen(prefix)), length >= kTextChars ? r : nullptr, &c->writer);
  }
  if (s == kSigKeywordChoices) {
    out->length = 0;
    MarkItemModified(c);
    return FormatKeywordChoices(c, nullptr, 0, 0);
  }
  if (s == kSigHotspotBeginV4) {
    const uint16_t kind = RecordWord(r, length, kHotspotKind);
    if (kind == hotspot_begin::kControl || kind == hotspot_begin::kZoneControl) return FlattenKeywordHotspot(c, out);
  }
  return 0;
}

// ---- kinds 12 and 13

bool IsHotspotBegin3(uint16_t s) {
  return s == kSigHotspotBeginV4 || s == kSigHotspotBegin || s == kSigHotspotContinuation;
}
bool IsV4Begin(const cdrecord_info* n) {
  return n->record_type == kSigHotspotBeginV4 || n->record_type == kSigHotspotContinuation ||
         IsBeginOf(n, kSigHotspotBeginV4) || IsBeginOf(n, kSigHotspotContinuation);
}
bool IsV4End(const cdrecord_info* n) { return n->record_type == kSigHotspotEndV4 || IsEndOf(n, kSigHotspotEndV4); }

[[nodiscard]] plat::STATUS ClearCheckList(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (length < kPabFlags2 + 2) return 0;
  const uint16_t flags2 = ReadWord(r + kPabFlags2);
  if (!(ReadWord(r + kPabFlags) & kPabFlagBullet) || !(flags2 & (kCheckListUnchecked | kCheckListChecked))) return 0;
  auto* pab = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length + 1, 1));
  if (!pab) return kStatusOutOfMemory;
  std::memcpy(pab, r, length);
  WriteWord(pab + kPabFlags, uint16_t(ReadWord(r + kPabFlags) & ~kPabFlagBullet));
  WriteWord(pab + kPabFlags2, uint16_t(flags2 & ~(kCheckListUnchecked | kCheckListChecked)));
  out->data = pab;
  out->replacement = pab;
  MarkItemModified(c);
  return 0;
}

// A hotspot begin at the start of a text group: a text BEGIN is put after it.
[[nodiscard]] plat::STATUS OpenTextGroupInside(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  for (const cdrecord_info* n = c->node->next; n; n = n->next) {
    const uint16_t t = n->record_type;
    if (t != kSigEnd && t != kSigHotspotEndV4 && t != kSigHotspotEnd && t != kSigHotspotContinuationEnd) continue;
    const uint16_t text = t == kSigEnd ? Begun(n) : 0;
    if (!IsTextSignature(text)) return 0;
    if (plat::STATUS status = AppendCDRecord(r, s, length, &c->writer)) return status;
    out->length = 0;
    MarkItemModified(c);
    return AppendCDBegin(text, 0, &c->writer);
  }
  return 0;
}

// Kind 13: a V4 hotspot end that no open hotspot owns.
bool StrayEndWithoutHotspot(const cdrecord_info* from) {
  for (const cdrecord_info* n = from; n; n = n->prev) {
    if (IsV4Begin(n)) return false;
    if (IsV4End(n) || IsTableCellSignature(n->record_type) || IsTableEndSignature(n->record_type)) return true;
  }
  return false;
}

// Kind 12: a V4 hotspot end after another hotspot's end, unless that one
// closed a section's title.
bool StrayEndAfterHotspot(const cdrecord_info* from) {
  for (const cdrecord_info* n = from; n; n = n->prev) {
    if (IsV4Begin(n)) return false;
    if (!IsV4End(n) && n->record_type != kSigHotspotEnd) continue;
    for (const cdrecord_info* m = n->prev; m; m = m->prev) {
      if (m->record_type == kSigHotspotBeginV4) return true;
      if (m->record_type == kSigSectionTitle) return false;
    }
    return true;
  }
  return false;
}

// Where the search for a group END's hotspot starts: before the hotspot end
// the END closes the group after, past what stands between them (a button's
// event entries); none when a hotspot begin comes first, whose group the
// END closes.
const cdrecord_info* BeforeOwnHotspotEnd(const cdrecord_info* end) {
  for (const cdrecord_info* n = end ? end->prev : nullptr; n; n = n->prev) {
    if (IsV4Begin(n)) return nullptr;
    if (IsV4End(n) || n->record_type == kSigHotspotEnd) return n->prev;
  }
  return nullptr;
}

bool DropsStrayEnd(const cdrecord_info* node, bool grouped, const rtaction_info* c) {
  const cdrecord_info* from = grouped ? BeforeOwnHotspotEnd(node) : node ? node->prev : nullptr;
  if (grouped && !from) return false;
  if (c->number1 == kKindNestingAndLists) return c->hotspot_depth <= 0 && StrayEndWithoutHotspot(from);
  return !c->writer.section_hotspot_open && StrayEndAfterHotspot(from);
}

// Link pop-up hotspots still open before a document link are closed.
[[nodiscard]] plat::STATUS CloseLinkHotspots(rtaction_info* c) {
  for (const cdrecord_info* n = c->node ? c->node->prev : nullptr; n && !IsV4End(n); n = n->prev) {
    if (n->record_type != kSigHotspotBeginV4 || Word(n, kHotspotKind) != hotspot_begin::kURL ||
        !(RecordDword(n->data, n->record_length, kHotspotFlags) & hotspot_begin::kDataIsURL))
      continue;
    uint8_t end[2];
    end[0] = uint8_t(kSigHotspotEndV4);
    end[1] = 0;
    if (plat::STATUS status = AppendCDRecord(end, kSigHotspotEndV4, 2, &c->writer)) return status;
    if (n->prev && n->prev->record_type == kSigBegin)
      if (plat::STATUS status = AppendCDEnd(kSigHotspotEndV4, 0, &c->writer)) return status;
    MarkItemModified(c);
  }
  return 0;
}

[[nodiscard]] plat::STATUS FixNesting(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (c->number1 == kKindNestingAndLists && s == kSigPabDefinition) {
    if (plat::STATUS status = ClearCheckList(r, length, c, out)) return status;
  }
  const cdrecord_info* next = c->node ? c->node->next : nullptr;
  if (s == kSigBegin && IsTextSignature(BegunSignature(r, length)) && next && next->record_type == kSigBegin &&
      IsHotspotBegin3(Begun(next))) {
    out->length = 0;
    MarkItemModified(c);
    return 0;
  }
  if (IsHotspotBegin3(s) && next && IsTextSignature(next->record_type)) return OpenTextGroupInside(r, s, length, c, out);
  const bool grouped_end = s == kSigEnd && BegunSignature(r, length) == kSigHotspotEndV4;
  if ((s == kSigHotspotEndV4 || grouped_end) && DropsStrayEnd(c->node, grouped_end, c)) {
    out->length = 0;
    MarkItemModified(c);
    return 0;
  }
  if (s == kSigDocLinkIndexed || (s == kSigBegin && BegunSignature(r, length) == kSigDocLinkIndexed))
    return CloseLinkHotspots(c);
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformFixup(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  switch (c->number1) {
    case kKindLists: return FixListsToText(r, s, length, c, out);
    case kKindNesting:
    case kKindNestingAndLists: return FixNesting(r, s, length, c, out);
    default: return PerformTableFixup(r, s, length, c, out);
  }
}
