// Link values of a chunk's targets: the parts of document links and link
// resources, the URL of URL links (read and set), the scripts of field
// events, and the names of image resources and subforms.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/chunktype.h"
#include "richtext/engine/resource_parts.h"
#include "format/record_layout.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace vr = valuerec;
using vr::Bytes;
using vr::IsResource;
using vr::ReadResource;
using vr::ResourceParts;
using vr::Take;

namespace {

inline constexpr uint32_t kComputedNameSize = 133;  // 132 bytes and the terminator

bool IsUrlHotspot(const uint8_t* record, uint16_t s, uint32_t length) {
  return (s == kSigHotspotBegin || s == kSigHotspotBeginV4) && length >= kHotspotData &&
         RecordWord(record, length, kHotspotKind) == hotspot_begin::kURL &&
         (RecordDword(record, length, kHotspotFlags) & hotspot_begin::kDataIsURL);
}

// The three texts of a document link, each ended by a zero byte: the
// pop-up text, the server hint and the anchor text.
struct LinkTexts {
  Bytes popup;
  Bytes hint;
  Bytes anchor;
};

// The next zero-ended text of the area, when at least two bytes remain.
bool NextText(const uint8_t* record, uint32_t length, uint32_t* at, Bytes* text) {
  *text = {record, 0};
  if (*at >= length || length - *at < 2) return false;
  const uint8_t* start = record + *at;
  const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, length - *at));
  const uint32_t n = zero ? uint32_t(zero - start) : length - *at;
  *text = {start, n};
  *at += n + 1;
  return true;
}

LinkTexts ReadLinkTexts(const uint8_t* record, uint32_t length, uint32_t from) {
  LinkTexts t{};
  uint32_t at = from;
  if (NextText(record, length, &at, &t.popup) && NextText(record, length, &at, &t.hint))
    NextText(record, length, &at, &t.anchor);
  return t;
}

void WriteUNID(const uint8_t* unid, char* text) {
  std::snprintf(text, kScratchTextSize, "%08X%08X%08X%08X", unsigned(ReadDword(unid + 4)), unsigned(ReadDword(unid)),
                unsigned(ReadDword(unid + 12)), unsigned(ReadDword(unid + 8)));
}

// A value of the 40-byte link into the text; false when the link is not there.
bool WriteLinkPart(int32_t property, const uint8_t* link, char* text) {
  if (!link) return false;
  if (property == kPropertyLinkReplicaID)
    std::snprintf(text, kScratchTextSize, "%08X%08X", unsigned(ReadDword(link + 4)), unsigned(ReadDword(link)));
  else if (property == kPropertyLinkViewUniversalID)
    WriteUNID(link + 8, text);
  else
    WriteUNID(link + 24, text);
  return true;
}

bool WantsLinkPart(int32_t property) {
  return property == kPropertyLinkReplicaID || property == kPropertyLinkViewUniversalID ||
         property == kPropertyLinkNoteUniversalID;
}

// The note's link table entry; null when it cannot be read.
const uint8_t* LinkTableEntry(rtaction_info* c, uint16_t index, uint8_t* entry) {
  return GetLinksEntry(c->session, c->writer.note_handle, entry, index, 1, 1) == 0 ? entry : nullptr;
}

// One note-link value from the link and the three texts; false when the
// record gives no answer.
bool AnswerNoteLink(rtaction_info* c, const uint8_t* link, const Bytes& popup, const Bytes& hint,
                    const Bytes& anchor) {
  AnswerText* text = &c->answer->third;
  switch (c->number1) {
    case kPropertyLinkHintServer: AnswerShortText(text, hint.data, hint.length); return true;
    case kPropertyLinkPopupText: AnswerShortText(text, popup.data, popup.length); return true;
    case kPropertyLinkAnchorText: AnswerShortText(text, anchor.data, anchor.length); return true;
    default: {
      char part[kScratchTextSize];
      if (!WantsLinkPart(c->number1) || !WriteLinkPart(c->number1, link, part)) return false;
      text->Put(part);
      return true;
    }
  }
}

bool AnswerDocLink(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c) {
  uint8_t entry[doc_link::kSize];
  const uint8_t* link = nullptr;
  uint32_t texts = 0;
  if (s == kSigDocLinkInline) {
    if (length < doc_link::kInlineTexts) return false;
    link = record + doc_link::kInline;
    texts = doc_link::kInlineTexts;
  } else {
    if (length < doc_link::kIndexedTexts) return false;
    link = LinkTableEntry(c, RecordWord(record, length, doc_link::kIndex), entry);
    if (!link) return false;
    texts = doc_link::kIndexedTexts;
  }
  const LinkTexts t = ReadLinkTexts(record, length, texts);
  return AnswerNoteLink(c, link, t.popup, t.hint, t.anchor);
}

bool AnswerLinkResource(const ResourceParts& p, rtaction_info* c) {
  uint8_t entry[doc_link::kSize];
  const uint8_t* link = p.link;
  if (!(p.flags & resource_ref::kLinkInRecord)) {
    link = LinkTableEntry(c, p.link_index, entry);
    if (!link) return false;
  }
  return AnswerNoteLink(c, link, p.popup, p.hint, p.main);
}

