// A word-header record under construction in zero-filled bytes (the
// buffer's own for a short record, a block of the session's pool for a
// longer one), and its passage to the record writer with an even length.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct cdwriter_info;

namespace construct_detail {

// The longest record a builder makes: what the writer passes on.
uint32_t RecordLengthLimit();

class RecordBuffer {
 public:
  // Records up to this long are built in the buffer itself: most records a
  // builder makes are this short, and a block of the pool for each cost
  // more than the record.
  static constexpr uint32_t kInPlaceLength = 256;

  // A record of `length` bytes (room for one pad byte more), zero-filled,
  // with its signature and length words set. A length beyond the limit or a
  // failed allocation leaves the buffer unusable: see status().
  RecordBuffer(RAZAviZiredod* session, uint16_t signature, uint32_t length);
  ~RecordBuffer();
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  // 0 when usable; 257 for a record that would pass the limit, 263 when no
  // block could be had.
  [[nodiscard]] plat::STATUS status() const { return status_; }
  uint8_t* data() { return data_; }
  uint32_t length() const { return length_; }
  void Word(uint32_t offset, uint16_t value);
  void Dword(uint32_t offset, uint32_t value);
  void Bytes(uint32_t offset, const void* bytes, uint32_t count);

  // Passes the record to the writer with an even length (an odd one gets a
  // zero pad byte); with `raise_word` its own length word counts the pad.
  [[nodiscard]] plat::STATUS Write(cdwriter_info* writer, bool raise_word = false);

 private:
  RAZAviZiredod* session_;
  uint16_t signature_;
  uint8_t* data_ = nullptr;
  uint32_t length_;
  plat::STATUS status_ = 0;
  uint8_t in_place_[kInPlaceLength + 1];  // a short record and its pad byte
};

// Passes a record held elsewhere with an even length: an odd one gets a
// zero byte after it (the caller's buffer has room for it), and with
// `raise_word` its own length word counts the pad.
[[nodiscard]] plat::STATUS WriteEvenRecord(uint8_t* record, uint16_t signature, uint32_t length, bool raise_word,
                             cdwriter_info* writer);

}  // namespace construct_detail
