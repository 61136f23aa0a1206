// The library's includes keep to the layers of layers.txt; the check itself
// is tried on small trees of its own.
#include "tests/layout/include_rules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/layout/tree_files.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using layout_test::Joined;
using layout_test::WriteFile;

namespace {

// Passes the name "layers.txt" for text held in memory, so an expected message starts
// "layers.txt:<line>" just as it does for the table of the real tree.
layout::LayerTable ReadTable(const std::string& text, std::vector<std::string>* errors) {
  std::istringstream in(text);
  return layout::ReadLayerTable(in, "layers.txt", errors);
}

TEST(IncludeRules, LibraryKeepsToTheTable) {
  // The build has to define TARNO_SOURCE_DIR as the source root; the test reads the sources there
  // at run time, whatever its working directory is.
  const fs::path root = TARNO_SOURCE_DIR;
  std::ifstream in(root / "layers.txt");
  // A stream that failed to open yields no lines and so no reading errors. Stopping here keeps a
  // missing table from passing on as an empty one.
  ASSERT_TRUE(in) << "layers.txt is missing beside CMakeLists.txt";
  std::vector<std::string> errors;
  const layout::LayerTable table = layout::ReadLayerTable(in, "layers.txt", &errors);
  // Reading errors stop the test before the include check, because a line that was not read leaves
  // the table short and would show up again as misleading violations.
  ASSERT_THAT(errors, IsEmpty()) << Joined(errors);
  const std::vector<std::string> violations = layout::CheckIncludes(root, table);
  // Googletest evaluates the streamed text only when the expectation fails, so the extra walk for
  // FolderCycles costs nothing in a passing run. It prints the current cycles next to the
  // violation that may concern them.
  EXPECT_THAT(violations, IsEmpty()) << Joined(violations) << "the cycles between folders today:\n"
                                     << Joined(layout::FolderCycles(root, table));
}

// Record signatures and status values have one home, format/: a copy
// elsewhere is found wherever it is (library, platform, tests, host, ...).
TEST(IncludeRules, SignaturesAndStatusesAreDefinedOnlyInFormat) {
  // Needs no layer table: the scan covers the whole tree outside format/, including folders that
  // the table places in no layer.
  const std::vector<std::string> strays = layout::StrayFormatConstants(TARNO_SOURCE_DIR);
  EXPECT_THAT(strays, IsEmpty()) << Joined(strays);
}

TEST(IncludeRules, SeamIsNamedAfterTheFolder) {
  // With one part, the folder and the header share the name; with nested folders only the last
  // part is repeated, so "render/elements" gives elements.h and not render.h.
  EXPECT_EQ(layout::SeamHeader("session"), "session/session.h");
  EXPECT_EQ(layout::SeamHeader("render/elements"), "render/elements/elements.h");
}

TEST(IncludeRules, TableLinesItCannotReadAreNamed) {
  std::vector<std::string> errors;
  const layout::LayerTable table = ReadTable(
      "# comment\n"
      "layer: c b  # trailing comment\n"
      "open: p\n"
      "except a -> c/inner.h\n"
      "just words\n"
      "except a c/inner.h\n"
      "a: b\n"
      "outside: tools docs\n"
      "cycle: b a\n"
      "cycle: c b\n"
      "cycle: lonely\n"
      "layer:\n"
      "layer: a p\n"
      "layer: d b\n"
      "layer: e e\n",
      &errors);
  EXPECT_THAT(errors, ElementsAre("layers.txt:5: cannot read \"just words\"",
                                  "layers.txt:6: cannot read \"except a c/inner.h\"",
                                  "layers.txt:7: cannot read \"a: b\"",
                                  "layers.txt:11: cannot read \"cycle: lonely\"",
                                  "layers.txt:12: cannot read \"layer:\"",
                                  "layers.txt:14: \"layer: d b\" names b, which is already in layer 1",
                                  "layers.txt:15: \"layer: e e\" names e, which is already in layer 4"));
  // A layer keeps its folders in written order, c before b. A repeated folder is dropped while the
  // rest of its line stays: "layer: d b" still yields a layer holding d alone.
  EXPECT_EQ(table.layers,
            (std::vector<std::vector<std::string>>{{"c", "b"}, {"a", "p"}, {"d"}, {"e"}}));
  EXPECT_EQ(table.level, (std::map<std::string, size_t>{{"a", 1}, {"b", 0}, {"c", 0}, {"d", 2}, {"e", 3}, {"p", 1}}));
  EXPECT_EQ(table.open, (std::set<std::string>{"p"}));
  EXPECT_EQ(table.exceptions.at("a"), (std::set<std::string>{"c/inner.h"}));
  EXPECT_EQ(table.outside, (std::set<std::string>{"docs", "tools"}));
  // Cycles are sets of sets, so "cycle: b a" equals {a, b}, and the order in which a line names
  // its folders has no effect.
  EXPECT_EQ(table.cycles, (std::set<std::set<std::string>>{{"a", "b"}, {"b", "c"}}));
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
            "#include \"c/c.h\"\n"            // a folder of a higher layer
            "#include \"host/h.h\"\n"         // the host
            "  #  include \"p/any.h\"\n"      // open folder, any header
            "#include \"missing.h\"\n"        // no such file
            "#include \"c/special.h\"\n"      // listed exception, upward
            "#include <vector>\n"             // not a quoted include
            "// #include \"c/c.h\"\n"         // a comment
            "#include \"top.h\"\n"            // found in include/
            "#include <b/b.h>\n"             // a header of the tree in angle brackets
            "#include <top.h>\n"             // the same, found in include/
            "#include <zlib.h>\n");          // not of the tree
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
  // The levels are include and p 0, b and b/sub 1, a 2, c 3. The exception for c names a header
  // that does not exist, and is reported once for that, not a second time as unneeded.
  const layout::LayerTable table = ReadTable(
      "open: p include\n"
      "outside: host\n"
      "layer: include p\n"
      "layer: b b/sub\n"
      "layer: a\n"
      "layer: c\n"
      "except a -> c/special.h\n"
      "except c -> c/gone.h\n",
      &errors);
  ASSERT_THAT(errors, IsEmpty());
  EXPECT_THAT(layout::CheckIncludes(root, table),
              ElementsAre("layers.txt: the exception c -> c/gone.h names no file",
                          "a/x.cpp:3: includes \"b/inner.h\" past the seam of b: include b/b.h, or list the "
                          "crossing as an exception in layers.txt",
                          "a/x.cpp:4: includes \"c/c.h\" of c, a layer above a's: move what it needs down, or list "
                          "the crossing as an exception in layers.txt",
                          "a/x.cpp:5: includes \"host/h.h\" of the host",
                          "a/x.cpp:7: includes \"missing.h\", which names no file of the tree",
                          "a/x.cpp:12: includes <b/b.h> of the tree in angle brackets: name it in quotes",
                          "a/x.cpp:13: includes <top.h> of the tree in angle brackets: name it in quotes",
                          "b/sub/s.cpp:1: includes \"b/inner.h\" past the seam of b: include b/b.h, or list the "
                          "crossing as an exception in layers.txt",
                          "p/any.h:1: includes \"a/a.h\" of a, a layer above p's: move what it needs down, or list "
                          "the crossing as an exception in layers.txt",
                          "layers.txt: the folders include each other in a cycle it does not list: cycle: a p"));
}

