// The design records of a view note: "$ViewFormat" (type 5) and "$Collation"
// (type 2), read from their stored (canonical, little-endian) form.
//
// "$ViewFormat", in order (structure types of odsconv.cpp in brackets):
//   table format [29], 10 bytes: version byte, view style byte, column count,
//     item sequence number, table flags, table flags 2 (16-bit each);
//   one column format [30] per column, 32 bytes: signature 0x4356, flags,
//     item name length, title length, formula length, constant length,
//     display width, font ID (32-bit), second flags, number format (4 bytes),
//     time format (4 bytes), data type, list separator;
//   each column's variable data in column order: item name, title, compiled
//     formula, constant value;
//   table format 2 [43]: its own 16-bit length first (at least 38), then the
//     background colour (16-bit), border colour (16-bit), title font ID
//     (32-bit), unread font, totals font (32-bit each), auto-update seconds
//     (16-bit), alternate background colour (16-bit) and further bytes;
//   one second column format [428] per column, 46 bytes (signature 0x4357);
//     the 16-bit words at 26 and 28 give the lengths of the column's
//     hide-when formula and twistie image record, the word at 24 its flags
//     (0x0040 a date-time format record follows later, 0x0080 a number format
//     record, 0x0800 a names record, 0x1000 and 0x2000 one text each);
//   when bytes remain: table format 3 [707] with its own 16-bit length (66),
//     holding three colour values of 6 bytes (16-bit flags, red, green,
//     blue, a spare byte: background, alternate background, heading
//     background) from byte 6 on;
//   the hide-when formulas and twistie records of the columns, in column order;
//   when bytes remain: table format 4 with its own 16-bit length, followed by
//     the image records (signature 0xFFF6, 16-bit length) it names;
//   the date-time format records (0x4358; 30 bytes and the four separator
//     texts whose lengths are the bytes at 15 to 18), number format records
//     (0x4359; 52 bytes and three texts: 32-bit lengths at 8 and 12, an 8-bit
//     length at 33), names records (0x4360, 16-bit length at 2 that covers
//     the record), of the columns whose flags ask for them, in column order;
//   the texts the flags 0x1000 and then 0x2000 ask for, each a 16-bit length
//     and its bytes;
//   further column records (0x4361, 16-bit length at 2 that covers the
//     record), as many as follow;
//   zero bytes to the end.
//
// "$Collation": a 6-byte header [59] (16-bit size of the whole value,
// 16-bit descriptor count, flags byte, signature byte 0x44), the 7-byte
// descriptors [60] (flags byte, signature byte 0x66, key type byte, 16-bit
// offset of the key's name within the names, 16-bit name length), then the
// names. Descriptor flags: 0x01 descending, 0x08 category key (with key type
// 7), 0x20 accent-sensitive, 0x40 case-sensitive; without the last two, keys
// compare without regard to accents and case.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

// Column flags (first word).
enum : uint16_t {
  VCF_SORTED = 0x0001,
  VCF_CATEGORIZED = 0x0002,
  VCF_DESCENDING = 0x0004,
  VCF_HIDDEN = 0x0008,
  VCF_RESPONSE_ONLY = 0x0010,
  VCF_ICON = 0x0040,
};
// Collation descriptor flags.
enum : uint8_t {
  COLLATE_DESCENDING = 0x01,
  COLLATE_CATEGORY = 0x08,
  COLLATE_ACCENTS = 0x20,
  COLLATE_CASE = 0x40,
};
inline constexpr uint8_t COLLATE_KEY_CATEGORY = 7;

struct ViewFormatColumn {
  uint16_t flags = 0;
  uint16_t flags2 = 0;
  uint16_t display_width = 0;
  uint32_t font_id = 0;
  uint8_t number_format[4] = {};
  uint8_t time_format[4] = {};
  uint16_t data_type = 0;
  uint16_t list_separator = 0;
  std::string item_name;
  std::string title;
  std::vector<uint8_t> formula;   // compiled, as stored
  std::vector<uint8_t> constant;  // as stored
  // From the second column format.
  uint16_t flags3 = 0;
  std::vector<uint8_t> hide_when;  // compiled, as stored
};

struct ViewFormat {
  uint8_t version = 0;
  uint8_t view_style = 0;
  uint16_t sequence = 0;
  uint16_t table_flags = 0;
  uint16_t table_flags2 = 0;
  std::vector<ViewFormatColumn> columns;
  bool has_format2 = false;
  uint16_t background = 0;
  uint16_t alternate_background = 0;
  uint32_t title_font = 0;
  bool has_format3 = false;
  uint8_t colour_values[3][6] = {};  // background, alternate, heading
};

struct CollationKey {
  uint8_t flags = 0;
  uint8_t key_type = 0;
  std::string name;
};
struct Collation {
  uint8_t flags = 0;
  std::vector<CollationKey> keys;
};

// Parse the value after its type word. ERR_CORRUPT_VALUE when a structure
// does not fit, a signature is wrong, or bytes other than zeros are left.
[[nodiscard]] STATUS ParseViewFormat(const void* data, size_t length, ViewFormat* out);
[[nodiscard]] STATUS ParseCollation(const void* data, size_t length, Collation* out);

}  // namespace plat
