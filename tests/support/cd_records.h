// Builders for composite (CD) records in canonical (stored) layout: little
// endian, packed, each record beginning with its header. Tests use them to make
// rich text values byte for byte.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Record signatures the builders know by name.
enum : uint16_t {
  SIG_PARAGRAPH = 129,
  SIG_PAB_REFERENCE = 131,
  SIG_TABLE_BEGIN = 163,
  SIG_TABLE_CELL = 164,
  SIG_TABLE_END = 165,
  SIG_NESTED_TABLE_BEGIN = 207,
  SIG_NESTED_TABLE_CELL = 208,
  SIG_NESTED_TABLE_END = 209,
  SIG_PAB_DEFINITION = 0xFF82,
  SIG_TEXT = 0xFF85,
  SIG_PRE_TABLE_BEGIN = 0xFFFB,
};

// The three header forms. Byte: signature byte, length byte (2 bytes). Word:
// 16-bit signature with high byte 0xFF, 16-bit length (4 bytes). Long: 16-bit
// signature with high byte 0x00, 32-bit length (6 bytes). The length covers
// the whole record, header included.
enum class HeaderForm { Byte, Word, Long };

uint32_t HeaderSize(HeaderForm form);
// Word form for signatures above 255, byte form otherwise.
HeaderForm DefaultHeaderForm(uint16_t signature);

