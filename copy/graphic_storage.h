// Pictures held in storage: the records of a picture packed into a file
// attachment of the note ("Graphic", "Graphic%d"), and read back out of it.
//
// Object layout (16-bit little-endian numbers): the segment count (1 to
// 1,000), one length per segment, then the segments, each the type word 1
// followed by records in host form, each starting at an even offset.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

struct cdrecord_info;
struct cdwriter_info;

namespace storage {

inline constexpr uint32_t kSegmentLimit = 65406;
inline constexpr uint32_t kSegmentSlack = 2048;  // bytes a segment keeps free
inline constexpr uint16_t kMaxSegments = 1000;
inline constexpr uint16_t kSegmentType = 1;

// The lengths of the segments the records of the range pack into (each
// counting its type word), or an empty list when they need more than
// kMaxSegments.
std::vector<uint16_t> PackSegments(const cdrecord_info* first, const cdrecord_info* last);

// Reads the records of a storage object handed over in pieces of any size
// (a record may run across several) and writes each through the writer.
class Reader {
 public:
  explicit Reader(cdwriter_info* writer) : writer_(writer) {}
  // One piece: 0, 257 for a damaged object, or the status of the record
  // check or the writer.
  [[nodiscard]] plat::STATUS Feed(const uint8_t* piece, uint32_t length);
  // True when every segment was read whole (bytes after the last one are
  // no records and are passed over).
  bool Complete() const;

 private:
  [[nodiscard]] plat::STATUS Consume();
  [[nodiscard]] plat::STATUS ReadLayout(size_t* at);
  [[nodiscard]] plat::STATUS ReadRecord(size_t* at, bool* need_more);

  cdwriter_info* writer_;
  std::vector<uint8_t> pending_;  // bytes not yet consumed
  bool header_read_ = false;
  bool in_segment_ = false;
  uint16_t count_ = 0;
  std::vector<uint16_t> lengths_;
  uint16_t segment_ = 0;      // segments begun
  uint32_t remaining_ = 0;    // record bytes left in the current segment
  plat::STATUS failed_ = 0;
};

}  // namespace storage
