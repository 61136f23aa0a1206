// The three input sources and the character reader over them.
#include "html/parser/input.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <string_view>

#include "html/parser/char_classes.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/options.h"
#include "platform/charset.h"
#include "richtext/records/records.h"

namespace {

constexpr uint32_t kTextRecordHeader = 8;     // header and font ID
constexpr uint32_t kFileSegmentHeader = 18;
constexpr int32_t kEscape = 27;
constexpr int32_t kHostNoBreakSpace = 0xFF;   // the host character set's no-break space

// Mac OS Roman bytes 128 to 255 as Unicode.
constexpr uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

html_input* NewInput() {
  auto* input = static_cast<html_input*>(HtmlAlloc(sizeof(html_input)));
  std::memset(input, 0, sizeof *input);
  input->line = 1;
  input->column = 1;
  input->encoding = g_parser_options.char_encoding;
  return input;
}

bool IsParagraphRecord(const cdrecord_info* record) { return record->record_type == kSigParagraph; }

const uint8_t* TextEnd(const cdrecord_info* record) {
  const uint8_t* start = nullptr;
  const uint8_t* end = nullptr;
  RecordTextSpan(record, &start, &end);
  return end;
}

// From the cursor's record on: stops at a paragraph record (position
// cleared), at a text record (position at its text) or at the end.
void SettleOnTextOrParagraph(html_record_cursor* cursor) {
  cursor->position = nullptr;
  for (; cursor->record; cursor->record = cursor->record->next) {
    if (IsParagraphRecord(cursor->record)) return;
    const uint8_t* end = nullptr;
    if (RecordTextSpan(cursor->record, &cursor->position, &end)) return;
  }
}

int32_t ReadRichTextByte(html_record_cursor* cursor) {
  if (!cursor || !cursor->record) return kEndOfInput;
  if (cursor->position && cursor->position < TextEnd(cursor->record)) return *cursor->position++;
  for (;;) {
    cursor->record = cursor->record->next;
    SettleOnTextOrParagraph(cursor);
    if (!cursor->record) return kEndOfInput;
    if (!cursor->position) return ' ';
    if (cursor->position < TextEnd(cursor->record)) return *cursor->position++;
    // an empty text: on to the next record
  }
}

// The rich-text source outside raw delivers its text translated from the
// Notes character set into UTF-8, one whole character at a time.
bool TranslatesHostText(const html_input* input) { return input->records && input->encoding != kEncodingRaw; }

// The next byte of the UTF-8 of the records' text: a record's character is
// translated whole (a paragraph record's blank as it is).
int32_t ReadTranslatedByte(html_input* input) {
  if (input->translated_next < input->translated_length) return input->translated[input->translated_next++];
  html_record_cursor* cursor = input->records;
  const int32_t first = ReadRichTextByte(cursor);
  if (first == kEndOfInput || !cursor->position) return first;
  const char* at = reinterpret_cast<const char*>(cursor->position - 1);
  const uint32_t available = uint32_t(reinterpret_cast<const char*>(TextEnd(cursor->record)) - at);
  const uint32_t length = std::min<uint32_t>(plat::NlsCharBytes(plat::NlsProcessInfo(), at, available), available);
  cursor->position = reinterpret_cast<const uint8_t*>(at + length);
  std::string utf8 = plat::LmbcsToUtf8(std::string_view(at, length));
  size_t kept = plat::WholeCharacterLength(plat::CS_UTF8, utf8, sizeof input->translated);
  if (kept == 0) {
    // No text came of the character: U+FFFD stands for it, as for any
    // text that does not read.
    utf8 = "\xEF\xBF\xBD";
    kept = utf8.size();
  }
  std::memcpy(input->translated, utf8.data(), kept);
  input->translated_length = uint8_t(kept);
  input->translated_next = 1;
  return input->translated[0];
}

int32_t ReadSourceByte(html_input* input) {
  if (input->pushed_byte) {
    const int32_t c = input->pushed_byte - 1;
    input->pushed_byte = 0;
    return c;
  }
  if (input->file) {
    const int c = std::fgetc(input->file);
    return c == EOF ? kEndOfInput : c;
  }
  if (input->records) return TranslatesHostText(input) ? ReadTranslatedByte(input) : ReadRichTextByte(input->records);
  if (!input->text || input->position >= input->length) return kEndOfInput;
  return input->text[input->position++];
}

// ISO-2022: escape sequences switch the state; in state 5 the bytes are
// those of the second set.
int32_t ShiftIso2022(html_input* input, int32_t c) {
  if (c == kEscape) {
    input->shift_state = 1;
    return c;
  }
  switch (input->shift_state) {
    case 1: input->shift_state = c == '$' ? 2 : c == '(' ? 4 : 0; break;
    case 2: input->shift_state = c == '(' ? 3 : 5; break;
    case 3: input->shift_state = 5; break;
    case 4: input->shift_state = 0; break;
    case 5: return c | 0x80;
    default: break;
  }
  return c;
}

// 0xFF is the host character set's no-break space: raw text records and
// raw text in memory hold that set (read in another encoding, records are
// translated, and in Latin-1 and Mac Roman the byte is a letter of its own).
// Where the raw bytes stay in that set it is a character of the text; where
// the caller or the page names another, a blank marked as the no-break one.
bool IsHostNoBreakBlank(const html_input* input, int32_t c) {
  if (c != kHostNoBreakSpace || input->encoding != kEncodingRaw || ReadsHostCharacters(input)) return false;
  return input->records || input->text;
}

int32_t ContinuationBytesOf(int32_t lead, int32_t* payload) {
  static constexpr struct {
    int32_t mask, pattern, payload, count;
  } kLeads[] = {{0xE0, 0xC0, 0x1F, 1}, {0xF0, 0xE0, 0x0F, 2}, {0xF8, 0xF0, 0x07, 3},
                {0xFC, 0xF8, 0x03, 4}, {0xFE, 0xFC, 0x01, 5}};
  for (const auto& entry : kLeads) {
    if ((lead & entry.mask) == entry.pattern) {
      *payload = lead & entry.payload;
      return entry.count;
    }
  }
  return 0;
}

constexpr int32_t kReplacementCharacter = 0xFFFD;

bool IsContinuationByte(int32_t c) { return (c & 0xC0) == 0x80; }

// A UTF-8 sequence. A byte that cannot continue it ends it and is read
// again next, so that the text after a broken sequence stays: a lead
// alone is read as the Latin-1 character of its byte, a lead with some of
// its continuations as U+FFFD. A sequence that names no character a
// printed text can carry (no Unicode character, a noncharacter U+FFFE or
// U+FFFF) is U+FFFD, as a reference to one is.
int32_t DecodeUtf8(html_input* input, int32_t lead) {
  int32_t code = 0;
  const int32_t count = ContinuationBytesOf(lead, &code);
  if (count == 0) return lead;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t c = ReadSourceByte(input);
    if (c == kEndOfInput) return kEndOfInput;
    if (!IsContinuationByte(c)) {
      input->pushed_byte = c + 1;
      return i == 0 ? lead : kReplacementCharacter;  // a lead and its continuations: one mark
    }
    code = (code << 6) | (c & 0x3F);
  }
  return code < 0x80 ? code : int32_t(CarriableCodePoint(uint32_t(code)));
}

