// Seeded mutations of paragraph definitions, references, cells and named
// styles through the head and the paragraph renderers: every run ends,
// within its buffer, with the list depth within its limit.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;

// Builds the unmutated list: six definitions with ids 1 to 6, some with style names, then formula
// records, then thirty random draws of content.
std::vector<Bytes> BaseRecords(std::mt19937& rng) {
  std::vector<Bytes> records;
  for (uint16_t id = 1; id <= 6; ++id) {
    // Left margins run from 720 to 3240 in steps of 360, so definitions nest at different depths.
    // A third of them are bulleted (0x0400), a third numbered (0x1000) and a third plain.
    testsupport::ParagraphDefinition d = testsupport::PlainDefinition(
        id, static_cast<uint16_t>(720 + 360 * (rng() % 8)), static_cast<uint16_t>(rng() % 3 == 0 ? 0x0400 : rng() % 2 ? 0x1000 : 0),
        static_cast<uint16_t>(rng()));
    d.length = rng() % 2 ? 70 : 90;
    records.push_back(testsupport::PabDefinitionRecord(d));
    if (rng() % 3 == 0) records.push_back(testsupport::StyleNameRecord(id, rng() % 2 ? ".c" : "h1.x", 0x0A000001));
  }
  if (rng() % 2) records.push_back(testsupport::HideFormulaRecord(2, "1"));
  records.push_back(testsupport::FormulaPairRecord(2, 3));
  for (int i = 0; i < 30; ++i) {
    // Three of the seven outcomes reach the default and add a whole paragraph. Table begins, cells
    // and ends are drawn independently, so tables may lack an end or end without a beginning even
    // before mutation.
    switch (rng() % 7) {
      case 0: records.push_back(testsupport::TableBeginRecord()); break;
      case 1: {
        testsupport::TableCell cell;
        cell.column = static_cast<uint8_t>(rng() % 3);
        cell.flags = static_cast<uint8_t>(rng());
        cell.border_widths = static_cast<uint16_t>(rng());
        records.push_back(testsupport::TableCellRecord(cell));
        break;
      }
      case 2: records.push_back(testsupport::TableEndRecord()); break;
      case 3: records.push_back(testsupport::HtmlNameRecord("i", "c")); break;
      default:
        // Ids run from 1 to 7 but definitions stop at 6, so some references name a paragraph that
        // was never defined.
        records.push_back(testsupport::PabReferenceRecord(static_cast<uint16_t>(1 + rng() % 7)));
        records.push_back(testsupport::TextRecord(rng() % 2 ? " " : "text"));
        records.push_back(testsupport::ParagraphRecord());
    }
  }
  return records;
}

// Overwrites one to six random bytes in place, so record lengths stay the same. A draw may hit the
// same record twice, and a record with nothing beyond its two header bytes uses up its draw
// unchanged. The list must not be empty, since its size is the divisor.
void Mutate(std::vector<Bytes>& records, std::mt19937& rng) {
  const int changes = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < changes; ++i) {
    Bytes& record = records[rng() % records.size()];
    if (record.size() <= 2) continue;
    // Header bytes stay, so that the record list loads; the fields change.
    record[2 + rng() % (record.size() - 2)] = static_cast<uint8_t>(rng());
  }
}

TEST(ParagraphMutations, HeadAndParagraphsStayWithinTheirLimits) {
  const char* const kOptions[] = {"", "RespectHiddenFormulas=Yes UsePTags=Yes",
                                   "Generation=Fragment AllowEmptyDivs=Yes",
                                   "StandardFontTags=Yes", "RestoreCSSRefs=Yes CheckParaIDs=Yes",
                                   "SupportRoundtrip=Yes ForceParagraphs=Yes TabbedTablesInCSS=Yes"};
  // The seed picks the options as well as the records: sixty seeds over six option strings give
  // each string ten runs.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Bytes> records = BaseRecords(rng);
    Mutate(records, rng);
    CdStream stream;
    for (const Bytes& r : records) stream.Add(r);
    testsupport::RenderHarness h;
    h.SetRecords(stream);
    const testsupport::RenderResult r = h.Render({"HTML", kOptions[seed % std::size(kOptions)]});
    // A table whose records have no end is refused as a bad structure.
    EXPECT_TRUE(r.status == 0 || r.status == 263 || r.status == kStatusBadStructure)
        << "seed " << seed << " status " << r.status;
    // The harness keeps the context after the run, so the counters below are those the run ended
    // with, also when it stopped with an error status.
    render_info* c = h.context();
    EXPECT_LE(c->ListDepth, 49) << "seed " << seed;
    EXPECT_LE(c->HiddenParagraphCount, 511);
    EXPECT_LE(c->BorderClassCount, 20);
    EXPECT_LT(r.output.size(), 65406u);
  }
}

}  // namespace