// The URL of a URL hotspot or URL resource; a compiled formula is read as
// its text.
[[nodiscard]] plat::STATUS AnswerURL(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, bool* answered) {
  AnswerText* text = &c->answer->third;
  if (IsUrlHotspot(record, s, length)) {
    const uint32_t stated = RecordWord(record, length, kHotspotDataLength);
    const uint32_t n = stated < length - kHotspotData ? stated : length - kHotspotData;
    AnswerShortText(text, record + kHotspotData, uint32_t(strnlen(reinterpret_cast<const char*>(record) + kHotspotData, n)));
    *answered = true;
    return 0;
  }
  if (!IsResource(s)) return 0;
  const ResourceParts p = ReadResource(record, length);
  if (p.type != resource_ref::kTypeURL) return 0;
  if (p.flags & resource_ref::kNameIsFormula) {
    // A formula that does not turn back into text leaves the answer empty.
    char formula[kScratchTextSize];
    const plat::STATUS status = FormulaText(p.main.data, p.main.length, formula, kScratchTextSize);
    text->Put(formula);
    if (status) return status;
  } else {
    AnswerShortText(text, p.main.data, p.main.length);
  }
  *answered = true;
  return 0;
}

// A rebuilt URL: the record's first `keep` bytes, the URL and its zero
// (which the record does not count).
[[nodiscard]] plat::STATUS RebuildWithURL(rtaction_info* c, ReemitRecord* out, const uint8_t* record, uint32_t keep,
                            const ValueText& url, uint8_t** rebuilt) {
  uint32_t exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, record, keep, url.bytes, url.length, true, rebuilt, &exact))
    return status;
  out->length = exact - 1;
  WriteWord(*rebuilt + 2, uint16_t(out->length));
  return 0;
}

// A hotspot's formula as its value: evaluated on the item's formula note
// when there is one, else its text.
std::string FormulaName(rtaction_info* c, const uint8_t* formula, uint32_t length) {
  KavelRTItem* item = c->chunk->Item;
  if (item->EvalNoteHandle) {
    uint16_t type = 0;
    char name[kComputedNameSize] = "";
    (void)EvaluateFormulaToText(  // a formula that fails leaves the empty name
        c->session, item->EvalNoteHandle, reinterpret_cast<const char*>(formula), uint16_t(length), 0, &type, name,
        kComputedNameSize, 0, 0, 1);
    return name;
  }
  static constexpr char kPrefix[] = "Formula: ";
  char formula_text[kScratchTextSize];
  if (FormulaText(formula, length, formula_text, kScratchTextSize - (sizeof kPrefix - 1))) return "[Formula]";
  // The formula text is cut to what a short answer holds after the prefix.
  return std::string(kPrefix) + formula_text;
}

}  // namespace

[[nodiscard]] plat::STATUS ReadLinkValue(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  bool answered = false;
  if (c->number1 == kPropertyLinkURL) {
    if (plat::STATUS status = AnswerURL(record, s, length, c, &answered)) return status;
  } else if (s == kSigDocLinkIndexed || s == kSigDocLinkInline) {
    answered = AnswerDocLink(record, s, length, c);
  } else if (IsResource(s)) {
    const ResourceParts p = ReadResource(record, length);
    answered = p.type == resource_ref::kTypeNoteLink && AnswerLinkResource(p, c);
  }
  if (answered) c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetLinkURL(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (c->number1 != kPropertyLinkURL) return 0;
  ValueText url;
  if (plat::STATUS status = TakeValueText(c, &url)) return status;
  uint8_t* rebuilt = nullptr;
  if (IsUrlHotspot(record, s, length)) {
    if (plat::STATUS status = RebuildWithURL(c, out, record, kHotspotData, url, &rebuilt)) return status;
    WriteWord(rebuilt + kHotspotDataLength, uint16_t(url.length));
  } else if (IsResource(s) && length >= resource_ref::kTexts) {
    const ResourceParts p = ReadResource(record, length);
    if (p.type != resource_ref::kTypeURL) return 0;
    const uint32_t keep = resource_ref::kTexts + p.hint.length + p.popup.length;
    if (plat::STATUS status = RebuildWithURL(c, out, record, keep, url, &rebuilt)) return status;
    WriteWord(rebuilt + resource_ref::kNameLength, uint16_t(url.length));
    WriteWord(rebuilt + resource_ref::kServerHintLength, uint16_t(p.hint.length));
    WriteWord(rebuilt + resource_ref::kFileHintLength, uint16_t(p.popup.length));
    // The new URL is plain text, whatever the old one was.
    WriteDword(rebuilt + resource_ref::kFlags, p.flags & ~resource_ref::kNameIsFormula);
  } else {
    return 0;
  }
  c->done = 1;
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadEventScript(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  const bool client = c->action_code == kActionClientJavaScriptRead;
  const uint16_t signature = client ? kSigCommonBlobPart : kSigBlobPart;
  const uint16_t kind = client ? kSigCommonEvent : kSigScriptEvent;
  if (c->done || s != signature || RecordWord(record, length, kBlobPartOwner) != kind) return 0;
  uint32_t at = kBlobPartData;
  const Bytes script = Take(record, length, &at, RecordWord(record, length, kBlobPartLength));
  AnswerLongText(c, script.data, script.length);
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadResourceName(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  AnswerText* text = &c->answer->first;
  if (s == kSigResourceFF71) {
    const ResourceParts p = ReadResource(record, length);
    if (p.type != resource_ref::kTypeNamedElement) return 0;
    AnswerShortText(text, p.main.data, p.main.length);
    c->done = 1;
    return 0;
  }
  if (!IsHotspotBeginSignature(s) || length <= kHotspotData) return 0;
  const uint32_t stated = RecordWord(record, length, kHotspotDataLength);
  const uint32_t n = stated < length - kHotspotData ? stated : length - kHotspotData;
  if (!n) return 0;
  if (c->number1 == kPropertySubformName && RecordWord(record, length, kHotspotKind) != hotspot_begin::kSubform)
    return 0;
  if (RecordDword(record, length, kHotspotFlags) & hotspot_begin::kFormula)
    text->Put(FormulaName(c, record + kHotspotData, n));
  else
    AnswerShortText(text, record + kHotspotData, n);
  if (!text->text.empty() && text->text[0]) c->done = 1;
  return 0;
}
