// Finding a text run in the loaded records and writing its pieces again.
#include "richtext/construct/text_run.h"

#include <cstring>

#include "richtext/construct/font_spec.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

namespace {

// Collects the records around one text record into a TextRun and writes them back, unchanged or as
// pieces. FindTextRun fills the run with pointers into the node list, so the nodes must outlive it
// and `first` through `last` must stay linked. The writers walk that stretch or pick records out
// of it, and append to the context's writer. The piece writers read the text's 8-byte header
// without checking it, so call them only after FindTextRun returned true. For a group of several
// texts, NextTextOfRun gives a copy of the run aimed at each text in turn.
inline constexpr int kLongestRun = 16;  // records; a longer "run" is no run
inline constexpr uint32_t kFontRecordLength = 8;
inline constexpr uint32_t kColourOffset = 2;  // the colour value after the 2-byte header

bool BelongsToRun(uint16_t s) {
  return s == kSigBegin || s == kSigEnd || s == kSigTextCompanion || s == kSigText || s == kSigColourMarker ||
         s == kSigLanguageEnd || s == kSigLanguageBegin;
}

// A repeated font, colour or language record is not kept in its slot, though it still lies between
// `first` and `last`: WriteRunPiece and WriteRunRecords put it out again, while WriteChangedPiece,
// which works from the slots, does not.
template <typename T>
void KeepFirst(const T*& slot, const T* node) {
  if (!slot) slot = node;
}

[[nodiscard]] plat::STATUS Emit(rtaction_info* c, const cdrecord_info* node) {
  return AppendCDRecord(node->data, node->record_type, node->record_length, &c->writer);
}

[[nodiscard]] plat::STATUS WriteText(rtaction_info* c, const cdrecord_info* text, uint32_t font_id, const char* bytes,
                       uint16_t length) {
  uint8_t header[8];
  std::memcpy(header, text->data, 8);
  WriteDword(header + 4, font_id);
  return AppendCDText(bytes, length, header, &c->writer);
}

[[nodiscard]] plat::STATUS WriteFontRecord(rtaction_info* c, const TextRun& run, uint32_t font_id) {
  uint8_t record[kFontRecordLength] = {};
  if (run.font_record) {
    const uint32_t kept = run.font_record->record_length;
    std::memcpy(record, run.font_record->data, kept < kFontRecordLength ? kept : kFontRecordLength);
  }
  // This header is two words, signature then length, which puts the font ID at byte 4, where
  // TextRunFont reads it.
  WriteWord(record, kSigTextCompanion);
  WriteWord(record + 2, uint16_t(kFontRecordLength));
  WriteDword(record + 4, font_id);
  return AppendCDRecord(record, kSigTextCompanion, kFontRecordLength, &c->writer);
}

[[nodiscard]] plat::STATUS WriteColourRecord(rtaction_info* c, const TextRun& run, const ColorValue& colour) {
  uint8_t record[kGradientColorRecordLength] = {};
  uint32_t length = kColorRecordLength;
  // Keeps the longer gradient form when the run's record has it, so the bytes after the colour
  // value carry over from the copy.
  if (run.colour && run.colour->record_length >= kGradientColorRecordLength) length = kGradientColorRecordLength;
  if (run.colour) std::memcpy(record, run.colour->data, length);
  record[0] = kSigColourMarker;
  record[1] = uint8_t(length);
  std::memcpy(record + kColourOffset, &colour, sizeof colour);
  return AppendCDRecord(record, kSigColourMarker, length, &c->writer);
}

}  // namespace

bool FindTextRun(const cdrecord_info* start, TextRun* run) {
  std::memset(run, 0, sizeof *run);
  int count = 0;
  bool short_text = false;
  for (const cdrecord_info* node = start; node && node->record_length && count < kLongestRun;
       node = node->next, ++count) {
    const uint16_t s = node->record_type;
    if (!BelongsToRun(s)) break;
    // Stops before the node, so `last` stays put and a second BEGIN is left to start a run of its
    // own.
    if (s == kSigBegin && (run->begin || run->text)) break;
    if (!run->first) run->first = node;
    run->last = node;
    switch (s) {
      case kSigBegin: run->begin = node; break;
      case kSigEnd: run->end = node; break;
      case kSigTextCompanion: KeepFirst(run->font_record, node); break;
      case kSigText:
        KeepFirst(run->text, node);
        ++run->texts;
        if (node->record_length < 8) short_text = true;
        break;
      case kSigColourMarker: KeepFirst(run->colour, node); break;
      case kSigLanguageEnd: KeepFirst(run->language[0], node); break;
      case kSigLanguageBegin: KeepFirst(run->language[1], node); break;
      default: break;
    }
    if (s == kSigEnd) break;
    if (s == kSigText && !run->begin) break;
  }
  // One text under 8 bytes rejects the whole run, even if `text` points at a longer one, since any
  // of them may later have its font read at byte 4.
  if (short_text) run->text = nullptr;
  run->whole = !run->begin || run->end;
  return run->text != nullptr;
}

