// Hotspot and element values of a chunk's targets: pop-up texts, section
// titles, anchor texts, hotspot borders, action formulas, button texts,
// target frames and the pass-through markers.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "session/session.h"
#include "richtext/model/action_context.h"


namespace {

// Both begin signatures are read at the same offsets for kind, flags and data, so the helpers
// below treat them alike.
bool IsHotspotBegin(uint16_t s) { return s == kSigHotspotBegin || s == kSigHotspotBeginV4; }

uint16_t HotspotKind(const uint8_t* record, uint32_t length) { return RecordWord(record, length, kHotspotKind); }
uint32_t HotspotFlags(const uint8_t* record, uint32_t length) { return RecordDword(record, length, kHotspotFlags); }

// The data length of a hotspot begin, held to the bytes the record has.
uint32_t HotspotDataLength(const uint8_t* record, uint32_t length) {
  // Returning here keeps the unsigned subtraction below from wrapping on a record that ends at or
  // before its data.
  if (length <= kHotspotData) return 0;
  const uint32_t stated = RecordWord(record, length, kHotspotDataLength);
  // A record with 10 bytes after its head that states 14 yields 10; one that states 7 yields 7,
  // leaving the pad out.
  return stated < length - kHotspotData ? stated : length - kHotspotData;
}

// Either pop-up kind counts, but only while the formula flag is clear: with the flag set the data
// is a formula, and IsActionHotspot claims the record instead.
bool IsPopup(const uint8_t* record, uint16_t s, uint32_t length) {
  if (!IsHotspotBegin(s)) return false;
  const uint16_t kind = HotspotKind(record, length);
  return (kind == hotspot_begin::kPopup || kind == hotspot_begin::kPopupV5) &&
         !(HotspotFlags(record, length) & hotspot_begin::kFormula);
}

// The length test guarantees a full head, so the data offset lies at most at the record's end when
// the formula is read or replaced there.
bool IsActionHotspot(const uint8_t* record, uint16_t s, uint32_t length) {
  return IsHotspotBegin(s) && length >= kHotspotData &&
         (HotspotKind(record, length) == hotspot_begin::kButton || (HotspotFlags(record, length) & hotspot_begin::kFormula));
}

// A hotspot begin whose data becomes `data`: changed in a copy when it fits
// in place, else rebuilt around it with its length word holding the record
// with its pad byte.
[[nodiscard]] plat::STATUS ReplaceHotspotData(const uint8_t* record, uint32_t length, const void* data, uint32_t n,
                                bool in_place, rtaction_info* c, ReemitRecord* out) {
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  // The caller's wish is not enough: the new data must also end within the old record, or the copy
  // below would overrun it.
  in_place = in_place && kHotspotData + n <= length;
  // In place, the whole old record is copied and the data laid over it, which keeps bytes that
  // follow the data. Otherwise only the head is kept, and whatever stood behind the old data goes
  // with it.
  const plat::STATUS status = in_place ? RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)
                                       : RebuildRecord(c, out, record, kHotspotData, data, n, false, &rebuilt, &exact);
  if (status) return status;
  if (in_place) {
    std::memcpy(rebuilt + kHotspotData, data, n);
    out->length = length;
  } else {
    WriteWord(rebuilt + 2, uint16_t(out->length));
  }
  // The data length leaves out the pad: 5 bytes of data state 5 here even where the record's own
  // length counts a sixth.
  WriteWord(rebuilt + kHotspotDataLength, uint16_t(n));
  MarkValueModified(c);
  return 0;
}

// The flags decide where the caption starts, since a colour may stand before it. The result can
// lie beyond a short record, so callers compare it with the length first.
uint32_t SectionCaptionOffset(const uint8_t* record, uint32_t length) {
  return RecordDword(record, length, section_record::kFlags) & section_record::kHasColour ? section_record::kCaptionAfterColour
                                                                                : section_record::kCaption;
}

// The text of an anchor or target frame: its stated length, held to the record.
uint32_t StatedText(const uint8_t* record, uint32_t length, uint32_t fixed) {
  // `fixed` is the offset at which the text starts; a record that ends there or earlier has an
  // empty text.
  if (length <= fixed) return 0;
  // One offset serves both record types below, which is right only while their length words stand
  // at the same place.
  static_assert(named_anchor::kTextLength == kTargetFrameLength);
  const uint32_t stated = RecordWord(record, length, kTargetFrameLength);
  return stated < length - fixed ? stated : length - fixed;
}

