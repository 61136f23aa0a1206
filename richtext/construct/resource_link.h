// The link to an image resource of a database (the CDRESOURCE of a named
// element) that layer backgrounds, pictures and cell backgrounds write.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

struct cdwriter_info;

namespace construct_detail {

inline constexpr uint16_t kResourceNamedElement = 3;
inline constexpr uint16_t kResourceInNote = 6;
inline constexpr uint16_t kClassImageResource = 19;
inline constexpr uint16_t kClassStoredImage = 8;
inline constexpr uint32_t kResourceLinkFixed = 26;
inline constexpr uint32_t kReplicaIdSize = 8;

struct ImageResourceLink {
  uint16_t signature;
  uint32_t flags = 0;
  uint16_t type = kResourceNamedElement;
  uint16_t resource_class = kClassImageResource;
  std::string_view server;
  std::string_view path;
  bool with_replica = true;  // the 8-byte replica ID stands between the path and the name
  uint8_t replica[kReplicaIdSize] = {};
  std::string_view name;
};

// The record, with an even length; 257 when it would not fit the 4,096-byte
// work area.
[[nodiscard]] plat::STATUS WriteImageResourceLink(const ImageResourceLink& link, cdwriter_info* writer);

// A replica ID text as stored: the value of its hexadecimal digits 9 to 16,
// then that of digits 1 to 8 (each group read as far as its digits go).
// Only the first 16 characters are read.
void ReplicaIdFromText(const char* text, uint8_t out[kReplicaIdSize]);

}  // namespace construct_detail
