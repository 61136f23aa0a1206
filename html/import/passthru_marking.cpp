// Marking the delimited sections of an item's text before it is read as
// HTML: each section becomes "[", its text with the markup characters
// written as entities, and "]", so that the parse keeps it as literal text;
// a section inside pass-through HTML is taken out of it.
#include <cstring>
#include <string>
#include <string_view>

#include "format/record_signatures.h"
#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/parse_setup.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "platform/charset_internal.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kHeader = 8;
// A rebuilt record is at most this long (its 16-bit length field); longer
// text goes on in further text records of the same font.
constexpr uint32_t kRebuiltRecordMax = 65534;
constexpr char kEmptyMark[] = "<!-- -->";

struct MarkState {
  const char* start;
  const char* end;
  size_t start_length;
  size_t end_length;
  bool section = false;   // a section is open
  bool fresh = false;     // nothing of it written yet
  bool passthru = false;  // inside pass-through HTML
  bool reopen = false;    // pass-through HTML was closed before the section
  html_record_cursor* cursor = nullptr;
  RAZAviZiredod* session = nullptr;
};

bool At(const uint8_t* text, size_t position, size_t length, const char* word, size_t word_length) {
  return word_length && position + word_length <= length && std::memcmp(text + position, word, word_length) == 0;
}

// The bytes of the character at `position`: a character of more than one
// byte counts whole when the record holds all of it.
size_t CharacterBytes(const uint8_t* text, size_t position, size_t length) {
  const int width = plat::nls::LmbcsCharLength(text[position]);
  return width > 1 && position + size_t(width) <= length ? size_t(width) : 1;
}

void Escape(uint8_t byte, std::string& out) {
  switch (byte) {
    case '"': out += "&quot;"; break;
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += char(byte); break;
  }
}

[[nodiscard]] cdrecord_info* MarkerRecord(uint16_t signature) {
  uint8_t record[kHeader] = {};
  record[0] = uint8_t(signature);
  record[1] = uint8_t(signature >> 8);
  record[2] = uint8_t(kHeader);
  return NewOwningRecordNode(record, signature, kHeader, kHeader);
}

[[nodiscard]] plat::STATUS InsertBefore(MarkState& state, cdrecord_info* node, uint16_t signature) {
  cdrecord_info* marker = MarkerRecord(signature);
  if (!marker) return kStatusOutOfMemory;
  InsertRecordNodeBefore(node, marker);
  if (state.cursor->record == node) state.cursor->record = marker;
  return 0;
}

[[nodiscard]] plat::STATUS InsertAfter(cdrecord_info* node, uint16_t signature) {
  cdrecord_info* marker = MarkerRecord(signature);
  if (!marker) return kStatusOutOfMemory;
  LinkRecordNodeAfter(node, marker);
  return 0;
}

void WriteHeaderLength(uint8_t* record, uint32_t length) {
  record[2] = uint8_t(length);
  record[3] = uint8_t(length >> 8);
}

// How much of the text one record takes: all that fits, ending between two
// characters of the Notes set.
size_t RecordPiece(const char* text, size_t left) {
  const size_t room = kRebuiltRecordMax - kHeader;
  if (left <= room) return left;
  const size_t whole = plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(text, left), room);
  return whole ? whole : room;
}

