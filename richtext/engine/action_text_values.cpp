// Text values of a chunk's targets: the text (first run or all of it), the
// font of the first run, counts, lengths, digests and the direction.
#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "format/record_layout.h"
#include "platform/charset.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

inline constexpr uint32_t kAllTextLimit = 65340;  // bytes the all-text reading collects

SessionGlobals* Globals(rtaction_info* c) { return c->session->Globals; }

// A run counts only if at least one byte follows its first kTextChars bytes. Callers that pass
// this test can subtract kTextChars from the unsigned length without wrapping, and get at least 1.
bool HoldsText(uint16_t signature, uint32_t length) { return IsTextSignature(signature) && length > kTextChars; }

const char* Characters(const uint8_t* record) { return reinterpret_cast<const char*>(record) + kTextChars; }

// All text: appends the run, with the separator before it unless it is the
// first, up to the limit; a run cut there keeps whole characters.
void AppendAllText(rtaction_info* c, const char* text, uint32_t n) {
  // What is in text counts as collected only while set is true; otherwise r is 0, so this run is
  // taken as the first and gets no separator.
  AnswerText& all = c->answer->returned;
  const uint32_t r = all.set ? uint32_t(all.text.size()) : 0;
  const char* separator = c->text1 && r ? c->text1 : "";
  const uint32_t s = uint32_t(std::strlen(separator));
  // Without room for the separator nothing is added and the reading ends. This also keeps
  // kAllTextLimit - r - s below from wrapping.
  if (s && r + s > kAllTextLimit) {
    c->done = 1;
    return;
  }
  // With r = 65330, s = 2 and n = 20 the sum is 65352, over the limit, so 8 bytes remain for the
  // run. It is cut to the whole characters that fit in them, and done stops later runs from being
  // appended.
  if (r + n + s > kAllTextLimit) {
    n = uint32_t(plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text, n), kAllTextLimit - r - s));
    c->done = 1;
  }
  if (!all.set) all.Clear();
  all.text.append(separator, s).append(text, n);
}

// Counts the places where a stretch of ASCII letters or digits starts. Any other byte ends the
// stretch, so "a-b 12" gives 3.
uint32_t CountWords(const char* text, uint32_t length) {
  uint32_t words = 0;
  bool in_word = false;
  for (uint32_t i = 0; i < length; ++i) {
    const bool alnum = IsAsciiAlnum(text[i]);
    if (alnum && !in_word) ++words;
    in_word = alnum;
  }
  return words;
}


// The paragraph IDs a record carries that copies renumber: their offsets, 0
// for none.
struct IdOffsets {
  uint32_t first;
  uint32_t second;
};
IdOffsets ParagraphIdOffsets(uint16_t s) {
  if (s == kSigPabReference) return {2, 0};
  if (s == kSigHideFormula) return {4, 0};
  if (s == kSigPabFormulaPair) return {2, 4};
  return {0, 0};
}

}  // namespace

// With number2 zero the first run that holds characters is the whole answer. Otherwise each such
// run is appended until AppendAllText reaches the limit and sets done.
[[nodiscard]] plat::STATUS ReadText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || !HoldsText(s, length)) return 0;
  const uint32_t n = length - kTextChars;
  if (!c->number2) {
    AnswerLongText(c, Characters(record), n);
    c->done = 1;
    return 0;
  }
  AppendAllText(c, Characters(record), n);
  return 0;
}

// Takes the records that can tell a font, a text run, its companion or the BEGIN of a text group,
// and leaves the finding to ApplyTextActionToRecord. The output length is set to 0 first.
[[nodiscard]] plat::STATUS DescribeTextFont(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  if (c->done) return 0;
  const bool text_group = IsBeginRecord(s) && BegunSignature(record, length) == kSigText;
  if (s != kSigText && s != kSigTextCompanion && !text_group) return 0;
  out->length = 0;
  return ApplyTextActionToRecord(record, s, length, c);
}