TEST(IncludeRules, FoldersInNoLayerOrOfNoTreeAreReported) {
  testsupport::TempDataDir dir;
  std::vector<std::string> errors;
  const layout::LayerTable table =
      ReadTable("layer: a\nlayer: a/ghost\nopen: spook\nexcept nobody -> a/a.h\ncycle: a phantom\n", &errors);
  // Reading succeeds although four of the names are unknown, since the reader sees only the text.
  // The faults below come from comparing the table with the tree.
  ASSERT_THAT(errors, IsEmpty());
  WriteFile(fs::path(dir.path()) / "a/a.h", "");
  // One line of the table can earn two messages: "nobody" is in no layer and its exception is also
  // unneeded, and the cycle with phantom has an unknown folder and is also gone.
  EXPECT_THAT(layout::CheckIncludes(dir.path(), table),
              ElementsAre("layers.txt: layer 2 names a/ghost, which is no folder of the tree",
                          "layers.txt: open names spook, which is in no layer",
                          "layers.txt: an exception names nobody, which is in no layer",
                          "layers.txt: a cycle names phantom, which is in no layer",
                          "layers.txt: no include needs the exception nobody -> a/a.h",
                          "layers.txt: the listed cycle: a phantom is no longer there"));
}

// Each rule of the layers on one include from mid/x.cpp. Bottom first:
// low and lowopen, then mid and peer, then high and highopen; the two
// ...open folders are open.
struct LayerCase {
  const char* what;
  // Placed between quotes as the only include of mid/x.cpp, hence the constant ":1:" in the
  // expected messages.
  const char* include;
  // The exact list of messages expected; empty when the include is allowed.
  std::vector<std::string> errors;
};

