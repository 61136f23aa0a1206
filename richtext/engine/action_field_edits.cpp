// Fields removed by name pattern, and fields written anew from their
// records and the host's definition.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_structure.h"
#include "richtext/engine/group_end.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Field record (0xFF8A): the lengths of the three formulas and of the name,
// which follow the fixed part in that order.
constexpr uint32_t kFieldFormulaLengths[3] = {22, 24, 28};
constexpr uint32_t kFieldNameLength = 30;
constexpr uint32_t kFieldFixed = 36;
// Event (0xFFF9) and its code record (0xFFDC).
constexpr uint32_t kEventNumber = 8;
constexpr uint32_t kEventActionKind = 10;
constexpr uint16_t kEventJavaScript = 4;
constexpr uint32_t kCodeLength = 6;
constexpr uint32_t kCodeStart = 18;
constexpr uint32_t kEventTextMax = 65340;

bool IsFieldSignature(uint16_t s) {
  return s == kSigField || s == kSigFieldFFB0 || s == kSigFieldFFFE || s == kSigFieldFFF7;
}

bool NamesField(const uint8_t* record, uint16_t s, uint32_t length) {
  return (IsBeginRecord(s) || IsEndRecord(s)) && IsFieldSignature(BegunSignature(record, length));
}

bool NodeNamesField(const cdrecord_info* n) { return NamesField(n->data, n->record_type, n->record_length); }

// The field's name within its record; false when the lengths run beyond it.
bool FieldName(const cdrecord_info* field, const char** name, uint32_t* name_length) {
  const uint32_t length = field->record_length;
  if (length < kFieldFixed) return false;
  uint32_t at = kFieldFixed;
  for (uint32_t word : kFieldFormulaLengths) at += ReadWord(field->data + word);
  *name_length = ReadWord(field->data + kFieldNameLength);
  *name = reinterpret_cast<const char*>(field->data + at);
  return at + *name_length <= length;
}

// The pattern (number 1 bytes of text 1, or all of it) covers the whole name,
// compared without regard to case. A length that runs past the text's end
// takes the text up to its end.
bool NameMatches(const cdrecord_info* field, rtaction_info* c) {
  const char* pattern = c->text1;
  const uint32_t pattern_length =
      uint32_t(c->number1 > 0 ? strnlen(pattern, uint32_t(c->number1)) : std::strlen(pattern));
  const char* name = nullptr;
  uint32_t name_length = 0;
  if (!FieldName(field, &name, &name_length)) return false;
  if (name_length > kScratchTextSize - 1) name_length = kScratchTextSize - 1;
  const std::string copy(name, name_length);
  uint32_t match_length = 0;
  const int32_t at = FindTextPattern(copy.c_str(), name_length, pattern, pattern_length, 1, 0, 0, 0, 0, &match_length,
                                     nullptr);
  return at >= 0 && match_length == name_length;
}

// The END that closes the field group begun at the node (the groups begun
// inside it counted); null when none does.
cdrecord_info* BegunFieldEnd(cdrecord_info* node) {
  auto* end = const_cast<cdrecord_info*>(ClosingEnd(node));
  return end && NodeNamesField(end) ? end : nullptr;
}

// The field record of the field that starts at the node: within its group
// when a BEGIN starts it, else among the field's own records that follow.
cdrecord_info* FieldRecordFrom(cdrecord_info* node) {
  const cdrecord_info* end = IsBeginRecord(node->record_type) ? BegunFieldEnd(node) : nullptr;
  for (cdrecord_info* n = node; n && n->record_length; n = n->next) {
    if (n->record_type == kSigField) return n;
    if (n == end || (!end && !IsFieldSignature(n->record_type))) break;
  }
  return nullptr;
}

// The last record of the field that starts at the node: the END that
// closes a field begun by a BEGIN, else the field record; null when a
// BEGIN has no such END (the field is then left as it is).
cdrecord_info* FieldGroupEnd(cdrecord_info* node, cdrecord_info* field) {
  return IsBeginRecord(node->record_type) ? BegunFieldEnd(node) : field;
}