// Gives the node the rebuilt text (header included); what does not fit one
// record goes into text records linked after it, each beginning with a
// whole character. 0 or 263.
[[nodiscard]] plat::STATUS ReplaceText(MarkState& state, cdrecord_info* node, const std::string& rebuilt,
                                       cdrecord_info** last) {
  const uint8_t* header = reinterpret_cast<const uint8_t*>(rebuilt.data());
  const char* text = rebuilt.data() + kHeader;
  size_t left = rebuilt.size() - kHeader;
  const uint32_t first = uint32_t(RecordPiece(text, left));
  auto* data = static_cast<uint8_t*>(TARNO_ALLOC(state.session, first + kHeader + 2, 1));
  if (!data) return kStatusOutOfMemory;
  std::memcpy(data, header, kHeader);
  std::memcpy(data + kHeader, text, first);
  WriteHeaderLength(data, first + kHeader);
  ReleaseSideBlock(state.session, node);
  ReleaseNodeData(state.session, node);
  node->data = data;
  node->record_length = first + kHeader;
  node->flags |= kNodeOwnsData;
  text += first;
  left -= first;
  cdrecord_info* at = node;
  while (left) {
    const uint32_t part = uint32_t(RecordPiece(text, left));
    std::string record(reinterpret_cast<const char*>(header), kHeader);
    record.append(text, part);
    WriteHeaderLength(reinterpret_cast<uint8_t*>(record.data()), part + kHeader);
    cdrecord_info* more = NewOwningRecordNode(record.data(), kSigText, part + kHeader, part + kHeader + 2);
    if (!more) return kStatusOutOfMemory;
    LinkRecordNodeAfter(at, more);
    at = more;
    text += part;
    left -= part;
  }
  *last = at;
  MarkRecordsChanged();
  return 0;
}

// One text record: 0 and the record the walk goes on after, or 263.
[[nodiscard]] plat::STATUS MarkTextRecord(MarkState& state, cdrecord_info* node, cdrecord_info** last) {
  *last = node;
  const uint8_t* text = nullptr;
  const uint8_t* text_end = nullptr;
  if (!RecordTextSpan(node, &text, &text_end)) return 0;
  const size_t length = size_t(text_end - text);
  if (!state.section && length < state.start_length) return 0;
  std::string rebuilt(reinterpret_cast<const char*>(node->data), kHeader);
  bool changed = state.section;
  bool reopen_after = false;
  size_t i = 0;
  while (i < length) {
    if (!state.section) {
      if (At(text, i, length, state.start, state.start_length)) {
        if (state.passthru) {
          if (plat::STATUS failed = InsertBefore(state, node, kSigPassthruEnd)) return failed;
          state.passthru = false;
          state.reopen = true;
        }
        rebuilt += '[';
        state.section = state.fresh = changed = true;
        i += state.start_length;
      } else {
        // A delimiter never starts inside a character of several bytes.
        const size_t width = CharacterBytes(text, i, length);
        rebuilt.append(reinterpret_cast<const char*>(text + i), width);
        i += width;
      }
      continue;
    }
    if (state.fresh && text[i] != '<') rebuilt += kEmptyMark;
    if (At(text, i, length, state.end, state.end_length)) {
      rebuilt += ']';
      state.section = state.fresh = false;
      i += state.end_length;
      if (state.reopen) {
        reopen_after = true;
        state.reopen = false;
      }
      continue;
    }
    state.fresh = false;
    const size_t width = CharacterBytes(text, i, length);
    if (width > 1) {
      rebuilt.append(reinterpret_cast<const char*>(text + i), width);
      i += width;
    } else {
      Escape(text[i++], rebuilt);
    }
  }
  if (changed) {
    if (plat::STATUS failed = ReplaceText(state, node, rebuilt, last)) return failed;
  }
  if (reopen_after) {
    if (plat::STATUS failed = InsertAfter(*last, kSigPassthruBegin)) return failed;
    // The inserted begin record is met next and puts the mark back.
  }
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS MarkDelimitedPassthruHTML(html_import_context* import, void* cursor) {
  auto* records = static_cast<html_record_cursor*>(cursor);
  if (!import || !records || !import->passthru_start || !import->passthru_end) return 0;
  MarkState state{import->passthru_start, import->passthru_end, std::strlen(import->passthru_start),
                  std::strlen(import->passthru_end)};
  if (!state.start_length || !state.end_length) return 0;
  state.cursor = records;
  state.session = import->session;
  for (cdrecord_info* node = records->record; node; node = node->next) {
    if (node->record_type == kSigPassthruBegin) state.passthru = true;
    else if (node->record_type == kSigPassthruEnd) state.passthru = false;
    else if (node->record_type == kSigText && node->record_length >= kHeader && node->data) {
      cdrecord_info* last = node;
      if (plat::STATUS failed = MarkTextRecord(state, node, &last)) return failed;
      node = last;
    }
  }
  return 0;
}
