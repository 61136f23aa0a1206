// The inserting actions that write text and text structure at a target:
// text runs (also pass-through HTML), new lines, tabs, named anchors and
// page breaks.
#include <cstring>
#include <initializer_list>

#include "KavelRTChunk.h"
#include "richtext/engine/action.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/model/action_context.h"

namespace {

// Limits the count and also sizes the character buffer in InsertNewLinesOrTabs, so the two cannot
// drift apart.
inline constexpr int32_t kMostNewLines = 32;

struct AnchorRecord {
  uint16_t signature;
  uint16_t begun;  // what a BEGIN or END names
};

AnchorRecord Describe(const uint8_t* record, uint16_t signature, uint32_t length) {
  // Only BEGIN and END records name another signature; for the rest the field is 0, and the
  // record's data is not read.
  const bool group = IsBeginRecord(signature) || IsEndRecord(signature);
  return {signature, group ? BegunSignature(record, length) : uint16_t(0)};
}

bool IsHotspotEdge(uint16_t s) {
  return s == kSigHotspotBegin || s == kSigHotspotBeginV4 || s == kSigHotspotEnd || s == kSigHotspotEndV4;
}

bool EndNames(const AnchorRecord& a, std::initializer_list<uint16_t> signatures) {
  // A BEGIN that names the same signature must not match, since the group's content still follows
  // it.
  if (!IsEndRecord(a.signature)) return false;
  for (uint16_t s : signatures)
    if (a.begun == s) return true;
  return false;
}

// After a target: the record behind which the text goes.
AnchorRecord AfterAnchor(const uint8_t* record, uint16_t signature, uint32_t length, const rtaction_info* c) {
  const chunkdef_info* next = c->next_level;
  // While the target is open and a further level is sought inside, outside or before it, the text
  // goes behind the preceding record and not the current one.
  const bool earlier = c->target_open && next &&
                       (next->relation == CHUNK_REL_INSIDE || next->relation == CHUNK_REL_OUTSIDE ||
                        next->relation == CHUNK_REL_BEFORE);
  if (!earlier) return Describe(record, signature, length);
  const cdrecord_info* before = NodeBeforeCurrent(c);
  // Signature 0 stands for having no record in front.
  return before ? Describe(before->data, before->record_type, before->record_length) : AnchorRecord{0, 0};
}

// True when text can follow in the same paragraph; otherwise InsertText writes the paragraph in
// force first.
bool TextContinuesAfter(const AnchorRecord& a) {
  return IsTextSignature(a.signature) || IsTableCellSignature(a.signature) ||
         IsTableEndSignature(a.signature) || IsHotspotEdge(a.signature) ||
         EndNames(a, {kSigText, kSigTableBegin, kSigTableEnd, kSigHotspotBeginV4, kSigHotspotBegin, kSigHotspotEnd, kSigHotspotEndV4});
}

// Stricter than TextContinuesAfter: table cells and table ends are missing here, so text put
// before them is followed by the paragraph in force.
bool TargetKeepsParagraph(const AnchorRecord& a) {
  return IsTextSignature(a.signature) || IsHotspotEdge(a.signature) ||
         EndNames(a, {kSigText, kSigHotspotBeginV4, kSigHotspotBegin, kSigPreTable, kSigTableBegin});
}

// A paragraph start when `start` holds, then the paragraph in force.
[[nodiscard]] plat::STATUS WriteParagraphInForce(rtaction_info* c, bool start) {
  if (start)
    if (plat::STATUS status = WriteParagraphStart(c)) return status;
  // The definition is repeated only when pab_seen is set, but the reference is written in both
  // cases.
  if (c->pab_seen)
    if (plat::STATUS status = WriteCurrentPab(c)) return status;
  return WriteCurrentPabRef(c);
}

bool IsTableEdge(uint16_t s) { return IsTableBeginSignature(s) || IsTableEndSignature(s); }

}  // namespace

