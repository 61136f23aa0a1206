// A stream of CD records as a composite item stores it: records one after
// another, a record of odd length followed by one pad byte.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/cd_records.h"

namespace testsupport {

class CdStream {
 public:
  CdStream() = default;
  CdStream(std::initializer_list<Bytes> records);

  CdStream& Add(const Bytes& record);  // appends the record and its pad byte
  CdStream& Add(const CdStream& other);

  // The records with their pad bytes.
  const Bytes& Records() const { return bytes_; }
  // The stored item value: the type word of composite data (1), then the records.
  Bytes ItemValue() const;
  size_t RecordCount() const { return offsets_.size(); }
  // Offset of record i within Records().
  size_t OffsetOf(size_t i) const { return offsets_.at(i); }

  // A simple body: one paragraph definition (ID 1), then per paragraph a
  // paragraph record (not before the first), a reference to ID 1 and one
  // text record in `font`.
  static CdStream TextParagraphs(const std::vector<std::string>& paragraphs, FontId font = {});

 private:
  Bytes bytes_;
  std::vector<size_t> offsets_;
};

// An image header (125) declaring `declared` bytes of data at offset 12,
// then `data` in image segments (124) of the sizes in `pieces`.
CdStream SegmentedGraphic(const Bytes& data, const std::vector<size_t>& pieces, uint32_t declared);

// Appends one pad byte when `bytes` has odd length.
void PadToEven(Bytes& bytes);

}  // namespace testsupport
