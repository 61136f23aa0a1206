// The rows of the element-type table, built at compile time.
#include <initializer_list>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"

namespace {

// Puts values into the first slots and empties the rest.
template <class T, size_t N>
constexpr void Fill(T (&slots)[N], std::initializer_list<T> values) {
  size_t i = 0;
  for (T value : values) slots[i++] = value;
  for (; i < N; ++i) slots[i] = T{};
}

// Builds one row; each setter fills one group of columns.
class Row {
 public:
  explicit constexpr Row(uint16_t type) { row_.type = type; }

  constexpr Row& Begin(std::initializer_list<uint16_t> sigs) { Fill(row_.begin_sigs, sigs); return *this; }
  constexpr Row& Group(std::initializer_list<uint16_t> sigs) { Fill(row_.group_sigs, sigs); return *this; }
  constexpr Row& End(std::initializer_list<uint16_t> sigs) { Fill(row_.end_sigs, sigs); return *this; }
  constexpr Row& Members(std::initializer_list<uint16_t> sigs) { Fill(row_.member_sigs, sigs); return *this; }
  constexpr Row& IndexByte(uint16_t offset) { row_.index_offset = offset; return *this; }
  constexpr Row& Values(uint16_t offset, std::initializer_list<uint16_t> values) {
    row_.value_offset = offset;
    row_.value_count = static_cast<uint16_t>(values.size());
    Fill(row_.values, values);
    return *this;
  }
  constexpr Row& Forbid(uint32_t offset, uint32_t mask) {
    row_.forbid_offset = offset;
    row_.forbid_count = 1;
    row_.forbid_masks[0] = mask;
    return *this;
  }
  constexpr Row& Require(uint32_t offset, uint32_t mask) {
    row_.require_offset = offset;
    row_.require_count = 1;
    row_.require_masks[0] = mask;
    return *this;
  }
  constexpr Row& Texts(std::initializer_list<const char*> starts, std::initializer_list<const char*> ends) {
    Fill(row_.start_texts, starts);
    Fill(row_.end_texts, ends);
    return *this;
  }
  constexpr Row& SingleRecord() { row_.single_record = 1; return *this; }
  constexpr Row& EndsBefore() { row_.ends_before = 1; return *this; }

  constexpr operator chunk_type_info() const { return row_; }

 private:
  chunk_type_info row_{};
};

// Hotspot-family elements: told apart by the hotspot type at offset 4.
constexpr Row Hotspot(uint16_t type) {
  return Row(type)
      .Begin({0xFFAD, 0xFFA9, 0xFF7E, 0xFF74})
      .Group({0xFFAD, 0xFFA9, 0xFF7E, 0xFF74})
      .End({174, 170})
      .Members({0xFFAD, 0xFFA9, 174, 170});
}

// Text elements: begin at a text record or at the 0xFFC3/0xFFE5 before one.
constexpr Row Text(uint16_t type) {
  return Row(type)
      .Begin({0xFF85, 0xFFC3, 0xFFE4, 0xFFE5})
      .Group({0xFF85, 0xFFE4})
      .End({0xFF85, 0xFFE4})
      .Members({0xFF85, 0xFFE4});
}

// Paragraph elements: begin at a paragraph record or a definition reference.
constexpr Row Paragraph(uint16_t type) {
  return Row(type).Begin({129, 131}).End({165, 209, 164, 208}).Members({129, 131, 0xFF82, 188, 0xFFBB}).EndsBefore();
}

constexpr Row Field(uint16_t type) {
  return Row(type)
      .Begin({0xFF8A, 0xFFFE, 0xFFF7})
      .Group({0xFF8A, 0xFFF7, 0xFFFE})
      .End({0xFF8A, 0xFFB0, 0xFFFE, 0xFFF7})
      .Members({0xFF8A, 0xFFB0, 0xFFFE, 0xFFF7})
      .SingleRecord();
}

// An element of one record signature that begins, ends and makes it up.
constexpr Row Single(uint16_t type, uint16_t sig) {
  return Row(type).Begin({sig}).Group({sig}).End({sig}).Members({sig});
}

constexpr Row Cell(uint16_t type, uint16_t index_byte) {
  return Row(type).Begin({164, 208}).Group({164, 208}).End({164, 165, 208, 209}).Members({164, 208})
      .IndexByte(index_byte).EndsBefore();
}

}  // namespace

