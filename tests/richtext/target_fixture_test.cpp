// Target matching on real notes: the first and last record of each target
// of a form with two tables and fields, and of a form with a layout region,
// graphics, hotspots and a field.
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"

namespace enginetest {
namespace {

class FixtureTargets : public EngineTest {
 protected:
  // Binds the item to the fixture note's item; false when it is not there.
  bool UseFixture(const std::string& folder, const std::string& item_name) {
    for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
      if (note.folder != folder) continue;
      UseItems(note.items, item_name);
      return true;
    }
    return false;
  }
};

TEST_F(FixtureTargets, TablesRowsCellsFieldsAndText) {
  TARNO_REQUIRE_FIXTURES();
  if (!UseFixture("OpenNTF+TroubleTickets/0003", "$Body")) GTEST_SKIP() << "fixture note missing";
  CheckLocated({
      {"Table 1", 8, 22},  // opens at the BEGIN of its pre-table group
      {"Table 2", 29, 76},
      {"Table 2; Row 2", 56, 75},
      {"Table 2; Row 1; Column 2", 39, 55},
      {"Table 2; Row 2; Column 1", 56, 62},
      {"Field 1", 47, 51},
      {"Field 2", 67, 71},
      {"Table 2; Field 1", 47, 51},
      {"Text 'Name' 1", 38, 38},
      {"Text 'Resources' 1", 59, 59},
      {"Paragraph 1", 1, 4},
      {"Table 3", 0, 0},
  });
}

TEST_F(FixtureTargets, LayoutRegionGraphicsAndHotspots) {
  TARNO_REQUIRE_FIXTURES();
  if (!UseFixture("HCL-TECH-SOFTWARE+domino-jnx/0050", "$Body")) GTEST_SKIP() << "fixture note missing";
  CheckLocated({
      {"LayoutRegion 1", 6, 53},
      {"Graphic 1", 18, 22},
      {"Graphic 2", 28, 32},
      {"Hotspot 1", 26, 34},
      {"Button 1", 46, 52},
      {"Hotspot 2", 46, 52},
      {"Field 1", 38, 42},
      {"Text 'I am layout text' 1", 12, 12},
  });
}

}  // namespace
}  // namespace enginetest
