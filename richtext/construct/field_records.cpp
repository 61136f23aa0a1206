// Field records: one field written from the chunk context's five field
// blocks, under a name unique on the note, with its font and events.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/field_build.h"
#include "richtext/construct/field_definition.h"
#include "richtext/construct/field_events.h"
#include "format/field_layout.h"
#include "richtext/construct/field_names.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "platform/charset.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

enum class Naming { kAdd, kCopy, kRaw, kModify };

Naming NamingOf(const char* mode) {
  if (EqualsNoCase(mode, "Modify")) return Naming::kModify;
  if (EqualsNoCase(mode, "Raw")) return Naming::kRaw;
  if (EqualsNoCase(mode, "Copy")) return Naming::kCopy;
  return Naming::kAdd;
}

uint8_t* Block(const ChunkContext* context, int which) {
  return reinterpret_cast<uint8_t*>(context->FieldBuffers[which]);
}

// The record a block holds: its length when its signature is the expected
// one and its length one a record may have, else 0.
uint32_t HeldLength(const uint8_t* block, uint16_t signature) {
  if (!block || GetWord(block, 0) != signature) return 0;
  const uint32_t length = GetWord(block, 2);
  return length >= 4 && length <= RecordLengthLimit() ? length : 0;
}

// The record of one block (its length as HeldLength reads it, 0 for none)
// with the block grown to hold it and the byte that pads it; a block that
// moves is read at its new place.
[[nodiscard]] plat::STATUS HeldRecord(ChunkContext* context, int which, uint16_t signature, uint8_t** record,
                                      uint32_t* length) {
  *length = HeldLength(Block(context, which), signature);
  if (*length)
    if (plat::STATUS status = ReserveFieldBlock(context, which, *length + 1)) return status;
  *record = Block(context, which);
  return 0;
}

// Where the parts of a CDFIELD stand; false when its lengths do not add up.
struct FieldParts {
  uint32_t name_at;
  uint32_t name_length;
  uint32_t tail_length;  // description and choices
};
bool ReadFieldParts(const uint8_t* field, uint32_t length, FieldParts* parts) {
  if (length < cdfield::kFixed) return false;
  const uint32_t formulas = GetWord(field, cdfield::kDefaultLength) + GetWord(field, cdfield::kTranslationLength) +
                            GetWord(field, cdfield::kValidationLength);
  parts->name_at = cdfield::kFixed + formulas;
  parts->name_length = GetWord(field, cdfield::kNameLength);
  parts->tail_length = GetWord(field, cdfield::kDescriptionLength) + GetWord(field, cdfield::kChoicesLength);
  return uint64_t(parts->name_at) + parts->name_length + parts->tail_length <= length;
}

// Puts a new name into the CDFIELD: the description and choices move to
// follow it and the lengths change by the difference.
[[nodiscard]] plat::STATUS RenameField(ChunkContext* context, const FieldParts& parts, const std::string& name) {
  const uint32_t length = parts.name_at + uint32_t(name.size()) + parts.tail_length;
  if (length > RecordLengthLimit()) return kStatusBadInput;
  if (plat::STATUS status = ReserveFieldBlock(context, kFieldBlockField, length + 1)) return status;
  uint8_t* field = Block(context, kFieldBlockField);
  uint8_t* tail = field + parts.name_at + parts.name_length;
  std::memmove(field + parts.name_at + name.size(), tail, parts.tail_length);
  std::memcpy(field + parts.name_at, name.data(), name.size());
  PutWord(field, cdfield::kNameLength, uint16_t(name.size()));
  PutWord(field, 2, uint16_t(length));
  return 0;
}

void ApplyFieldFont(rtaction_info* c, const char* font_spec, uint8_t* field) {
  if (!font_spec) return;
  KavelRTItem* item = c->chunk->Item;
  const uint32_t font_id = ReadDword(item->Backend->TextTemplate + 4);
  PutDword(field, cdfield::kFontId, *font_spec ? FontIdWithSpec(item, font_spec, font_id) : font_id);
}

struct FieldWrite {
  rtaction_info* c;
  ChunkContext* context;
  Naming naming;
  std::string name;       // as given, cut to 63 characters
  std::string final_name;
  FieldEvents events;
};

// The name the field is written under; the note is only read here.
[[nodiscard]] plat::STATUS ChooseName(FieldWrite& w, const char* field_name, const uint8_t* field, const FieldParts& parts) {
  if (field_name) w.name = field_name;
  else w.name.assign(reinterpret_cast<const char*>(field) + parts.name_at, parts.name_length);
  // Field names hold at most 63 bytes: a longer one is cut between two
  // characters.
  if (w.name.size() > kFieldNameMax) w.name.resize(plat::WholeCharacterLength(plat::CS_LMBCS, w.name, kFieldNameMax));
  if (w.name.empty()) return kStatusBadInput;
  w.final_name = w.name;
  if (w.naming == Naming::kModify || w.naming == Naming::kRaw) return 0;
  return FreeFieldName(w.c->chunk->Item->Handle, w.name, &w.final_name);
}

