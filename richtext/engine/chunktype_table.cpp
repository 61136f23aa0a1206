// The rows of the element-type table, built at compile time.
#include <initializer_list>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "richtext/records/records.h"

namespace {

// Puts values into the first slots and empties the rest.
template <class T, size_t N>
constexpr void Fill(T (&slots)[N], std::initializer_list<T> values) {
  // A list longer than the array would write past its end; in the constant evaluation of the table
  // this stops the build instead of damaging memory.
  size_t i = 0;
  for (T value : values) slots[i++] = value;
  // Clearing the tail matters when a row calls a setter that its preset has already called:
  // without it, signatures of a longer preset list would survive behind a shorter new one.
  for (; i < N; ++i) slots[i] = T{};
}

// Builds one row; each setter fills one group of columns.
class Row {
 public:
  // The row starts zeroed, so a column whose setter is not called keeps its "none" meaning: no
  // signatures, no tests, null texts. The Record row sets just the single-record flag and
  // therefore lists no beginning signature.
  explicit constexpr Row(uint16_t type) { row_.type = type; }

  // A setter replaces its whole group and does not add to it, so the last call in a chain wins.
  // The Section row uses this: its Members call must repeat the four hotspot signatures of the
  // preset to add the title record.
  constexpr Row& Begin(std::initializer_list<uint16_t> sigs) { Fill(row_.begin_sigs, sigs); return *this; }
  constexpr Row& Group(std::initializer_list<uint16_t> sigs) { Fill(row_.group_sigs, sigs); return *this; }
  constexpr Row& End(std::initializer_list<uint16_t> sigs) { Fill(row_.end_sigs, sigs); return *this; }
  constexpr Row& Members(std::initializer_list<uint16_t> sigs) { Fill(row_.member_sigs, sigs); return *this; }
  constexpr Row& IndexByte(uint16_t offset) { row_.index_offset = offset; return *this; }
  // The count is stored because a zero in an unused slot looks like a real value. For Popup, {1,
  // 22} becomes values 1, 22, 0 with count 2, and the value test stops before the 0.
  constexpr Row& Values(uint16_t offset, std::initializer_list<uint16_t> values) {
    row_.value_offset = offset;
    row_.value_count = static_cast<uint16_t>(values.size());
    Fill(row_.values, values);
    return *this;
  }
  // Sets one mask, so a second call would replace the first. Popup and ComputedText both accept
  // hotspot kind 1 and are split by flag 0x40000: with the flag set the record passes as
  // ComputedText, with it clear as Popup. Kind 22 with the flag set passes as neither.
  constexpr Row& Forbid(uint32_t offset, uint32_t mask) {
    row_.forbid_offset = offset;
    row_.forbid_count = 1;
    row_.forbid_masks[0] = mask;
    return *this;
  }
  // Narrows a row that otherwise shares its values with another. URLLink and Hyperlink both list
  // kinds 11 and 32, but URLLink also needs flag 0x1000, so a record of kind 11 with that flag
  // passes the tests of both rows.
  constexpr Row& Require(uint32_t offset, uint32_t mask) {
    row_.require_offset = offset;
    row_.require_count = 1;
    row_.require_masks[0] = mask;
    return *this;
  }
  // Start and end texts are alternatives tested independently, not pairs: for XML, a text opening
  // with "<?xml" may be matched with an end of "</xml>".
  constexpr Row& Texts(std::initializer_list<const char*> starts, std::initializer_list<const char*> ends) {
    Fill(row_.start_texts, starts);
    Fill(row_.end_texts, ends);
    return *this;
  }
  // This flag and the next have no setter that clears them, so a row built on a preset that sets
  // one cannot drop it.
  constexpr Row& SingleRecord() { row_.single_record = 1; return *this; }
  constexpr Row& EndsBefore() { row_.ends_before = 1; return *this; }

