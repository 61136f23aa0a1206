// Edge work of the value, link, section, row, cell, sort and pass-through
// actions at the start and at the end of a target.
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_structure.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/action_render.h"
#include "richtext/engine/record_window.h"
#include "richtext/engine/action_insert.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/construct/construct.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {


SessionGlobals* Globals(rtaction_info* c) { return c->session->Globals; }

[[nodiscard]] plat::STATUS Modified(rtaction_info* c, plat::STATUS status) {
  MarkItemModified(c);
  return status;
}

// Whether the target's content begins inside pass-through HTML: a marker
// among the paragraph structure the target starts with decides, else the
// nearest marker before the target. (The next marker after the target's
// start would not: text in front of a group would read as inside it, and
// the group's own text, followed by the group's end, as outside.)
[[nodiscard]] plat::STATUS ReadPassthru(rtaction_info* c) {
  const char* answer = nullptr;
  for (const cdrecord_info* node = c->node; node && node->record_length && !answer; node = node->next) {
    if (node->record_type == kSigPassthruBegin) answer = "TRUE";
    else if (node->record_type == kSigPassthruEnd) answer = "FALSE";
    else if (!IsStructureOnly(node->record_type, node->record_length)) break;
  }
  for (const cdrecord_info* node = c->node ? c->node->prev : nullptr; node && !answer; node = node->prev) {
    if (node->record_type == kSigPassthruBegin) answer = "TRUE";
    else if (node->record_type == kSigPassthruEnd) answer = "FALSE";
  }
  c->answer->first.Put(answer ? answer : "FALSE");
  return kStatusNotFound;
}

// Number 1 of PassthruSet: 1 makes the target pass-through HTML, 0 takes it out.
bool MakesPassthru(const rtaction_info* c) { return c->number1 != 0; }

[[nodiscard]] plat::STATUS SetPassthruBefore(uint16_t signature, rtaction_info* c) {
  const bool open = c->writer.ffcc_group_open != 0;
  if (MakesPassthru(c)) {
    if (open || signature == kSigPassthruBegin) return 0;
    return Modified(c, WriteTextGroupMarker(kSigPassthruBegin, &c->writer));
  }
  if (!open || signature == kSigPassthruEnd) return 0;
  c->passthru_reopen = 1;
  return Modified(c, WriteTextGroupMarker(kSigPassthruEnd, &c->writer));
}

[[nodiscard]] plat::STATUS SetPassthruAfter(uint16_t signature, rtaction_info* c) {
  if (MakesPassthru(c)) {
    if (signature == kSigPassthruEnd) return 0;
    return Modified(c, WriteTextGroupMarker(kSigPassthruEnd, &c->writer));
  }
  if (!c->passthru_reopen || signature == kSigPassthruBegin) return 0;
  return Modified(c, WriteTextGroupMarker(kSigPassthruBegin, &c->writer));
}

[[nodiscard]] plat::STATUS CopySortedRow(rtaction_info* c) {
  if (c->sort_cursor >= c->sort_count) return 0;
  const rowsort_info& entry = c->sort_entries[c->sort_cursor];
  c->window_first = entry.first_record;
  c->window_last = entry.last_record;
  const uint32_t walked = c->walked_records;
  cdrecord_info* node = c->node;
  const plat::STATUS status = CopyForeignRecords(c->other_chunk ? c->other_chunk : c->chunk, c, 0);
  c->walked_records = walked;
  c->node = node;
  ++c->sort_cursor;
  return Modified(c, status);
}

[[nodiscard]] plat::STATUS OpenSection(rtaction_info* c) {
  const cdrecord_info* before = NodeBeforeCurrent(c);
  if (before && !IsTextSignature(before->record_type))
    if (plat::STATUS status = WriteEmptyTextInLastFont(c)) return status;
  return Modified(c, CreateSection(c, nullptr, 0));
}

[[nodiscard]] plat::STATUS CloseSection(rtaction_info* c) {
  MarkItemModified(c);
  if (plat::STATUS status = AppendHotspotEnd(c, kSigHotspotEndV4, 0)) return status;
  if (plat::STATUS status = WriteParagraphStart(c)) return status;
  if (plat::STATUS status = WriteCurrentPabRef(c)) return status;
  return WriteEmptyTextInLastFont(c);
}