// Only ISO-2022 (where it shifts) and raw bytes keep an escape; elsewhere
// it is a control character like the others and is dropped, as no text
// the printers write can carry it.
bool KeepsEscape(const html_input* input) {
  return input->encoding == kEncodingIso2022 || input->encoding == kEncodingRaw;
}

int32_t TabSize() { return g_parser_options.tab_size >= 1 ? g_parser_options.tab_size : 1; }

}  // namespace

uint32_t Windows1252CodePoint(uint32_t code) {
  // The codes 128 to 159; 0 where windows-1252 has no character.
  static constexpr uint16_t kWindows1252[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
  };
  assert(code >= 0x80 && code <= 0x9F);
  return kWindows1252[code - 0x80];
}

bool RecordTextSpan(const cdrecord_info* record, const uint8_t** start, const uint8_t** end) {
  const uint16_t type = record->record_type;
  uint32_t offset = 0;
  if ((IsTextSignature(type)) && record->record_length != kTextRecordHeader)
    offset = kTextRecordHeader;
  else if (type == kSigFileSegment)
    offset = kFileSegmentHeader;
  else
    return false;
  // A record without bytes to read counts as no text record.
  const auto* side = offset == kTextRecordHeader ? static_cast<const text_side_block*>(SideBlockOf(record)) : nullptr;
  if (side) {
    if (!side->text) return false;
    *start = reinterpret_cast<const uint8_t*>(side->text);
    *end = *start + side->length;
    return true;
  }
  if (!record->data) return false;
  const uint32_t length = record->record_length;
  *start = record->data + (offset < length ? offset : length);
  *end = record->data + length;
  return true;
}