// Appends little-endian values to a byte vector.
class ByteWriter {
 public:
  ByteWriter& U8(uint8_t v);
  ByteWriter& U16(uint16_t v);
  ByteWriter& U32(uint32_t v);
  ByteWriter& Raw(const void* data, size_t size);
  ByteWriter& Raw(const Bytes& bytes) { return Raw(bytes.data(), bytes.size()); }
  ByteWriter& Text(std::string_view text) { return Raw(text.data(), text.size()); }
  ByteWriter& Zeros(size_t count);
  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// A record header whose length field says `declared_length` (the byte form
// keeps only its low 8 bits, the word form its low 16).
Bytes RecordHeader(uint16_t signature, HeaderForm form, uint32_t declared_length);
// A whole record: header plus body, the length field counting both.
Bytes Record(uint16_t signature, const Bytes& body, HeaderForm form);
Bytes Record(uint16_t signature, const Bytes& body);  // DefaultHeaderForm
// A record whose length field lies: for truncated and overlong records.
Bytes RecordWithLength(uint16_t signature, HeaderForm form, uint32_t declared_length,
                       const Bytes& body);

// A font ID: face, attribute bits, colour index, point size (one byte each).
struct FontId {
  uint8_t face = 1;
  uint8_t attributes = 0;  // 0x01 bold, 0x02 italic, 0x04 underline, 0x08 strike
  uint8_t color = 0;
  uint8_t size = 10;
  uint32_t Packed() const;
};

// Text record 0xFF85: header (4), font ID (4), then the text (not terminated).
Bytes TextRecord(std::string_view text, FontId font = {});
// A text record holding UTF-8 text in the Notes character set, as real
// rich text holds it.
Bytes NotesTextRecord(std::string_view utf8, FontId font = {});

// Paragraph definition 0xFF82: a fixed part of 70 bytes; `length` 82, 86 or 90
// appends the extension (six words at 70, 32-bit values at 82 and 86).
struct ParagraphDefinition {
  uint16_t id = 1;
  uint16_t justification = 0;  // 0 left, 1 right, 2 full, 3 centre, 4 none
  uint16_t line_spacing = 0;
  uint16_t space_before = 0;
  uint16_t space_after = 0;
  uint16_t left_margin = 1440;
  uint16_t right_margin = 0;
  uint16_t first_line_left_margin = 1440;
  uint16_t tab_count = 0;
  std::array<int16_t, 20> tabs{720};
  uint16_t flags = 0x0100;
  uint32_t tab_types = 0;
  uint16_t flags2 = 0x0494;
  uint16_t length = 70;
  std::array<uint16_t, 6> extension_words{1440, 0, 1440, 0, 0, 100};
  uint32_t extension_82 = 1;
  uint32_t extension_86 = 4;
};
inline constexpr uint16_t kPabDefinitionFixedSize = 70;
inline constexpr uint16_t kPabDefinitionFullSize = 90;
Bytes PabDefinitionRecord(const ParagraphDefinition& def);

// Paragraph reference 131 (4 bytes: header, 16-bit definition ID) and
// paragraph 129 (2 bytes).
Bytes PabReferenceRecord(uint16_t pab_id);
Bytes ParagraphRecord();

// Table records (163 / 207, 164 / 208, 165 / 209) and the pre-table record.
struct TableBegin {
  uint16_t left_margin = 0;
  uint16_t horizontal_inner_margin = 40;
  uint16_t vertical_inner_margin = 60;
  uint16_t horizontal_spacing = 0;
  uint16_t vertical_spacing = 0;
  uint16_t flags = 2;
  bool nested = false;
};
inline constexpr uint16_t kTableBeginSize = 14;
Bytes TableBeginRecord(const TableBegin& begin = {});

struct TableCell {
  uint8_t row = 0;     // 0-based
  uint8_t column = 0;  // 0-based
  uint16_t left = 0;   // twips
  uint16_t right = 1440;
  uint16_t fractional_width = 0;
  uint8_t border_styles = 0;
  uint8_t flags = 2;
  uint16_t border_widths = 0;
  uint8_t row_span = 1;
  uint8_t column_span = 1;
  uint16_t background = 0;
  bool nested = false;
};
inline constexpr uint16_t kTableCellSize = 18;
Bytes TableCellRecord(const TableCell& cell);

inline constexpr uint16_t kTableEndSize = 6;
Bytes TableEndRecord(bool nested = false);

inline constexpr uint16_t kPreTableBeginSize = 44;
Bytes PreTableBeginRecord(uint8_t rows, uint8_t columns, uint32_t flags = 0);

// BEGIN (221) and END (222) of a group around the element of `element`.
inline constexpr uint16_t SIG_BEGIN = 221;
inline constexpr uint16_t SIG_END = 222;
Bytes BeginRecord(uint16_t element);
Bytes EndRecord(uint16_t element);

// Hotspot begin (0xFFAD, or 0xFFA9 when `v5` is false): 16-bit hotspot type
// at 4 (3 button, 4 file, 11 link, 12 section...), 32-bit flags at 6, a
// 16-bit data length at 10 (0). Its end: 174 after 0xFFAD, else 170.
inline constexpr uint16_t SIG_HOTSPOT_BEGIN = 0xFFA9;
inline constexpr uint16_t SIG_HOTSPOT_BEGIN_V5 = 0xFFAD;
Bytes HotspotBeginRecord(uint16_t type, uint32_t flags = 0, bool v5 = true);
Bytes HotspotEndRecord(bool v5 = true);

// A graphic (153, 28 bytes of zeros after the header), an image header
// (125) and one image segment (124) holding `data`.
Bytes GraphicRecord();
// The records of a stored bitmap of 4 x 2 pixels in black and white, as
// they follow a graphic record.
Bytes SmallBitmapRecords();
Bytes ImageHeaderRecord(uint16_t width, uint16_t height);
Bytes ImageSegmentRecord(const Bytes& data);
// The image header (125) of a 1 x 1 GIF of `size` bytes in one segment, and
// such a GIF's bytes ("GIF89a", then 0x5A).
Bytes GifHeader(uint32_t size);
Bytes GifData(uint32_t size);

// A field record (0xFF8A) whose 16-bit data type at 6 is `data_type`.
Bytes FieldRecord(uint16_t data_type);

// Any record of that signature with `size` zero bytes after its header.
Bytes PlainRecord(uint16_t signature, uint32_t size = 0);

}  // namespace testsupport