// The target frame of `text`, written before the record that ends a link.
[[nodiscard]] plat::STATUS WriteTargetFrame(rtaction_info* c, const ValueText& text) {
  // Checked before allocating, and before the length is narrowed to the 16-bit words of the
  // record.
  const uint32_t exact = kTargetFrameName + text.length;
  if (exact > kLongestConvertible) return kStatusBadArgument;
  auto* frame = static_cast<uint8_t*>(TARNO_ALLOC(c->session, exact + 1, 1));
  if (!frame) return kStatusOutOfMemory;
  WriteWord(frame, kSigTargetFrame);
  WriteWord(frame + 2, uint16_t(exact));
  WriteWord(frame + kTargetFrameLength, uint16_t(text.length));
  if (text.length) std::memcpy(frame + kTargetFrameName, text.bytes, text.length);
  // The record's length word states the exact size while the writer gets an even one: an exact
  // size of 13 is appended as 14, the last byte coming from the extra one allocated above.
  const plat::STATUS status = AppendCDRecord(frame, kSigTargetFrame, exact + (exact & 1), &c->writer);
  TARNO_FREE(c->session, frame);
  MarkValueModified(c);
  return status;
}

// The record ends the element of the chunk's first level (itself, or as the
// END of a group around such a record).
bool EndsFirstLevelElement(const uint8_t* record, uint16_t s, uint32_t length, const rtaction_info* c) {
  // Without a first level, or with a type that has no row, no record counts as an ending, and
  // SetTargetFrame then inserts nothing.
  const chunk_type_info* row = c->first_level ? ChunkTypeRow(c->first_level->type) : nullptr;
  if (!row) return false;
  // An END is judged by the signature it closes, so an element wrapped in a group ends at the
  // group's END. Zero entries of the row are skipped, so they match nothing.
  const uint16_t ending = IsEndRecord(s) ? BegunSignature(record, length) : s;
  for (uint16_t end : row->end_sigs)
    if (end && end == ending) return true;
  return false;
}

// A following node with a zero record length counts as the end of the list, just as a missing one
// does.
bool IsLastRecord(const cdrecord_info* node) { return !node || !node->next || !node->next->record_length; }

}  // namespace

[[nodiscard]] plat::STATUS ReadPopupText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || length <= kHotspotData || !IsPopup(record, s, length)) return 0;
  uint32_t n = HotspotDataLength(record, length);
  // A pop-up without data leaves `done` clear, so a later pop-up can still answer. One holding
  // nothing but zero bytes does answer, with an empty text.
  if (!n) return 0;
  while (n && record[kHotspotData + n - 1] == 0) --n;
  AnswerLongText(c, record + kHotspotData, n);
  c->done = 1;
  return 0;
}

// `done` is neither tested nor set, so the new text goes into each pop-up the action meets.
[[nodiscard]] plat::STATUS SetPopupText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (length < kHotspotData || !IsPopup(record, s, length)) return 0;
  ValueText text;
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  // In place only when the text would end exactly at the record's end; a shorter text is rebuilt
  // too, so no remains of the old one stay behind it.
  return ReplaceHotspotData(record, length, text.bytes, text.length, length == kHotspotData + text.length, c, out);
}

[[nodiscard]] plat::STATUS ReadSectionTitle(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigSectionTitle) return 0;
  // Set before the caption is looked at: the first title answers even when it has no caption.
  c->done = 1;
  const uint32_t caption = SectionCaptionOffset(record, length);
  if (caption < length)
    AnswerShortText(&c->answer->first, record + caption, length - caption);
  else
    c->answer->first.Clear();
  return 0;
}

