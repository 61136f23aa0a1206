// MD5 digests (RFC 1321) of buffers, attachments, graphics and the image data
// inside CD-record files, always handed out as 32 lower-case hex digits.
#pragma once
#include <cstdint>
#include "platform/types.h"

struct cdrecord_info;

// One digest in progress, followed by the state of the CD-file reader that
// DigestCDFileChunk keeps between extraction chunks.
struct MD5Context {
  uint32_t state[4];
  uint64_t byte_count;  // 64-bit, so digests of more than 512 MiB stay right
  unsigned char block[64];
  // CD-file reader
  unsigned char* carry;         // bytes of a unit that a chunk cut short (owned)
  uint32_t carry_length;
  uint16_t carry_segment_left;  // segment bytes left when the carry-over was made
  uint32_t next_segment;        // the current segment is used up
  uint32_t header_pending;      // the file's header has not been read yet
  uint16_t segment_count;       // 1 to 1,000
  uint16_t segment_left;        // bytes left in the current segment (its type word counted)
  uint16_t segment_index;
  uint16_t* segment_sizes;      // segment_count sizes (owned)
};

inline constexpr uint32_t kMD5TextSize = 33;  // 32 digits and the terminator

[[nodiscard]] plat::STATUS MD5Init(MD5Context* ctx);
[[nodiscard]] plat::STATUS MD5Update(MD5Context* ctx, const void* bytes, uint32_t length);
// Writes the digest text (33 bytes) and frees what the CD-file reader holds.
[[nodiscard]] plat::STATUS MD5Final(MD5Context* ctx, char* digest_text);

// The digest of one buffer: 257 without bytes or text or for a length of 0.
[[nodiscard]] plat::STATUS DigestBuffer(const void* bytes, uint32_t length, char* digest_text);

// The digest of the content of the note's "$FILE" attachment of that name
// (case-insensitive): 1028 when there is none, the platform's status when the
// items or the content cannot be read (then the text is left empty).
[[nodiscard]] plat::STATUS DigestAttachment(plat::NOTEHANDLE note, char* digest_text, const char* file_name,
                              const void* decryption_key);
// The same with another extraction callback (its context is the MD5Context),
// such as DigestCDFileChunk for attachments that hold CD records.
[[nodiscard]] plat::STATUS DigestAttachmentWith(plat::NOTEHANDLE note, char* digest_text, const char* file_name,
                                  plat::STATUS (*chunk_callback)(void*, const void*, uint32_t));
// Extraction callback of DigestAttachment: the context is an MD5Context.
[[nodiscard]] plat::STATUS DigestAttachmentChunk(void* context, const void* bytes, uint32_t length);

// The digest of the image data of a graphic whose header record is the node.
[[nodiscard]] plat::STATUS DigestImageRecord(cdrecord_info* image_header, char* digest_text);

// Extraction callback over the bytes of a CD-record file (a segment table,
// then segments of records): digests the data of every image segment record,
// whatever the chunk boundaries. The context is an MD5Context after MD5Init.
[[nodiscard]] plat::STATUS DigestCDFileChunk(void* context, const void* bytes, uint32_t length);
// Takes the record at *record: 0 with the pointer moved past it and *remaining
// reduced; 257 for missing arguments or a malformed header, and 257 with the
// record's padded length in *remaining when fewer bytes remain than it needs.
[[nodiscard]] plat::STATUS DigestNextCDRecord(MD5Context* ctx, const unsigned char** record,
                                uint32_t* remaining);
