// Calls keep to the layers: the folders below the exported classes reach
// items and chunks through the item services only (their object files call
// no member of KavelRTItem or KavelRTChunk: no constructor, destructor or
// member address either), and call no member of any exported class that a
// folder above them defines (the session's own members they may call).
#include "tests/layout/member_calls.h"

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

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

// The library's symbols, read once for every test here (nm over every object
// file takes seconds).
struct LibrarySymbols {
  bool read = false;
  std::vector<layout::SourceSymbol> symbols;
};

const LibrarySymbols& Symbols() {
  static const LibrarySymbols library = [] {
    LibrarySymbols s;
    s.symbols = layout::ReadSourceSymbols(TARNO_CORE_OBJECTS, TARNO_SOURCE_DIR, LibraryTable(), &s.read,
                                          TARNO_CORE_OBJECT_LIST);
    return s;
  }();
  return library;
}

std::vector<std::string> LibraryClasses() {
  return layout::ExportedClasses(fs::path(TARNO_SOURCE_DIR) / "include");
}

#define ASSERT_SYMBOLS_READ() \
  ASSERT_TRUE(Symbols().read) << "the library's object files under " << TARNO_CORE_OBJECTS << " could not be read with nm"

TEST(MemberCalls, FoldersBelowTheExportedClassesCallNoMemberOfThem) {
  const layout::LayerTable table = LibraryTable();
  const std::set<std::string> lower = layout::FoldersBelow(table, "rtitem");
  ASSERT_THAT(lower, Contains("session"));
  ASSERT_THAT(lower, Contains("render/elements"));
  ASSERT_SYMBOLS_READ();
  const std::vector<std::string> calls = layout::ExportedMemberCalls(Symbols().symbols, lower);
  EXPECT_THAT(calls, IsEmpty()) << ::testing::PrintToString(calls)
                                << "\ncall these through ItemCalls() (session/item_services.h)";
}

// The scan finds what is there: the exported layer's side of the services
// calls the item's members (in a unity build, from the batch that holds it).
TEST(MemberCalls, CallsOfTheExportedLayerAreFound) {
  ASSERT_SYMBOLS_READ();
  const std::vector<std::string> calls = layout::ExportedMemberCalls(Symbols().symbols, {"rtchunk"});
  EXPECT_THAT(calls, Contains(CallFrom("rtchunk/exported_item_services.cpp", "KavelRTItem::Commit()")));
  EXPECT_THAT(calls, Contains(CallFrom("rtchunk/exported_item_services.cpp", "KavelRTChunk::~KavelRTChunk()")));
}

TEST(MemberCalls, FoldersBelowTheExportedClassesCallNoMemberThatAFolderAboveDefines) {
  const std::vector<std::string> classes = LibraryClasses();
  ASSERT_THAT(classes, Contains("KavelCollection"));
  ASSERT_THAT(classes, Contains("RAZAviZiredod"));
  const layout::LayerTable table = LibraryTable();
  ASSERT_SYMBOLS_READ();
  const std::vector<std::string> calls =
      layout::UpwardMemberCalls(Symbols().symbols, table, layout::FoldersBelow(table, "rtitem"), classes);
  EXPECT_THAT(calls, IsEmpty()) << ::testing::PrintToString(calls)
                                << "\ncall these through an interface of the caller's folder, registered at the "
                                   "library's start-up (json/library_start.cpp)";
}

// The scan finds a call against the layers: with the chunk's folder put at
// the bottom, its calls of the item's members are upward calls.
TEST(MemberCalls, CallsAgainstTheLayersAreFound) {
  layout::LayerTable table = LibraryTable();
  ASSERT_TRUE(table.level.count("rtchunk"));
  table.level["rtchunk"] = 0;
  ASSERT_SYMBOLS_READ();
  const std::vector<std::string> calls =
      layout::UpwardMemberCalls(Symbols().symbols, table, {"rtchunk"}, LibraryClasses());
  EXPECT_THAT(calls,
              Contains(CallFrom("rtchunk/exported_item_services.cpp", "KavelRTItem::Commit() (defined in rtitem)")));
}

// An object the build no longer lists (left in the folder by a build of the
// other kind, plain or batched) is not read: its calls are gone from the
// library.
TEST(MemberCalls, OnlyTheObjectsTheBuildListsAreRead) {
  std::ifstream list(TARNO_CORE_OBJECT_LIST);
  std::string object;
  ASSERT_TRUE(std::getline(list, object)) << "no object list at " << TARNO_CORE_OBJECT_LIST;
  testsupport::TempDataDir dir;
  const fs::path root = fs::path(dir.path()) / "objects";
  fs::create_directories(root / "session");
  fs::copy_file(object, root / "session/listed.cpp.o");
  fs::copy_file(object, root / "session/stale.cpp.o");
  const fs::path listed = fs::path(dir.path()) / "objects.txt";
  std::ofstream(listed) << (root / "session/listed.cpp.o").string() << "\n";
  bool read = false;
  const std::vector<layout::SourceSymbol> symbols =
      layout::ReadSourceSymbols(root, TARNO_SOURCE_DIR, LibraryTable(), &read, listed);
  ASSERT_TRUE(read);
  ASSERT_THAT(symbols, Not(IsEmpty()));
  for (const layout::SourceSymbol& symbol : symbols) EXPECT_EQ(symbol.source, "session/listed.cpp");
}

}  // namespace