[[nodiscard]] plat::STATUS SetSectionTitle(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s != kSigSectionTitle) return 0;
  ValueText text;
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  const uint32_t caption = SectionCaptionOffset(record, length);
  // A caption offset equal to the length is fine, as the text is then simply added. Beyond it,
  // keeping the bytes before the caption would read past the record.
  if (caption > length) return kStatusBadInput;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, record, caption, text.bytes, text.length, true, &rebuilt, &exact))
    return status;
  WriteWord(rebuilt + 2, uint16_t(out->length));
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadAnchorText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigAnchor) return 0;
  // For a record too short to hold a text the length is 0, so the answer is empty and the search
  // still ends here.
  AnswerLongText(c, record + named_anchor::kText, StatedText(record, length, named_anchor::kText));
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetAnchorText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (c->done || s != kSigAnchor || length < named_anchor::kText) return 0;
  ValueText text;
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status =
          RebuildRecord(c, out, record, named_anchor::kText, text.bytes, text.length, true, &rebuilt, &exact))
    return status;
  // The terminating zero counts only where it is the pad of an odd text.
  out->length = named_anchor::kText + text.length + (text.length & 1);
  WriteWord(rebuilt + 2, uint16_t(out->length));
  // A text of 5 bytes takes 6 in the record but states 5, so ReadAnchorText gives it back without
  // the pad; a text of 4 takes 4 and needs none.
  WriteWord(rebuilt + named_anchor::kTextLength, uint16_t(text.length));
  c->done = 1;
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadHotspotBorder(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || !IsHotspotBegin(s)) return 0;
  // The stored flag is the negative of the answer: a set bit means no border.
  c->answer->first.Put(HotspotFlags(record, length) & hotspot_begin::kNoBorder ? "FALSE" : "TRUE");
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetHotspotBorder(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  // The flags are read and written as four bytes, so all four must lie within the record.
  if (!IsHotspotBegin(s) || length < kHotspotFlags + 4) return 0;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
  out->length = length;
  const uint32_t flags = ReadDword(rebuilt + kHotspotFlags);
  // A nonzero number2 asks for a border and clears the bit, zero sets it; the other flags pass
  // through unchanged.
  WriteDword(rebuilt + kHotspotFlags, c->number2 ? flags & ~hotspot_begin::kNoBorder : flags | hotspot_begin::kNoBorder);
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadActionFormula(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || !IsActionHotspot(record, s, length)) return 0;
  // Trailing zeros are kept, unlike in ReadPopupText: they may belong to the formula, whose end is
  // known from its length alone.
  AnswerLongText(c, record + kHotspotData, HotspotDataLength(record, length));
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetActionFormula(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  if (c->done || !IsActionHotspot(record, s, length)) return 0;
  const std::string_view formula = HandedText(c);
  const uint32_t r = uint32_t(formula.size());
  const uint32_t data_length = HotspotDataLength(record, length);
  c->done = 1;
  // With equal lengths the formula is overwritten where it stands, along with its unchanged length
  // word. A formula of 22 bytes over one of 20 rebuilds the record.
  return ReplaceHotspotData(record, length, formula.data(), r, r == data_length, c, out);
}

[[nodiscard]] plat::STATUS ReadButtonText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigButton) return 0;
  c->done = 1;
  if (length <= kButtonCaption) {
    AnswerLongText(c, "", 0);
    return 0;
  }
  // The caption has no length word of its own and runs to the end of the record.
  AnswerLongText(c, record + kButtonCaption, length - kButtonCaption);
  return 0;
}

[[nodiscard]] plat::STATUS SetButtonText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s != kSigButton || length < kButtonCaption) return 0;
  ValueText text;
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status =
          RebuildRecord(c, out, record, kButtonCaption, text.bytes, text.length, false, &rebuilt, &exact))
    return status;
  // The exact length is stated, without a pad, because ReadButtonText takes everything up to the
  // record's end as caption and would return a counted pad as text.
  WriteWord(rebuilt + 2, uint16_t(exact));
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadTargetFrame(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigTargetFrame) return 0;
  AnswerShortText(&c->answer->first, record + kTargetFrameName,
                 StatedText(record, length, kTargetFrameName));
  c->done = 1;
  return 0;
}

// An existing frame is rewritten where it stands; if the element's ending record arrives with none
// seen, a new frame is put in before it.
[[nodiscard]] plat::STATUS SetTargetFrame(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  ValueText text;
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  if (s == kSigTargetFrame && length >= kTargetFrameName) {
    uint8_t* rebuilt = nullptr;
    uint32_t exact = 0;
    if (plat::STATUS status = RebuildRecord(c, out, record, kTargetFrameName, text.bytes, text.length, false,
                                            &rebuilt, &exact))
      return status;
    WriteWord(rebuilt + 2, uint16_t(exact));
    WriteWord(rebuilt + kTargetFrameLength, uint16_t(text.length));
    // Tells the ending record, which comes later, that no second frame is needed.
    c->done = 1;
    MarkValueModified(c);
    return 0;
  }
  if (c->done || !EndsFirstLevelElement(record, s, length, c)) return 0;
  c->done = 1;
  // The frame goes straight to the writer and `out` is left alone, so the ending record itself
  // follows it unchanged.
  return WriteTargetFrame(c, text);
}

[[nodiscard]] plat::STATUS SetPassthruMarkers(const uint8_t*, uint16_t s, uint32_t, rtaction_info* c, ReemitRecord* out) {
  if (s != kSigPassthruBegin && s != kSigPassthruEnd) return 0;
  // With number1 zero both kinds of marker are dropped wherever they stand.
  if (c->number1) {
    // Markers stay only where they open and close the whole item.
    const bool keep = s == kSigPassthruBegin ? c->node && c->node->record_number == 1 : IsLastRecord(c->node);
    if (keep) return 0;
  }
  // A zero length drops the marker from the output; the text between the markers is not touched.
  out->length = 0;
  return 0;
}
