// The table builder: a complete new table at the current point of the rich
// text under construction.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/table_build.h"
#include "richtext/construct/table_records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

namespace tb = table_begin;

// Builds a whole table at the writer's current point: CreateTable checks the request, fills a
// TableBuild and runs the steps that write the table's paragraph, extension records, begin record,
// cells and end. Each step leaves something for the next, so the order is fixed:
// WriteTableParagraph picks the numbers of the cell definitions, and WriteTableBegin learns from
// the parsed options whether widths are automatic. One work block serves all steps and is released
// either by CloseTable or, after a failure, by CreateTable. Two switches kept per thread also
// affect the result.
thread_local int32_t g_automatic_width = 0;
thread_local int32_t g_hide_formula = 0;

constexpr uint16_t kMaxColumns = 64;
constexpr uint16_t kMaxRows = 255;
constexpr uint16_t kDefaultLeftMargin = 1440;
constexpr uint16_t kFitToWindowMargin = 1080;
constexpr uint16_t kPabFlagsDropped = 0x1400;   // list bits
constexpr uint16_t kPabHiddenByFormula = 0x0800;
constexpr uint16_t kTablePabFlags2 = 0x8494;
constexpr uint32_t kRowCycleLength = 14;

bool WantsOwnParagraph(TableBuild& t) {
  if (!t.options) return false;
  PropertyReader reader(t.session, t.options);
  if (reader.Has("TableMarginLeft=") || reader.Has("TableMarginRight=")) return true;
  // The level comes from the writer and is forced into the bounds of the per-level array before it
  // is used as an index.
  const int level = t.level < 0 ? 0 : t.level >= kWriterLevels ? kWriterLevels - 1 : t.level;
  return t.context->writer.cell_pab_pending[level] != 0;
}

void BuildTableParagraph(TableBuild& t, uint16_t id, CDPABDEFEXT* pab) {
  std::memset(pab, 0, sizeof *pab);
  std::memcpy(pab, t.context->writer.current_pab, 70);
  pab->Signature = kSigPabDefinition;
  pab->Length = sizeof *pab;
  pab->PABID = id;
  // The first line gets the same margin as the rest, so an indent in the copied definition does
  // not carry over to the table.
  pab->LeftMargin = pab->FirstLineLeftMargin = t.left_margin;
  pab->LeftMarginOffset = pab->FirstLineLeftMarginOffset = t.left_margin;
  pab->RightMargin = 0;
  pab->RightMarginPercent = 100;
  pab->Flags = uint16_t(pab->Flags & ~kPabFlagsDropped);
  if (t.hide_formula) pab->Flags = uint16_t(pab->Flags | kPabHiddenByFormula);
  pab->Flags2 = kTablePabFlags2;
  pab->ExtensionFlags = 1;
  pab->Flags3 = 0;
}

[[nodiscard]] plat::STATUS WriteTableBegin(TableBuild& t) {
  uint8_t* record = t.work;
  std::memset(record, 0, tb::kLength);
  // The signature is held as a full word while the properties are parsed. Just before the write
  // the first two bytes are replaced by the short form, signature byte and length byte.
  PutWord(record, 0, t.level == 0 ? kSigTableBegin : kSigNestedTableBegin);
  PutWord(record, tb::kLeftMargin, t.left_margin);
  PutWord(record, tb::kInnerHorizontal, 40);
  PutWord(record, tb::kInnerVertical, 60);
  PropertyReader reader(t.session, t.options);
  PutWord(record, tb::kColumnSpacing, InchesToTwipsWord(reader.Value("ColumnSpacing=")));
  PutWord(record, tb::kRowSpacing, InchesToTwipsWord(reader.Value("RowSpacing=")));
  uint16_t flags = tb::kCreated;
  // The switch counts only for a table without options; with options the parse below decides on
  // the fit flag.
  if (!t.options && TableViewSwitch()) flags |= tb::kFitWidth;
  PutWord(record, tb::kFlags, flags);
  const uint16_t signature = GetWord(record, 0);
  // Runs after the defaults are in place, so that the options can override them in the record.
  if (plat::STATUS status = ParseTableProperties(t.session, t.context, signature, record, tb::kLength, t.options, 1))
    return status;
  // Read back from the record after the parse, since the options may have changed the flag.
  // WidthShare gives every cell a share of 0 when it is not set.
  t.automatic_width = (GetWord(record, tb::kFlags) & tb::kFitWidth) != 0;
  // The begin record's signature is a byte.
  record[0] = uint8_t(signature);
  record[1] = uint8_t(tb::kLength);
  return AppendCDRecord(record, signature, tb::kLength, &t.context->writer);
}