TEST(IncludeRules, LayersAllowTheSeamsOfTheirOwnLayerAndBelow) {
  // The two messages end in fixed advice, kept here so that each case spells out only the part
  // that differs.
  const std::string past_seam = "or list the crossing as an exception in layers.txt";
  const std::string upward = "move what it needs down, or list the crossing as an exception in layers.txt";
  const LayerCase cases[] = {
      {"its own header", "mid/inner.h", {}},
      {"the seam of a lower folder", "low/low.h", {}},
      {"the seam of a folder of the same layer", "peer/peer.h", {}},
      {"any header of a lower open folder", "lowopen/inner.h", {}},
      {"an upward crossing an exception names", "high/special.h", {}},
      {"past the seam of a lower folder",
       "low/inner.h",
       {"mid/x.cpp:1: includes \"low/inner.h\" past the seam of low: include low/low.h, " + past_seam}},
      {"past the seam of a folder of the same layer",
       "peer/inner.h",
       {"mid/x.cpp:1: includes \"peer/inner.h\" past the seam of peer: include peer/peer.h, " + past_seam}},
      {"the seam of a higher folder",
       "high/high.h",
       {"mid/x.cpp:1: includes \"high/high.h\" of high, a layer above mid's: " + upward}},
      {"any header of a higher open folder",
       "highopen/inner.h",
       {"mid/x.cpp:1: includes \"highopen/inner.h\" of highopen, a layer above mid's: " + upward}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDataDir dir;
    const fs::path root = dir.path();
    // Each folder gets its seam and one other header, so each include in the cases finds a file
    // and no "names no file" message mixes in. The loop variable is a std::string, which lets the
    // literal ".h" be appended before the path is joined.
    for (const std::string folder : {"low", "lowopen", "mid", "peer", "high", "highopen"}) {
      WriteFile(root / folder / (folder + ".h"), "");
      WriteFile(root / folder / "inner.h", "");
    }
    // Not the seam of high and in a layer above mid, so only the exception in the table can allow
    // it.
    WriteFile(root / "high/special.h", "");
    WriteFile(root / "mid/x.cpp", std::string("#include \"") + c.include + "\"\n");
    std::vector<std::string> errors;
    const layout::LayerTable table = ReadTable(
        "layer: low lowopen\nlayer: mid peer\nlayer: high highopen\nopen: lowopen highopen\n"
        "except mid -> high/special.h\n",
        &errors);
    ASSERT_THAT(errors, IsEmpty());
    std::vector<std::string> found = layout::CheckIncludes(root, table);
    // Only the high/special.h case uses the exception; in the others it is idle and reported as
    // such. That message is removed by its full text, so any other complaint about the table stays
    // in found and fails the case.
    const std::string idle = "layers.txt: no include needs the exception mid -> high/special.h";
    found.erase(std::remove(found.begin(), found.end(), idle), found.end());
    EXPECT_EQ(found, c.errors);
  }
}

// The checks of the table against the tree, each on a small tree of its own.
struct TreeCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // path, text
  const char* table;
  // Compared as a whole, in order; empty when the table and the tree agree.
  std::vector<std::string> errors;
};

