// The library registers its hooks once, as it is loaded: a fresh process
// renders, imports, exports and reads image resources whichever of these it
// does first, and no constructor has to run before another.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "session/notes_lookup.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;

// Image header (125): type, width, height, data size, segment count, flags.
CdStream ImageData(uint16_t width, uint16_t height) {
  testsupport::ByteWriter header;
  header.U16(1).U16(width).U16(height).U32(0).U32(0).Zeros(8);
  return CdStream{testsupport::Record(125, header.bytes(), testsupport::HeaderForm::Long)};
}

// A database with a document and an image resource, in a folder of its own.
struct Documents {
  explicit Documents(const char* label)
      : dir(label), db("start.nsf") {
    note = db.AddDocument({CompositeItem("Body", CdStream::TextParagraphs({"stored"}))});
    db.AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif",
                     {CompositeItem("$ImageData", ImageData(120, 45))});
  }
  testsupport::TempDataDir dir;
  testsupport::TestDatabase db;
  plat::NOTEID note = 0;
};

// Each use of the library, in a session of its own; false (with a line on
// stderr) when it did not do what it should.
using Use = std::function<bool(Documents&)>;

bool Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return false;
}

std::string Taken(RAZAviZiredod* session, char* text) {
  std::string taken = text ? text : "";
  if (text) session->KavelDeallocPtr(text);
  return taken;
}

bool ReadsImageSizes(Documents& d) {
  RAZAviZiredod session;
  char name[] = "logo.gif";
  uint16_t width = 0, height = 0;
  if (FindImageResourceNote(&session, d.db.handle(), name, nullptr, &width, &height) != 1)
    return Fail("image: the resource is not found");
  return width == 120 && height == 45 ? true : Fail("image: the resource's sizes are not read");
}

bool RendersATable(Documents& d) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.Connect("", d.db.path().c_str(), d.note, "Body", 0, "") != 0) return Fail("render: no item");
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  if (!chunk || chunk->AppendTable(1, 1) != 0) return Fail("render: no table appended");
  const std::string html = Taken(&session, chunk->GenerateHTML(nullptr, "HTML", "", 0));
  return html.find("<table") != std::string::npos ? true : Fail("render: the table is not rendered");
}

bool ImportsHTML(Documents& d) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.Connect("", d.db.path().c_str(), d.note, "Body", 0, "") != 0) return Fail("import: no item");
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  if (!chunk || chunk->AppendHTML("Inline", "<table><tr><td>imported cell</td></tr></table>", "") != 0)
    return Fail("import: the HTML is refused");
  const std::string html = Taken(&session, chunk->GenerateHTML(nullptr, "HTML", "", 0));
  return html.find("imported cell") != std::string::npos ? true : Fail("import: the cell's text is missing");
}

bool ExportsHTML(Documents& d) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.Connect("", d.db.path().c_str(), d.note, "Body", 0, "") != 0) return Fail("export: no item");
  const std::string path = d.dir.File("export.htm");
  item.ExportToHTML(path.c_str(), "HTML", "", 0, nullptr);
  if (item.Status != 0) return Fail("export: the export failed");
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  if (text.str().find("stored") != std::string::npos) return true;
  std::fprintf(stderr, "%s\n", text.str().c_str());
  return Fail("export: the text is missing");
}

// Runs the uses in order in this (fresh) process and leaves with 0 when each
// did what it should.
[[noreturn]] void RunInOrder(const std::vector<Use>& uses, const char* label) {
  bool all = true;
  {
    Documents documents(label);
    for (const Use& use : uses) all = use(documents) && all;
  }
  std::exit(all ? 0 : 1);
}

TEST(LibraryStartDeathTest, EachUseWorksWhateverAFreshProcessDoesFirst) {
  // Each order runs in a process started afresh (not a fork of this one, in
  // which earlier tests have made objects already).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Use image = ReadsImageSizes, render = RendersATable, import = ImportsHTML, out = ExportsHTML;
  EXPECT_EXIT(RunInOrder({image, render, import, out}, "start-image"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunInOrder({render, import, out, image}, "start-render"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunInOrder({import, out, image, render}, "start-import"), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(RunInOrder({out, image, render, import}, "start-export"), ::testing::ExitedWithCode(0), "");
}

}  // namespace