// A table's new attributes are written with their group behind the table
// extension by the action itself: nothing opens a group in front of it.
[[nodiscard]] plat::STATUS PrepareHtmlValue(rtaction_info* c) {
  MarkItemModified(c);
  return 0;
}

void CellIsMerged(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (!IsTableCellSignature(signature)) return;
  const uint8_t flags = RecordByte(record, length, table_cell::kFlags);
  const bool merged = (flags & table_cell::kSpanned) || RecordByte(record, length, table_cell::kRowSpan) > 1 ||
                      RecordByte(record, length, table_cell::kColumnSpan) > 1;
  c->answer->third.Put(merged ? "TRUE" : "FALSE");
}

void CellPosition(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (!IsTableCellSignature(signature)) return;
  const bool column = c->action_code == kActionTargetColumn;
  const uint8_t flags = RecordByte(record, length, table_cell::kFlags);
  const bool spanned = column ? (flags & table_cell::kSpanned) != 0 : (flags & table_cell::kMerged) != 0;
  int32_t value = RecordByte(record, length, column ? table_cell::kColumn : table_cell::kRow) + 1;
  if (spanned) {
    // The search takes the walk's count and the request's numbers for its
    // own: both are given back after it.
    const std::tuple<uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t> kept{
        c->walked_records, c->record_mark, c->number1, c->number2, c->number3, c->number4};
    if (LocateSpannedCell(c->walked_records, c) == 0) {
      const int32_t merged_row = c->number1, merged_column = c->number2;  // LocateSpannedCell's answer
      // A cell marked as covered that no merged cell covers keeps its own place.
      if (merged_row) value = column ? merged_column : merged_row;
    }
    std::tie(c->walked_records, c->record_mark, c->number1, c->number2, c->number3, c->number4) = kept;
  }
  c->answer->third.Put(std::to_string(value));
}

[[nodiscard]] plat::STATUS WriteRowLabel(rtaction_info* c) {
  if (c->done) return 0;
  c->done = 1;
  const char* label = c->text1;
  const uint32_t label_length = c->number2 > 0 ? uint32_t(c->number2) : 0;
  return Modified(c, WriteRowLabelRecord(label, label_length, 0, &c->writer));
}

// SetImageHotspot: one area in a new image map behind the target, or in the
// map that follows it, whose records the builder writes again with the
// area: the walk then goes on after them. Only a target that ends with a
// graphic gets one; any other target stays as it is.
[[nodiscard]] plat::STATUS AddImageMapArea(rtaction_info* c) {
  if (c->done || !IsGraphicEnd(c->node)) return 0;
  c->done = 1;
  const cdrecord_info* map_copied = ImageMapCopiedThrough(c->node);
  const plat::STATUS status = CreateImageMapHotspot(c->text2, nullptr, nullptr, nullptr, nullptr, 1, 1, c->text1,
                                                    uint32_t(c->number3), HandedText(c), c);
  if (!status && map_copied) c->skip_through = map_copied->record_number;
  return Modified(c, status);
}

[[nodiscard]] plat::STATUS WriteCellColour(rtaction_info* c) {
  if (c->done) return 0;
  const SessionGlobals* g = Globals(c);
  c->done = 1;
  return Modified(c, AppendCDMarkerRecord(uint8_t(kSigCellColour), g->ColorRGB, g->ColorIndex, &c->writer));
}

uint32_t CellAttributeWord(int32_t which) {
  switch (which) {
    case 1: return html_attributes::kNameLength;
    case 2: return html_attributes::kIdLength;
    case 3: return html_attributes::kClassLength;
    case 4: return html_attributes::kStyleLength;
    case 5: return html_attributes::kTitleLength;
    default: return html_attributes::kOtherLength;
  }
}

