// The choices of a keyword field written as one text record.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// The choices' text, held to the room of the session's return area.
struct ChoiceText {
  std::string out;

  void Append(const char* text, uint32_t n) {
    // out never grows past kReturnAreaSize - 1, so this cannot wrap below zero; text beyond the
    // room is cut without an error.
    const size_t room = kReturnAreaSize - 1 - out.size();
    out.append(text, n < room ? n : room);
  }
  // The one byte appended is the literal's terminating zero, so lines are parted by a zero byte.
  void Break() { Append("", 1); }
};

// The label of a choice: the text before the first "|", trailing blanks
// removed; the whole text without a "|" or when the "|" comes first.
uint32_t LabelLength(const char* text, uint32_t length) {
  const void* bar = std::memchr(text, '|', length);
  if (!bar || bar == text) return length;
  // For "Red  |r" the bar is at 5 and the label length 3; blanks alone before the bar give 0.
  uint32_t n = uint32_t(static_cast<const char*>(bar) - text);
  while (n && text[n - 1] == ' ') --n;
  return n;
}

}  // namespace

[[nodiscard]] plat::STATUS FormatKeywordChoices(rtaction_info* c, cdrecord_info* node, uint16_t, uint16_t layout) {
  const bool from_walk = node == nullptr;
  if (!node) node = c->node;
  if (!node) return kStatusBadInput;
  const uint8_t* r = node->data;
  const uint32_t len = node->record_length;
  // Without marks only selected choices are written, unless the context's own node is used with a
  // layout above 1.
  const bool marks = !((node->next && node->next->record_type == kSigKeywordLayout) ||
                       (node->prev && node->prev->record_type == kSigHotspotBeginV4));
  KavelRTItem* item = c->chunk ? c->chunk->Item : c->writer.item;
  uint8_t* font_header = item && item->Backend ? item->Backend->TextTemplate : nullptr;
  // The field's four font bytes go into the item's template, which is also the font header handed
  // to AppendCDText below.
  if (font_header && len >= 8) std::memcpy(font_header + 4, r + 4, 4);

  const uint16_t count = RecordWord(r, len, 8);
  const uint16_t flags = RecordWord(r, len, 10);
  const bool radio = flags & 1;
  // Bits 1 to 3 hold the columns less one: flags 5 means radio marks and 3 columns.
  const uint32_t columns = ((flags >> 1) & 7) + 1;
  ChoiceText text;
  // With 3 choices the length words start at 17 and the texts at 23.
  uint32_t text_offset = 14 + 3u * count;
  uint32_t on_line = 0, written = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t choice_length = RecordWord(r, len, 14 + count + 2u * i);
    const char* choice = reinterpret_cast<const char*>(r) + text_offset;
    const bool present = choice_length && text_offset + choice_length <= len;
    // The offset moves on even for a choice that is then skipped, since the next text starts
    // behind it.
    text_offset += choice_length;
    if (!present) continue;
    const bool selected = RecordByte(r, len, 12 + i) == '1';
    if (!marks && !selected && !(from_walk && layout > 1)) continue;
    if ((on_line == 1 && columns < 2) || (on_line && (on_line + 1) % columns == 0)) {
      text.Break();
      on_line = 0;
    }
    if (marks) {
      const char mark[4] = {radio ? '(' : '[', selected ? 'x' : ' ', radio ? ')' : ']', ' '};
      text.Append(mark, sizeof mark);
    }
    text.Append(choice, LabelLength(choice, choice_length));
    text.Append("  ", marks ? 2 : 1);
    ++on_line;
    ++written;
    const bool last = i + 1 == count;
    // Layout 2 puts each choice on its own line, with no break after the last index.
    if (layout == 2 && (marks || from_walk) && !last) {
      text.Break();
      on_line = 0;
    }
  }
  // With nothing to show, no record is appended and the call still succeeds.
  if (!written) return 0;
  return AppendCDText(text.out.data(), uint16_t(text.out.size()), font_header, &c->writer);
}