[[nodiscard]] plat::STATUS RemoveField(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                         ReemitRecord* out) {
  cdrecord_info* node = c->node;
  if (!node) return 0;
  if (node->flags & kNodeMarked) {
    out->length = 0;
    return 0;
  }
  const bool begins_field = IsBeginRecord(signature) && NamesField(record, signature, length);
  if (!IsFieldSignature(signature) && !begins_field) return 0;
  // A record of a field's BEGIN group: the group was judged at its BEGIN.
  if (!begins_field && c->begin_depth > 0 && IsFieldSignature(c->begin_stack[c->begin_depth - 1])) return 0;
  cdrecord_info* field = FieldRecordFrom(node);
  if (!field) return 0;
  if (c->text1 && !NameMatches(field, c)) return 0;
  cdrecord_info* last = FieldGroupEnd(node, field);
  if (!last) return 0;
  out->length = 0;
  for (cdrecord_info* n = node; n != last && n->next; n = n->next) n->next->flags = uint16_t(n->next->flags | kNodeMarked);
  return 0;
}

// ---- UserModifyField

const char* EventName(uint16_t number) {
  static const char* const kNames[] = {"OnClick",   "OnDblClick", "OnMouseDown", "OnMouseUp", "OnMouseOver",
                                       "OnMouseMove", "OnMouseOut", "OnKeyPress", "OnKeyDown", "OnKeyUp",
                                       "OnFocus",   "OnBlur",     "OnLoad",      "OnUnload",  "Header",
                                       "OnSubmit",  "OnReset",    "OnChange",    "OnError",   "OnHelp",
                                       "OnSelect"};
  return number >= 1 && number <= 21 ? kNames[number - 1] : "UNDEFINED_EVENT";
}

// "JavaScript:" + the event's name + ":" + its code, as the long answer.
void TakeJavaScriptEvent(const cdrecord_info* event, const cdrecord_info* code, AnswerText* answer) {
  const uint16_t number = RecordWord(event->data, event->record_length, kEventNumber);
  std::string text = std::string("JavaScript:") + EventName(number) + ":";
  const uint32_t head = uint32_t(text.size());
  uint32_t code_length = RecordWord(code->data, code->record_length, kCodeLength);
  if (kCodeStart + code_length > code->record_length)
    code_length = code->record_length > kCodeStart ? code->record_length - kCodeStart : 0;
  if (head + code_length > kEventTextMax) code_length = kEventTextMax - head;
  text.append(reinterpret_cast<const char*>(code->data + kCodeStart), code_length);
  answer->Put(text);
}

void TakeFieldEvents(const cdrecord_info* field, AnswerText* answer) {
  for (const cdrecord_info* n = field->next; n && n->record_type == kSigScriptEvent; n = n->next) {
    const cdrecord_info* code = n->next;
    if (RecordWord(n->data, n->record_length, kEventActionKind) != kEventJavaScript) continue;
    if (code && code->record_type == kSigBlobPart) TakeJavaScriptEvent(n, code, answer);
  }
}

// Which field buffer a record of the field goes to; -1 for none.
int FieldBufferOf(uint16_t signature) {
  switch (signature) {
    case kSigField: return 0;
    case kSigFieldFFB0: return 1;
    case kSigFieldFFFE: return 2;
    case kSigFieldFFF7: return 3;
    case kSigHtmlAttributes: return 4;
    default: return -1;
  }
}

bool CopyIntoFieldBuffer(const uint8_t* record, uint16_t signature, uint32_t length, ChunkContext* context) {
  const int index = FieldBufferOf(signature);
  if (index < 0 || !context || !context->FieldBuffers[index] || length > kSegmentSize) return false;
  // Room for the record and the byte the writer pads an odd one with.
  if (ReserveFieldBlock(context, index, std::min(length + 1, kSegmentSize))) return false;
  std::memcpy(context->FieldBuffers[index], record, length);
  return true;
}

// The field buffers take the extensions, the embedded control and the
// attributes of the group being rewritten, also those after its field
// record, before the field is written; nothing of an earlier field stays.
void TakeGroupRecords(const cdrecord_info* first, const cdrecord_info* last, ChunkContext* context) {
  if (!context) return;
  for (int i = 1; i < kFieldBufferCount; ++i)
    if (context->FieldBuffers[i]) std::memset(context->FieldBuffers[i], 0, 4);
  for (const cdrecord_info* n = first; n; n = n->next) {
    if (FieldBufferOf(n->record_type) > 0)
      (void)CopyIntoFieldBuffer(n->data, n->record_type, n->record_length, context);  // one too long is left out
    if (n == last) break;
  }
}

