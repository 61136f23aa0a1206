// The texts of one stored MIME part item, copied out of its value: the
// stored value itself is never changed.
#pragma once
#include <cstdint>
#include <string>

struct stored_part {
  uint32_t flags = 0;
  uint8_t type = 0;
  std::string boundary, headers, body;
};

// False for a value too short for its header or for the lengths it gives.
bool ReadStoredPart(const uint8_t* value, uint32_t length, stored_part* part);

// The bytes of a part's base64 text (characters outside the alphabet skipped).
std::string DecodedBase64(const std::string& text);
