// ReplaceText and UserReplaceText on the records of a target: the text step
// replaces in text runs; here the texts kept in other records are replaced
// as the include filter asks (hotspot texts, URLs, formulas, hide-when
// formulas, button labels, section titles, names). UserActOnText finds the
// matches of a pattern in text records and changes nothing.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "format/record_layout.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/replace_scope.h"
#include "richtext/construct/construct.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// A name's text begins 4 bytes into its record, and at most 127 bytes of it are read or written,
// however large the record is.
inline constexpr uint32_t kNameText = 4;
inline constexpr uint32_t kLongestName = 127;

// The action's third number carries the scope bits that say which kinds of text outside the text
// runs are to be replaced.
uint32_t Filter(const rtaction_info* c) { return uint32_t(c->number3); }
// True when at least one of the given bits is set, not all of them; callers pass several bits as a
// first gate and then test the exact one.
bool Has(const rtaction_info* c, uint32_t bits) { return (Filter(c) & bits) != 0; }
// A search needs both a pattern and a nonzero length for it; without them the record passes
// through unchanged.
bool Searches(const rtaction_info* c) { return c->text2 && c->number2 != 0; }

// The place of a text inside a record, and how a changed text is written
// back around it.
struct TextPlace {
  uint32_t start;
  uint32_t length;
  uint32_t length_word;  // offset of the word that holds the length; 0 for none
  bool pad_counted;      // an odd new record gets a pad byte its length counts
};

// The new text in `result`; false when nothing matched.
bool ReplaceAsText(const char* text, uint32_t length, rtaction_info* c, std::string* result,
                   plat::STATUS* status) {
  // The count returned is the length of the new text, or negative when the replacement could not
  // be made, which becomes the status here.
  const int32_t n = ReplaceTextMatches(text, length, c, result);
  if (n < 0) {
    *status = kStatusBufferTooSmall;
    return false;
  }
  // A result equal to the old text counts as no change, so the record is not rebuilt and the item
  // is not marked modified. Length alone cannot tell: "cat" replaced by "dog" gives 3 and 3, and
  // only the byte comparison shows the difference.
  return !(uint32_t(n) == length && std::memcmp(result->data(), text, length) == 0);
}

// Compiled formula: turned into text, replaced, compiled again.
bool ReplaceAsFormula(const char* compiled, uint32_t length, rtaction_info* c, std::string* result,
                      plat::STATUS* status) {
  // The pattern is written as readable text, so it can only be matched in the formula's source
  // form and not in the compiled bytes.
  plat::DHANDLE text_handle = 0;
  uint32_t text_length = 0;
  *status = plat::FormulaDecompile(compiled, length, &text_handle, &text_length);
  if (*status) return false;
  std::string replaced;
  const auto* text = static_cast<const char*>(plat::MemLock(text_handle));
  // The new text is copied into `replaced` while the block is locked, so the block can be given
  // back before the outcome is examined.
  const bool changed = text && ReplaceAsText(text, text_length, c, &replaced, status);
  plat::MemUnlock(text_handle);
  plat::MemFree(text_handle);
  // Nothing is compiled when the source did not change; a failure in the replacement is already in
  // the status, which ReplaceAt looks at first.
  if (!changed) return false;
  plat::DHANDLE code_handle = 0;
  uint32_t code_length = 0;
  *status = plat::FormulaCompile(replaced.data(), uint32_t(replaced.size()), &code_handle, &code_length);
  // A replacement that leaves a formula that does not compile ends here with the compiler's
  // status, and the record is not rewritten.
  if (*status) return false;
  const auto* code = static_cast<const char*>(plat::MemLock(code_handle));
  if (code) result->assign(code, code_length);
  plat::MemUnlock(code_handle);
  plat::MemFree(code_handle);
  return code != nullptr;
}

