// The keys that authors put into the extra HTML attributes of tables and
// cells: table sections, header cells, data tables and automatic ids.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

namespace {

// Writes the start tags of table rows and cells, and what an author's keys or the cell's data
// flags add to them. WriteRowStart takes the section keys out of t.other, closes the previous row,
// opens sections and then writes the row tag; WriteCellStartTag follows for a cell and chooses
// between a header and a plain cell. Both push the closing tag they will need, which later calls
// look up to find what is still open. Rows and columns count from 0 in the records and from 1 in
// the ids written. Per-level state is indexed through StateLevel.
uint8_t Row(const cdrecord_info* cell) { return RecordByte(cell, table_cell::kRow); }
// A record too short to hold the byte reads as column 0, so it counts as the first column.
uint8_t Column(const cdrecord_info* cell) { return RecordByte(cell, table_cell::kColumn); }

// More than one may be set; WriteSections then decides by its own order. All stay false for a row
// without attributes.
struct section_keys {
  bool head = false, foot = false, body = false;
};

// Takes and removes a key whose value is "Yes".
bool TakeYesKey(char* text, const char* key) {
  // The value has to be read before the key is removed from the same buffer. A key with another
  // value, such as "No", is removed too and answers false.
  const bool yes = KeyIsYes(text, key);
  RemoveOption(text, key);
  return yes;
}

// A table's sections are siblings, never nested: a head or foot asked for
// while one is open in the table goes on in it; any other section open in
// the table is closed before a new one begins (a body always begins anew).
void OpenSection(render_info* c, const char* open, const char* closing, bool goes_on) {
  // The "</table>" bound keeps a head or foot of an enclosing table from being taken for one of
  // this table.
  if (goes_on && IsElementOpenBefore(c, 0, closing, "</table>", nullptr, nullptr)) return;
  for (const char* section : {"</thead>", "</tfoot>", "</tbody>"}) CloseInTable(c, section);
  Out(c, open);
  // CloseInTable finds the section by this entry when the next one begins.
  PushOpenElement(c, 0, closing);
}

// Head wins over foot and foot over body: a row with both TarnoTHEAD=Yes and TarnoTFOOT=Yes goes
// into a head. Without keys nothing is written.
void WriteSections(render_info* c, const section_keys& keys) {
  if (keys.head)
    OpenSection(c, "<thead>", "</thead>", true);
  else if (keys.foot)
    OpenSection(c, "<tfoot>", "</tfoot>", true);
  else if (keys.body)
    OpenSection(c, "<tbody>", "</tbody>", false);
}

// Flag 0x1 marks a row of the head. Flagged, flagged, unflagged rows give one head with two rows,
// then a body; with no head open, an unflagged row changes nothing. The cell must not be null,
// since its next record is read.
void WriteAutomaticSections(render_info* c, cdrecord_info* cell) {
  const uint32_t flags = FindCellDataFlags(cell->next);
  const bool head_open = IsElementOpenBefore(c, 0, "</thead>", "</table>", nullptr, nullptr);
  if (head_open && !(flags & 0x1))
    OpenSection(c, "<tbody>", "</tbody>", false);
  else if (!head_open && (flags & 0x1))
    OpenSection(c, "<thead>", "</thead>", true);
}

// The font of the last text record of the cell (the companion record's font
// where one stands before it).
uint32_t LastTextFont(cdrecord_info* cell) {
  // Stays 0 for a cell without text records; a later text record overwrites the font of an earlier
  // one.
  uint32_t font = 0;
  ForEachCellRecord(cell, [&](cdrecord_info* r) {
    if (r->record_type == kSigCellHtmlAttributes) return false;
    if (!IsTextSignature(r->record_type)) return true;
    const cdrecord_info* before = r->prev;
    // A BEGIN may stand between the companion and its text: for companion, BEGIN, text, this steps
    // back once more to reach the companion.
    if (before && before->record_type == kSigBegin && before->prev &&
        before->prev->record_type == kSigTextCompanion)
      before = before->prev;
    font = before && before->record_type == kSigTextCompanion ? RecordDword(before, kTextFont)
                                                              : RecordDword(r, kTextFont);
    return true;
  });
  return font;
}

// With a header font given, the cell's last font decides in place of the TarnoTH= key. Data flags
// or the data-table mode can still make the cell a header: in mode 3 the cell at row 4, column 0
// is one.
bool IsHeaderCell(table_call& t, cdrecord_info* cell, uint32_t data_flags) {
  const int16_t mode = t.c->LevelDataTableMode[StateLevel(t.c->TableLevel)];
  bool header;
  if (t.th_font)
    header = FontMatchesSpec(LastTextFont(cell), &t.th_spec[0], &t.th_given[0]) != 0;
  else
    header = TakeYesKey(t.other, "TarnoTH=");
  return header || data_flags != 0 || ((mode == 1 || mode == 2) && Row(cell) == 0) ||
         ((mode == 3 || mode == 4) && Column(cell) == 0);
}

}  // namespace

