// The folders below the exported classes reach items and chunks through the
// item services only: their object files call no member of KavelRTItem or
// KavelRTChunk (no constructor, destructor or member address either).
#include "tests/layout/member_calls.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace {

// A call of the member from the source, in an object file of its own or of
// the batch that holds it.
::testing::Matcher<const std::string&> CallFrom(const std::string& source, const std::string& member) {
  return AllOf(MatchesRegex("(.* \\+ )?" + source + "( \\+ .*)?: .*"), EndsWith(": " + member));
}

layout::LayerTable LibraryTable() {
  std::ifstream in(fs::path(TARNO_SOURCE_DIR) / "layers.txt");
  std::vector<std::string> errors;
  return layout::ReadLayerTable(in, "layers.txt", &errors);
}

TEST(MemberCalls, FoldersBelowTheExportedClassesCallNoMemberOfThem) {
  const layout::LayerTable table = LibraryTable();
  const std::set<std::string> lower = layout::FoldersBelow(table, "rtitem");
  ASSERT_THAT(lower, Contains("session"));
  ASSERT_THAT(lower, Contains("render/elements"));
  bool read = false;
  const std::vector<std::string> calls =
      layout::ExportedMemberCalls(TARNO_CORE_OBJECTS, TARNO_SOURCE_DIR, table, lower, &read);
  ASSERT_TRUE(read) << "the library's object files under " << TARNO_CORE_OBJECTS << " could not be read with nm";
  EXPECT_THAT(calls, IsEmpty()) << ::testing::PrintToString(calls)
                                << "\ncall these through ItemCalls() (session/item_services.h)";
}

// The scan finds what is there: the exported layer's side of the services
// calls the item's members (in a unity build, from the batch that holds it).
TEST(MemberCalls, CallsOfTheExportedLayerAreFound) {
  const layout::LayerTable table = LibraryTable();
  bool read = false;
  const std::vector<std::string> calls =
      layout::ExportedMemberCalls(TARNO_CORE_OBJECTS, TARNO_SOURCE_DIR, table, {"rtchunk"}, &read);
  ASSERT_TRUE(read);
  EXPECT_THAT(calls, Contains(CallFrom("rtchunk/exported_item_services.cpp", "KavelRTItem::Commit()")));
  EXPECT_THAT(calls, Contains(CallFrom("rtchunk/exported_item_services.cpp", "KavelRTChunk::~KavelRTChunk()")));
}

}  // namespace