  // Copies the finished row out, which lets a chain stand directly as a table element although its
  // setters return references to a temporary.
  constexpr operator chunk_type_info() const { return row_; }

 private:
  chunk_type_info row_{};
};

// Hotspot-family elements: told apart by the hotspot type at offset 4.
constexpr Row Hotspot(uint16_t type) {
  // The continuation and FF74 signatures can begin a hotspot but are not members. No value test is
  // set here, so the plain Hotspot row accepts a record of any kind, while kind 4 passes for File
  // and fails for Button.
  return Row(type)
      .Begin({kSigHotspotBeginV4, kSigHotspotBegin, kSigHotspotContinuation, kSigHotspotBeginFF74})
      .Group({kSigHotspotBeginV4, kSigHotspotBegin, kSigHotspotContinuation, kSigHotspotBeginFF74})
      .End({kSigHotspotEndV4, kSigHotspotEnd})
      .Members({kSigHotspotBeginV4, kSigHotspotBegin, kSigHotspotEndV4, kSigHotspotEnd});
}

// Text elements: begin at a text record or at the 0xFFC3/0xFFE5 before one.
constexpr Row Text(uint16_t type) {
  // The two companion signatures are accepted as a beginning but not as a group, end or member;
  // the XML row overrides Members to take them in.
  return Row(type)
      .Begin({kSigText, kSigTextCompanion, kSigTextRtl, kSigTextRtlCompanion})
      .Group({kSigText, kSigTextRtl})
      .End({kSigText, kSigTextRtl})
      .Members({kSigText, kSigTextRtl});
}

// Paragraph elements: begin at a paragraph record or a definition reference.
constexpr Row Paragraph(uint16_t type) {
  // No group signatures are set, so those slots stay empty. The paragraph record begins the
  // element but is absent from the end list, which names table and cell boundaries; the rows for
  // paragraphs before a section, table or field extend that list.
  return Row(type)
      .Begin({kSigParagraph, kSigPabReference})
      .End({kSigTableEnd, kSigNestedTableEnd, kSigTableCell, kSigNestedTableCell})
      .Members({kSigParagraph, kSigPabReference, kSigPabDefinition, kSigPabFormulaPair, kSigHideFormula})
      .EndsBefore();
}

// The FFB0 signature can end a field or belong to it, but does not begin one.
constexpr Row Field(uint16_t type) {
  return Row(type)
      .Begin({kSigField, kSigFieldFFFE, kSigFieldFFF7})
      .Group({kSigField, kSigFieldFFF7, kSigFieldFFFE})
      .End({kSigField, kSigFieldFFB0, kSigFieldFFFE, kSigFieldFFF7})
      .Members({kSigField, kSigFieldFFB0, kSigFieldFFFE, kSigFieldFFF7})
      .SingleRecord();
}

// An element of one record signature that begins, ends and makes it up.
constexpr Row Single(uint16_t type, uint16_t sig) {
  // Leaves both flags at 0. Anchor and HR add them in their own chains; ImageMap, GraphicHotspot
  // and Ignored do not.
  return Row(type).Begin({sig}).Group({sig}).End({sig}).Members({sig});
}

// Row and Column match the same records and differ in the index byte alone. A cell record both
// begins and ends the element, so the ending one is left out: it already belongs to the next cell.
constexpr Row Cell(uint16_t type, uint16_t index_byte) {
  return Row(type)
      .Begin({kSigTableCell, kSigNestedTableCell})
      .Group({kSigTableCell, kSigNestedTableCell})
      .End({kSigTableCell, kSigTableEnd, kSigNestedTableCell, kSigNestedTableEnd})
      .Members({kSigTableCell, kSigNestedTableCell})
      .IndexByte(index_byte).EndsBefore();
}

}  // namespace

