// The HTML attribute values of an element, a table or a cell, read and
// written in their attributes record (0xFF7A; 0xFF7B for a cell).
#include <cstring>

#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_structure.h"
#include "richtext/engine/action_value_helpers.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

namespace ha = html_attributes;

constexpr int32_t kScopeElement = 0;
constexpr int32_t kScopeTable = 1;
constexpr int32_t kScopeCell = 2;

// Where the text of an attribute kind stands among the six texts (ID,
// CLASS, STYLE, TITLE, OTHER, NAME): NAME 1, ID 2, CLASS 3, STYLE 4,
// TITLE 5, anything else OTHER.
int TextIndexOf(int32_t kind) {
  switch (kind) {
    case 1: return 5;
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return 4;
  }
}

struct AttributeText {
  uint32_t word;    // offset of its length word
  uint32_t at;      // offset of the text
  uint32_t length;  // its length
};

// The selected text of an attributes record; false when the record's
// lengths run beyond it.
bool SelectText(const uint8_t* record, uint32_t length, int32_t kind, AttributeText* text) {
  if (length < ha::kHead) return false;
  const int index = TextIndexOf(kind);
  uint32_t at = ha::kHead, total = 0;
  for (int i = 0; i < ha::kCount; ++i) total += ReadWord(record + ha::kLengths + 2 * i);
  for (int i = 0; i < index; ++i) at += ReadWord(record + ha::kLengths + 2 * i);
  text->word = ha::kLengths + 2 * uint32_t(index);
  text->at = at;
  text->length = ReadWord(record + text->word);
  return ha::kHead + total <= length;
}

bool IsAttributesRecord(uint16_t signature) {
  return signature == kSigHtmlAttributes || signature == kSigCellHtmlAttributes;
}

[[nodiscard]] plat::STATUS GetHTMLValue(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (!IsAttributesRecord(signature)) return 0;
  c->done = 1;
  AttributeText text{};
  const int32_t kind = c->number1;
  if (!SelectText(record, length, kind, &text) || !text.length) return 0;
  AnswerLongText(c, record + text.at, text.length);
  return 0;
}

bool IsScopeRecord(uint16_t signature, int32_t scope) {
  if (signature == kSigHtmlAttributes) return scope == kScopeElement || scope == kScopeTable;
  if (signature == kSigCellHtmlAttributes) return scope == kScopeElement || scope == kScopeCell;
  return false;
}

uint32_t NewValueLength(const rtaction_info* c) {
  const char* value = c->text2;
  return value ? uint32_t(std::strlen(value)) : 0;
}

// The record with the selected text replaced by the value: in place when
// the lengths agree, else rebuilt with its length rounded up to even.
[[nodiscard]] plat::STATUS ReplaceText(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  AttributeText text{};
  if (!SelectText(record, length, c->number1, &text)) return kStatusBadInput;
  const char* value = c->text2 ? c->text2 : "";
  const uint32_t value_length = NewValueLength(c);
  const uint32_t after = text.at + text.length;
  const uint32_t exact = length - text.length + value_length;
  const uint32_t total = exact + (exact & 1);
  if (total > 0xFFFF || value_length > 0xFFFF) return kStatusBadArgument;
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, total, 1));
  if (!block) return kStatusOutOfMemory;
  std::memcpy(block, record, text.at);
  std::memcpy(block + text.at, value, value_length);
  std::memcpy(block + text.at + value_length, record + after, length - after);
  if (value_length != text.length) WriteWord(block + kRecordLengthField, uint16_t(total));
  WriteWord(block + text.word, uint16_t(value_length));
  out->data = block;
  out->length = total;
  out->replacement = block;
  MarkItemModified(c);
  return 0;
}

