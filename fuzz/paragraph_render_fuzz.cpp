// The document head and the paragraph renderers on any stored record stream:
// the first byte picks the generation options, the rest is the records,
// rendered as HTML at level 0.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/render_parts.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kOptions[] = {
      "", "RespectHiddenFormulas=Yes UsePTags=Yes", "Generation=Fragment AllowEmptyDivs=Yes CheckParaIDs=Yes",
      "StandardFontTags=Yes", "RestoreCSSRefs=Yes SupportRoundtrip=Yes", "TabbedTablesInCSS=Yes SectionsInCSS=Yes",
      "ForceParagraphs=Yes AbsoluteIndents=Yes", "PseudoJavaScript=Yes OpenFormElement=Yes"};
  testsupport::RenderHarness harness_kept;
  testsupport::RenderHarness* harness = &harness_kept;
  if (size < 1) return 0;
  const testsupport::Bytes records(data + 1, data + size);
  testsupport::CdStream stream;
  for (const auto& [offset, length] : testsupport::RecordSpans(records))
    stream.Add(testsupport::Bytes(records.begin() + static_cast<std::ptrdiff_t>(offset),
                                  records.begin() + static_cast<std::ptrdiff_t>(offset + length)));
  harness->SetRecords(stream);
  harness->Render({"HTML", kOptions[data[0] % (sizeof kOptions / sizeof kOptions[0])]});
  return 0;
}
