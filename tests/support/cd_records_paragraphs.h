// Records of paragraphs and their styles for the renderer's head and
// paragraph tests: named styles, hide-when formulas and their references,
// paragraph HTML names and borders, and paragraph definitions by kind.
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/cd_records.h"

namespace testsupport {

// Named paragraph style 166: flags (bit 0: the font is given), definition ID,
// name (36 bytes from offset 8), font ID at offset 44.
Bytes StyleNameRecord(uint16_t pab_id, const std::string& name, uint32_t font = 0);
// Hide-when formula 0xFFBB: definition ID at 4, the compiled formula from 14.
Bytes HideFormulaRecord(uint16_t pab_id, const std::string& formula_text);
// Formula reference 188: source ID at 2, destination ID at 4.
Bytes FormulaPairRecord(uint16_t source, uint16_t destination);
// Paragraph HTML names 0xFF7A: id and class texts from offset 26.
Bytes HtmlNameRecord(const std::string& id, const std::string& class_name);
// Colour record 210: flag word, red, green, blue.
Bytes ColourRecord(uint16_t flags, uint8_t red, uint8_t green, uint8_t blue);

// A paragraph definition with plain margins (left and first line at `left`,
// nothing by offset or percentage), of a list kind when flags say so.
ParagraphDefinition PlainDefinition(uint16_t id, uint16_t left = 1440, uint16_t flags = 0,
                                    uint16_t flags2 = 0);

}  // namespace testsupport