// A new attributes record of the scope holding the value.
[[nodiscard]] plat::STATUS WriteNewAttributes(rtaction_info* c, int32_t scope) {
  const uint32_t value_length = NewValueLength(c);
  const uint32_t total = (ha::kHead + value_length + 1) & ~1u;
  if (total > 0xFFFF) return kStatusBadArgument;
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, total, 1));
  if (!block) return kStatusOutOfMemory;
  const uint16_t signature = scope == kScopeCell ? kSigCellHtmlAttributes : kSigHtmlAttributes;
  WriteWord(block, signature);
  WriteWord(block + kRecordLengthField, uint16_t(total));
  AttributeText text{};
  SelectText(block, total, c->number1, &text);
  WriteWord(block + text.word, uint16_t(value_length));
  if (value_length) std::memcpy(block + ha::kHead, c->text2, value_length);
  const plat::STATUS status = AppendCDRecord(block, signature, total, &c->writer);
  TARNO_FREE(c->session, block);
  return status;
}

// A cell's new attributes record, closed by an END naming the table
// extension, before the current record.
[[nodiscard]] plat::STATUS InsertCellAttributes(rtaction_info* c) {
  plat::STATUS status = WriteNewAttributes(c, kScopeCell);
  if (!status) status = AppendCDEnd(kSigPreTable, 1, &c->writer);
  c->done = 0;
  MarkItemModified(c);
  return status;
}

// Whether the table extension at the node already has its attributes record
// behind it, within its group (it is then changed where it stands).
bool ExtensionHoldsAttributes(const cdrecord_info* node) {
  for (const cdrecord_info* n = node ? node->next : nullptr; n && n->record_length; n = n->next) {
    const uint16_t s = n->record_type;
    if (s == kSigHtmlAttributes) return true;
    if (IsTableBeginSignature(s) || IsTableCellSignature(s) || s == kSigPreTable) return false;
    if (IsEndRecord(s) && BegunSignature(n->data, n->record_length) == kSigPreTable) return false;
  }
  return false;
}

// A table's attributes stand right behind its extension record, inside the
// extension's BEGIN and END, where the table's properties are read from:
// the extension is written first, then the new attributes; an extension
// without a group of its own gets one around both.
[[nodiscard]] plat::STATUS InsertTableAttributes(const uint8_t* record, uint32_t length, rtaction_info* c,
                                                 ReemitRecord* out) {
  const bool grouped = c->begin_depth > 0 && c->begin_stack[c->begin_depth - 1] == kSigPreTable;
  plat::STATUS status = grouped ? 0 : AppendCDBegin(kSigPreTable, 1, &c->writer);
  if (!status) status = AppendCDRecord(record, kSigPreTable, length, &c->writer);
  if (!status) status = WriteNewAttributes(c, kScopeTable);
  if (!status && !grouped) status = AppendCDEnd(kSigPreTable, 1, &c->writer);
  out->length = 0;
  c->done = 0;
  MarkItemModified(c);
  return status;
}

[[nodiscard]] plat::STATUS SetHTMLValue(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                          ReemitRecord* out) {
  const int32_t scope = c->number2;
  if (IsScopeRecord(signature, scope)) {
    c->done = 1;
    return ReplaceText(record, length, c, out);
  }
  // A cell's attributes stand behind it: before the next cell or the table
  // end. The first cell of a table has no cell before it to take them.
  const int level = c->writer.table_level;
  const bool first_cell = level >= 0 && level < kWriterLevels && c->writer.awaiting_first_cell[level];
  const bool cell_place = (IsTableCellSignature(signature) && !first_cell) || IsTableEndSignature(signature);
  if (!c->done && scope == kScopeCell && cell_place) return InsertCellAttributes(c);
  if (!c->done && scope == kScopeTable && signature == kSigPreTable && !ExtensionHoldsAttributes(c->node))
    return InsertTableAttributes(record, length, c, out);
  if (IsTableBeginSignature(signature) && (scope == kScopeElement || scope == kScopeCell)) c->done = 0;
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformHtmlValueAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* c, ReemitRecord* out) {
  if (c->action_code == kActionGetHTMLValue) return GetHTMLValue(record, signature, length, c);
  return SetHTMLValue(record, signature, length, c, out);
}