html_input* CreateFileInputStream(std::FILE* file) {
  html_input* input = NewInput();
  input->file = file;
  return input;
}

html_input* CreateMemoryInputStream(const char* text, uint32_t length) {
  html_input* input = NewInput();
  input->text = reinterpret_cast<const uint8_t*>(text);
  input->length = length == 0 && text ? uint32_t(std::strlen(text)) : length;
  return input;
}

html_input* CreateRichTextInputStream(html_record_cursor* cursor) {
  html_input* input = NewInput();
  input->records = cursor;
  if (cursor && cursor->record) {
    cursor->record = cursor->record->next;
    SettleOnTextOrParagraph(cursor);
  }
  return input;
}

int32_t ReadRawInputChar(html_input* input) {
  const int32_t c = ReadSourceByte(input);
  if (c == kEndOfInput) return c;
  if (IsHostNoBreakBlank(input, c)) {
    input->no_break = 1;
    return ' ';
  }
  input->no_break = 0;
  if (TranslatesHostText(input) || input->encoding == kEncodingUtf8) return DecodeUtf8(input, c);
  if (input->encoding == kEncodingIso2022) return ShiftIso2022(input, c);
  return c;
}

int32_t ReadDecodedInputChar(html_input* input) {
  if (input->pushed_back) {
    input->pushed_back = 0;
    const int32_t c = input->pushed_character;
    if (c == '\n') {
      input->column = 1;
      ++input->line;
    } else {
      ++input->column;
    }
    return c;
  }
  input->previous_column = input->column;
  if (input->pending_blanks > 0) {
    --input->pending_blanks;
    ++input->column;
    return ' ';
  }
  for (;;) {
    int32_t c = ReadRawInputChar(input);
    if (c == 0) continue;
    if (c == '\t') {
      const int32_t tab = TabSize();
      input->pending_blanks = tab - ((input->column - 1) % tab) - 1;
      ++input->column;
      return ' ';
    }
    if (c == '\n') {
      input->column = 1;
      ++input->line;
      return c;
    }
    if (c == kEndOfInput || (c == kEscape && KeepsEscape(input))) return c;
    if (input->encoding != kEncodingRaw && c > 0 && c < 32) continue;
    if (input->encoding == kEncodingRaw || input->encoding == kEncodingIso2022) {
      ++input->column;
      return c;
    }
    if (input->encoding == kEncodingMac && c >= 128 && c <= 255 && !TranslatesHostText(input)) c = kMacRoman[c - 128];
    if (c >= 128 && c <= 159) {
      if (input->lexer) ReportCharacterProblem(input->lexer, kIllegalCharacterCode, c);
      c = int32_t(Windows1252CodePoint(uint32_t(c)));
      if (c == 0) continue;
    }
    ++input->column;
    return c;
  }
}

void UngetInputChar(int32_t character, html_input* input) {
  if (character == kEndOfInput) return;
  input->pushed_back = 1;
  input->pushed_character = character;
  if (character == '\n') --input->line;
  input->column = input->previous_column;
}