[[nodiscard]] plat::STATUS InsertText(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                        bool before) {
  plat::STATUS status = 0;
  if (!before) {
    const AnchorRecord anchor = AfterAnchor(record, signature, length, c);
    // Behind a table begin the paragraph in force also gets a paragraph start; behind other
    // records that need it, only the definition and reference are written.
    if (!TextContinuesAfter(anchor)) status = WriteParagraphInForce(c, IsTableBeginSignature(anchor.signature));
  }
  const char* text = c->text1;
  // A null text has length 0 whatever number2 says, and an empty record is still written.
  const uint16_t text_length = text ? uint16_t(c->number2) : 0;
  const bool passthru = c->number3 != 0;
  // Pass-through HTML goes inside a text-run group of its own.
  const bool group = passthru && text_length && !c->writer.ffcc_group_open;
  // The choice is made once, before the first marker, so the closing marker depends on the same
  // answer even if ffcc_group_open changes in between. Empty text and an already open group get no
  // markers.
  if (!status && group) status = WriteTextGroupMarker(kSigPassthruBegin, &c->writer);
  uint8_t header[kTextChars];
  BuildTextFont(c, TextFontApplies(c, false), header);
  if (!status) status = WriteColouredText(c, text ? text : "", text_length, header);
  if (!status && before) {
    const AnchorRecord target = Describe(record, signature, length);
    // The paragraph comes after the new text, so the target starts under its own paragraph and not
    // as a continuation of that text.
    if (!TargetKeepsParagraph(target)) status = WriteParagraphInForce(c, IsTableEdge(signature));
  }
  if (!status && group) status = WriteTextGroupMarker(kSigPassthruEnd, &c->writer);
  return status;
}

[[nodiscard]] plat::STATUS InsertNewLinesOrTabs(rtaction_info* c) {
  const bool new_lines = c->action_code == kActionAppendNewLines;
  const int32_t asked = c->number1;
  const bool new_paragraph = c->number2 != 0;
  // Out-of-range counts are clamped and not refused: -3 becomes 0 and 40 becomes 32. A count of 0
  // still writes an empty text record.
  int32_t count = asked < 0 ? 0 : asked;
  if (count > kMostNewLines) count = kMostNewLines;
  char characters[kMostNewLines];
  // New lines are stored as zero bytes, so the length passed below, not a terminator, says how
  // many there are.
  std::memset(characters, new_lines ? 0 : '\t', sizeof characters);
  uint8_t header[kTextChars];
  BuildTextFont(c, TextFontApplies(c, true), header);
  plat::STATUS status = AppendCDText(characters, uint16_t(count), header, &c->writer);
  if (!status && new_lines && new_paragraph) {
    status = WriteParagraphStart(c);
    // Only the reference is written: the new paragraph keeps the definition already in force.
    if (!status) status = WriteCurrentPabRef(c);
  }
  return status;
}

[[nodiscard]] plat::STATUS InsertAnchor(rtaction_info* c, bool before) {
  uint8_t header[kTextChars];
  DefaultFontHeader(c, header);
  const char* name = c->text1;
  const uint16_t name_length = name ? uint16_t(c->number2) : 0;
  plat::STATUS status = 0;
  // The empty text always lies between anchor and target: anchor, text, target before it, and
  // target, text, anchor behind it.
  if (before) status = WriteAnchorRecord(name, name_length, &c->writer);
  if (!status) status = AppendCDText("", 0, header, &c->writer);
  if (!status && !before) status = WriteAnchorRecord(name, name_length, &c->writer);
  return status;
}

[[nodiscard]] plat::STATUS InsertPageBreak(rtaction_info* c) {
  uint16_t id = 0;
  // The ID is taken before the first write, so running out of IDs leaves the output unchanged.
  if (!TakeNextParagraphId(c, &id)) return kStatusBadStructure;
  if (plat::STATUS status = WriteParagraphStart(c)) return status;
  if (plat::STATUS status = WritePageBreakDefinition(id, &c->writer)) return status;
  // The reference must take the new ID before it is written, and it still names the page-break
  // definition when this method returns.
  WriteWord(c->writer.current_pab_ref + kPabRefId, id);
  if (plat::STATUS status = WriteCurrentPabRef(c)) return status;
  // The method asks for no characters: the run is empty.
  if (plat::STATUS status = WriteEmptyTextInLastFont(c)) return status;
  // A second paragraph start ends the page-break paragraph, so what follows does not join its
  // empty run.
  return WriteParagraphStart(c);
}
