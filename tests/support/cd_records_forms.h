// Builders of the records of form fields: a field with its name and
// keyword list, a keyword record with its chosen choices, and the control
// record of an embedded control (canonical layout, as cd_records.h builds
// the others).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cd_records.h"

namespace testsupport {

// A field record 0xFF8A: flags, data type, the name and, for a keyword
// field, its keyword list (count, lengths, texts); no formulas and no
// description.
Bytes NamedFieldRecord(uint16_t flags, uint16_t data_type, const std::string& name,
                       const std::vector<std::string>& keywords = {});

// A keyword record 0xFF8F: a font, the count, the flags (radio, columns,
// frame), a state byte per choice ('1' chosen), the count again, the
// lengths and the texts.
struct KeywordChoice {
  std::string text;
  bool selected = false;
};
Bytes KeywordChoicesRecord(uint16_t flags, const std::vector<KeywordChoice>& choices);

// The control record 0xFFF7 of an embedded control: its style flags and its
// type (0 text box, 1 combo box, 2 list box, 6 time zone, 7 colour).
Bytes EmbeddedControlRecord(uint16_t type, uint32_t flags);

}  // namespace testsupport