[[nodiscard]] plat::STATUS WriteLeadingRecords(FieldWrite& w) {
  cdwriter_info* writer = &w.c->writer;
  static const struct {
    int block;
    uint16_t signature;
  } kLeading[] = {{kFieldBlockControl, kSigFieldFFF7},
                  {kFieldBlockExtension2, kSigFieldFFFE},
                  {kFieldBlockExtension, kSigFieldFFB0}};
  for (const auto& l : kLeading) {
    uint8_t* block = nullptr;
    uint32_t length = 0;
    if (plat::STATUS status = HeldRecord(w.context, l.block, l.signature, &block, &length)) return status;
    if (length)
      if (plat::STATUS status = WriteEvenRecord(block, l.signature, length, false, writer)) return status;
  }
  return 0;
}

// The CDFIELD under its final name and font, padded to an even length.
[[nodiscard]] plat::STATUS WriteFieldRecord(FieldWrite& w, const FieldParts& parts, const char* font_spec) {
  const uint8_t* held_field = Block(w.context, kFieldBlockField);
  const std::string held(reinterpret_cast<const char*>(held_field) + parts.name_at, parts.name_length);
  if (w.naming != Naming::kModify && w.final_name != held)
    if (plat::STATUS status = RenameField(w.context, parts, w.final_name)) return status;
  uint8_t* field = Block(w.context, kFieldBlockField);
  ApplyFieldFont(w.c, font_spec, field);
  return WriteEvenRecord(field, kSigField, GetWord(field, 2), true, &w.c->writer);
}

[[nodiscard]] plat::STATUS WriteAttributes(FieldWrite& w) {
  uint8_t* attributes = nullptr;
  uint32_t length = 0;
  if (plat::STATUS status = HeldRecord(w.context, kFieldBlockAttributes, kSigHtmlAttributes, &attributes, &length))
    return status;
  return length ? WriteEvenRecord(attributes, kSigHtmlAttributes, length, true, &w.c->writer) : 0;
}

// The empty text after a new field carries the item's default font. A
// field rewritten in place keeps what followed it: another empty text
// there would grow the item by one with every rewrite.
[[nodiscard]] plat::STATUS WriteTrailingText(FieldWrite& w) {
  if (w.naming == Naming::kModify) return 0;
  return AppendCDText("", 0, w.c->chunk->Item->Backend->TextTemplate, &w.c->writer);
}

// What the field changes on the note, once its records are written.
[[nodiscard]] plat::STATUS UpdateNote(FieldWrite& w) {
  const plat::NOTEHANDLE note = w.c->chunk->Item->Handle;
  if (w.naming != Naming::kModify)
    if (plat::STATUS status = RegisterFieldName(note, w.final_name)) return status;
  if (!w.events.script.empty())
    if (plat::STATUS status = StoreFieldScriptItems(note, w.final_name, w.events.script)) return status;
  return 0;
}

[[nodiscard]] plat::STATUS WriteField(FieldWrite& w, const char* field_name, const char* font_spec, bool begin_end) {
  uint8_t* field = nullptr;
  uint32_t field_length = 0;
  if (plat::STATUS status = HeldRecord(w.context, kFieldBlockField, kSigField, &field, &field_length)) return status;
  FieldParts parts{};
  if (!field_length || !ReadFieldParts(field, field_length, &parts)) return kStatusBadInput;
  if (plat::STATUS status = ChooseName(w, field_name, field, parts)) return status;
  if (plat::STATUS status = ReadFieldEvents(w.c->chunk, &w.events)) return status;
  const bool control = HeldLength(Block(w.context, kFieldBlockControl), kSigFieldFFF7) != 0;
  const uint16_t frame = control ? kSigFieldFFF7 : kSigField;
  cdwriter_info* writer = &w.c->writer;
  if (begin_end)
    if (plat::STATUS status = AppendCDBegin(frame, 0, writer)) return status;
  if (plat::STATUS status = WriteLeadingRecords(w)) return status;
  if (plat::STATUS status = WriteFieldRecord(w, parts, font_spec)) return status;
  if (plat::STATUS status = WriteFieldJavaScript(w.c->session, w.events, writer)) return status;
  // A rewritten field keeps its own events unless the chunk gives it others.
  if (w.events.javascript.empty())
    if (plat::STATUS status = WriteTakenEvents(w.c, writer)) return status;
  if (plat::STATUS status = WriteAttributes(w)) return status;
  if (begin_end) {
    if (plat::STATUS status = AppendCDEnd(frame, 0, writer)) return status;
    if (plat::STATUS status = WriteTrailingText(w)) return status;
  }
  return UpdateNote(w);
}

}  // namespace

[[nodiscard]] plat::STATUS AppendFieldRecords(const char* field_name, const char* font_spec, int32_t begin_end,
                                const char* mode, rtaction_info* c) {
  if (!c || !c->chunk || !c->chunk->Context || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  FieldWrite w{c, c->chunk->Context, NamingOf(mode), {}, {}, {}};
  return WriteField(w, field_name, font_spec, begin_end != 0);
}