bool IsEventOrCode(uint16_t signature) { return signature == kSigScriptEvent || signature == kSigBlobPart; }

// The events right after the field record are the field's, also after a
// field without a group: the new field is written with them (or with those
// the chunk gives in their place), so they are not left behind it as well.
void TakeFieldEventRecords(const cdrecord_info* field, rtaction_info* c) {
  c->field_events_first = c->field_events_last = nullptr;
  for (const cdrecord_info* n = field->next; n && IsEventOrCode(n->record_type); n = n->next) {
    if (!c->field_events_first) c->field_events_first = n;
    c->field_events_last = n;
  }
  if (c->field_events_last && c->field_events_last->record_number > c->field_rewritten_through)
    c->field_rewritten_through = c->field_events_last->record_number;
}

bool IsTakenEventRecord(const cdrecord_info* node, const rtaction_info* c) {
  return c->field_events_first && node->record_number >= c->field_events_first->record_number &&
         node->record_number <= c->field_events_last->record_number;
}

// Whether the record begins a field's records: a field record, one of its
// extensions, or a BEGIN naming one of them.
bool StartsFieldGroup(const uint8_t* record, uint16_t signature, uint32_t length) {
  return IsFieldSignature(signature) || (IsBeginRecord(signature) && NamesField(record, signature, length));
}

// A field's records are judged once, at the first of them: those of a field
// that the name pattern does not cover (or whose group has no end) are left
// as they are; those of a covered field make up the group being rewritten.
void JudgeFieldGroup(cdrecord_info* node, rtaction_info* c) {
  cdrecord_info* field = FieldRecordFrom(node);
  cdrecord_info* last = field ? FieldGroupEnd(node, field) : nullptr;
  if (!field || !last || (c->text1 && !NameMatches(field, c))) {
    c->field_kept_through = last ? last->record_number : node->record_number;
    return;
  }
  c->field_rewritten_through = last->record_number;
  TakeGroupRecords(node, last, c->chunk->Context);
  TakeFieldEventRecords(field, c);
}

[[nodiscard]] plat::STATUS ModifyField(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                         ReemitRecord* out) {
  KavelRTChunk* chunk = c->chunk;
  cdrecord_info* node = c->node;
  if (chunk->EventRetShort2 || !node) return 0;
  if (StartsFieldGroup(record, signature, length) && node->record_number > c->field_kept_through &&
      node->record_number > c->field_rewritten_through)
    JudgeFieldGroup(node, c);
  // Records outside the group being rewritten (other fields, and attributes
  // that belong to a picture, a table or a layer) stay.
  if (node->record_number <= c->field_kept_through || node->record_number > c->field_rewritten_through) return 0;
  ChunkContext* context = chunk->Context;
  if (signature == kSigField) {
    if (!context || !context->FieldBuffers[0]) return 0;
    if (!CopyIntoFieldBuffer(record, signature, length, context)) return 0;
    chunk->EventRetShort1 = 0;
    TakeFieldEvents(node, &c->answer->returned);
    const char* definition = c->text1;
    const char* properties = c->text2;
    const plat::STATUS status = AppendFieldRecords(definition, properties, 1, "Modify", c);
    MarkItemModified(c);
    chunk->EventRetShort1 = 0;
    chunk->EventRetShort2 = 0;
    out->length = 0;
    return status;
  }
  if (IsTakenEventRecord(node, c)) {
    out->length = 0;
    return 0;
  }
  if (FieldBufferOf(signature) > 0 && CopyIntoFieldBuffer(record, signature, length, context)) {
    out->length = 0;
    return 0;
  }
  if (NamesField(record, signature, length)) out->length = 0;
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformFieldEdit(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  if (c->action_code == kActionRemoveFields) return RemoveField(record, signature, length, c, out);
  return ModifyField(record, signature, length, c, out);
}
