// The replica ID and UNIDs that the texts of a link name, decoded once for
// the QueryLinkData events of a chunk and of a collection.
#include <cstring>

#include "rtchunk/link_ids.h"
#include "session/session.h"

namespace {

constexpr size_t kLinkGroupDigits = 8;
constexpr size_t kLinkReplicaDigits = 16;
constexpr size_t kLinkServerFormMin = 18;
constexpr size_t kLinkUnidDigits = 32;

// An unsigned hexadecimal number of at most eight characters, up to the
// first character that is not a hexadecimal digit.
uint32_t LinkHexGroup(const char* text) {
  uint32_t value = 0;
  for (size_t i = 0; i < kLinkGroupDigits && AsciiHexValue(text[i]) >= 0; ++i)
    value = value * 16 + uint32_t(AsciiHexValue(text[i]));
  return value;
}

}  // namespace

plat::TIMEDATE ReplicaIdFromLinkText(const char* text) {
  plat::TIMEDATE id{};
  if (!text) return id;
  const size_t length = std::strlen(text);
  const bool colon = std::strchr(text, ':') != nullptr;
  const char* high = nullptr;
  const char* low = nullptr;
  if (length == kLinkReplicaDigits + 1 && text[kLinkGroupDigits] == ':') {
    high = text;
    low = text + kLinkGroupDigits + 1;
  } else if (length == kLinkReplicaDigits) {
    high = text;
    low = text + kLinkGroupDigits;
  } else if (length >= kLinkServerFormMin && colon && text[0] == '_') {
    high = text + 2;
    low = text + 2 + kLinkGroupDigits;
  }
  if (high) {
    id.Innards[1] = LinkHexGroup(high);
    id.Innards[0] = LinkHexGroup(low);
  }
  return id;
}

plat::UNIVERSALNOTEID UnidFromLinkText(const char* text) {
  plat::UNIVERSALNOTEID unid{};
  // Digits are read from a text of exactly 32 characters: a longer one names
  // no UNID, whatever its first 32 hold.
  const bool digits = text && text[0] != '{';
  if (!text || (digits && std::strlen(text) != kLinkUnidDigits) || !ParseUNIDText(&unid, text, 0, 1, 1))
    unid = plat::UNIVERSALNOTEID{};
  return unid;
}
