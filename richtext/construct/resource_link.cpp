/*
 * Packs an image resource link into a scratch record and writes it, and turns replica ID text into
 * the bytes such a link carries. The fixed part holds the lengths of the server, path and name,
 * whose characters follow without terminators. The total is checked before the record is built.
 */
#include "richtext/construct/resource_link.h"

#include <cstring>

#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {
namespace {

constexpr uint32_t kFlags = 4;
constexpr uint32_t kType = 8;
constexpr uint32_t kClass = 10;
constexpr uint32_t kLength1 = 12;
constexpr uint32_t kServerHint = 14;
constexpr uint32_t kFileHint = 16;
constexpr uint32_t kReplicaDigits = 16;

}  // namespace

[[nodiscard]] plat::STATUS WriteImageResourceLink(const ImageResourceLink& l, cdwriter_info* writer) {
  const uint32_t replica = l.with_replica ? kReplicaIdSize : 0;
  // The sum is made in 64 bits, so long texts cannot wrap past the check before the casts below.
  if (!FitsScratch(kResourceLinkFixed + replica, uint64_t(l.server.size()) + l.path.size() + l.name.size()))
    return kStatusBadInput;
  ScratchRecord link(HeaderForm::kWord, l.signature,
                     uint32_t(kResourceLinkFixed + replica + l.server.size() + l.path.size() + l.name.size()));
  link.Dword(kFlags, l.flags);
  link.Word(kType, l.type);
  link.Word(kClass, l.resource_class);
  // The name's length comes first among the three, although the name itself stands last in the
  // record.
  link.Word(kLength1, uint16_t(l.name.size()));
  link.Word(kServerHint, uint16_t(l.server.size()));
  link.Word(kFileHint, uint16_t(l.path.size()));
  uint32_t at = kResourceLinkFixed;
  link.Bytes(at, l.server.data(), uint32_t(l.server.size()));
  at += uint32_t(l.server.size());
  link.Bytes(at, l.path.data(), uint32_t(l.path.size()));
  at += uint32_t(l.path.size());
  // Without a replica ID the count is 0, so nothing is copied and the name directly follows the
  // path.
  link.Bytes(at, l.replica, replica);
  at += replica;
  link.Bytes(at, l.name.data(), uint32_t(l.name.size()));
  return link.Write(writer);
}

void ReplicaIdFromText(const char* text, uint8_t out[kReplicaIdSize]) {
  // One byte more than is copied, because strncpy adds no terminator after 16 full characters.
  char digits[kReplicaDigits + 1] = {};
  if (text) std::strncpy(digits, text, kReplicaDigits);
  HexIdToBytes(digits, kReplicaDigits, out);
}

}  // namespace construct_detail