[[nodiscard]] plat::STATUS CountTextStatistic(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                ReemitRecord*) {
  // A length equal to kTextChars passes with n = 0; a shorter one would wrap the subtraction
  // below.
  if (!IsTextSignature(s) || length < kTextChars) return 0;
  const uint32_t n = length - kTextChars;
  // The total builds up over the records of the walk. It is added to here and not reset, so it has
  // to start from a known value.
  uint32_t& result = Globals(c)->TargetFirstRecord;
  switch (c->number1) {
    case kStatisticBytes:
      result += n;
      break;
    case kStatisticCharacters: {
      uint32_t characters = 0;
      // A run whose characters cannot be counted adds nothing, and the walk goes on with status 0.
      if (n && plat::NlsStringChars(ProcessCharsetInfo(c->session), Characters(record), n, &characters) == 0)
        result += characters;
      break;
    }
    case kStatisticWords:
      result += CountWords(Characters(record), n);
      break;
    default:  // what forbidden content would be is not defined: it counts nothing
      break;
  }
  return 0;
}

// Digests the characters alone, with nothing between runs, so "ab" followed by "c" gives the same
// digest as "abc".
[[nodiscard]] plat::STATUS DigestText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (!c->digest || !HoldsText(s, length)) return 0;
  return MD5Update(c->digest, Characters(record), length - kTextChars);
}

// Digests whole records, headers included, except paragraph style definitions and style names,
// which are left out.
[[nodiscard]] plat::STATUS DigestRichText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                            ReemitRecord*) {
  if (!c->digest || s == kSigPabDefinition || s == kSigStyleName) return 0;
  const IdOffsets ids = ParagraphIdOffsets(s);
  if (!ids.first) return MD5Update(c->digest, record, length);
  // The paragraph IDs count as 0: copies renumber them.
  uint8_t head[6] = {};
  // Six bytes cover the furthest ID, at offset 4 and two bytes long. The IDs are zeroed in this
  // copy because the record itself must stay unchanged.
  const uint32_t head_length = length < sizeof head ? length : uint32_t(sizeof head);
  std::memcpy(head, record, head_length);
  // In a kSigPabFormulaPair record bytes 2 to 5 become 0. If it were only 5 bytes long, the ID at
  // 2 would still be cleared, but the one at 4 would be passed over, as 4 + 2 exceeds 5.
  for (uint32_t offset : {ids.first, ids.second})
    if (offset && offset + 2 <= head_length) WriteWord(head + offset, 0);
  if (plat::STATUS status = MD5Update(c->digest, head, head_length)) return status;
  // MD5 runs over a stream, so head and rest in two updates digest like one record.
  return length > head_length ? MD5Update(c->digest, record + head_length, length - head_length) : 0;
}

[[nodiscard]] plat::STATUS AddTextLength(const uint8_t*, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (HoldsText(s, length)) Globals(c)->TargetFirstRecord += length - kTextChars;
  return 0;
}

// Unlike AddTextLength this adds the full record length, header included, for records of all
// kinds. A nonzero number2 leaves out the two kinds that DigestRichText skips.
[[nodiscard]] plat::STATUS AddRichTextLength(const uint8_t*, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->number2 && (s == kSigPabDefinition || s == kSigStyleName)) return 0;
  Globals(c)->TargetFirstRecord += length;
  return 0;
}

// The first text record decides, even one without characters, since the length is not looked at.
[[nodiscard]] plat::STATUS ReadTextDirection(const uint8_t*, uint16_t s, uint32_t, rtaction_info* c, ReemitRecord*) {
  if (c->done || !IsTextSignature(s)) return 0;
  c->answer->third.Put(s == kSigTextRtl ? "rtl" : "ltr");
  c->done = 1;
  return 0;
}

// Text is structure only when it has no characters. Of the other records just those listed are
// structure; a signature missing here makes PerformContainsSomething answer that there is content.
bool IsStructureOnly(uint16_t s, uint32_t length) {
  if (IsTextSignature(s)) return length <= kTextChars;
  return s == kSigParagraph || s == kSigPabReference || s == kSigPabFormulaPair || s == kSigColourMarker ||
         s == kSigBegin || s == kSigEnd || s == kSigPabDefinition || s == kSigHideFormula;
}

[[nodiscard]] plat::STATUS PerformContainsSomething(const uint8_t*, uint16_t s, uint32_t length, rtaction_info* c,
                                      ReemitRecord*) {
  if (IsStructureOnly(s, length)) return 0;
  ++Globals(c)->PropertyTruth;
  // One record with content settles the answer, so the status ends the walk, as in ContainsText.
  return kStatusNotFound;
}