[[nodiscard]] plat::STATUS WriteRowCycle(TableBuild& t) {
  PropertyReader reader(t.session, t.options);
  const char* value = reader.Value("RowCycleMilliseconds=");
  // Without the option no record is written and the table goes on. With it, the time follows the
  // two header bytes and the last 8 of the 14 bytes stay zero.
  if (!value) return 0;
  uint8_t record[kRowCycleLength] = {uint8_t(kSigRowCycle), uint8_t(kRowCycleLength)};
  PutDword(record, 2, uint32_t(LeadingInteger(value)));
  return AppendCDRecord(record, kSigRowCycle, sizeof record, &t.context->writer);
}

[[nodiscard]] plat::STATUS CloseTable(TableBuild& t) {
  cdwriter_info* writer = &t.context->writer;
  if (plat::STATUS status = WriteRowCycle(t)) return status;
  // The writer's level counts the table that is still open, so the outermost one shows as 1 here,
  // although t.level, taken before the table began, is 0.
  const uint16_t end = writer->table_level == 1 ? kSigTableEnd : kSigNestedTableEnd;
  const uint8_t end_record[6] = {uint8_t(end), 6, 0, 0, 0, 0};
  if (plat::STATUS status = AppendCDRecord(end_record, end, sizeof end_record, writer)) return status;
  TARNO_FREE(t.session, t.work);
  // Cleared so that CreateTable does not free the block a second time. The returns above this
  // point leave it set, and CreateTable frees it then.
  t.work = nullptr;
  const uint8_t paragraph[2] = {uint8_t(kSigParagraph), 2};
  if (plat::STATUS status = AppendCDRecord(paragraph, kSigParagraph, sizeof paragraph, writer)) return status;
  if (plat::STATUS status = AppendCDRecord(writer->current_pab_ref, kSigPabReference, 4, writer)) return status;
  return AppendCDText("", 0, t.context->chunk->Item->Backend->TextTemplate, writer);
}

}  // namespace

namespace construct_detail {

uint16_t LastParagraphId(TableBuild& t) {
  rtaction_info* c = t.context;
  FindLargestPABID(c);
  return c->writer.last_pab_id > c->max_pab_id ? c->writer.last_pab_id : c->max_pab_id;
}

[[nodiscard]] plat::STATUS WriteHideRecord(TableBuild& t, uint16_t pab_id) {
  if (!t.hide_formula) return 0;
  // Both marks are set before the write, so they stand even if the write fails.
  t.context->hide_pab_id = pab_id;
  t.context->hide_written = 1;
  return WriteHideFormulaRecord(pab_id, t.formula.data(), uint16_t(t.formula.size()), &t.context->writer);
}

[[nodiscard]] plat::STATUS WriteWorkRecord(TableBuild& t, uint16_t signature) {
  const uint16_t length = GetWord(t.work, 2);
  return AppendCDRecord(t.work, signature, length + (length & 1u), &t.context->writer);
}

[[nodiscard]] plat::STATUS WriteTableParagraph(TableBuild& t) {
  const uint16_t last = LastParagraphId(t);
  if (!WantsOwnParagraph(t)) {
    // The cells get the same numbers with or without a table definition. With 10 as the last ID,
    // 12 is left for the table and the cells start at 13.
    t.cell_pab_base = uint16_t(last + 2);
    return 0;
  }
  // Above every definition of the item, so that no reference elsewhere
  // comes to name this one.
  const uint16_t id = uint16_t(last + 2);
  alignas(4) CDPABDEFEXT pab;
  BuildTableParagraph(t, id, &pab);
  rtaction_info* c = t.context;
  if (plat::STATUS status = AppendCDRecord(&pab, kSigPabDefinition, sizeof pab, &c->writer)) return status;
  if (plat::STATUS status = WriteHideRecord(t, id)) return status;
  // The writer's own reference is patched only once the definition and its hide record are
  // written, so after a failure it does not name a definition that was not completed.
  PutWord(c->writer.current_pab_ref, 2, id);
  t.own_pab = true;
  t.cell_pab_base = id;
  return AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, 4, &c->writer);
}

}  // namespace construct_detail

