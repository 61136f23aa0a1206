// The chunk's removal, repair and conversion methods: the requests they send
// (counted as walks of the item through the interruption hook, which every
// walk polls at its first record) and what they answer.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/attach.h"
#include "rtchunk/rtchunk.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/occurrences.h"

using testsupport::Occurrences;

namespace enginetest {
namespace {

using namespace testsupport;

// The repair methods run on small bodies and are judged by how many walks of the item they cause.
// ChunkRepairs hooks CountWalk into the engine, and Walks zeroes g_walks, makes one call and
// returns the count, so an expected number stands for the requests a method should send. Where the
// count says too little, the tests also look at the returned status, the log or the file system.
int g_walks = 0;
// The hook is a plain function, so its count has to live in a global. Returning 0 lets the walk go
// on.
uint16_t CountWalk() {
  ++g_walks;
  return 0;
}

// A file that cannot be opened reads as an empty text, so a log not yet written counts as holding
// no messages.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The content is nothing but zero bytes. The conversion tests rely on such a bitmap failing with
// one log line, not on a picture coming out.
Bytes Long(uint16_t signature, size_t size) { return Record(signature, Bytes(size, 0), testsupport::HeaderForm::Long); }

class ChunkRepairs : public EngineTest {
 protected:
  ChunkRepairs() { SetInterruptionHook(&CountWalk); }
  // Taken down again so that tests of other fixtures do not run with the counter.
  ~ChunkRepairs() override { SetInterruptionHook(nullptr); }

  // A body with a bitmap graphic, in a note with or without a file attachment.
  void UseBitmapBody(bool with_file) {
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(GraphicRecord()).Add(Long(149, 32)).Add(Long(150, 8));
    UseRecords(body);
    if (with_file) {
      const char data[] = "file";
      // Four bytes, without the terminator of the array. A failing ASSERT leaves this helper only,
      // not the test that called it.
      ASSERT_EQ(plat::AttachBytes(note_, data, 4, "a.txt", 0), 0);
    }
  }
  int Walks(const std::function<void()>& call) {
    // Zeroed just before the call, so walks made while setting up the body or the chunk do not
    // count.
    g_walks = 0;
    call();
    return g_walks;
  }
};

TEST_F(ChunkRepairs, RemoveLocatesFirstOnlyWhenTheNoteHasFiles) {
  for (bool with_file : {false, true}) {
    SCOPED_TRACE(with_file);
    // The body is laid down afresh for each case, since Remove changes it.
    UseBitmapBody(with_file);
    KavelRTChunk* chunk = Chunk("Graphic 1");
    EXPECT_EQ(Walks([&] { EXPECT_EQ(chunk->Remove(), 0); }), with_file ? 2 : 1);
  }
}

TEST_F(ChunkRepairs, ConvertBitmapsSendsWhatItsLettersAsk) {
  const struct {
    const char* letters;
    int walks;
    // "S" and "B" ask for one step each, and conversion belongs to "B". Empty and null letters
    // mean both steps, as "SB" does: two walks.
    bool converts;
  } cases[] = {{"S", 1, false}, {"B", 1, true}, {"SB", 2, true}, {"", 2, true}, {nullptr, 2, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.letters ? k.letters : "null");
    UseBitmapBody(true);
    KavelRTChunk* chunk = Chunk("Everything");
    // The log keeps growing from case to case, so the check is on the difference: "S" adds no
    // line, "SB" adds one for the single graphic.
    const size_t logged = Occurrences(ReadFile(data_dir().File("log.txt")), "Unable to convert bitmap graphic");
    EXPECT_EQ(Walks([&] { chunk->ConvertBitmaps(k.letters); }), k.walks);
    EXPECT_EQ(Occurrences(ReadFile(data_dir().File("log.txt")), "Unable to convert bitmap graphic"), logged + (k.converts ? 1 : 0));
  }
}

TEST_F(ChunkRepairs, ConvertBitmapsWithoutFilesSkipsTheInlineStep) {
  UseBitmapBody(false);
  KavelRTChunk* chunk = Chunk("Everything");
  // The same "SB" takes two walks on a note with a file; here the one for "S" falls away.
  EXPECT_EQ(Walks([&] { chunk->ConvertBitmaps("SB"); }), 1);
}

TEST_F(ChunkRepairs, MissingPathsAndNamesAreRefusedWithoutARequest) {
  UseBitmapBody(false);
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Walks([&] {
              EXPECT_EQ(chunk->ExtractOLEFile(nullptr, ""), kStatusBadArgument);
              // The method returns a pointer, so null alone gives no reason; the code is left in
              // the chunk's Status.
              EXPECT_EQ(chunk->ExportGraphic(nullptr, nullptr), nullptr);
              EXPECT_EQ(chunk->Status, kStatusBadArgument);
              EXPECT_EQ(chunk->SwitchRTFieldToNotSaveAsMIME(nullptr), kStatusBadArgument);
              EXPECT_EQ(chunk->SwitchRTFieldToNotSaveAsMIME(""), kStatusBadArgument);
            }),
            0);
}

TEST_F(ChunkRepairs, ExtractOLEFileReportsThatNothingWasExtracted) {
  UseBitmapBody(false);
  const std::string path = data_dir().File("object.bin");
  EXPECT_NE(Chunk("Everything")->ExtractOLEFile(path.c_str(), ""), 0);
  // Even an empty file would open and be good, so this also rules out one created and left without
  // content.
  EXPECT_FALSE(std::ifstream(path).good());
}

// The result text is what this call's request answered: a body without
// fields answers nothing, and the text an earlier call left is not handed on.
TEST_F(ChunkRepairs, TheEditorSwitchHandsOnNoTextOfAnEarlierCall) {
  UseRecords(CdStream::TextParagraphs({"one"}));
  std::snprintf(session_.ScratchText1, kScratchTextSize, "%s", "left by an earlier call");
  // Filled beforehand to tell apart three outcomes: not written at all, the stale scratch text
  // copied, or the empty answer wanted.
  char result[kScratchTextSize] = "untouched";
  EXPECT_EQ(Chunk("Everything")->SwitchRTFieldsToHTMLEditor(1, "", result), 0);
  EXPECT_STREQ(result, "");
}

TEST_F(ChunkRepairs, FixupKind13SendsNothing) {
  UseBitmapBody(false);
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Walks([&] { EXPECT_EQ(chunk->Fixup(13, ""), 0); }), 0);
  // For kind 11 the option's value decides on a second walk: Yes takes two, No takes one.
  EXPECT_EQ(Walks([&] { chunk->Fixup(11, "EliminateCheckmarkList=Yes"); }), 2);
  EXPECT_EQ(Walks([&] { chunk->Fixup(11, "EliminateCheckmarkList=No"); }), 1);
}

TEST(ChunkRepairOptions, HorizontalIconInAnyCase) {
  const struct {
    const char* options;
    // Kind 0 needs the whole name and the whole value: "yess" and "NoHorizIcon" both fall back to
    // 1, as do empty and null options.
    int kind;
  } cases[] = {{"HorizIcon=yes", 0}, {"HorizIcon=YES", 0}, {"x=1 HorizIcon=Yes", 0}, {"HorizIcon=no", 1},
               {"HorizIcon=yess", 1}, {"", 1},            {nullptr, 1},          {"NoHorizIcon=yes", 1}};
  for (const auto& k : cases) EXPECT_EQ(IconKindFromOptions(k.options), k.kind) << (k.options ? k.options : "null");
}

}  // namespace
}  // namespace enginetest
