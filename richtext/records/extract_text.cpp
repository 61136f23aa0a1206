// Reading the plain text of a rich text item, or a file resource's data,
// straight from its stored records.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/record_header.h"
#include "richtext/records/scans.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "session/session.h"

namespace {

constexpr uint32_t kFileHeaderSizeOffset = 8;
constexpr uint32_t kFileSegmentSizeOffset = 6;
constexpr uint32_t kFileSegmentFixedPart = 18;

// Adds bytes at the running length; the writing pass never goes past the
// capacity the measuring pass found. A text is measured by the same walk
// that writes it; a file resource's segments are cut to its header's size.
void Put(ExtractContext* ctx, const void* bytes, uint32_t count) {
  if (ctx->buffer) {
    const uint32_t room = ctx->capacity > ctx->length ? ctx->capacity - ctx->length : 0;
    assert((ctx->mode != kExtractText || count <= room) && "the writing pass went past what the measuring pass found");
    if (count > room) count = room;
    std::memcpy(ctx->buffer + ctx->length, bytes, count);
  }
  ctx->length += count;
}

// Walks the records of one stored value (type word first). A header that is
// cut off or holds a zero length, or a record that runs past the value, is
// damage (1027), as the loader reads the same item: the text is not whole.
[[nodiscard]] plat::STATUS WalkValue(const uint8_t* value, uint32_t length, ExtractContext* ctx) {
  const uint8_t* p = value + 2;
  uint32_t remaining = length > 2 ? length - 2 : 0;
  while (remaining >= 2) {
    uint32_t record_length = 0;
    uint16_t signature = 0;
    plat::STATUS status = ReadRecordHeader(p, remaining, &record_length, &signature);
    if (status == kStatusNotFound) return kStatusBadStructure;
    if (status) return status;
    if (record_length > remaining || record_length < 2) return kStatusBadStructure;
    status = AppendRecordText(p, signature, record_length, ctx);
    if (status) return status;
    uint32_t taken = record_length + (record_length & 1);
    if (taken > remaining) taken = remaining;
    p += taken;
    remaining -= taken;
  }
  return 0;
}

// One pass over every item of the name.
[[nodiscard]] plat::STATUS WalkItems(plat::NOTEHANDLE note, const char* name, ExtractContext* ctx) {
  const uint16_t name_length = uint16_t(std::strlen(name));
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, name, name_length, &ref);
  while (status == 0) {
    if (ref.type != plat::TYPE_COMPOSITE) return kStatusBadInput;
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    status = value ? WalkValue(value, ref.length, ctx) : plat::STATUS(kStatusOutOfMemory);
    plat::UnlockBlock(ref.value);
    if (status == kStatusNotFound) return 0;
    if (status) return status;
    status = plat::ItemFindNext(note, ref.item, name, name_length, &ref);
  }
  return status == plat::ERR_ITEM_NOT_FOUND ? 0 : status;
}

// The bytes the items of the name store: a file resource's data cannot be
// longer, whatever its header says.
uint64_t StoredBytes(plat::NOTEHANDLE note, const char* name) {
  const uint16_t name_length = uint16_t(std::strlen(name));
  uint64_t total = 0;
  plat::ItemRef ref{};
  for (plat::STATUS status = plat::ItemFind(note, name, name_length, &ref); status == 0;
       status = plat::ItemFindNext(note, ref.item, name, name_length, &ref))
    total += ref.length;
  return total;
}

// Drops blanks at the end, keeping at least one character.
void TrimTrailingBlanks(char* text, uint32_t* length) {
  while (*length > 1 && text[*length - 1] == ' ') --*length;
}

