// The fields of a rendered note's form: keyword lists with the document's
// choices marked, and colour and time-zone controls with its value.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/rendered_fields.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/value_lists.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Field record (0xFF8A).
constexpr uint32_t kFieldFlags = 4;
constexpr uint32_t kFieldFont = 18;
constexpr uint32_t kFieldPartLengths[] = {22, 24, 28, 30, 32};
constexpr uint32_t kFieldListLength = 34;
constexpr uint32_t kFieldFixed = 36;
constexpr uint16_t kKeywordField = 0x0200;
constexpr uint16_t kCheckBoxes = 0x4000;
constexpr uint16_t kRadioButtons = 0x8000;
constexpr uint16_t kNotPlain = 0xC200;
// Field extension (0xFFB0).
constexpr uint32_t kExtensionFlags = 4;
constexpr uint32_t kExtensionFlags2 = 8;
constexpr uint32_t kFramed = 0x40000000;
constexpr uint32_t kFramedStyle = 0x80000000;
constexpr uint32_t kColourField = 0x00100000;
constexpr uint32_t kTimeZoneField = 0x00000800;
// Control (0xFFF7).
constexpr uint32_t kControlWidth = 10;
constexpr uint32_t kControlHeight = 12;
// Keyword list (0xFF8F).
constexpr uint32_t kKeywordFont = 4;
constexpr uint32_t kKeywordCount = 8;
constexpr uint32_t kKeywordFlags = 10;
constexpr uint32_t kKeywordMarks = 12;
constexpr uint16_t kControlButton = 35;
constexpr uint32_t kControlButtonStyle = 8;

struct FieldGroup {
  const cdrecord_info* field = nullptr;
  const cdrecord_info* control = nullptr;
  const cdrecord_info* extension = nullptr;
  const cdrecord_info* extension2 = nullptr;
  cdrecord_info* last = nullptr;
};

// Fields of a record, 0 past its end.
uint16_t WordIn(const uint8_t* record, uint32_t length, uint32_t at) {
  return at + 2 <= length ? ReadWord(record + at) : 0;
}
uint16_t Word(const cdrecord_info* n, uint32_t at) { return WordIn(n->data, n->record_length, at); }
uint32_t Dword(const cdrecord_info* n, uint32_t at) {
  return at + 4 <= n->record_length ? ReadDword(n->data + at) : 0;
}

bool Names(const cdrecord_info* n, uint16_t group_signature, uint16_t element) {
  return n->record_type == group_signature && Word(n, kGroupSignature) == element;
}

bool IsGroupRecord(const cdrecord_info* n) {
  const uint16_t s = n->record_type;
  return s == kSigBegin || s == kSigField || s == kSigFieldFFF7 || s == kSigFieldFFB0 || s == kSigFieldFFFE ||
         s == kSigHtmlAttributes;
}

// The field's group from the node on: its records up to the END that
// closes it, or the run of group records that follow one another.
FieldGroup CollectGroup(cdrecord_info* from) {
  FieldGroup g;
  for (cdrecord_info* n = from; n; n = n->next) {
    if (Names(n, kSigEnd, kSigField)) {
      g.last = n;
      break;
    }
    if (n->record_type == kSigParagraph || !IsGroupRecord(n)) break;
    g.last = n;
    if (n->record_type == kSigField) g.field = n;
    if (n->record_type == kSigFieldFFF7) g.control = n;
    if (n->record_type == kSigFieldFFB0) g.extension = n;
    if (n->record_type == kSigFieldFFFE) g.extension2 = n;
  }
  return g;
}

// A field record whose group began with a BEGIN: rendered at that BEGIN.
bool RenderedAtBegin(const cdrecord_info* node) {
  if (node->record_type != kSigField) return false;
  for (const cdrecord_info* n = node->prev; n && IsGroupRecord(n); n = n->prev)
    if (Names(n, kSigBegin, kSigField)) return true;
  return false;
}

struct Rendering {
  rtaction_info* c;
  FieldGroup group;
  uint16_t flags;        // of the field record
  uint32_t style;        // first flags of the extension
  uint32_t kinds;        // second flags of the extension
  std::vector<uint8_t> keywords;
  std::string value;  // the document's value of the field as text
};

const char* ValueText(const Rendering& r) { return r.value.c_str(); }
uint16_t ValueLength(const Rendering& r) { return uint16_t(r.value.size()); }
// The value text is also the operation's long answer: the last field's
// value stays for the caller unless its marks or control took it.
void SetValueText(Rendering& r, std::string text) {
  r.value = std::move(text);
  AnswerActionText(r.c, r.value);
}
void ClearValueText(Rendering& r) { SetValueText(r, {}); }