// The record with the text at `place` replaced by `text`, in a pool block
// that `out` re-emits.
[[nodiscard]] plat::STATUS WriteBack(const uint8_t* record, uint16_t signature, uint32_t length, const TextPlace& place,
                       const std::string& text, rtaction_info* c, ReemitRecord* out) {
  // What follows the old text must be carried over unchanged. The subtraction relies on ReplaceAt
  // having checked that the text lies inside the record; otherwise it would wrap.
  const uint32_t tail = length - place.start - place.length;
  uint32_t total = place.start + uint32_t(text.size()) + tail;
  uint32_t block = total;
  // Only a change of size can call for a pad byte. With 10 bytes before the text, 7 new bytes and
  // no tail, the total of 17 becomes 18; the text's own length word, where there is one, still
  // says 7.
  if (text.size() != place.length && place.pad_counted && (total & 1)) total = block = total + 1;
  // The limit is tested on the padded size, before anything is allocated and before the length is
  // narrowed to 16 bits.
  if (block > kLongestConvertible) return kStatusBadInput;
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(c->session, block + 1, 1));
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, record, place.start);
  std::memcpy(copy + place.start, text.data(), text.size());
  std::memcpy(copy + place.start + text.size(), record + place.start + place.length, tail);
  // A text of the same size leaves the copied length words correct, so they are rewritten only
  // when the size differs.
  if (text.size() != place.length) {
    WriteWord(copy + kRecordLengthField, uint16_t(total));
    if (place.length_word) WriteWord(copy + place.length_word, uint16_t(text.size()));
    if (IsHotspotBeginSignature(signature))
      WriteDword(copy + kHotspotFlags, ReadDword(copy + kHotspotFlags) & ~hotspot_begin::kSigned);
  }
  out->data = copy;
  out->length = total;
  out->replacement = copy;
  MarkItemModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReplaceAt(const uint8_t* record, uint16_t signature, uint32_t length, const TextPlace& place,
                       bool formula, rtaction_info* c, ReemitRecord* out) {
  // Lengths come from the record itself and may not fit it. Comparing with the remainder avoids a
  // sum that could wrap: in a 20-byte record with the text at 12, a length of 9 exceeds the 8
  // bytes left and the record stays as it is.
  if (place.start > length || place.length > length - place.start) return 0;
  const char* text = reinterpret_cast<const char*>(record) + place.start;
  std::string result;
  plat::STATUS status = 0;
  const bool changed = formula ? ReplaceAsFormula(text, place.length, c, &result, &status)
                               : ReplaceAsText(text, place.length, c, &result, &status);
  // The status is returned ahead of the unchanged case, because a failed replacement also reports
  // no change.
  if (status || !changed) return status;
  return WriteBack(record, signature, length, place, result, c, out);
}

[[nodiscard]] plat::STATUS ReplaceInHotspot(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  if (!Has(c, kScopeOtherTexts | kScopeFormulas | kScopeUrls)) return 0;
  const uint16_t type = RecordWord(record, length, kHotspotKind);
  const uint32_t flags = RecordDword(record, length, kHotspotFlags);
  const TextPlace place{kHotspotData, RecordWord(record, length, kHotspotDataLength), kHotspotDataLength, true};
  const bool formula = flags & hotspot_begin::kFormula;
  const bool url = flags & hotspot_begin::kDataIsURL;
  // The three cases exclude each other by flags and kind, and each needs its own scope bit. A URL
  // hotspot belongs to the URL scope only when its data is flagged as a URL; without that flag it
  // falls under the other texts below.
  if (Has(c, kScopeUrls) && !formula && url && type == hotspot_begin::kURL)
    return ReplaceAt(record, signature, length, place, false, c, out);
  if (Has(c, kScopeOtherTexts) && !formula && !url &&
      (type == hotspot_begin::kPopup || type == hotspot_begin::kURL || type == hotspot_begin::kPopupV5))
    return ReplaceAt(record, signature, length, place, false, c, out);
  // A button's data is handled as a compiled formula whether or not the formula flag is set;
  // hotspots of other kinds need the flag.
  if (Has(c, kScopeFormulas) && (type == hotspot_begin::kButton || formula))
    return ReplaceAt(record, signature, length, place, true, c, out);
  return 0;
}

[[nodiscard]] plat::STATUS ReplaceInResource(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                               ReemitRecord* out) {
  if (!Has(c, kScopeOtherTexts | kScopeUrls) || RecordWord(record, length, resource_ref::kType) != resource_ref::kTypeURL) return 0;
  // The name is stored behind two hints of variable length, so its place is worked out from
  // theirs: hints of 3 and 5 bytes put it 8 bytes after the start of the texts.
  const uint32_t start = resource_ref::kTexts + RecordWord(record, length, resource_ref::kServerHintLength) +
                         RecordWord(record, length, resource_ref::kFileHintLength);
  const TextPlace place{start, RecordWord(record, length, resource_ref::kNameLength), resource_ref::kNameLength, true};
  const bool formula = RecordDword(record, length, 4) & resource_ref::kNameIsFormula;
  return ReplaceAt(record, signature, length, place, formula, c, out);
}

[[nodiscard]] plat::STATUS ReplaceInSectionTitle(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                   ReemitRecord* out) {
  if (!Has(c, kScopeOtherTexts | kScopeFormulas)) return 0;
  const uint32_t flags = RecordDword(record, length, section_record::kFlags);
  // A stored colour pushes the title further into the record, so the flag has to be read before
  // the title can be found.
  const uint32_t start = flags & section_record::kHasColour ? section_record::kCaptionAfterColour : section_record::kCaption;
  if (length <= start) return 0;  // an empty title
  const bool formula = flags & section_record::kTitleFormula;
  // The first test lets either scope through; this one demands the bit that matches how this title
  // is stored.
  if (formula ? !Has(c, kScopeFormulas) : !Has(c, kScopeOtherTexts)) return 0;
  // No word holds the title's length: it runs to the end of the record, so only the record's
  // length changes with it.
  return ReplaceAt(record, signature, length, TextPlace{start, length - start, 0, true}, formula, c, out);
}