// Removes every /* ... */ comment (an opening "/*" needs three more
// characters behind its "/").
void StripComments(char* text, uint32_t* length) {
  uint32_t n = *length;
  for (uint32_t i = 0; i + 3 < n;) {
    if (text[i] != '/' || text[i + 1] != '*') {
      ++i;
      continue;
    }
    // The closing pair is looked for behind the opening one: the "*" of
    // "/*" never closes the comment it opens ("/*/" is no comment).
    uint32_t j = i + 2;
    while (j + 1 < n && !(text[j] == '*' && text[j + 1] == '/')) ++j;
    if (j + 1 >= n) {
      ++i;
      continue;
    }
    const uint32_t end = j + 2;
    std::memmove(text + i, text + end, n - end);
    n -= end - i;
  }
  *length = n;
  TrimTrailingBlanks(text, length);
}

void WhitespaceToBlanks(char* text, uint32_t* length) {
  for (uint32_t i = 0; i < *length; ++i) {
    const char c = text[i];
    if (c == '\0' || c == '\r' || c == '\n' || c == '\t') text[i] = ' ';
  }
  TrimTrailingBlanks(text, length);
}

}  // namespace

[[nodiscard]] plat::STATUS AppendRecordText(const uint8_t* record, uint16_t signature, uint32_t length,
                              ExtractContext* ctx) {
  if (ctx->mode == kExtractText) {
    if (signature == kSigText && length > kTextChars)
      Put(ctx, record + kTextChars, length - kTextChars);
    else if (signature == kSigParagraph && ctx->paragraphs_as_blanks)
      Put(ctx, " ", 1);
    return 0;
  }
  if (!ctx->buffer) {
    if (signature != kSigFileHeader || length < kFileHeaderSizeOffset + 4) return 0;
    ctx->length = ReadDword(record + kFileHeaderSizeOffset);
    return kStatusNotFound;
  }
  if (signature != kSigFileSegment) return 0;
  // A segment that declares more data than it holds is damage, not a
  // shorter file.
  if (length < kFileSegmentFixedPart) return kStatusBadStructure;
  const uint32_t count = ReadWord(record + kFileSegmentSizeOffset);
  if (count > length - kFileSegmentFixedPart) return kStatusBadStructure;
  Put(ctx, record + kFileSegmentFixedPart, count);
  return 0;
}

[[nodiscard]] plat::STATUS ExtractItemText(plat::NOTEHANDLE note, const char* item_name, char** buffer,
                             uint32_t* size, int paragraphs_as_blanks, uint16_t mode,
                             int whitespace_to_blanks, int strip_comments) {
  if (!buffer || !size) return kStatusOutOfMemory;
  if (!item_name || !plat::ItemIsPresent(note, item_name, uint16_t(std::strlen(item_name))))
    return 0;
  ExtractContext ctx{mode, paragraphs_as_blanks, 0, nullptr, 0};
  if (plat::STATUS status = WalkItems(note, item_name, &ctx)) return status;
  uint32_t found = ctx.length;
  if (mode != kExtractText) {
    const uint64_t stored = StoredBytes(note, item_name);
    if (found > stored) found = uint32_t(stored);
  }
  if (!*buffer || uint64_t(*size) < uint64_t(found) + 1) {
    std::free(*buffer);
    *buffer = static_cast<char*>(std::malloc(size_t(found) + 1));
    if (!*buffer) return kStatusOutOfMemory;
  }
  // The second pass writes no more than the first measured: a file
  // resource's segments are cut to the size its header gave.
  ctx.length = 0;
  ctx.buffer = *buffer;
  ctx.capacity = found;
  *size = found;
  if (plat::STATUS status = WalkItems(note, item_name, &ctx)) {
    // Damage met only now: the buffer holds no part of the text.
    (*buffer)[0] = '\0';
    *size = 0;
    return status;
  }
  if (ctx.length > found) ctx.length = found;
  uint32_t length = ctx.length;
  if (strip_comments) StripComments(*buffer, &length);
  if (whitespace_to_blanks) WhitespaceToBlanks(*buffer, &length);
  (*buffer)[length] = '\0';
  *size = length;
  return 0;
}
