// Result slots, setter texts, rebuilt records and formula texts of the value
// actions.
#include "richtext/engine/action_value_helpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

// Takes in the text a setter passes and puts results where the value bodies need them. Long
// answers go to the context's returned slot, either whole through AnswerLongText or piece by piece
// through LongAnswerWriter, while short ones are cut to fit kScratchTextSize with its terminator.
// RebuildRecord hands its new block to the ReemitRecord, which keeps it as its replacement until a
// later rebuild frees it.
[[nodiscard]] plat::STATUS TakeValueText(const rtaction_info* c, ValueText* text) {
  *text = {"", 0};
  if (c->number2 < 0 || uint32_t(c->number2) > kLongestConvertible) return kStatusBadArgument;
  if (c->text1) *text = {c->text1, uint32_t(c->number2)};
  return 0;
}

void AnswerLongText(rtaction_info* c, const void* bytes, uint32_t length) {
  c->answer->returned.Put(std::string_view(static_cast<const char*>(bytes), length));
}

std::string ShortText(const void* bytes, uint32_t length) {
  const std::string_view text(static_cast<const char*>(bytes), length);
  // A cut falls between two characters of the platform's set.
  return std::string(text.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, text, kScratchTextSize - 1)));
}

void AnswerShortText(AnswerText* answer, const void* bytes, uint32_t length) {
  answer->Put(ShortText(bytes, length));
}

LongAnswerWriter::LongAnswerWriter(rtaction_info* c) : text_(&c->answer->returned.text) {
  // An answer that is already set keeps its text, so a writer made for a later record goes on from
  // what earlier records left.
  if (!c->answer->returned.set) c->answer->returned.Clear();
}

LongAnswerWriter::~LongAnswerWriter() {
  // Only an opened buffer is cut at its first zero byte; text that was never opened keeps its full
  // length, zeros included.
  if (open_) text_->resize(std::strlen(text_->c_str()));
}

PropertyText LongAnswerWriter::output() {
  // Growing the string fills it with zero bytes, so text already there stays terminated.
  if (!open_) text_->resize(kReturnAreaSize);
  open_ = true;
  return {text_->data(), kReturnAreaSize, &full_};
}

void AnswerFormatted(AnswerText* answer, const char* format, ...) {
  char text[kScratchTextSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  answer->Put(text);
}

[[nodiscard]] plat::STATUS RebuildRecord(rtaction_info* c, ReemitRecord* out, const uint8_t* record, uint32_t keep,
                           const void* content, uint32_t length, bool terminated, uint8_t** rebuilt,
                           uint32_t* exact) {
  // The sum is taken in 64 bits so that large lengths cannot wrap round and pass the limit test.
  const uint64_t total = uint64_t(keep) + length + (terminated ? 1 : 0);
  if (total > kLongestConvertible) return kStatusBadArgument;
  // With keep 8, length 5 and no terminator, total is 13 and padded 14; with the terminator both
  // are 14.
  const uint32_t padded = uint32_t(total + (total & 1));
  // No line below writes the terminator or the pad byte, so both depend on this allocation giving
  // zeroed bytes.
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, padded, 1));
  if (!block) return kStatusOutOfMemory;
  std::memcpy(block, record, keep);
  if (length) std::memcpy(block + keep, content, length);
  // The earlier replacement is freed only after the copies, because record or content may point
  // into it when a record is rebuilt twice.
  if (out->replacement) TARNO_FREE(c->session, out->replacement);
  out->data = block;
  out->length = padded;
  out->replacement = block;
  *rebuilt = block;
  *exact = uint32_t(total);
  return 0;
}

[[nodiscard]] plat::STATUS FormulaText(const void* compiled, uint32_t length, char* text, uint32_t size) {
  if (size) text[0] = '\0';
  plat::DHANDLE handle = 0;
  uint32_t text_length = 0;
  if (plat::STATUS status = plat::FormulaDecompile(compiled, length, &handle, &text_length)) return status;
  const char* source = static_cast<const char*>(plat::MemLock(handle));
  if (source && size) {
    const size_t n = plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(source, text_length), size - 1);
    std::memcpy(text, source, n);
    text[n] = '\0';
  }
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return 0;
}

void MarkValueModified(rtaction_info* c) {
  if (c->chunk && c->chunk->Item) c->chunk->Item->Modified = 1;
}