uint16_t WriteRowStart(table_call& t, cdrecord_info* place, const cdrecord_info* attributes) {
  render_info* c = t.c;
  section_keys keys;
  if (attributes) {
    // Done before any output, so a failed copy leaves the row unwritten.
    const uint16_t status = TakeCellAttributes(t, attributes);
    if (status) return status;
    if (t.other) {
      keys.head = TakeYesKey(t.other, "TarnoTHEAD=");
      keys.foot = TakeYesKey(t.other, "TarnoTFOOT=");
      keys.body = TakeYesKey(t.other, "TarnoTBODY=");
      CutTrailingBlanks(t.other);
      // Text that held nothing but section keys is dropped, so later tests of t.other find none.
      if (!*t.other) ReleaseOther(t, "#2");
    }
  }
  // The first row has no earlier row to close. The old row must end before a section is closed or
  // opened around it.
  if (Row(place) != 0) CloseInTable(c, "</tr>");
  WriteSections(c, keys);
  WriteHeaderRows(t, place);
  // A section that the row's keys opened is not closed again by its data flags.
  if (!keys.head && !keys.foot && !keys.body) WriteAutomaticSections(c, place);
  const uint16_t level = StateLevel(c->TableLevel);
  Out(c, "<tr");
  if (c->OptionFlagsD & genopt::AutoTagRow) {
    // Row 0 of table 3 gets tbl3_r1 at the outer level and n2tbl3_r1 at level 2, so nested tables
    // don't share ids with outer ones.
    if (c->TableLevel <= 1)
      Out(c, (" id='tbl" + std::to_string(c->LevelTableNumber[level]) + "_r" + std::to_string(Row(place) + 1) + "'").c_str());
    else
      Out(c, (" id='n" + std::to_string(c->TableLevel) + "tbl" + std::to_string(c->LevelTableNumber[level]) + "_r" +
               std::to_string(Row(place) + 1) + "'").c_str());
  } else if (!WriteRowDisplayAttributes(t, place)) {
    const std::string height = MinHeightStyle(t, " style='min-height:%upx'");
    Out(c, height.c_str());
  }
  Out(c, ">");
  PushOpenElement(c, 0, "</tr>");
  return 0;
}

uint16_t WriteCellStartTag(table_call& t, cdrecord_info* cell, const cell_content& content) {
  render_info* c = t.c;
  if (content.attributes) {
    const uint16_t status = TakeCellAttributes(t, content.attributes);
    if (status) return status;
  }
  const uint32_t data_flags = FindCellDataFlags(cell->next);
  // Decided before WriteCellAttributes, because this may take the TarnoTH= key out of t.other.
  const bool header = IsHeaderCell(t, cell, data_flags);
  Out(c, header ? "<th" : "<td");
  // With both flags set, the row scope wins.
  if (header && (data_flags & 0x2))
    Out(c, " scope=\"row\"");
  else if (header && (data_flags & 0x1))
    Out(c, " scope=\"col\"");
  const uint16_t level = StateLevel(c->TableLevel);
  // Marks the cell as empty at its start; TableEnds reads the mark when empty cells are to be
  // filled.
  c->LevelCellEmpty[level] = 1;
  // The last argument tells that a scope was already written above, so a second one can be
  // avoided.
  const uint16_t status = WriteCellAttributes(t, cell, content, header && (data_flags & 0x3));
  if (status) return status;
  Out(c, ">");
  PushOpenElement(c, 0, header ? "</th>" : "</td>");
  return 0;
}

// The data-table attributes and the automatic id of a cell (after its width).
void WriteDataTableAttributes(table_call& t, cdrecord_info* cell, bool record_id, bool scope_written) {
  render_info* c = t.c;
  const uint16_t level = StateLevel(c->TableLevel);
  const int16_t mode = c->LevelDataTableMode[level];
  // Keys the author wrote take precedence over the generated headers and scope attributes.
  const bool headers_key = HasKey(t.other, "headers=");
  const bool scope_key = scope_written || HasKey(t.other, "scope=");
  bool id_written = record_id;
  const int row = Row(cell) + 1, column = Column(cell) + 1;
  // Modes 1 and 2 take the first row as headers, modes 3 and 4 the first column. Modes 1 and 4
  // link cells to headers by id, modes 2 and 3 by scope. In mode 1 the top cell of the second
  // column gets id='c2' and the cells below it headers='c2'.
  switch (mode) {
    case 1:
      if (row == 1 && !id_written) {
        OutFormat(c, " id='c%d'", column);
        id_written = true;
      } else if (row != 1 && !headers_key) {
        OutFormat(c, " headers='c%d'", column);
      }
      break;
    case 2:
      if (row == 1 && !scope_key) Out(c, " scope='col'");
      break;
    case 3:
      if (column == 1 && !scope_key) Out(c, " scope='row'");
      break;
    case 4:
      if (column == 1 && !id_written) {
        OutFormat(c, " id='r%d'", row);
        id_written = true;
      } else if (column != 1 && !headers_key) {
        OutFormat(c, " headers='r%d'", row);
      }
      break;
    default:
      break;
  }
  // A cell carries one id at most from here: an id from its record or from mode 1 or 4 rules out
  // the automatic one.
  if (id_written || !(c->OptionFlagsD & genopt::AutoTagCell)) return;
  if (c->TableLevel <= 1)
    OutFormat(c, " id='tbl%d_r%d_c%d'", c->LevelTableNumber[level], row, column);
  else
    OutFormat(c, " id='n%dtbl%d_r%d_c%d'", c->TableLevel, c->LevelTableNumber[level], row, column);
}
