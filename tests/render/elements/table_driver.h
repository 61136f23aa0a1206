// Tables rendered the way the record loop of the stream renderer hands them
// to the table renderer at the top level: a BEGIN of a pre-table group is
// passed over, the table renderer is called at pre-table records, table
// begins and cells (a range that starts inside a table), and a table end it
// leaves behind closes the table. Tables built with the record builders of
// tests/support, their cells without content records, so that the test sees
// the table markup alone.
#pragma once
#include <string>

#include "render/elements/elements.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"

namespace tabletest {

using testsupport::Bytes;
using testsupport::CdStream;

struct TableRun {
  uint16_t status = 0;
  std::string output;
};

inline bool InRange(const render_info* c, const cdrecord_info* r) {
  return r && (!c->LastRecord || r->record_number <= c->LastRecord->record_number);
}

// The top-level loop over the prepared context's range.
inline TableRun RunTables(render_info* c) {
  TableRun run;
  int guard = 0;
  while (run.status == 0 && InRange(c, c->CurrentRecord) && ++guard < 100000) {
    cdrecord_info* r = c->CurrentRecord;
    const uint16_t s = r->record_type;
    if (s == kSigBegin && ReadWord(r->data + kGroupSignature) == kSigPreTable) {
      c->CurrentRecord = r->next;
    } else if (s == kSigPreTable || IsTableBeginSignature(s) || IsTableCellSignature(s)) {
      run.status = ProcessXMLTable(c, 0, 1);
    } else if (IsTableEndSignature(s)) {
      if (IsElementOpen(c, 0, "</table>", 0)) CloseOpenElementsNoText(c, 0, "</table>", 1, 1, 0, 1, 0);
      if (c->TableLevel > 0) {
        if (c->LevelTableDiv[c->TableLevel]) CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 0);
        --c->TableLevel;
      }
      c->CurrentRecord = r->next;
    } else {
      c->CurrentRecord = r->next;
    }
  }
  CloseOpenElementsNoText(c, 0, "*", 1, 0, 0, 0, 0);
  CatchUpMainCursor(c);
  run.output = std::string(c->MainBuffer, strnlen(c->MainBuffer, c->BufferCapacity));
  return run;
}

inline TableRun RenderTables(testsupport::RenderHarness& h, const CdStream& records,
                             const testsupport::RenderSetup& setup = {"HTML", ""}) {
  h.SetRecords(records);
  return RunTables(h.Prepare(setup));
}

// A table: the pre-table group (BEGIN, pre-table record, the extra records
// given, END), the table begin, the cells with their content records, the end.
struct Cell {
  testsupport::TableCell record;
  std::vector<Bytes> content;
};

inline Cell MakeCell(uint8_t row, uint8_t column, uint16_t left, uint16_t right) {
  Cell cell;
  cell.record.row = row;
  cell.record.column = column;
  cell.record.left = left;
  cell.record.right = right;
  cell.record.flags = 2;
  cell.record.border_widths = 0x1111;
  return cell;
}

struct Table {
  testsupport::PreTable pre;
  std::vector<Bytes> group;  // records inside the pre-table group after the pre-table record
  testsupport::TableBegin begin;
  std::vector<Cell> cells;
  bool nested = false;
};

// A grid of rows x columns cells of `width` twips each.
inline Table Grid(int rows, int columns, uint16_t width = 1440) {
  Table t;
  t.pre.rows = uint8_t(rows);
  t.pre.columns = uint8_t(columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      t.cells.push_back(MakeCell(uint8_t(r), uint8_t(c), uint16_t(c * width), uint16_t((c + 1) * width)));
  return t;
}

inline void AddTable(CdStream& stream, const Table& t) {
  stream.Add(testsupport::BeginRecord(kSigPreTable));
  stream.Add(testsupport::PreTableRecord(t.pre));
  for (const Bytes& r : t.group) stream.Add(r);
  stream.Add(testsupport::EndRecord(kSigPreTable));
  testsupport::TableBegin begin = t.begin;
  begin.nested = t.nested;
  stream.Add(testsupport::TableBeginRecord(begin));
  for (const Cell& cell : t.cells) {
    testsupport::TableCell record = cell.record;
    record.nested = t.nested;
    stream.Add(testsupport::TableCellRecord(record));
    for (const Bytes& r : cell.content) stream.Add(r);
  }
  stream.Add(testsupport::TableEndRecord(t.nested));
}

inline CdStream Stream(const Table& t) {
  CdStream stream;
  AddTable(stream, t);
  return stream;
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace tabletest
