// A record list in memory built straight from stored records, without a
// note or the loader: for pure functions of the list. Each node's data is an
// allocation of exactly the record's bytes, so a read past a record's end
// is caught by the sanitizer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "richtext/records/recordlist.h"
#include "tests/support/cd_records.h"

namespace testsupport {

// The signature a list node keeps for a stored record: 0xFF00 plus the low
// byte for a word header, the low byte alone for a byte or long header.
uint16_t NodeSignatureOf(const Bytes& record);

class RecordNodeList {
 public:
  RecordNodeList() = default;
  explicit RecordNodeList(const std::vector<Bytes>& records) { for (const Bytes& r : records) Add(r); }
  RecordNodeList(const RecordNodeList&) = delete;
  RecordNodeList& operator=(const RecordNodeList&) = delete;

  // Appends a node for the record (its signature from the header, its length
  // the record's size); a record shorter than a header gets `signature`.
  cdrecord_info* Add(const Bytes& record, uint16_t signature = 0);
  cdrecord_info* operator[](size_t i) const { return nodes_.at(i).get(); }
  size_t size() const { return nodes_.size(); }
  cdrecord_info* first() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }
  // The index of a node of this list; size() for null or another node.
  size_t IndexOf(const cdrecord_info* node) const;

 private:
  std::vector<std::unique_ptr<cdrecord_info>> nodes_;
  std::vector<std::unique_ptr<uint8_t[]>> data_;
};

}  // namespace testsupport