[[nodiscard]] plat::STATUS WriteCellHtmlValue(rtaction_info* c) {
  const uint16_t last = c->chunk->LastLevelType;
  const int32_t attribute = c->number1;  // which of the six attribute texts
  const int32_t target = c->number2;     // 0 or 2: the cell
  const char* value = c->text2;
  if (c->done || !(target == 0 || target == 2) || !(last == CHUNK_ROW || last == CHUNK_COLUMN)) return 0;
  const size_t text_length = value ? std::strlen(value) : 0;
  if (text_length > 0xFFFF - html_attributes::kHead - 1) return kStatusBadInput;
  const uint32_t total = (uint32_t(text_length) + html_attributes::kHead + 1) & ~1u;
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(c->session, total, 1));
  if (!record) return kStatusOutOfMemory;
  WriteWord(record, kSigCellHtmlAttributes);
  WriteWord(record + kRecordLengthField, uint16_t(total));
  WriteWord(record + CellAttributeWord(attribute), uint16_t(text_length));
  if (text_length) std::memcpy(record + html_attributes::kHead, value, text_length);
  const plat::STATUS status = AppendCDRecord(record, kSigCellHtmlAttributes, total, &c->writer);
  TARNO_FREE(c->session, record);
  c->done = 0;
  return Modified(c, status);
}

void WriteMargin(rtaction_info* c) {
  const int32_t property = c->number1;  // MaxRightMargin or MinLeftMargin
  const uint16_t twips = property == kActionMaxRightMargin ? c->max_right_margin : c->min_left_margin;
  char inches[16];
  std::snprintf(inches, sizeof inches, "%5.3f", twips / 1440.0);
  c->answer->third.Put(inches);
}

}  // namespace

[[nodiscard]] plat::STATUS PerformEdgeWorkBefore(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* c) {
  switch (c->action_code) {
    case kActionLocate:
      if (c->number1 == kActionPropertyExists) c->chunk->Status = kStatusReadOnlyDone;  // number 1: the property
      return 0;
    case kActionSortKeys: return AppendRowEntry(c);
    case kActionParagraphHideFormula: return HideFormulaBefore(record, signature, length, c);
    case kActionRowLabel: c->target_table_depth = c->table_depth; return 0;
    case kActionPassthruRead: return ReadPassthru(c);
    case kActionPassthruSet: return SetPassthruBefore(signature, c);
    case kActionClearInsertedMark:
      if (c->node) c->node->flags = uint16_t(c->node->flags & ~kNodeInserted);
      return 0;
    case kActionRecordType:
      if (!Globals(c)->TargetRecordType) Globals(c)->TargetRecordType = signature;
      return 0;
    case kActionChangeParagraph: return ChangeParagraphBefore(record, signature, length, c);
    case kActionMakeLink: case kActionMakeLinkByData: {
      const char* link_data = c->text1;
      const uint16_t link_data_length = uint16_t(c->number1);
      return Modified(c, CreateNotesLink(link_data, link_data_length, c, c->action_code == kActionMakeLink ? 1 : 0, 1));
    }
    case kActionSetCellColor: c->done = 0; return 0;
    // Each link of the chunk gets its frame: changed where it has one, else
    // written before its end.
    case kActionTargetFrameSet: c->done = 0; return 0;
    case kActionSort: case kActionSortByRow: return CopySortedRow(c);
    case kActionMakeSection: return OpenSection(c);
    case kActionSetHTMLValue: return PrepareHtmlValue(c);
    case kActionCellIsMerged: CellIsMerged(record, signature, length, c); return 0;
    case kActionTargetColumn: case kActionTargetRow: CellPosition(record, signature, length, c); return 0;
    case kActionInsideHotspot:
      if (c->hotspot_depth > 0) ++Globals(c)->PropertyTruth;
      return 0;
    default:
      return 0;
  }
}

[[nodiscard]] plat::STATUS PerformEdgeWorkAfter(const uint8_t*, uint16_t signature, uint32_t, rtaction_info* c) {
  switch (c->action_code) {
    case kActionMarginsRead: WriteMargin(c); return 0;
    case kActionRowLabel: return WriteRowLabel(c);
    case kActionPassthruSet: return SetPassthruAfter(signature, c);
    case kActionRemove: return CloseRemovedElement(signature, c);
    case kActionMakeLink: case kActionMakeLinkByData:
      return Modified(c, AppendHotspotEnd(c, kSigHotspotEndV4, 1));
    case kActionSetCellColor: return WriteCellColour(c);
    case kActionMakeSection: return CloseSection(c);
    case kActionSetHTMLValue: return WriteCellHtmlValue(c);
    case kActionSetTargetProperties: return SetTargetPropertiesAfter(c);
    case kActionSetImageHotspot: return AddImageMapArea(c);
    case kActionRenderWithDesign: return RenderDesignRange(c);
    case kActionGenerateXML: return RenderMarkedRange(c);
    default:
      return 0;
  }
}
