// The output encoder: the main block, in place, in the output format that
// OutputFormat selects (the first of base64, quoted-printable, formula
// language, CSV, JSON and iCalendar that is set).
#include <cstring>

#include "render/option_flags.h"
#include "render/output_encoders.h"
#include "render/output_flush.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kFileLineBytes = 57;  // input bytes of one 76-character line

using text_encoder = uint32_t (*)(render_info*, const encode_input&, bounded_out&);

text_encoder TextEncoderOf(const render_info* c) {
  const uint32_t f = c->OutputFormat;
  if (f & QuotedPrintable) return EncodeQuotedPrintableText;
  if (f & FormulaLanguageOutput) return EncodeFormulaText;
  if (f & CSVOutput) return c->CollectionBeingExported ? EncodeCSVText : nullptr;
  if (f & JSONOutput) return EncodeJSONText;
  if (f & ICSOutput) return EncodeICSText;
  return nullptr;
}

// Encodes `count` input bytes, made of the carried bytes followed by the
// text, without building them in one piece.
struct base64_source {
  const uint8_t* carry;
  uint32_t carry_count;
  const uint8_t* text;
  uint32_t text_count;
};

uint32_t EncodeBase64Into(render_info* c, const base64_source& in, uint32_t count,
                          std::FILE* file, bounded_out& out, uint32_t unit) {
  // The carried bytes and the first text bytes make whole units together.
  uint8_t head[2 * kFileLineBytes];
  const uint32_t from_text =
      in.carry_count ? (unit - in.carry_count % unit) % unit : 0;
  const uint32_t head_text = from_text < count - in.carry_count ? from_text : count - in.carry_count;
  std::memcpy(head, in.carry, in.carry_count);
  std::memcpy(head + in.carry_count, in.text, head_text);
  const uint32_t head_count = in.carry_count + head_text;
  auto encode = [&](const uint8_t* bytes, uint32_t n) {
    if (n == 0) return;
    if (file) {
      EncodeBase64(c->Session, nullptr, bytes, n, file, kBase64LF, 1);
      return;
    }
    out.used += EncodeBase64(c->Session, out.base + out.used, bytes, n, nullptr, kBase64CRLF, 0);
  };
  encode(head, head_count);
  encode(in.text + head_text, count - head_count);
  return count;
}

}  // namespace

std::FILE* Base64OutputFile(const render_info* c) {
  if (!c->MimeOutput) return nullptr;
  return c->PartFile ? c->PartFile : c->OutputFile;
}

uint32_t EncodeBase64Text(render_info* c, const encode_input& in, bounded_out& out,
                          int last_block) {
  std::FILE* file = Base64OutputFile(c);
  // Whole lines go to a file, whole groups into the block; the rest waits
  // for the next block, so that padding stands only at the very end.
  const uint32_t unit = file ? kFileLineBytes : 3;
  uint32_t carry = c->Base64CarryCount;
  uint32_t total = carry + in.length;
  uint32_t count = last_block ? total : total - total % unit;
  if (!file) {
    // Four characters for every three bytes, and a NUL, within the area.
    const uint32_t fits = (out.room - out.used) / 4 * 3;
    if (count > fits) count = fits - fits % unit;
  }
  const uint32_t from_text = count > carry ? count - carry : 0;
  base64_source source{c->Base64Carry, count < carry ? count : carry,
                       reinterpret_cast<const uint8_t*>(in.text), from_text};
  EncodeBase64Into(c, source, count, file, out, unit);
  // What was not encoded is carried: the rest of the carry, then the text.
  const uint32_t rest = total - count;
  if (rest <= sizeof c->Base64Carry) {
    uint8_t next[sizeof c->Base64Carry];
    uint32_t k = 0;
    for (uint32_t i = count; i < carry; ++i) next[k++] = c->Base64Carry[i];
    for (uint32_t i = from_text; i < in.length; ++i) next[k++] = static_cast<uint8_t>(in.text[i]);
    std::memcpy(c->Base64Carry, next, k);
    c->Base64CarryCount = static_cast<uint16_t>(k);
    return in.length;
  }
  c->Base64CarryCount = 0;
  return from_text;
}

uint16_t EncodeOutputBuffer(render_info* c, int last_block) {
  if (!c || !c->MainBuffer) return 0;
  char* work = WorkBlock(c);
  if (!work) return 0;
  const pending_text text = PendingText(c);
  const encode_input in{text.start, text.length, BlockCharset(c)};
  bounded_out out{work, 0, kMainBufferSize - 1};
  uint32_t taken = text.length;
  if (c->OutputFormat & Base64Output) {
    taken = EncodeBase64Text(c, in, out, last_block);
  } else if (text_encoder encoder = TextEncoderOf(c)) {
    taken = encoder(c, in, out);
  } else {
    return 0;  // no encoding: the text stays as it is
  }
  ++c->EncodedBlocks;
  if (taken < text.length && !c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
  work[out.used] = '\0';
  ReplacePendingText(c, work, out.used);
  return 0;
}