bool NextTextOfRun(const TextRun& run, const cdrecord_info* after, TextRun* part) {
  const cdrecord_info* node = after ? after->next : run.first;
  if (after == run.last) node = nullptr;
  for (; node; node = node->next) {
    if (node->record_type == kSigText) break;
    // Tested after the signature, so a text that is itself the last node, as in a run without
    // BEGIN, is still found.
    if (node == run.last) return false;
  }
  if (!node) return false;
  *part = run;
  part->text = node;
  return true;
}

uint32_t TextRunFont(const TextRun& run) {
  if (run.font_record && run.font_record->record_length >= 8) return ReadDword(run.font_record->data + 4);
  return ReadDword(run.text->data + 4);
}

const ColorValue* TextRunColour(const TextRun& run) {
  if (!run.colour || run.colour->record_length < kColourOffset + sizeof(ColorValue)) return nullptr;
  return reinterpret_cast<const ColorValue*>(run.colour->data + kColourOffset);
}

[[nodiscard]] plat::STATUS WriteRunPiece(rtaction_info* c, const TextRun& run, const char* text, uint16_t length) {
  plat::STATUS status = 0;
  for (const cdrecord_info* node = run.first; node && !status; node = node->next) {
    // The text keeps its own font ID rather than TextRunFont's, because the run's font record is
    // emitted beside it and still overrides it.
    if (node == run.text) status = WriteText(c, run.text, ReadDword(run.text->data + 4), text, length);
    else if (node->record_type != kSigText) status = Emit(c, node);
    if (node == run.last) break;
  }
  return status;
}

PieceFont ChangedRunFont(const TextRun& run, const FontSpec& spec, const FontSpecGiven& given) {
  // Starts from the font record's ID when there is one, since WriteChangedPiece may leave that
  // record out and the text must then carry the full font itself.
  PieceFont font{TextRunFont(run), {}, false, false};
  if (const ColorValue* colour = TextRunColour(run)) font.colour = *colour;
  FontSpec working = spec;
  uint32_t needed = 0, effect = 0;
  ApplyFontSpecWithColor(&font.font_id, &font.colour, &needed, &effect, &working, &given);
  font.coloured = font.colour.flags != 0;
  font.effect = effect != 0;
  return font;
}

[[nodiscard]] plat::STATUS WriteChangedPiece(rtaction_info* c, const TextRun& run, const PieceFont& font, const char* text,
                               uint16_t length) {
  // A plain piece of a group loses both BEGIN and END; the same flag guards both ends, so the
  // output stays balanced.
  const bool grouped = font.coloured || run.language[0] || run.language[1];
  plat::STATUS status = 0;
  if (grouped) status = run.begin ? Emit(c, run.begin) : AppendCDBegin(kSigText, 0, &c->writer);
  if (!status && font.effect) status = WriteFontRecord(c, run, font.font_id);
  for (const cdrecord_info* language : run.language)
    if (!status && language && grouped) status = Emit(c, language);
  if (!status) status = WriteText(c, run.text, font.font_id, text, length);
  if (!status && font.coloured) status = WriteColourRecord(c, run, font.colour);
  if (!status && grouped) status = run.end ? Emit(c, run.end) : AppendCDEnd(kSigText, 0, &c->writer);
  return status;
}

[[nodiscard]] plat::STATUS WriteRunRecords(rtaction_info* c, const TextRun& run, const cdrecord_info* leave_out1,
                             const cdrecord_info* leave_out2) {
  plat::STATUS status = 0;
  for (const cdrecord_info* node = run.first; node && !status; node = node->next) {
    if (node != leave_out1 && node != leave_out2) status = Emit(c, node);
    if (node == run.last) break;
  }
  return status;
}
