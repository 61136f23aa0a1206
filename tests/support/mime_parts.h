// Stored MIME part items for tests: one item per part, as a mail store
// writes them.
#pragma once
#include <cstdint>
#include <string>

#include "format/field_layout.h"
#include "platform/types.h"
#include "tests/support/test_database.h"

namespace testsupport {

// One stored part before it is packed; MimePartItem turns it into the bytes of an item. The three
// texts are kept apart here and lie end to end in the item's value.
struct MimePart {
  uint8_t type;
  uint32_t flags;
  std::string boundary, headers, body;
};

// Writes the low byte first, over bytes that must already exist: 0x1234 at 4 gives out[4] = 0x34
// and out[5] = 0x12.
inline void PutMimeWord(Bytes& out, size_t at, uint16_t word) {
  out[at] = static_cast<uint8_t>(word & 0xFF);
  out[at + 1] = static_cast<uint8_t>(word >> 8);
}

inline ItemSpec MimePartItem(const std::string& name, const MimePart& p) {
  Bytes value(mimepart::kFixed, 0);
  PutMimeWord(value, mimepart::kVersion, mimepart::kVersionValue);
  PutMimeWord(value, mimepart::kFlags, static_cast<uint16_t>(p.flags & 0xFFFF));
  PutMimeWord(value, mimepart::kFlags + 2, static_cast<uint16_t>(p.flags >> 16));
  value[mimepart::kPartType] = p.type;
  // The count covers the three texts without the fixed part and has 16 bits, so together they must
  // stay within 65,535 bytes.
  PutMimeWord(value, mimepart::kByteCount,
              static_cast<uint16_t>(p.boundary.size() + p.headers.size() + p.body.size()));
  PutMimeWord(value, mimepart::kBoundaryLength, static_cast<uint16_t>(p.boundary.size()));
  PutMimeWord(value, mimepart::kHeadersLength, static_cast<uint16_t>(p.headers.size()));
  // The order matters, since no length of the body is written: with a count of 30, a boundary of 4
  // and headers of 20, the body is the last 6 bytes.
  for (const std::string* text : {&p.boundary, &p.headers, &p.body})
    value.insert(value.end(), text->begin(), text->end());
  ItemSpec spec;
  spec.name = name;
  spec.type = plat::TYPE_MIME_PART;
  spec.flags = plat::ITEM_SIGN | plat::ITEM_SEAL;
  spec.value = value;
  return spec;
}

// A body part with header lines.
inline MimePart MimeBodyPart(const std::string& headers, const std::string& body) {
  return MimePart{mimepart::kBody, mimepart::kHasHeaders, "", headers, body};
}

}  // namespace testsupport
