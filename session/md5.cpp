// MD5 (RFC 1321) and the digests built on it.
#include "session/md5.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/messages.h"
#include "format/statuses.h"
#include "session/text_nocase.h"

namespace {

// Computes MD5 digests piece by piece, from buffers, attachments or the image bytes picked out of
// CD-record files. A context goes through MD5Init, then MD5Update, then MD5Final, and the CD
// reader keeps its position in that same context. DigestCDFileChunk splits the incoming chunks
// into units with NextUnitSize, hands whole ones to TakeUnit and parks a cut one in the
// carry-over, which FinishCarriedUnit completes from the next chunk. MD5Final also frees the
// reader's buffers, so it has to run after a failed extraction too.
constexpr plat::STATUS kBadInput = kStatusBadInput;
constexpr plat::STATUS kBadArgument = kStatusBadArgument;

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// n must lie between 1 and 31, since a shift by 32 is undefined; the rounds use 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 01 02 03 04
// gives 0x04030201.
inline uint32_t LoadLE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint16_t LoadLE16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The four mixing functions and one step of the rounds.
inline uint32_t MixF(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t MixG(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t MixH(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t MixI(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Callers rotate the roles of a to d instead of moving values, so after four steps the names are
// back in place.
template <uint32_t (*Mix)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s) {
  a = b + RotateLeft(a + Mix(b, c, d) + x + t, s);
}

// One 64-byte block into the state: four rounds of sixteen steps, each round
// with its own mixing function, message order and shifts.
void TransformBlock(uint32_t state[4], const unsigned char* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 16; i += 4) {
    Step<MixF>(a, b, c, d, x[i], kSine[i], 7);
    Step<MixF>(d, a, b, c, x[i + 1], kSine[i + 1], 12);
    Step<MixF>(c, d, a, b, x[i + 2], kSine[i + 2], 17);
    Step<MixF>(b, c, d, a, x[i + 3], kSine[i + 3], 22);
  }
  // Step j reads word 5j + 1 modulo 16; the offsets 6, 11 and 16 are that formula for j = i + 1 to
  // i + 3. From i = 16 the words are 1, 6, 11, 0.
  for (int i = 16; i < 32; i += 4) {
    Step<MixG>(a, b, c, d, x[(5 * i + 1) & 15], kSine[i], 5);
    Step<MixG>(d, a, b, c, x[(5 * i + 6) & 15], kSine[i + 1], 9);
    Step<MixG>(c, d, a, b, x[(5 * i + 11) & 15], kSine[i + 2], 14);
    Step<MixG>(b, c, d, a, x[(5 * i + 16) & 15], kSine[i + 3], 20);
  }
  // Here step j reads word 3j + 5 modulo 16: from i = 32 the words are 5, 8, 11, 14.
  for (int i = 32; i < 48; i += 4) {
    Step<MixH>(a, b, c, d, x[(3 * i + 5) & 15], kSine[i], 4);
    Step<MixH>(d, a, b, c, x[(3 * i + 8) & 15], kSine[i + 1], 11);
    Step<MixH>(c, d, a, b, x[(3 * i + 11) & 15], kSine[i + 2], 16);
    Step<MixH>(b, c, d, a, x[(3 * i + 14) & 15], kSine[i + 3], 23);
  }
  // Here step j reads word 7j modulo 16: from i = 48 the words are 0, 7, 14, 5.
  for (int i = 48; i < 64; i += 4) {
    Step<MixI>(a, b, c, d, x[(7 * i) & 15], kSine[i], 6);
    Step<MixI>(d, a, b, c, x[(7 * i + 7) & 15], kSine[i + 1], 10);
    Step<MixI>(c, d, a, b, x[(7 * i + 14) & 15], kSine[i + 2], 15);
    Step<MixI>(b, c, d, a, x[(7 * i + 21) & 15], kSine[i + 3], 21);
  }
  // Adding to the incoming state, rather than replacing it, chains this block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void FreeReaderState(MD5Context* ctx) {
  std::free(ctx->carry);
  ctx->carry = nullptr;
  ctx->carry_length = 0;
  std::free(ctx->segment_sizes);
  ctx->segment_sizes = nullptr;
}

void WriteDigestText(const unsigned char digest[16], char* text) {
  // Each call writes two digits and a terminator that the next call overwrites; the last one lands
  // at text[32], so the buffer needs 33 bytes.
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%2.2x", digest[i]);
}

[[nodiscard]] plat::STATUS OutOfMemory(int line) {
  LogOutOfMemory(line, __FILE__);
  return kStatusOutOfMemory;
}

// ---- attachments -------------------------------------------------------

// True when the "$FILE" item names the attachment (same length, any case).
bool AttachmentItemHasName(const plat::ItemRef& item, const char* name, size_t name_len) {
  const auto* value = static_cast<const unsigned char*>(plat::LockBlock(item.value));
  if (!value) return false;
  bool match = false;
  // The value is a 2-byte type word, a FILEOBJECT and then the name. The struct is copied out
  // because value + 2 need not be aligned for it.
  if (item.length >= 2 + sizeof(plat::FILEOBJECT)) {
    plat::FILEOBJECT object;
    std::memcpy(&object, value + 2, sizeof object);
    const size_t stored_len = object.FileNameLength;
    const char* stored = reinterpret_cast<const char*>(value + 2 + sizeof object);
    // The bounds test stands before the compare, so a stored length that runs past the item is
    // never followed.
    match = stored_len == name_len && 2 + sizeof object + stored_len <= item.length &&
            CompareAsciiNoCaseUpTo(stored, name, name_len) == 0;
  }
  plat::UnlockBlock(item.value);
  return match;
}

// ---- CD-record files ------------------------------------------------------

enum class Unit { kKnown, kNeedMore, kBad };

constexpr uint16_t kImageSegment = 124;
constexpr uint32_t kImageSegmentFixed = 10;  // header, data size, segment size

// Header of a stored record: signature, total length and header size.
Unit DecodeRecordHeader(const unsigned char* p, uint64_t avail, uint16_t* signature,
                        uint64_t* length, uint32_t* header_size) {
  if (avail < 2) return Unit::kNeedMore;
  const uint16_t first = LoadLE16(p);
  // The high byte picks the header form: 0xFF puts a 2-byte length next, 0 a 4-byte one, and any
  // other value is itself the length. The word 0x0A81 thus means signature 0x81, length 10 and a
  // 2-byte header.
  const unsigned high = first >> 8;
  if (high == 0xFF) {
    if (avail < 4) return Unit::kNeedMore;
    *signature = first;
    *length = LoadLE16(p + 2);
    *header_size = 4;
    // A zero length word switches to a 4-byte length read from the same offset, which makes the
    // header 6 bytes.
    if (*length == 0) {
      if (avail < 6) return Unit::kNeedMore;
      *length = LoadLE32(p + 2);
      *header_size = 6;
    }
  } else if (high != 0) {
    *signature = first & 0xFF;
    *length = high;
    *header_size = 2;
  } else {
    if (avail < 6) return Unit::kNeedMore;
    *signature = first;
    *length = LoadLE32(p + 2);
    *header_size = 6;
  }
  // The length counts the header, so a smaller one is malformed; letting a length of 0 through
  // would leave the reader standing still.
  return *length < *header_size ? Unit::kBad : Unit::kKnown;
}

// Records are stored at even lengths: 7 takes 8 bytes, 8 stays 8.
uint64_t PaddedLength(uint64_t length) { return length + (length & 1); }

// Digests the image data of one whole record (padded length available).
void DigestRecordBody(MD5Context* ctx, const unsigned char* p, uint16_t signature,
                      uint64_t length) {
  if (signature != kImageSegment || length < kImageSegmentFixed) return;
  uint64_t data_size = LoadLE16(p + 6);
  // The stated data size is held to what the record contains: a record of 50 bytes that claims 100
  // gives 40 to the digest.
  if (data_size > length - kImageSegmentFixed) data_size = length - kImageSegmentFixed;
  (void)MD5Update(ctx, p + kImageSegmentFixed, uint32_t(data_size));  // own context and bytes: never refused
}

void ConsumeSegmentBytes(MD5Context* ctx, uint64_t bytes) {
  ctx->segment_left = bytes >= ctx->segment_left ? 0 : uint16_t(ctx->segment_left - bytes);
  // A segment's size counts its type word, but reading that word never lowers segment_left, so 2
  // or fewer left means the records are used up. A segment of 102 bytes ends after 100 bytes of
  // records.
  if (ctx->segment_left <= 2) ctx->next_segment = 1;
}

// Size of the next unit of the file (header table, segment type word or
// record) when the available bytes tell it.
Unit NextUnitSize(const MD5Context* ctx, const unsigned char* p, uint64_t avail, uint64_t* size) {
  // The header unit holds the count, the size words and the first segment's type word: three
  // segments take 2 + 6 + 2 = 10 bytes.
  if (ctx->header_pending) {
    if (avail < 2) return Unit::kNeedMore;
    const uint16_t count = LoadLE16(p);
    // A count of 0 would leave TakeUnit without a first size to read; the upper limit keeps this
    // unit within 2004 bytes.
    if (count == 0 || count > 1000) return Unit::kBad;
    *size = 2 + 2 * uint64_t(count) + 2;
    return Unit::kKnown;
  }
  if (ctx->next_segment) {
    *size = 2;
    return Unit::kKnown;
  }
  uint16_t signature;
  uint64_t length;
  uint32_t header;
  Unit unit = DecodeRecordHeader(p, avail, &signature, &length, &header);
  if (unit == Unit::kKnown) *size = PaddedLength(length);
  return unit;
}

// Takes one whole unit of `size` bytes.
[[nodiscard]] plat::STATUS TakeUnit(MD5Context* ctx, const unsigned char* p, uint64_t size) {
  if (ctx->header_pending) {
    const uint16_t count = LoadLE16(p);
    // The new table is allocated before the old one is freed, so running out of memory leaves the
    // context as it was.
    auto* sizes = static_cast<uint16_t*>(std::malloc(count * sizeof(uint16_t)));
    if (!sizes) return OutOfMemory(__LINE__);
    for (uint16_t i = 0; i < count; ++i) sizes[i] = LoadLE16(p + 2 + 2 * i);
    std::free(ctx->segment_sizes);
    ctx->segment_sizes = sizes;
    ctx->segment_count = count;
    ctx->segment_index = 0;
    ctx->segment_left = sizes[0];
    ctx->header_pending = 0;
    ctx->next_segment = ctx->segment_left <= 2;
    return 0;
  }
  if (ctx->next_segment) {
    ctx->segment_index++;
    ctx->next_segment = 0;
    // Past the last segment the index equals the count, which ReaderFinished takes as the end.
    if (ctx->segment_index < ctx->segment_count) {
      ctx->segment_left = ctx->segment_sizes[ctx->segment_index];
      // A segment with no room for records is followed directly by another type word.
      if (ctx->segment_left <= 2) ctx->next_segment = 1;
    }
    return 0;
  }
  // Local copies, because DigestNextCDRecord moves the pointer and changes the count it is given.
  const unsigned char* record = p;
  uint32_t remaining = uint32_t(size);
  return DigestNextCDRecord(ctx, &record, &remaining);
}

bool ReaderFinished(const MD5Context* ctx) {
  // Before the header is read, index and count are both 0 and would pass for a finished file.
  if (ctx->header_pending) return false;
  if (ctx->segment_index >= ctx->segment_count) return true;
  // After the last segment there is no further type word to read.
  return ctx->next_segment && ctx->segment_index + 1 >= ctx->segment_count;
}

[[nodiscard]] plat::STATUS AppendToCarry(MD5Context* ctx, const unsigned char* p, uint64_t n) {
  // Avoids a realloc to size 0, whose result varies between libraries.
  if (n == 0) return 0;
  auto* grown = static_cast<unsigned char*>(std::realloc(ctx->carry, ctx->carry_length + n));
  // When realloc fails the old block is still valid and still belongs to ctx, so MD5Final can free
  // it.
  if (!grown) return OutOfMemory(__LINE__);
  std::memcpy(grown + ctx->carry_length, p, n);
  ctx->carry = grown;
  ctx->carry_length += uint32_t(n);
  ctx->carry_segment_left = ctx->segment_left;
  return 0;
}

void DropCarry(MD5Context* ctx) {
  std::free(ctx->carry);
  ctx->carry = nullptr;
  ctx->carry_length = 0;
}

// Completes the unit held in the carry-over from the start of the chunk.
// Moves *p and *left past the bytes used; *done is false when the chunk ran
// out first (the bytes then joined the carry-over).
[[nodiscard]] plat::STATUS FinishCarriedUnit(MD5Context* ctx, const unsigned char** p, uint64_t* left,
                               bool* done) {
  *done = false;
  ctx->segment_left = ctx->carry_segment_left;
  while (true) {
    uint64_t size = 0;
    Unit unit = NextUnitSize(ctx, ctx->carry, ctx->carry_length, &size);
    if (unit == Unit::kBad) return kBadInput;
    // While the size is unknown, the carry-over grows by one byte per pass. With one byte held of
    // a record that starts 0x0A81, one more reveals the length 10, and the next pass wants the
    // other 8.
    const uint64_t want = unit == Unit::kKnown ? size - ctx->carry_length : 1;
    const uint64_t take = want < *left ? want : *left;
    if (plat::STATUS s = AppendToCarry(ctx, *p, take)) return s;
    *p += take;
    *left -= take;
    // Tested before *left, so a unit completed by the chunk's last byte is taken now.
    if (unit == Unit::kKnown && take == want) break;
    if (*left == 0) return 0;
  }
  uint64_t size = ctx->carry_length;
  // TakeUnit reads from the carry-over, which can therefore be dropped only afterwards; it goes on
  // failure as well.
  plat::STATUS status = TakeUnit(ctx, ctx->carry, size);
  DropCarry(ctx);
  *done = status == 0;
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS MD5Init(MD5Context* ctx) {
  if (!ctx) return kBadInput;
  // This overwrites the reader's pointers without freeing them, so a context that still owns
  // buffers must pass through MD5Final first.
  std::memset(ctx, 0, sizeof *ctx);
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
  ctx->header_pending = 1;
  return 0;
}

[[nodiscard]] plat::STATUS MD5Update(MD5Context* ctx, const void* bytes, uint32_t length) {
  if (!ctx || (!bytes && length)) return kBadInput;
  const auto* p = static_cast<const unsigned char*>(bytes);
  // The fill level of block comes from the total, so it must be read before length is added: after
  // 100 bytes, 36 are waiting and 28 complete the block.
  size_t used = ctx->byte_count & 63;
  ctx->byte_count += length;
  if (used) {
    const size_t fill = 64 - used;
    if (length < fill) {
      std::memcpy(ctx->block + used, p, length);
      return 0;
    }
    std::memcpy(ctx->block + used, p, fill);
    TransformBlock(ctx->state, ctx->block);
    p += fill;
    length -= uint32_t(fill);
  }
  // Whole blocks are hashed straight from the caller's bytes. By now block is empty, so the rest
  // is stored from its start.
  for (; length >= 64; p += 64, length -= 64) TransformBlock(ctx->state, p);
  if (length) std::memcpy(ctx->block, p, length);
  return 0;
}

[[nodiscard]] plat::STATUS MD5Final(MD5Context* ctx, char* digest_text) {
  if (!ctx) return kBadInput;
  FreeReaderState(ctx);
  // Taken before the padding goes through MD5Update, which would add it to byte_count.
  const uint64_t bits = ctx->byte_count * 8;
  unsigned char tail[72] = {0x80};
  const size_t used = ctx->byte_count & 63;
  // Padding fills up to 8 bytes short of a block end, leaving room for the bit count: 3 bytes used
  // give 53, and 60 give 60, spilling into a second block. The range is 1 to 64, so the 0x80 byte
  // fits and tail needs 72 bytes.
  const size_t pad = used < 56 ? 56 - used : 120 - used;
  for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<unsigned char>(bits >> (8 * i));
  (void)MD5Update(ctx, tail, uint32_t(pad + 8));  // own context and padding: never refused
  unsigned char digest[16];
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(ctx->state[i / 4] >> (8 * (i % 4)));
  // A null text is allowed, for callers that merely want the context wound up.
  if (digest_text) WriteDigestText(digest, digest_text);
  return 0;
}

[[nodiscard]] plat::STATUS DigestBuffer(const void* bytes, uint32_t length, char* digest_text) {
  if (!bytes || !digest_text || length == 0) return kBadInput;
  MD5Context ctx;
  (void)MD5Init(&ctx);  // a context on the stack: never refused
  (void)MD5Update(&ctx, bytes, length);  // bytes checked above: never refused
  return MD5Final(&ctx, digest_text);
}

[[nodiscard]] plat::STATUS DigestAttachmentChunk(void* context, const void* bytes, uint32_t length) {
  return MD5Update(static_cast<MD5Context*>(context), bytes, length);
}

[[nodiscard]] plat::STATUS DigestAttachment(plat::NOTEHANDLE note, char* digest_text, const char* file_name,
                              const void* /*decryption_key: the platform's extraction takes none*/) {
  return DigestAttachmentWith(note, digest_text, file_name, DigestAttachmentChunk);
}

[[nodiscard]] plat::STATUS DigestAttachmentWith(plat::NOTEHANDLE note, char* digest_text, const char* file_name,
                                  plat::STATUS (*chunk_callback)(void*, const void*, uint32_t)) {
  if (!digest_text || !file_name || !chunk_callback) return kBadArgument;
  // Cleared first, so the failures below leave an empty text.
  digest_text[0] = '\0';
  const size_t name_len = std::strlen(file_name);
  plat::ItemRef item;
  plat::STATUS status = plat::ItemFind(note, plat::kFileItemName, plat::kFileItemNameLength, &item);
  // A note can hold several such items; the first whose name matches is used.
  while (status == 0 && !AttachmentItemHasName(item, file_name, name_len)) {
    status = plat::ItemFindNext(note, item.item, plat::kFileItemName, plat::kFileItemNameLength, &item);
  }
  if (status == kStatusNotFound) return kBadArgument;
  if (status) return status;
  MD5Context ctx;
  (void)MD5Init(&ctx);  // a context on the stack: never refused
  // A failed extraction leaves a digest of part of the file: report the
  // failure rather than hand that out as the attachment's digest.
  status = plat::AttachmentExtract(note, item.item, chunk_callback, &ctx);
  if (status) {
    (void)MD5Final(&ctx, nullptr);  // the extraction's failure is the answer
    return status;
  }
  return MD5Final(&ctx, digest_text);
}

[[nodiscard]] plat::STATUS DigestNextCDRecord(MD5Context* ctx, const unsigned char** record,
                                uint32_t* remaining) {
  if (!ctx || !record || !*record || !remaining || *remaining == 0) return kBadInput;
  uint16_t signature;
  uint64_t length;
  uint32_t header;
  Unit unit = DecodeRecordHeader(*record, *remaining, &signature, &length, &header);
  if (unit == Unit::kBad) return kBadInput;
  // With the header itself cut short the length is unknown, so the caller is told 6, the longest
  // header.
  const uint64_t padded = unit == Unit::kKnown ? PaddedLength(length) : 6;
  if (unit == Unit::kNeedMore || padded > *remaining) {
    *remaining = padded > UINT32_MAX ? UINT32_MAX : uint32_t(padded);
    return kBadInput;
  }
  DigestRecordBody(ctx, *record, signature, length);
  *record += padded;
  *remaining -= uint32_t(padded);
  // The padding byte counts against the segment too, as it lies inside it.
  ConsumeSegmentBytes(ctx, padded);
  return 0;
}

[[nodiscard]] plat::STATUS DigestCDFileChunk(void* context, const void* bytes, uint32_t length) {
  auto* ctx = static_cast<MD5Context*>(context);
  if (!ctx || (!bytes && length)) return kBadInput;
  const auto* p = static_cast<const unsigned char*>(bytes);
  uint64_t left = length;
  if (ctx->carry_length) {
    bool done = false;
    if (plat::STATUS s = FinishCarriedUnit(ctx, &p, &left, &done)) return s;
    // The whole chunk went into the carry-over, and the unit still waits for more.
    if (!done) return 0;
  }
  // Bytes after the last segment are ignored, in this chunk and in later ones.
  while (left && !ReaderFinished(ctx)) {
    uint64_t size = 0;
    Unit unit = NextUnitSize(ctx, p, left, &size);
    if (unit == Unit::kBad) return kBadInput;
    // The entire rest is kept, so a record larger than a chunk gathers in the carry-over until it
    // is whole.
    if (unit == Unit::kNeedMore || size > left) return AppendToCarry(ctx, p, left);
    if (plat::STATUS s = TakeUnit(ctx, p, size)) return s;
    p += size;
    left -= size;
  }
  return 0;
}
