/*
 * Builds a record in a fixed work area and passes it to the record writer. The header form chosen
 * at construction decides how the signature and length are stored, and SetLength can change the
 * length later. Offsets are checked by assertions only, so callers must keep their fields within
 * the length. A record too long for the area keeps an error status, which Write returns.
 */
#include "richtext/construct/scratch_record.h"

#include <cassert>
#include <cstring>

#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {

ScratchRecord::ScratchRecord(HeaderForm form, uint16_t signature, uint32_t length)
    : form_(form), signature_(signature), length_(length) {
  assert(length >= HeaderSizeOf(form));
  if (length > kScratchRecordSize) {
    status_ = kStatusBadInput;
    // With a length of 0, any later field write trips its assertion in a debug build.
    length_ = 0;
    return;
  }
  if (form == HeaderForm::kByte) {
    bytes_[0] = uint8_t(signature);
  } else {
    WriteWord(bytes_, signature);
  }
  SetLength(length);
}

void ScratchRecord::Byte(uint32_t offset, uint8_t value) {
  assert(offset < length_);
  bytes_[offset] = value;
}

void ScratchRecord::Word(uint32_t offset, uint16_t value) {
  assert(offset + 2 <= length_);
  WriteWord(bytes_ + offset, value);
}

void ScratchRecord::Dword(uint32_t offset, uint32_t value) {
  assert(offset + 4 <= length_);
  WriteDword(bytes_ + offset, value);
}

void ScratchRecord::Bytes(uint32_t offset, const void* bytes, uint32_t count) {
  // Empty parts may come with a null pointer, which memcpy must not be given.
  if (!count || !bytes) return;
  assert(offset + count <= length_);
  std::memcpy(bytes_ + offset, bytes, count);
}

void ScratchRecord::SetLength(uint32_t length) {
  assert(length <= kScratchRecordSize);
  // Rewrites the header's length along with the member, so the two stay in step; bytes already
  // filled in are left alone.
  length_ = length;
  switch (form_) {
    case HeaderForm::kByte: bytes_[1] = uint8_t(length); break;
    case HeaderForm::kWord: WriteWord(bytes_ + 2, uint16_t(length)); break;
    case HeaderForm::kLong: WriteDword(bytes_ + 2, length); break;
  }
}

plat::STATUS ScratchRecord::Write(cdwriter_info* writer, bool even) {
  if (status_) return status_;
  uint32_t length = length_;
  // The pad is counted only in the length passed on: a 27-byte record goes out as 28 while its
  // header keeps 27.
  if (even && (length & 1)) bytes_[length++] = 0;
  return AppendCDRecord(bytes_, signature_, length, writer);
}

}  // namespace construct_detail
