// Table records and their properties: the table begin, the table extension
// (display mode, colours, name) with its tab record, cells, row settings and
// the table end; the reader that fills them from a property string, and the
// process-wide switches of the table being built. The records' layouts are
// in richtext/records/record_layout.h.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/records/records.h"

class RAZAviZiredod;
struct cdwriter_info;
struct rtaction_info;

// Reads the table properties of a property string into a table begin (163,
// 207), a tab record (0xFF5C), a table extension (0xFFFB) or a border record
// (0xFFFC); other signatures are left alone. With `new_record` the fields start
// from the builder's defaults. `capacity` is the size of the record's buffer:
// a table name that would not fit is not taken. `context` (may be null) gives
// the item whose fonts name the tab font's face. Returns the status of the
// tab font's parse for a tab record, else 0.
[[nodiscard]] plat::STATUS ParseTableProperties(RAZAviZiredod* session, rtaction_info* context, uint16_t signature,
                                  uint8_t* record, uint32_t capacity, const char* properties,
                                  int32_t new_record);

// The row label record of a text (cut to `length` and to 127 characters).
[[nodiscard]] plat::STATUS WriteRowLabelRecord(const char* text, uint32_t length, uint16_t kind, cdwriter_info* writer);

// Process-wide switches of the table being built, set by the table methods
// before the append request: automatic width (the view switch, cleared for a
// table made from a view) and a hide-when formula waiting in the session's
// return text area.
void SetTableViewSwitch(int32_t on);
void SetTableHideFormulaSwitch(int32_t on);
int32_t TableViewSwitch();
int32_t TableHideFormulaSwitch();
