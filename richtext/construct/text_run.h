// One text run of the loaded records as the text actions see it: a text
// record with the records around it that belong to it (BEGIN and END of a
// text group, the text-effect font record, the colour record and language
// records), and the writers that put its pieces out again.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/construct/colour_spec.h"

struct cdrecord_info;
struct rtaction_info;

struct TextRun {
  const cdrecord_info* first;
  const cdrecord_info* last;
  const cdrecord_info* begin;        // 221
  const cdrecord_info* font_record;  // 0xFFC3: its font overrides the text's
  const cdrecord_info* text;         // 0xFF85: the first of the run's text records
  int texts;                         // text records of the run: a group may hold several
  const cdrecord_info* colour;       // 210
  const cdrecord_info* language[2];  // the language records 110 and 111
  const cdrecord_info* end;          // 222
  // A group opened by a BEGIN is closed by its END inside the run: only then
  // may the run be written again in pieces.
  bool whole;
};

// The run that starts at `start`: it ends after an END, at a text record
// without a BEGIN before it, or before a record that belongs to no run.
// False when it holds no text record, or a text record too short for its
// header.
bool FindTextRun(const cdrecord_info* start, TextRun* run);
// The run with `text` set to its next text record after `after` (the first
// when null): false when there is none.
bool NextTextOfRun(const TextRun& run, const cdrecord_info* after, TextRun* part);

// The run's font: the font record's, else the text record's.
uint32_t TextRunFont(const TextRun& run);
// The run's colour value, or null without a colour record.
const ColorValue* TextRunColour(const TextRun& run);

// Writes `length` bytes of the run's text as a text record in the run's own
// font, with the run's other records around it as the run had them (its
// other text records left out).
[[nodiscard]] plat::STATUS WriteRunPiece(rtaction_info* context, const TextRun& run, const char* text, uint16_t length);

// The font a changed piece is written in: its font ID, its colour value
// (used when `coloured`) and whether it needs a text-effect font record.
struct PieceFont {
  uint32_t font_id;
  ColorValue colour;
  bool coloured;
  bool effect;
};
// The run's font with the specification applied.
PieceFont ChangedRunFont(const TextRun& run, const struct FontSpec& spec, const struct FontSpecGiven& given);
// Writes a piece in that font: a BEGIN (the run's, else a new one for text)
// when it is coloured or the run has language records, the font record (the
// run's, else a new one) when it needs one, the language records, the text,
// then the colour record (the run's, else a new one) and the END.
[[nodiscard]] plat::STATUS WriteChangedPiece(rtaction_info* context, const TextRun& run, const PieceFont& font, const char* text,
                               uint16_t length);

// Writes the run's records from its first through its last, leaving out the
// two given (may be null).
[[nodiscard]] plat::STATUS WriteRunRecords(rtaction_info* context, const TextRun& run, const cdrecord_info* leave_out1,
                             const cdrecord_info* leave_out2);
