// Every picture of the real notes exported to a file through the chunk: the
// file the chunk names is written, and `file` takes it for an image (bitmaps
// come out as GIFs).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/file_type.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr size_t kLargestBody = 2000;  // records; larger bodies only slow the run
constexpr int kGraphicsPerBody = 4;

class GraphicExportOnFixtures : public EngineTest {};

TEST_F(GraphicExportOnFixtures, EveryPictureBecomesAnImageFile) {
  TARNO_REQUIRE_FIXTURES();
  int exported = 0;
  for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
    if (composite.records.empty() || RecordSpans(composite.records).size() > kLargestBody) continue;
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    UseRecords(StreamOf(SplitRecords(composite.records)));
    for (int k = 1; k <= kGraphicsPerBody; ++k) {
      const std::string definition = "Graphic " + std::to_string(k);
      const std::string base = data_dir().File("picture" + std::to_string(exported));
      KavelRTChunk* chunk = Chunk(definition.c_str());
      const char* written = chunk->ExportGraphic(base.c_str(), nullptr);
      if (!written || !*written) break;  // no such graphic, or one without image data
      const std::string path = written;
      ASSERT_EQ(path.rfind(base, 0), 0u) << "the file is named after the path given: " << path;
      EXPECT_EQ(FileMimeType(path).rfind("image/", 0), 0u) << path << ": " << FileMimeType(path);
      std::remove(path.c_str());
      ++exported;
    }
  }
  std::printf("pictures exported: %d\n", exported);
}

TEST_F(GraphicExportOnFixtures, AChunkWithoutAPictureNamesNoFile) {
  UseRecords(CdStream::TextParagraphs({"no picture here"}));
  const char* written = Chunk("Graphic 1")->ExportGraphic(data_dir().File("none").c_str(), nullptr);
  ASSERT_NE(written, nullptr);
  EXPECT_STREQ(written, "") << "not the text the scratch area held before";
}

}  // namespace
}  // namespace enginetest
