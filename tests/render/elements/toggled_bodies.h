// Bodies that hold what a reader toggles on a rendered page: a collapsible
// section (a bar the record loop meets, or the bar of a section hotspot) and a
// two-row table whose rows a reader switches (tabs, click-forward, captions).
#pragma once
#include <cstdint>
#include <string>

#include "tests/render/elements/table_driver.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/cd_stream.h"

namespace toggletest {

// "Before", then an expanded section titled `title` holding "inside".
inline testsupport::CdStream SectionBody(bool in_hotspot, const std::string& title) {
  testsupport::CdStream body = testsupport::CdStream::TextParagraphs({"Before"});
  if (in_hotspot) body.Add(testsupport::HotspotBeginRecord(12));
  body.Add(testsupport::SectionBarRecord(0x2 | (2u << 28), testsupport::FontId{1, 0, 0, 10}, title));
  body.Add(testsupport::TextRecord("inside"));
  if (in_hotspot) body.Add(testsupport::HotspotEndRecord());
  return body;
}

// `before`, then a table of rows labelled "Tab 1" and "Tab 2" holding "row 1"
// and "row 2", shown as `display` says.
inline testsupport::CdStream TableBody(uint8_t display, const char* before) {
  tabletest::Table t = tabletest::Grid(2, 1);
  t.pre.display = display;
  for (int r = 0; r < 2; ++r)
    t.cells[size_t(r)].content = {testsupport::RowLabelRecord("Tab " + std::to_string(r + 1)),
                                  testsupport::PabReferenceRecord(1),
                                  testsupport::TextRecord("row " + std::to_string(r + 1))};
  testsupport::CdStream body = testsupport::CdStream::TextParagraphs({before});
  body.Add(testsupport::ParagraphRecord());
  tabletest::AddTable(body, t);
  return body;
}

}  // namespace toggletest
