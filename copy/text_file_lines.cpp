// The lines of a text file written as paragraphs of text.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "platform/charset.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr int32_t kLongestLine = 32000;
constexpr size_t kReadPiece = 65536;

// The paragraph record and the current paragraph-definition reference.
[[nodiscard]] plat::STATUS WriteLineBreak(rtaction_info* c) {
  if (plat::STATUS status = AppendCDRecord(c->paragraph_record, kSigParagraph, sizeof c->paragraph_record, &c->writer))
    return status;
  return AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, sizeof c->writer.current_pab_ref, &c->writer);
}

// The file's bytes; false when a read fails.
bool ReadAll(std::FILE* file, std::string* bytes) {
  char piece[kReadPiece];
  size_t n = 0;
  while ((n = std::fread(piece, 1, sizeof piece, file)) > 0) bytes->append(piece, n);
  return !std::ferror(file);
}

// Where the line that starts at `at` ends: before its CR, LF or CR LF.
size_t LineEnd(std::string_view text, size_t at) {
  const size_t end = text.find_first_of("\r\n", at);
  return end == std::string_view::npos ? text.size() : end;
}

// The bytes of the line end at `at` (0 at the end of the text).
size_t LineEndLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// The longest start of the line, at most `most` bytes, that ends between
// two characters; a first character longer than that goes whole.
size_t PieceLength(std::string_view line, size_t most) {
  const size_t whole = plat::WholeCharacterLength(plat::CS_LMBCS, line, most);
  if (whole > 0) return whole;
  const uint16_t first = plat::NlsCharBytes(plat::NlsProcessInfo(), line.data(), uint32_t(line.size()));
  return std::min<size_t>(first ? first : 1, line.size());
}

}  // namespace

[[nodiscard]] plat::STATUS AppendTextFileLines(const char* path, int32_t line_length, rtaction_info* c) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  std::string bytes;
  const bool read = file && ReadAll(file, &bytes);
  if (file) std::fclose(file);
  if (!read) {
    c->chunk->Error = kStatusTextFileUnreadable;
    return kStatusNoNote;
  }
  // A carriage return, a line feed or the two together end a line; a line
  // longer than the line length goes on in the next paragraph.
  const size_t most = size_t(std::clamp(line_length, int32_t{2}, kLongestLine)) - 1;
  const uint8_t* font = c->chunk->Item->Backend->TextTemplate;
  const std::string_view text(bytes);
  for (size_t at = 0; at < text.size();) {
    const size_t end = LineEnd(text, at);
    const size_t piece = end - at > most ? PieceLength(text.substr(at, end - at), most) : end - at;
    if (plat::STATUS status = AppendCDText(text.data() + at, uint16_t(piece), font, &c->writer)) return status;
    at += piece;
    if (at == end) at += LineEndLength(text, end);
    // The last line of the file ends the text; a line end after it still
    // gives its paragraph.
    if (at < text.size() || end < text.size())
      if (plat::STATUS status = WriteLineBreak(c)) return status;
  }
  return 0;
}