uint16_t KeywordFlags(const Rendering& r) {
  uint16_t flags = (r.flags & kRadioButtons) ? 0x0001 : 0;
  flags |= (r.style & kFramedStyle) ? 0x0010 : uint16_t(((r.style >> 28) & 3) << 4);
  flags |= uint16_t(((r.style >> 25) & 7) << 1);
  return flags;
}

// A choice is marked when its alias (after its first "|", else the whole
// text) is one item of the document's value: parted by commas or by the
// field's own separator.
void MarkChoices(const uint8_t* list, uint32_t list_length, uint8_t* marks, const Rendering& r) {
  if (list_length < 2) return;
  const uint16_t n = ReadWord(list);
  uint32_t text_at = 2 + 2u * n;
  for (uint16_t i = 0; i < n && 2 + 2u * i + 2 <= list_length; ++i) {
    const uint16_t length = ReadWord(list + 2 + 2 * i);
    if (text_at + length > list_length) break;
    const char* choice = reinterpret_cast<const char*>(list + text_at);
    const char* bar = static_cast<const char*>(std::memchr(choice, '|', length));
    const char* alias = bar ? bar + 1 : choice;
    const uint16_t alias_length = uint16_t(length - (alias - choice));
    marks[i] = IsItemOfFieldValue(r.group.field, ValueText(r), ValueLength(r), alias, alias_length) ? '1' : '0';
    text_at += length;
  }
}

// The keyword record's head and marks for n choices, the list behind them;
// 1033 for a record longer than one record may be (its length word would
// not hold it), 1027 for a list that does not hold its n choices.
[[nodiscard]] plat::STATUS LayOutKeywords(Rendering& r, uint16_t n, const uint8_t* list, uint32_t list_length,
                                          uint32_t length) {
  if (length > kLongestConvertible) return kStatusBufferTooSmall;
  // The list must hold the choices it counts: a record naming more would be
  // read past its end by whoever reads it.
  std::vector<std::string_view> choices;
  if (!plat::store::ParseTextList(list, list_length, &choices) || choices.size() != n) return kStatusBadStructure;
  r.keywords.assign(length > kKeywordMarks + n + list_length ? length : kKeywordMarks + n + list_length, 0);
  uint8_t* k = r.keywords.data();
  WriteWord(k, kSigKeywordChoices);
  WriteWord(k + kRecordLengthField, uint16_t(length));
  std::memcpy(k + kKeywordFont, r.group.field->data + kFieldFont, 4);
  WriteWord(k + kKeywordCount, n);
  WriteWord(k + kKeywordFlags, KeywordFlags(r));
  std::memcpy(k + kKeywordMarks + n, list, list_length);
  MarkChoices(list, list_length, k + kKeywordMarks, r);
  return 0;
}

// The choices the field's keyword formula computes on the document; a
// result that is no text list is one choice, the value itself, marked.
[[nodiscard]] plat::STATUS ComputedKeywords(Rendering& r, const uint8_t* formula, uint32_t formula_length) {
  plat::FORMULAHANDLE compute = 0;
  plat::FormulaResult result{};
  plat::STATUS status = plat::FormulaComputeStart(formula, formula_length, &compute);
  if (!status) {
    status = plat::FormulaComputeEvaluate(compute, r.c->session->Globals->lookup_note, &result);
    plat::FormulaComputeEnd(compute);
  }
  if (status) return status;
  const auto* value = static_cast<const uint8_t*>(result.value ? plat::MemLock(result.value) : nullptr);
  if (value && result.type == plat::TYPE_TEXT_LIST && !result.is_error && result.length >= 4) {
    const uint16_t n = ReadWord(value + 2);
    status = LayOutKeywords(r, n, value + 2, result.length - 2, result.length + n + 10);
  } else {
    std::vector<uint8_t> one(4 + ValueLength(r));
    WriteWord(one.data(), 1);
    WriteWord(one.data() + 2, ValueLength(r));
    std::memcpy(one.data() + 4, ValueText(r), ValueLength(r));
    status = LayOutKeywords(r, 1, one.data(), uint32_t(one.size()), ValueLength(r) + 17u);
    if (!status) r.keywords[kKeywordMarks] = '1';
  }
  if (value) plat::MemUnlock(result.value);
  if (result.value) plat::MemFree(result.value);
  return status;
}

