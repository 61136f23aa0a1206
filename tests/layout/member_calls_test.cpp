// The folders below the exported classes reach items and chunks through the
// item services only: their object files call no member of KavelRTItem or
// KavelRTChunk (no constructor, destructor or member address either).
#include "tests/layout/member_calls.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

layout::LayerTable LibraryTable() {
  std::ifstream in(fs::path(TARNO_SOURCE_DIR) / "layers.txt");
  std::vector<std::string> errors;
  return layout::ReadLayerTable(in, "layers.txt", &errors);
}

// A unity build compiles sources of several folders into one object file,
// where a call between them is resolved inside the object: the calls are read
// in a build of one object file per source (every plain CMake build).
#ifdef TARNO_UNITY_OBJECTS
#define SKIP_IN_UNITY_BUILD() GTEST_SKIP() << "unity build: object files hold several folders' sources"
#else
#define SKIP_IN_UNITY_BUILD() static_cast<void>(0)
#endif

TEST(MemberCalls, FoldersBelowTheExportedClassesCallNoMemberOfThem) {
  SKIP_IN_UNITY_BUILD();
  const layout::LayerTable table = LibraryTable();
  const std::set<std::string> lower = layout::FoldersBelow(table, "rtitem");
  ASSERT_THAT(lower, Contains("session"));
  ASSERT_THAT(lower, Contains("render/elements"));
  bool read = false;
  const std::vector<std::string> calls = layout::ExportedMemberCalls(TARNO_CORE_OBJECTS, table, lower, &read);
  ASSERT_TRUE(read) << "the library's object files under " << TARNO_CORE_OBJECTS << " could not be read with nm";
  EXPECT_THAT(calls, IsEmpty()) << ::testing::PrintToString(calls)
                                << "\ncall these through ItemCalls() (session/item_services.h)";
}

// The scan finds what is there: the exported layer's side of the services
// calls the item's members.
TEST(MemberCalls, CallsOfTheExportedLayerAreFound) {
  SKIP_IN_UNITY_BUILD();
  const layout::LayerTable table = LibraryTable();
  bool read = false;
  const std::vector<std::string> calls = layout::ExportedMemberCalls(TARNO_CORE_OBJECTS, table, {"rtchunk"}, &read);
  ASSERT_TRUE(read);
  EXPECT_THAT(calls, Contains("rtchunk/exported_item_services.cpp: KavelRTItem::Commit()"));
  EXPECT_THAT(calls, Contains("rtchunk/exported_item_services.cpp: KavelRTChunk::~KavelRTChunk()"));
}

}  // namespace