// The order must follow the type numbers, because ChunkTypeRow indexes by type - 1 and does not
// compare the row's own type; two swapped rows would silently answer for each other. A new type
// needs its row at the matching place and a larger kChunkTypeRows. Too many rows fail to compile,
// but too few leave zeroed rows at the end.
constexpr chunk_type_info kChunkTypeTable[kChunkTypeRows] = {
    Row(CHUNK_TABLE)
        .Begin({kSigTableBegin, kSigPreTable, kSigNestedTableBegin})
        .Group({kSigTableBegin, kSigPreTable, kSigNestedTableBegin})
        .End({kSigTableEnd, kSigNestedTableEnd})
        .Members({kSigTableBegin, kSigTableEnd, kSigTableCell, kSigPreTable, kSigNestedTableBegin,
                  kSigNestedTableCell, kSigNestedTableEnd, kSigCellColour}),
    Hotspot(CHUNK_HOTSPOT),
    Hotspot(CHUNK_BUTTON).Values(kHotspotKind, {3}),
    Hotspot(CHUNK_SECTION)
        .Values(kHotspotKind, {12, 7, 13})
        .Members({kSigHotspotBeginV4, kSigHotspotBegin, kSigHotspotEndV4, kSigHotspotEnd, kSigSectionTitle}),
    Cell(CHUNK_ROW, table_cell::kRow),
    Cell(CHUNK_COLUMN, table_cell::kColumn),
    Hotspot(CHUNK_FILE).Values(kHotspotKind, {4}),
    Row(CHUNK_DOCLINK)
        .Begin({kSigDocLinkInline, kSigDocLinkIndexed})
        .Group({kSigDocLinkInline, kSigDocLinkIndexed})
        .End({kSigDocLinkInline, kSigDocLinkIndexed})
        .SingleRecord().EndsBefore(),
    Text(CHUNK_TEXT).SingleRecord().EndsBefore(),
    Text(CHUNK_STYLIZEDTEXT).EndsBefore(),
    Row(CHUNK_RAWTEXT)
        .Begin({kSigText, kSigTextRtl})
        .Group({kSigText, kSigTextRtl})
        .End({kSigText, kSigTextRtl})
        .Members({kSigText, kSigTextRtl}).SingleRecord().EndsBefore(),
    Row(CHUNK_RECORD).SingleRecord(),
    Row(CHUNK_OLEOBJECT)
        .Begin({kSigOleObject})
        .Group({kSigOleObject})
        .End({kSigOleObjectEnd})
        .Members({kSigOleObject, kSigOleObjectEnd}),
    Single(CHUNK_ANCHOR, kSigAnchor).SingleRecord().EndsBefore(),
    Row(CHUNK_GRAPHIC)
        .Begin({kSigGraphic})
        .Group({kSigGraphic})
        .End({kSigGraphic, kSigText, kSigParagraph, kSigHotspotEnd, kSigHotspotEndV4, kSigImageMap,
              kSigIgnore})
        .EndsBefore(),
    Hotspot(CHUNK_HYPERLINK).Values(kHotspotKind, {11, 32}),
    Hotspot(CHUNK_ACTIONHOTSPOT).Values(kHotspotKind, {2}),
    Hotspot(CHUNK_POPUP).Values(kHotspotKind, {1, 22}).Forbid(kHotspotFlags, 0x40000),
    Field(CHUNK_FIELD),
    Row(CHUNK_EVENT)
        .Begin({kSigScriptEvent})
        .Group({kSigScriptEvent})
        .End({kSigEnd, kSigField, kSigFieldFFF7, kSigText, kSigImageMapArea, kSigTextRtl})
        .EndsBefore(),
    Paragraph(CHUNK_PARAGRAPH),
    Text(CHUNK_XML).Members({kSigText, kSigTextCompanion, kSigTextRtl, kSigTextRtlCompanion})
        .Texts({"<?xml", "<xml"}, {"<!-- /xml", "</xml>"}),
    Hotspot(CHUNK_SUBFORM).Values(kHotspotKind, {14}),
    Hotspot(CHUNK_COMPUTEDTEXT).Values(kHotspotKind, {1}).Require(kHotspotFlags, 0x40000),
    Text(CHUNK_HTML).Texts({"<html", "<!DOCTYPE html "}, {"</html>"}),
    Text(CHUNK_XHTML).Texts({"<!DOCTYPE xhtml "}, {"</html>"}),
    Single(CHUNK_HR, kSigHorizontalRule).SingleRecord().EndsBefore(),
    Row(CHUNK_PASSTHRUHTML)
        .Begin({kSigPassthruBegin})
        .Group({kSigPassthruBegin})
        .End({kSigPassthruEnd})
        .Members({kSigPassthruBegin, kSigPassthruEnd}),
    Row(CHUNK_LAYER)
        .Begin({kSigLayer})
        .Group({kSigLayer})
        .End({kSigLayer})
        .Members({kSigLayer, kSigHtmlAttributes, kSigPosition, kSigBoxSize, kSigLayer114, kSigLayer99}),
    Row(CHUNK_LAYOUTREGION)
        .Begin({kSigLayoutRegion})
        .Group({kSigLayoutRegion})
        .End({kSigLayoutRegionEnd})
        .Members({kSigLayoutRegion, kSigLayoutRegionEnd}),
    Hotspot(CHUNK_URLLINK).Values(kHotspotKind, {11, 32}).Require(kHotspotFlags, 0x1000),
    Single(CHUNK_IMAGEMAP, kSigImageMap),
    Single(CHUNK_GRAPHICHOTSPOT, kSigImageMapArea),
    Single(CHUNK_IGNORED, kSigIgnored),
    Text(CHUNK_NONBLANKTEXT).SingleRecord().EndsBefore(),
    Paragraph(CHUNK_PARAGRAPHLIST),
    Text(CHUNK_DELIMITEDHTML).Texts({"<html", "[<"}, {">]"}),
    Row(CHUNK_PAGEBREAK).Begin({kSigParagraph}).SingleRecord().EndsBefore(),
    Row(CHUNK_TAGGEDTEXT).Begin({kSigLanguageBegin}).End({kSigLanguageEnd}),
    Paragraph(CHUNK_TEXTPARAGRAPH),
    Paragraph(CHUNK_BULLETLIST),
    Paragraph(CHUNK_NUMBERLIST),
    Paragraph(CHUNK_PRESECTIONPARAGRAPH)
        .End({kSigTableEnd, kSigNestedTableEnd, kSigTableCell, kSigNestedTableCell, kSigBegin, kSigHotspotBegin,
              kSigHotspotBeginV4})

        .Members({kSigParagraph, kSigPabReference, kSigPabDefinition, kSigPabFormulaPair, kSigHideFormula,
                  kSigBegin, kSigHotspotBegin, kSigHotspotBeginV4}),
    Paragraph(CHUNK_PRETABLEPARAGRAPH)
        .End({kSigTableEnd, kSigNestedTableEnd, kSigTableCell, kSigNestedTableCell, kSigPreTable, kSigTableBegin,
              kSigNestedTableBegin})

        .Members({kSigParagraph, kSigPabReference, kSigPabDefinition, kSigPabFormulaPair, kSigHideFormula,
                  kSigPreTable, kSigTableBegin, kSigNestedTableBegin}),
    Paragraph(CHUNK_PRERTFIELDPARAGRAPH)
        .End({kSigTableEnd, kSigNestedTableEnd, kSigTableCell, kSigNestedTableCell, kSigPreTable, kSigTableBegin,
              kSigNestedTableBegin})

        .Members({kSigParagraph, kSigPabReference, kSigPabDefinition, kSigPabFormulaPair, kSigHideFormula,
                  kSigPreTable, kSigTableBegin, kSigCellColour}),
    Field(CHUNK_RTFIELD),
};