TEST(IncludeRules, TableIsCheckedAgainstTheTree) {
  // Some cases turn on a detail of their tree. notes/ is not reported because a text file is no
  // source. In the first cycle d includes a, but nothing includes d, so it is left out. An
  // exception permits an include without removing it from the graph of cycles. In the last case
  // {a, b} and {a, b, c} are compared as whole sets, so growth gives two messages: one new cycle
  // and one gone.
  const TreeCase cases[] = {
      {"a new top folder with sources but no row",
       {{"a/a.h", ""}, {"fresh/x.cpp", ""}, {"tools/t.cpp", ""}, {"notes/readme.txt", ""}},
       "layer: a\noutside: tools\n",
       {"fresh/: holds sources but is in no layer of layers.txt (add it to a layer, or name it outside)"}},
      {"a build tree and a hidden folder are passed over",
       {{"a/a.h", ""}, {"build-x/CMakeCache.txt", ""}, {"build-x/gen.cpp", ""}, {".cache/c.cpp", ""}},
       "layer: a\n",
       {}},
      {"an exception no include needs",
       {{"a/a.h", "#include \"b/used.h\"\n"}, {"b/used.h", ""}, {"b/idle.h", ""}},
       "layer: a\nlayer: b\nexcept a -> b/used.h\nexcept a -> b/idle.h\n",
       {"layers.txt: no include needs the exception a -> b/idle.h"}},
      {"an exception for what the layers allow is not needed",
       {{"a/a.h", ""}, {"b/b.h", "#include \"a/a.h\"\n"}},
       "layer: a\nlayer: b\nexcept b -> a/a.h\n",
       {"layers.txt: no include needs the exception b -> a/a.h"}},
      {"a cycle within one layer that the table does not list",
       {{"a/a.h", "#include \"b/b.h\"\n"}, {"b/b.h", "#include \"c/c.h\"\n"}, {"c/c.h", "#include \"a/a.h\"\n"},
        {"d/d.h", "#include \"a/a.h\"\n"}},
       "layer: a b c\nlayer: d\n",
       {"layers.txt: the folders include each other in a cycle it does not list: cycle: a b c"}},
      {"a cycle through an exception that the table does not list",
       {{"a/a.h", "#include \"b/b.h\"\n"}, {"b/b.h", "#include \"a/a.h\"\n"}},
       "layer: a\nlayer: b\nexcept a -> b/b.h\n",
       {"layers.txt: the folders include each other in a cycle it does not list: cycle: a b"}},
      {"a listed cycle passes; a listed one that is gone is named",
       {{"a/a.h", "#include \"b/b.h\"\n"}, {"b/b.h", "#include \"a/a.h\"\n"}, {"c/c.h", "#include \"a/a.h\"\n"}},
       "layer: a b c\ncycle: a b\ncycle: a c\n",
       {"layers.txt: the listed cycle: a c is no longer there"}},
      {"a cycle that grew is a new one",
       {{"a/a.h", "#include \"b/b.h\"\n"}, {"b/b.h", "#include \"c/c.h\"\n#include \"a/a.h\"\n"},
        {"c/c.h", "#include \"b/b.h\"\n"}},
       "layer: a b c\ncycle: a b\n",
       {"layers.txt: the folders include each other in a cycle it does not list: cycle: a b c",
        "layers.txt: the listed cycle: a b is no longer there"}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop, so that files of one case cannot influence the next.
    testsupport::TempDataDir dir;
    const fs::path root = dir.path();
    for (const auto& [path, text] : c.files) WriteFile(root / path, text);
    std::vector<std::string> errors;
    const layout::LayerTable table = ReadTable(c.table, &errors);
    ASSERT_THAT(errors, IsEmpty());
    EXPECT_EQ(layout::CheckIncludes(root, table), c.errors);
  }
}

TEST(IncludeRules, CyclesAreListedAsTheirFolders) {
  testsupport::TempDataDir dir;
  const fs::path root = dir.path();
  WriteFile(root / "a/a.h", "#include \"b/b.h\"\n");
  WriteFile(root / "b/b.h", "#include \"a/a.h\"\n");
  WriteFile(root / "c/c.h", "#include \"d/d.h\"\n");
  WriteFile(root / "d/d.h", "#include \"c/c.h\"\n");
  std::vector<std::string> errors;
  // The table lists no cycle, yet both are returned: FolderCycles reports what the includes form,
  // and comparing that with the known cycles is left to CheckIncludes. No include joins the pairs,
  // so they stay two entries.
  const layout::LayerTable table = ReadTable("layer: a b c d\n", &errors);
  EXPECT_THAT(layout::FolderCycles(root, table), ElementsAre("cycle: a b", "cycle: c d"));
}

// Definitions are found wherever they stand but in format/; uses,
// comparisons, names that only begin alike and the names a record's own
// namespace in record_layout.h holds are not definitions.
TEST(IncludeRules, SignatureAndStatusDefinitionsOutsideFormatAreNamed) {
  testsupport::TempDataDir dir;
  const fs::path root = dir.path();
  // The names are joined from pieces here and below, so the text of this source, which the scan of
  // the real tree also reads, holds no complete definition of such a name.
  const std::string sig = "kSig";
  const std::string status = "kStatus";
  WriteFile(root / "format/record_signatures.h", "inline constexpr uint16_t " + sig + "Text = 0xFF85;\n");
  const std::string flags = "kPab" + std::string("Flags");  // an offset record_layout.h names
  const std::string length = "kLen" + std::string("gth");   // a record's own name, in a namespace
  // This tree brings its own record_layout.h, from which the watched names come: the one outside
  // the namespace is watched, the one inside graphic is not.
  WriteFile(root / "format/record_layout.h", "inline constexpr uint32_t " + flags + " = 62;\n" +
                                                 "namespace graphic {\ninline constexpr uint32_t " + length +
                                                 " = 28;\n}  // namespace graphic\n");
  WriteFile(root / "a/x.cpp",
            "constexpr uint16_t " + sig + "Copy = 0xFF85;\n" +              // a copy
            "enum : uint16_t {\n  " + status + "Mine = 20099,\n};\n" +        // a status of its own
            "if (s == " + sig + "Text) return " + status + "BadInput;\n" +   // uses
            "bool b = " + sig + "Text == s;\n" +                               // a comparison
            "constexpr size_t " + status + "textMax = 10;\n" +                // another name
            "constexpr size_t " + sig + "ningKey = 1;\n" +                    // another name
            "int my" + sig + "Text = 2;\n" +                                  // another name
            "constexpr uint32_t " + flags + " = 62;\n" +                     // a copy of an offset
            "constexpr uint32_t " + length + " = 28;\n" +                    // a name only a namespace holds
            "if (flag == " + flags + ") return;\n" +                         // a use
            "constexpr uint32_t " + flags + "2 = 68;\n");                    // another name
  // A digit may follow the prefix, unlike the lower-case letters above, and tests/ is scanned like
  // any other folder.
  WriteFile(root / "tests/t.cpp", "constexpr uint16_t " + sig + "9 = 9;\n");
  // The file marks a build tree by its presence, even when empty, so the definition in
  // build/gen.cpp must not appear below.
  WriteFile(root / "build/CMakeCache.txt", "");
  WriteFile(root / "build/gen.cpp", "constexpr uint16_t " + sig + "Gen = 1;\n");
  // Ordered by file and then by line as a number: 3 comes before 10, which sorting the finished
  // messages as text would reverse.
  EXPECT_THAT(layout::StrayFormatConstants(root),
              ElementsAre("a/x.cpp:1: defines " + sig + "Copy outside format/",
                          "a/x.cpp:3: defines " + status + "Mine outside format/",
                          "a/x.cpp:10: defines " + flags + " outside format/",
                          "tests/t.cpp:1: defines " + sig + "9 outside format/"));
}

}  // namespace
