// The table renderer and the pass-through copy on any stored records: the
// first byte picks the generation options, the rest is the item's records,
// rendered the way the record loop hands tables to the table renderer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/render/elements/table_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kOptions[] = {"",
                                         "CSSBorders=Yes AutoTag=All",
                                         "TabbedTablesInCSS=Yes UseJavaScript=Pseudo ExpandAll=Yes",
                                         "EncapsulateTable=Yes SparseTable=Width FillEmptyTableCells=Yes",
                                         "StandardFontTags=Yes CaptionTablesInCSS=Yes CSS3=All",
                                         "OnClickTablesInCSS=Yes MoveStylesInline=Yes SkipPassthru=Yes",
                                         "RespectHiddenFormulas=Yes AddNewlines=CRLF",
                                         "UseXMLEntities=Yes HideFullPercent=Yes"};
  if (size < 2) return 0;
  testsupport::RenderHarness harness;  // a store of its own: nothing outlives the input
  testsupport::CdStream records;
  records.Add(testsupport::Bytes(data + 1, data + size));
  try {
    harness.SetRecords(records);
  } catch (const std::exception&) {
    return 0;  // records the store does not load
  }
  render_info* c = harness.Prepare({(data[0] & 8) ? "XHTML" : "HTML", kOptions[data[0] & 7]});
  if (data[0] & 16) c->OptionFlagsE |= genopt::EPubOutput;
  tabletest::RunTables(c);
  return 0;
}