constexpr chunk_type_info kChunkTypeTable[kChunkTypeRows] = {
    Row(CHUNK_TABLE).Begin({163, 0xFFFB, 207}).Group({163, 0xFFFB, 207}).End({165, 209})
        .Members({163, 165, 164, 0xFFFB, 207, 208, 209, 211}),
    Hotspot(CHUNK_HOTSPOT),
    Hotspot(CHUNK_BUTTON).Values(4, {3}),
    Hotspot(CHUNK_SECTION).Values(4, {12, 7, 13}).Members({0xFFAD, 0xFFA9, 174, 170, 0xFFAC}),
    Cell(CHUNK_ROW, 2),
    Cell(CHUNK_COLUMN, 3),
    Hotspot(CHUNK_FILE).Values(4, {4}),
    Row(CHUNK_DOCLINK).Begin({0xFF92, 0xFF91}).Group({0xFF92, 0xFF91}).End({0xFF92, 0xFF91})
        .SingleRecord().EndsBefore(),
    Text(CHUNK_TEXT).SingleRecord().EndsBefore(),
    Text(CHUNK_STYLIZEDTEXT).EndsBefore(),
    Row(CHUNK_RAWTEXT).Begin({0xFF85, 0xFFE4}).Group({0xFF85, 0xFFE4}).End({0xFF85, 0xFFE4})
        .Members({0xFF85, 0xFFE4}).SingleRecord().EndsBefore(),
    Row(CHUNK_RECORD).SingleRecord(),
    Row(CHUNK_OLEOBJECT).Begin({0xFFA7}).Group({0xFFA7}).End({0xFFA8}).Members({0xFFA7, 0xFFA8}),
    Single(CHUNK_ANCHOR, 0xFFCB).SingleRecord().EndsBefore(),
    Row(CHUNK_GRAPHIC).Begin({153}).Group({153}).End({153, 0xFF85, 129, 170, 174, 0xFFF4, 0xFF68})
        .EndsBefore(),
    Hotspot(CHUNK_HYPERLINK).Values(4, {11, 32}),
    Hotspot(CHUNK_ACTIONHOTSPOT).Values(4, {2}),
    Hotspot(CHUNK_POPUP).Values(4, {1, 22}).Forbid(6, 0x40000),
    Field(CHUNK_FIELD),
    Row(CHUNK_EVENT).Begin({0xFFF9}).Group({0xFFF9}).End({222, 0xFF8A, 0xFFF7, 0xFF85, 0xFFF5, 0xFFE4})
        .EndsBefore(),
    Paragraph(CHUNK_PARAGRAPH),
    Text(CHUNK_XML).Members({0xFF85, 0xFFC3, 0xFFE4, 0xFFE5})
        .Texts({"<?xml", "<xml"}, {"<!-- /xml", "</xml>"}),
    Hotspot(CHUNK_SUBFORM).Values(4, {14}),
    Hotspot(CHUNK_COMPUTEDTEXT).Values(4, {1}).Require(6, 0x40000),
    Text(CHUNK_HTML).Texts({"<html", "<!DOCTYPE html "}, {"</html>"}),
    Text(CHUNK_XHTML).Texts({"<!DOCTYPE xhtml "}, {"</html>"}),
    Single(CHUNK_HR, 0xFFC9).SingleRecord().EndsBefore(),
    Row(CHUNK_PASSTHRUHTML).Begin({0xFFCC}).Group({0xFFCC}).End({0xFFCD}).Members({0xFFCC, 0xFFCD}),
    Row(CHUNK_LAYER).Begin({108}).Group({108}).End({108}).Members({108, 0xFF7A, 107, 106, 114, 99}),
    Row(CHUNK_LAYOUTREGION).Begin({183}).Group({183}).End({185}).Members({183, 185}),
    Hotspot(CHUNK_URLLINK).Values(4, {11, 32}).Require(6, 0x1000),
    Single(CHUNK_IMAGEMAP, 0xFFF4),
    Single(CHUNK_GRAPHICHOTSPOT, 0xFFF5),
    Single(CHUNK_IGNORED, 89),
    Text(CHUNK_NONBLANKTEXT).SingleRecord().EndsBefore(),
    Paragraph(CHUNK_PARAGRAPHLIST),
    Text(CHUNK_DELIMITEDHTML).Texts({"<html", "[<"}, {">]"}),
    Row(CHUNK_PAGEBREAK).Begin({129}).SingleRecord().EndsBefore(),
    Row(CHUNK_TAGGEDTEXT).Begin({111}).End({110}),
    Paragraph(CHUNK_TEXTPARAGRAPH),
    Paragraph(CHUNK_BULLETLIST),
    Paragraph(CHUNK_NUMBERLIST),
    Paragraph(CHUNK_PRESECTIONPARAGRAPH).End({165, 209, 164, 208, 221, 0xFFA9, 0xFFAD})
        .Members({129, 131, 0xFF82, 188, 0xFFBB, 221, 0xFFA9, 0xFFAD}),
    Paragraph(CHUNK_PRETABLEPARAGRAPH).End({165, 209, 164, 208, 0xFFFB, 163, 207})
        .Members({129, 131, 0xFF82, 188, 0xFFBB, 0xFFFB, 163, 207}),
    Paragraph(CHUNK_PRERTFIELDPARAGRAPH).End({165, 209, 164, 208, 0xFFFB, 163, 207})
        .Members({129, 131, 0xFF82, 188, 0xFFBB, 0xFFFB, 163, 211}),
    Field(CHUNK_RTFIELD),
};
