// The parts of a resource record (0xFFF6 and the records laid out like it):
// its flags and type, the server hint, the pop-up text, the link or the
// named element's data, and the main text (anchor text, URL or name), each
// held to the record's bytes.
#pragma once
#include <cstdint>

namespace valuerec {

struct Bytes {
  const uint8_t* data;
  uint32_t length;
};

bool IsResource(uint16_t signature);

struct ResourceParts {
  uint32_t flags;
  uint16_t type;
  Bytes hint;
  Bytes popup;
  const uint8_t* link;  // the 40-byte link, or null
  uint16_t link_index;  // without it: the index into the note's link table
  Bytes main;           // anchor text, URL or name
  uint32_t main_offset;
};

// Up to `wanted` bytes from *at, held to the record; *at moves past them.
Bytes Take(const uint8_t* record, uint32_t length, uint32_t* at, uint32_t wanted);
ResourceParts ReadResource(const uint8_t* record, uint32_t length);
// A reference to an image resource of the database: a named element of
// the image class.
bool IsImageResourceReference(const uint8_t* record, uint16_t signature, uint32_t length);

}  // namespace valuerec