[[nodiscard]] plat::STATUS WriteKeywordList(Rendering& r) {
  const cdrecord_info* field = r.group.field;
  uint32_t at = kFieldFixed;
  for (uint32_t offset : kFieldPartLengths) at += Word(field, offset);
  const uint32_t list_length = Word(field, kFieldListLength);
  if (!list_length) return 0;
  if (at + list_length > field->record_length || list_length < 2) return kStatusBadStructure;
  const uint8_t* list = field->data + at;
  const uint16_t n = ReadWord(list);
  const plat::STATUS laid = n ? LayOutKeywords(r, n, list, list_length, n + list_length + 14u)
                              : ComputedKeywords(r, list + 2, list_length - 2);
  if (laid) return laid;
  const uint32_t length = ReadWord(r.keywords.data() + kRecordLengthField);
  r.keywords.resize(length + (length & 1), 0);
  ClearValueText(r);
  return AppendCDRecord(r.keywords.data(), kSigKeywordChoices, length + (length & 1), &r.c->writer);
}

bool RendersKeywords(const Rendering& r) {
  if (!(r.flags & kKeywordField) || !r.group.extension) return false;
  const bool both_styles = (r.flags & kRadioButtons) && (r.flags & kCheckBoxes);
  return (r.style & kFramed) || !both_styles;
}

[[nodiscard]] plat::STATUS RenderKeywords(Rendering& r) {
  const bool framed = (r.style & kFramed) != 0;
  if (framed)
    if (plat::STATUS status = AppendKeywordFrameBegin(&r.c->writer)) return status;
  if (plat::STATUS status = WriteKeywordList(r)) return status;
  return framed ? AppendKeywordFrameEnd(r.c, r.group.control, placeholder::kKeywordFrameFlags, 1) : 0;
}

// A colour or time-zone control with the document's value.
[[nodiscard]] plat::STATUS RenderControl(Rendering& r) {
  if ((r.flags & kNotPlain) || !r.group.extension) return 0;
  char properties[96];
  if (r.kinds & kColourField) {
    if (const cdrecord_info* control = r.group.control) {
      uint16_t height = Word(control, kControlHeight);
      if (height > 360) height = uint16_t(height - 60);
      std::snprintf(properties, sizeof properties, "ColorCtl='yes' CtlWidth='%d' CtlHeight='%d'",
                    int(Word(control, kControlWidth)), int(height));
    } else {
      std::snprintf(properties, sizeof properties, "ColorCtl='yes' CtlWidth='1440' CtlHeight='360'");
    }
  } else if (r.kinds & kTimeZoneField) {
    std::snprintf(properties, sizeof properties, "TimeZoneCtl='yes'");
  } else {
    return 0;
  }
  const plat::STATUS status = CreateButton(kControlButton, kControlButtonStyle, ValueText(r), ValueLength(r),
                                           properties, uint16_t(std::strlen(properties)),
                                           std::string_view(ValueText(r), ValueLength(r)), r.c);
  ClearValueText(r);
  return status;
}

[[nodiscard]] plat::STATUS RenderField(Rendering& r) {
  RAZAviZiredod* session = r.c->session;
  std::string value;
  const plat::STATUS status =
      FormatItemValue(session, 0, session->Globals->lookup_note, r.group.field, r.group.extension, 1, &value);
  SetValueText(r, std::move(value));
  if (status) return status;
  if (r.group.extension) {
    r.style = Dword(r.group.extension, kExtensionFlags);
    r.kinds = Dword(r.group.extension, kExtensionFlags2);
  }
  r.flags = Word(r.group.field, kFieldFlags);
  return RendersKeywords(r) ? RenderKeywords(r) : RenderControl(r);
}

bool StartsField(const uint8_t* record, uint16_t signature, uint32_t length) {
  return signature == kSigField || (signature == kSigBegin && WordIn(record, length, kGroupSignature) == kSigField);
}

}  // namespace

[[nodiscard]] plat::STATUS RenderNoteField(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                             bool* pass_over) {
  *pass_over = false;
  if (!c || !c->node || !c->session || !StartsField(record, signature, length)) return 0;
  Rendering r{c, CollectGroup(c->node), 0, 0, 0, {}, {}};
  const cdrecord_info* before = c->node->prev;
  if (before && Names(before, kSigEnd, kSigSectionTitle)) {
    if (r.group.last) c->node = r.group.last;
    *pass_over = true;
    return 0;
  }
  if (!r.group.field || RenderedAtBegin(c->node)) return 0;
  if (r.group.field->record_length < kFieldFixed) return 0;
  return RenderField(r);
}
