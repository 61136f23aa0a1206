// GetEncodedValue: the first image or attachment of the target as base64
// text, or an image's raw bytes, in the session's return area.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_properties.h"
#include "richtext/engine/action_structure.h"
#include "richtext/records/records.h"
#include "format/record_layout.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

enum : int32_t { kEncodeUnbroken = 0, kEncodeLines = 1, kEncodeRaw = 2 };

// What the return area can take: below the buffer size, and within the area.
uint32_t Room(const rtaction_info* c) {
  const uint32_t size = c->number1 > 0 ? uint32_t(c->number1) : 0;
  return size < kReturnAreaSize ? size : kReturnAreaSize - 1;
}

// The first `length` bytes of the encoding buffer as the answer; nothing
// when they would not fit the session's return area.
void AnswerEncoded(rtaction_info* c, std::string* encoded, uint32_t length) {
  encoded->resize(length < kReturnAreaSize ? length : 0);
  c->answer->returned.Put(*encoded);
}

// A buffer the size of the session's return area, written by the encoders.
std::string EncodingBuffer() { return std::string(kReturnAreaSize, '\0'); }

void EncodeImage(uint32_t length, rtaction_info* c, const uint8_t* r) {
  const uint32_t data_size = RecordDword(r, length, image_header::kDataSize);
  if (c->number3 == kEncodeRaw && data_size < Room(c)) {
    std::string raw = EncodingBuffer();
    AnswerEncoded(c, &raw, CopyImageSegments(c->node, raw.data(), data_size));
    return;
  }
  const int lines = c->number3 == kEncodeLines;
  // Measured as the writer sizes it: an extension record after the header
  // may give the image's size in place of the header's figure.
  if (GetImageRecordEncodedLength(c->node, kBase64LF, lines) >= Room(c)) return;
  std::string encoded = EncodingBuffer();
  AnswerEncoded(c, &encoded, EncodeImageBase64(c->session, encoded.data(), c->node, nullptr, kBase64LF, lines, nullptr));
}

// The text without its line feeds; its new length.
uint32_t WithoutLineFeeds(char* text, uint32_t length) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < length; ++i)
    if (text[i] != '\n') text[kept++] = text[i];
  return kept;
}

// The attachment's base64 in lines, as its writer writes it: through a
// scratch file, so that no buffer bounds what the writer puts out (the
// writer knows no bound, and a damaged attachment may give more than its
// stated size). False when the writer fails or the text passes `most`.
bool AttachmentBase64(rtaction_info* c, const char* name, uint32_t most, std::string* text) {
  std::FILE* file = std::tmpfile();
  if (!file) return false;
  const uint32_t written = WriteAttachmentBase64(c->session, c->note_handle, nullptr, name, nullptr, file, kBase64LF);
  // One word answers a count or a failure status: it is a count only when
  // that many characters stand in the file.
  const long length = std::ftell(file);
  bool read = length >= 0 && uint32_t(length) == written && written <= most;
  if (read) {
    text->assign(written, '\0');
    std::rewind(file);
    read = std::fread(text->data(), 1, written, file) == written;
  }
  std::fclose(file);
  return read;
}

// The attachment is encoded only when its base64, in the form asked for,
// fits the buffer.
void EncodeAttachment(const uint8_t* r, uint32_t length, rtaction_info* c) {
  const uint32_t start = kHotspotDataLength + 2;
  uint32_t size = RecordWord(r, length, kHotspotDataLength);
  if (start >= length) return;
  if (size > length - start) size = length - start;
  // A name longer than an attachment's name can be names none: it is not
  // looked up cut, which could find another attachment.
  char name[256];
  const size_t n = strnlen(reinterpret_cast<const char*>(r + start), size);
  if (n >= sizeof name) return;
  std::memcpy(name, r + start, n);
  name[n] = '\0';
  uint32_t file_size = 0;
  if (GetAttachmentSize(c->database_handle, c->note_handle, name, &file_size, 0)) return;
  const int lines = c->number3 == kEncodeLines;
  if (GetBase64EncodedLength76(file_size, kBase64LF, lines) >= Room(c)) return;
  std::string encoded;
  // The writer knows only lines: the broken form is the longer one.
  if (!AttachmentBase64(c, name, GetBase64EncodedLength76(file_size, kBase64LF, 1), &encoded)) return;
  if (!lines) encoded.resize(WithoutLineFeeds(encoded.data(), uint32_t(encoded.size())));
  AnswerEncoded(c, &encoded, encoded.size() < Room(c) ? uint32_t(encoded.size()) : 0);
}

}  // namespace

[[nodiscard]] plat::STATUS PerformEncodedValue(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c) {
  if (c->done) return 0;
  if (c->number2 == 0 && s == kSigImageHeader) {
    c->done = 1;
    EncodeImage(length, c, r);
  } else if (c->number2 == 1 && IsFileHotspotBegin(r, s, length)) {
    // Links and other hotspots before the attachment name no file.
    c->done = 1;
    EncodeAttachment(r, length, c);
  }
  return 0;
}
