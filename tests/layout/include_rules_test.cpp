// The library's includes keep to the table of layers.txt; the check itself
// is tried on a small tree of its own.
#include "tests/layout/include_rules.h"

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

layout::LayerTable ReadTable(const std::string& text, std::vector<std::string>* errors) {
  std::istringstream in(text);
  return layout::ReadLayerTable(in, "layers.txt", errors);
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(IncludeRules, LibraryKeepsToTheTable) {
  const fs::path root = TARNO_SOURCE_DIR;
  std::ifstream in(root / "layers.txt");
  ASSERT_TRUE(in) << "layers.txt is missing beside CMakeLists.txt";
  std::vector<std::string> errors;
  const layout::LayerTable table = layout::ReadLayerTable(in, "layers.txt", &errors);
  ASSERT_THAT(errors, IsEmpty()) << Joined(errors);
  const std::vector<std::string> violations = layout::CheckIncludes(root, table);
  EXPECT_THAT(violations, IsEmpty()) << Joined(violations);
}

TEST(IncludeRules, SeamIsNamedAfterTheFolder) {
  EXPECT_EQ(layout::SeamHeader("session"), "session/session.h");
  EXPECT_EQ(layout::SeamHeader("render/elements"), "render/elements/elements.h");
}

TEST(IncludeRules, TableLinesItCannotReadAreNamed) {
  std::vector<std::string> errors;
  const layout::LayerTable table = ReadTable(
      "# comment\n"
      "a: b c  # trailing comment\n"
      "open: p\n"
      "except a -> c/inner.h\n"
      "just words\n"
      "except a c/inner.h\n"
      "a: b\n",
      &errors);
  EXPECT_THAT(errors, ElementsAre("layers.txt:5: cannot read \"just words\"",
                                  "layers.txt:6: cannot read \"except a c/inner.h\"",
                                  "layers.txt:7: cannot read \"a: b\""));
  EXPECT_EQ(table.rows.at("a"), (std::set<std::string>{"b", "c"}));
  EXPECT_EQ(table.open, (std::set<std::string>{"p"}));
  EXPECT_EQ(table.exceptions.at("a"), (std::set<std::string>{"c/inner.h"}));
}

// A tree of its own with one include of each kind, allowed or not.
TEST(IncludeRules, EachCrossingOutsideTheTableIsNamedWithFileAndLine) {
  testsupport::TempDataDir dir;
  const fs::path root = dir.path();
  WriteFile(root / "a/a.h", "");
  WriteFile(root / "a/x.cpp",
            "#include \"a/a.h\"\n"            // own folder
            "#include \"b/b.h\"\n"            // seam of a folder in the row
            "#include \"b/inner.h\"\n"        // past the seam
            "#include \"c/c.h\"\n"            // folder not in the row
            "#include \"host/h.h\"\n"         // the host
            "  #  include \"p/any.h\"\n"      // open folder, any header
            "#include \"missing.h\"\n"        // no such file
            "#include \"c/special.h\"\n"      // listed exception
            "#include <vector>\n"             // not a quoted include
            "// #include \"c/c.h\"\n"         // a comment
            "#include \"top.h\"\n");          // found in include/
  WriteFile(root / "b/b.h", "");
  WriteFile(root / "b/inner.h", "");
  WriteFile(root / "b/sub/s.cpp",
            "#include \"b/inner.h\"\n"        // a nested folder is a folder of its own
            "#include \"../b.h\"\n");         // found beside the file: the seam
  WriteFile(root / "c/c.h", "");
  WriteFile(root / "c/special.h", "");
  WriteFile(root / "p/any.h", "#include \"a/a.h\"\n");
  WriteFile(root / "host/h.h", "");
  WriteFile(root / "include/top.h", "");

  std::vector<std::string> errors;
  const layout::LayerTable table = ReadTable(
      "open: p include\n"
      "a: b p include\n"
      "b: \n"
      "b/sub: b\n"
      "c: \n"
      "p: \n"
      "include: \n"
      "except a -> c/special.h\n"
      "except c -> c/gone.h\n",
      &errors);
  ASSERT_THAT(errors, IsEmpty());
  EXPECT_THAT(layout::CheckIncludes(root, table),
              ElementsAre("layers.txt: the exception c -> c/gone.h names no file",
                          "a/x.cpp:3: includes \"b/inner.h\" past the seam of b: include b/b.h, or list the "
                          "crossing as an exception in layers.txt",
                          "a/x.cpp:4: includes \"c/c.h\", but a may not include c (not in its row of layers.txt)",
                          "a/x.cpp:5: includes \"host/h.h\" of the host",
                          "a/x.cpp:7: includes \"missing.h\", which names no file of the tree",
                          "b/sub/s.cpp:1: includes \"b/inner.h\" past the seam of b: include b/b.h, or list the "
                          "crossing as an exception in layers.txt",
                          "p/any.h:1: includes \"a/a.h\", but p may not include a (not in its row of layers.txt)"));
}

TEST(IncludeRules, RowsNamingUnknownFoldersAreReported) {
  testsupport::TempDataDir dir;
  std::vector<std::string> errors;
  const layout::LayerTable table = ReadTable("a: ghost\nexcept nobody -> a/a.h\n", &errors);
  WriteFile(fs::path(dir.path()) / "a/a.h", "");
  EXPECT_THAT(layout::CheckIncludes(dir.path(), table),
              ElementsAre("layers.txt: the row of a names ghost, which has no row",
                          "layers.txt: an exception names nobody, which has no row"));
}

}  // namespace