// Each thread has its own value. CreateTable reads the switches but does not reset them, so a
// setting also holds for later tables on the same thread.
void SetTableViewSwitch(int32_t on) { g_automatic_width = on; }
void SetTableHideFormulaSwitch(int32_t on) { g_hide_formula = on; }
int32_t TableViewSwitch() { return g_automatic_width; }
int32_t TableHideFormulaSwitch() { return g_hide_formula; }

// The record has a fixed size however short the label is, with zeros after the text. A null text
// gives an empty label, not an error.
[[nodiscard]] plat::STATUS WriteRowLabelRecord(const char* text, uint32_t length, uint16_t kind, cdwriter_info* writer) {
  uint8_t record[row_label::kLength] = {};
  PutWord(record, 0, kSigRowLabel);
  PutWord(record, 2, uint16_t(row_label::kLength));
  // The label ends at its length or its terminator, whichever comes first:
  // a label given with its length need not be terminated.
  const size_t n = text ? strnlen(text, length < row_label::kTextMax ? length : row_label::kTextMax) : 0;
  if (n) std::memcpy(record + row_label::kText, text, n);
  PutWord(record, row_label::kKind, kind);
  return AppendCDRecord(record, kSigRowLabel, sizeof record, writer);
}

[[nodiscard]] plat::STATUS CreateTable(uint16_t columns, uint16_t rows, rtaction_info* context,
                                       std::string_view hide_formula) {
  if (!context || !context->session || !context->chunk || !context->chunk->Item ||
      !context->chunk->Item->Backend)
    return kStatusBadInput;
  // Checked before anything is written. The cell record stores the row and column indexes in
  // single bytes, so raising the limits needs a look at that record too.
  if (columns < 1 || columns > kMaxColumns || rows < 1 || rows > kMaxRows) return kStatusBadArgument;
  TableBuild t{};
  t.context = context;
  t.session = context->session;
  t.globals = context->session->Globals;
  t.options = context->text1;
  t.columns = columns;
  t.rows = rows;
  t.level = context->writer.table_level;
  t.formula = hide_formula;
  // Both are needed: the switch must be on for this thread and the formula must not be empty.
  // Otherwise no definition is marked hidden and no hide record is written.
  t.hide_formula = TableHideFormulaSwitch() && !hide_formula.empty();
  if (plat::STATUS status = AppendCDRecord(context->paragraph_record, kSigParagraph, 2, &context->writer))
    return status;
  // Allocated after the first write, so a failure there has nothing to free. From here on every
  // path must reach the release at the end.
  t.work = static_cast<uint8_t*>(TARNO_ALLOC(t.session, kTableWorkSize, 1));
  if (!t.work) return kStatusOutOfMemory;
  // 1,440 twips are one inch. The margin is settled before WriteTableParagraph, which copies it
  // into the table's definition.
  t.left_margin = kDefaultLeftMargin;
  if (t.options) {
    PropertyReader reader(t.session, t.options);
    if (const char* margin = reader.Value("TableMarginLeft=")) t.left_margin = InchesToTwipsWord(margin);
  }
  plat::STATUS status = WriteTableParagraph(t);
  if (!status && t.options) {
    status = WriteTableExtension(t);
    PropertyReader reader(t.session, t.options);
    // Set after the table's paragraph definition is written, so the 1,080 twips, three quarters of
    // an inch, reach the begin record and the cell edges but not that definition.
    if (EqualsNoCase(reader.Value("TableWidth="), "FIT_TO_WINDOW")) t.left_margin = kFitToWindowMargin;
  }
  ReadCellBorders(t);
  if (!status) status = WriteTableBegin(t);
  if (!status) status = WriteTableCells(t);
  // Later paragraphs of the same action number on from the cells.
  const uint16_t last_cell_id = uint16_t(t.cell_pab_base + t.columns);
  // Done even when a step failed, because some cell definitions may already be written under these
  // numbers. A base of 12 with 3 columns raises the largest ID to 15.
  if (context->max_pab_id < last_cell_id) context->max_pab_id = last_cell_id;
  if (!status) status = CloseTable(t);
  if (t.work) TARNO_FREE(t.session, t.work);
  return status;
}
