// Forms as the platform reads them (internal): the form of a note, the
// records of its body and the field records in it.
//
// A field record (signature 0xFF8A) has a 36-byte fixed part: flags (16-bit
// at 4), data type (6), list delimiters (8), number format (10, 4 bytes),
// time format (14, 4 bytes), font ID (18, 32-bit), the lengths of the
// default-value, input-translation and input-validation formulas (22, 24,
// 28), of the name (30), description (32) and choices (34); then the three
// compiled formulas, the name, the description and the choices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "format/record_signatures.h"
#include "platform/types.h"

namespace plat::form {


enum : uint16_t {
  kFieldReadWriters = 0x0001,
  kFieldEditable = 0x0002,
  kFieldNames = 0x0004,
  kFieldStore = 0x0008,
  kFieldReaders = 0x0010,
  kFieldComputed = 0x0100,
  kFieldProtected = 0x0400,
};

struct Field {
  uint16_t flags = 0;
  uint16_t data_type = 0;
  uint16_t list_delimiters = 0;
  uint32_t font_id = 0;
  std::string name;
  std::vector<uint8_t> default_formula;
  std::vector<uint8_t> translation_formula;
  std::vector<uint8_t> validation_formula;
};

// False when the record is shorter than its fixed part or its lengths say.
bool ParseField(const char* record, uint32_t length, Field* field);

// Opens the form of a note: the form named by its "Form" item, else the
// database's default form. ERR_NOTE_NOT_FOUND when there is none.
[[nodiscard]] STATUS OpenFormOf(NOTEHANDLE note, NOTEHANDLE* form);

// The records of every composite item of the name, joined (type words left
// out, each item's records as stored). ERR_ITEM_NOT_FOUND without one.
[[nodiscard]] STATUS CompositeRecords(NOTEHANDLE note, const char* name, std::string* records);

// The item flags a field's value is stored with.
uint16_t StoredItemFlags(uint16_t field_flags);

}  // namespace plat::form
