// Printer of the canonical text of a parsed chunk definition, the form that
// a chunk stores as its definition and that parses back to the same levels.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "richtext/engine/chunkdef.h"
#include "session/session.h"

namespace {

// Appends into a caller buffer, keeping count of the full length so that a
// text that does not fit is noticed rather than overrun.
class TextSink {
 public:
  TextSink(char* buffer, size_t size) : buffer_(buffer), size_(size) {}

  void Append(const char* text) { Append(text, std::strlen(text)); }
  void Append(const char* text, size_t length) {
    if (length_ + 1 < size_) {
      const size_t room = size_ - 1 - length_;
      std::memcpy(buffer_ + length_, text, length < room ? length : room);
    }
    length_ += length;
  }
  void Append(char c) { Append(&c, 1); }

  // Terminates the buffer; true when the whole text fitted.
  bool Finish() {
    if (size_ == 0) return false;
    buffer_[length_ < size_ ? length_ : size_ - 1] = '\0';
    return length_ < size_;
  }
  size_t length() const { return length_; }

 private:
  char* buffer_;
  size_t size_;
  size_t length_ = 0;
};

const char* RelationWord(int16_t relation) {
  switch (relation) {
    case CHUNK_REL_EVERYTHING: return "Everything";
    case CHUNK_REL_CONTAINS: return "";
    case CHUNK_REL_INSIDE: return "Inside ";
    case CHUNK_REL_OUTSIDE: return "Outside ";
    case CHUNK_REL_BEFORE: return "Before ";
    case CHUNK_REL_AFTER: return "After ";
    case CHUNK_REL_STARTS_WITH: return "Starts With ";
    case CHUNK_REL_ENDS_WITH: return "Ends With ";
    default: return "Error ";
  }
}

const char* QualifierWord(uint16_t kind) {
  switch (kind) {
    case CHUNK_QUAL_STARTS: return "Starts ";
    case CHUNK_QUAL_ENDS: return "Ends ";
    case CHUNK_QUAL_SUBSTRING: return "Substring ";
    case CHUNK_QUAL_ID: return "ID ";
    case CHUNK_QUAL_NAME: return "Name ";
    case CHUNK_QUAL_FONT: return "Font ";
    case CHUNK_QUAL_NOTFONT: return "NotFont ";
    default: return "";
  }
}

// Values are written between double quotes; a value that holds a double
// quote takes the first other quote character it does not hold, since the
// value would otherwise end at its own quote when read back.
char ValueQuote(const char* value) {
  for (char quote : {'"', '\'', '|'}) {
    if (!std::strchr(value, quote)) return quote;
  }
  return '"';
}

// Indexes print as the signed 32-bit numbers the parser reads them from.
void AppendIndex(TextSink& sink, uint32_t index) {
  char number[16];
  const int length = std::snprintf(number, sizeof number, "%" PRId32, static_cast<int32_t>(index));
  sink.Append(number, static_cast<size_t>(length));
}

void AppendRanges(TextSink& sink, const chunkdef_info& level) {
  const uint32_t count = level.range_count < kChunkRangeMax ? level.range_count : kChunkRangeMax;
  if (count == 0) {
    sink.Append('*');
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) sink.Append(',');
    AppendIndex(sink, level.range_from[i]);
    if (level.range_to[i] > level.range_from[i]) {
      sink.Append('-');
      AppendIndex(sink, level.range_to[i]);
    }
  }
}

void AppendLevel(TextSink& sink, const chunkdef_info& level) {
  sink.Append(RelationWord(level.relation));
  if (level.relation != CHUNK_REL_EVERYTHING || level.type != CHUNK_EVERYTHING) {
    sink.Append(ChunkTypeName(level.type, "Error"));
    sink.Append(' ');
  }
  if (level.qualifier_kind != CHUNK_QUAL_NONE && level.qualifier_text) {
    const char quote = ValueQuote(level.qualifier_text);
    sink.Append(QualifierWord(level.qualifier_kind));
    sink.Append(quote);
    sink.Append(level.qualifier_text);
    sink.Append(quote);
    sink.Append(' ');
  }
  if (level.relation != CHUNK_REL_EVERYTHING) AppendRanges(sink, level);
}

}  // namespace

uint16_t CalculateDefinitionText(const chunkdef_info* levels, char* buffer, size_t size,
                                 size_t* length) {
  TextSink sink(buffer, size);
  if (!levels) sink.Append("Everything");
  for (const chunkdef_info* level = levels; level; level = level->next) {
    if (level != levels) sink.Append("; ");
    AppendLevel(sink, *level);
  }
  if (length) *length = sink.length();
  return sink.Finish() ? 0 : kStatusBufferTooSmall;
}