// A name keeps its record: the new text, cut to 127 characters, is written
// in place with its terminator.
[[nodiscard]] plat::STATUS ReplaceInName(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  // At least one character and a terminator must fit after the first 4 bytes; this also keeps the
  // subtraction below from wrapping.
  if (length <= kNameText + 1) return 0;
  const char* text = reinterpret_cast<const char*>(record) + kNameText;
  // One byte is kept for the terminator: a 20-byte record has room for 15 bytes, while a 200-byte
  // one would have 195 and is held to 127.
  const uint32_t room = length - kNameText - 1 < kLongestName ? length - kNameText - 1 : kLongestName;
  const uint32_t text_length = uint32_t(strnlen(text, room));
  std::string result;
  plat::STATUS status = 0;
  if (!ReplaceAsText(text, text_length, c, &result, &status)) return status;
  // The record's slot fixes the size: a longer name keeps whole characters.
  result.resize(plat::WholeCharacterLength(plat::CS_LMBCS, result, room));
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(c->session, length, 0));
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, record, length);
  // Clearing the room and the terminator's byte first removes the rest of a longer old name and
  // ends the new one. In a 20-byte record this is bytes 4 to 19.
  std::memset(copy + kNameText, 0, room + 1);
  std::memcpy(copy + kNameText, result.data(), result.size());
  // The output length is not touched, since the record keeps its size.
  out->data = copy;
  out->replacement = copy;
  MarkItemModified(c);
  return 0;
}

bool IsResourceSignature(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF5A || s == kSigResourceFF71 || s == kSigResourceFF78;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformReplaceText(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                ReemitRecord* out) {
  // A filter without a place (a scope text of none of the words) replaces
  // nothing; any place adds to the text runs, which are always searched.
  if (!Filter(c)) return 0;
  // Text groups are handed on before the pattern is checked, so they go on even when there is
  // nothing to search for.
  if (IsTextGroupRecord(record, signature, length)) return HandTextGroupOn(record, signature, length, c, out);
  if (!Searches(c)) return 0;
  if (signature == kSigHotspotBegin || signature == kSigHotspotBeginV4)
    return ReplaceInHotspot(record, signature, length, c, out);
  if (IsResourceSignature(signature)) return ReplaceInResource(record, signature, length, c, out);
  switch (signature) {
    case kSigSectionTitle:
      return ReplaceInSectionTitle(record, signature, length, c, out);
    case kSigHideFormula:
      if (!Has(c, kScopeHideWhen) || length <= kHideFormulaCode) return 0;
      // The formula fills the rest of the record with no length word of its own, and an odd new
      // size is not padded.
      return ReplaceAt(record, signature, length, TextPlace{kHideFormulaCode, length - kHideFormulaCode, 0, false},
                       true, c, out);
    case kSigButton:
      if (!Has(c, kScopeOtherTexts) || length <= kButtonCaption) return 0;
      return ReplaceAt(record, signature, length, TextPlace{kButtonCaption, length - kButtonCaption, 0, false}, false,
                       c, out);
    case kSigRowLabel:
      if (!Has(c, kScopeOtherTexts)) return 0;
      return ReplaceInName(record, length, c, out);
    default:
      return 0;
  }
}

[[nodiscard]] plat::STATUS PerformUserActOnText(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                                  ReemitRecord*) {
  if (!IsTextSignature(signature) || length <= kTextChars || !Searches(c)) return 0;
  KavelRTChunk* chunk = c->chunk;
  const char* pattern = c->text2;
  // The pattern ends at its terminator or at the given length, whichever comes first.
  const uint32_t pattern_length = uint32_t(strnlen(pattern, uint32_t(c->number2)));
  const char* text = reinterpret_cast<const char*>(record) + kTextChars;
  const uint32_t text_length = length - kTextChars;
  uint32_t at = 0;
  // The event's return value is read again before every search, so a nonzero value stops the walk
  // through this record between two matches.
  while (chunk->EventRetShort2 == 0 && at < text_length) {
    uint32_t match = 0;
    const int32_t found = FindTextPattern(text + at, text_length - at, pattern, pattern_length, c->wildcards,
                                          chunk->CaseSensitive, chunk->AccentSensitive, chunk->SearchWordBoundaries,
                                          chunk->RegularExpression, &match, ProcessCharsetInfo(c->session));
    if (found < 0) break;
    KeepMatchedText(c, text + at + found, match);
    // The found position is relative to `at`: from 10, a match of 4 bytes found at 3 continues at
    // 17. An empty match still moves one byte on, or the loop would not end.
    at += uint32_t(found) + (match ? match : 1);
  }
  return 0;
}
