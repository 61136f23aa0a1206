// Only the exported layer writes the session's working texts: the folders
// that define the exported classes, the script runner, and the session
// class's own members. The layers below take and return typed values. The
// session's own files are listed with the reason; a listed file that no
// longer names one fails the check until it is taken off.
#include "tests/layout/working_text_rules.h"

#include <fstream>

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


layout::WorkingTextRules LibraryRules() {
  layout::WorkingTextRules rules;
  rules.folders = {"include", "rtitem", "rtchunk", "export", "collection", "collection/export", "json"};
  rules.files = {
      // The session class's own members: its constructor, its state block's
      // set-up and its properties.
      {"session/session.cpp", "the session's constructor sets the return length"},
      {"session/globals.cpp", "InitializeGlobalVariables clears the working texts"},
      {"session/properties.cpp", "the session's property reader answers in the slot its row names"},
  };
  return rules;
}

layout::LayerTable ReadTable(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> errors;
  layout::LayerTable table = layout::ReadLayerTable(in, file.string(), &errors);
  EXPECT_THAT(errors, IsEmpty());
  return table;
}

}  // namespace

TEST(WorkingTexts, OnlyTheExportedLayerNamesThem) {
  const fs::path root = TARNO_SOURCE_DIR;
  const layout::LayerTable table = ReadTable(root / "layers.txt");
  const std::vector<std::string> errors = layout::CheckWorkingTexts(root, table, LibraryRules());
  EXPECT_THAT(errors, IsEmpty()) << Joined(errors);
}

// The members are found as the code names them, wherever a line spells them,
// and not in comments or literals.
TEST(WorkingTexts, NamesAreReadFromCodeOnly) {
  struct Case {
    const char* code;
    std::vector<std::pair<int, std::string>> names;
  };
  const Case cases[] = {
      {"s->ReturnArea[0] = 0;", {{1, "ReturnArea"}}},
      {"a;\nstd::memcpy(session->ScratchText2, x, n); s->ReturnLength = n;",
       {{2, "ScratchText2"}, {2, "ReturnLength"}}},
      {"// leaves its text in ScratchText2\nint x;", {}},
      {"/* ReturnArea\n ScratchText1 */ s->ScratchText3[0] = 0;", {{2, "ScratchText3"}}},
      {"Log(\"ReturnArea \\\" ScratchText1\"); s->ScratchText1;", {{1, "ScratchText1"}}},
      {"auto t = R\"x(ReturnArea \" ScratchText2)x\"; kReturnAreaSize; MyReturnArea; ScratchText12;", {}},
      {"int n = 1'000; char q = '\"'; p->ReturnLength;", {{1, "ReturnLength"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout::WorkingTextNames(c.code), c.names) << c.code;
  }
}

// A write from a folder below the exported layer is named with its file and
// line; the exported folders and the listed files pass; a listed file that no
// longer names one, or is gone, is reported so the list stays true.
TEST(WorkingTexts, WritesBelowTheExportedLayerAreNamed) {
  testsupport::TempDataDir dir;
  const fs::path root = dir.path();
  WriteFile(root / "layers.txt", "layer: session\nlayer: low\nlayer: top\n");
  WriteFile(root / "session/session.h", "struct S { char ReturnArea[8]; };\n");
  WriteFile(root / "low/low.h", "void Fill(S* s);\n");
  WriteFile(root / "low/fill.cpp", "// fills\nvoid Fill(S* s) {\n  s->ReturnArea[0] = 0;\n}\n");
  WriteFile(root / "low/listed.cpp", "void Keep(S* s) { s->ScratchText1[0] = 0; }\n");
  WriteFile(root / "low/moved.cpp", "std::string Value() { return \"\"; }\n");
  WriteFile(root / "top/top.cpp", "void Answer(S* s) { s->ReturnLength = 1; }\n");
  const layout::LayerTable table = ReadTable(root / "layers.txt");
  layout::WorkingTextRules rules;
  rules.folders = {"top"};
  rules.files = {{"session/session.h", "declares them"},
                 {"low/listed.cpp", "still to move"},
                 {"low/moved.cpp", "moved up"},
                 {"low/gone.cpp", "removed"}};
  EXPECT_THAT(layout::CheckWorkingTexts(root, table, rules),
              ElementsAre("low/fill.cpp:3: names ReturnArea below the exported layer",
                          "low/gone.cpp: listed, but no file of the tree",
                          "low/moved.cpp: names no working text: drop it from the list"));
}
