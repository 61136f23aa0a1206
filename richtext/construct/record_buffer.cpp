/*
 * Builds a record in zeroed memory, either inside the object or from the session's pool, and hands
 * it to the record writer with an even length. The constructor settles the status and writes the
 * header words; Write repeats a failed status instead of writing. The field setters check neither
 * bounds nor status, so callers test status() before filling.
 */
#include "richtext/construct/record_buffer.h"

#include <cstring>

#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {

uint32_t RecordLengthLimit() { return kLongestConvertible; }

RecordBuffer::RecordBuffer(RAZAviZiredod* session, uint16_t signature, uint32_t length)
    : session_(session), signature_(signature), length_(length) {
  // Four bytes hold the signature and length words, the least a record can be.
  if (length < 4 || length > RecordLengthLimit()) {
    status_ = kStatusBadInput;
    return;
  }
  if (length <= kInPlaceLength) {
    data_ = in_place_;
    // The extra byte is the pad that an odd length needs.
    std::memset(data_, 0, length + 1);
  } else {
    data_ = static_cast<uint8_t*>(TARNO_ALLOC(session, length + 1, 1));
  }
  if (!data_) {
    status_ = kStatusOutOfMemory;
    return;
  }
  WriteWord(data_, signature);
  WriteWord(data_ + 2, uint16_t(length));
}

RecordBuffer::~RecordBuffer() {
  // Only a pool block is given back; the in-place bytes belong to the object.
  if (data_ && data_ != in_place_) TARNO_FREE(session_, data_);
}

void RecordBuffer::Word(uint32_t offset, uint16_t value) { WriteWord(data_ + offset, value); }
void RecordBuffer::Dword(uint32_t offset, uint32_t value) { WriteDword(data_ + offset, value); }
void RecordBuffer::Bytes(uint32_t offset, const void* bytes, uint32_t count) {
  if (count) std::memcpy(data_ + offset, bytes, count);
}

plat::STATUS RecordBuffer::Write(cdwriter_info* writer, bool raise_word) {
  if (status_) return status_;
  return WriteEvenRecord(data_, signature_, length_, raise_word, writer);
}

[[nodiscard]] plat::STATUS WriteEvenRecord(uint8_t* record, uint16_t signature, uint32_t length, bool raise_word,
                             cdwriter_info* writer) {
  if (length & 1) {
    record[length] = 0;
    ++length;
    // Without raise_word, a 7-byte record is passed as 8 while its own length word still says 7.
    if (raise_word) WriteWord(record + 2, uint16_t(length));
  }
  return AppendCDRecord(record, signature, length, writer);
}

}  // namespace construct_detail
