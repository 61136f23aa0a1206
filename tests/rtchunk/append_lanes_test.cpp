// What the chunk's methods add through the copy engine and the
// target-property action: copied chunks and items, appended rows, and a
// real table's property value.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

namespace {

using testsupport::CdStream;

// Runs appends on an item of two paragraphs, alpha and beta, and reads the results back through
// chunks. The constructor stores those records before each test body, so names such as Text 2
// refer to a known layout. The copy tests search the item's whole text afterwards, while the table
// tests first append a table of their own and then address it by name.
class AppendWithEngine : public enginetest::EngineTest {
 protected:
  AppendWithEngine() { UseRecords(CdStream::TextParagraphs({"alpha", "beta"})); }

  // Every text of the item, run together (mode 1: all texts, no separator).
  std::string Text() {
    char buffer[256];
    const uint32_t length = Chunk("Everything")->GetTextValue(nullptr, buffer, sizeof buffer, 1, nullptr);
    return std::string(buffer, length);
  }
};

TEST_F(AppendWithEngine, ChunkCopyAddsTheOtherChunksText) {
  ASSERT_EQ(Chunk("Text 2")->AppendRTChunk(Chunk("Text 1"), 0), 0);
  const std::string text = Text();
  // First and last positions differ only when the word occurs at least twice; a missing word gives
  // npos from both and fails too.
  EXPECT_NE(text.find("alpha"), text.rfind("alpha")) << text;  // twice now
}

TEST_F(AppendWithEngine, ItemCopyAddsTheOtherItem) {
  KavelRTItem source(&session_);
  const std::string path = db_.path();
  ASSERT_EQ(source.Connect("", path.c_str(), note_id_, "Body", 0, nullptr), 0);
  ASSERT_EQ(Chunk("Everything")->AppendRTItem(&source), 0);
  const std::string text = Text();
  EXPECT_NE(text.find("beta"), text.rfind("beta")) << text;
}

TEST_F(AppendWithEngine, RowIsAddedWithItsCellTexts) {
  ASSERT_EQ(Chunk("Everything")->AppendTable(1, 2), 0);
  ASSERT_EQ(Chunk("Table 1")->AppendRow(0, 1, "left", "right"), 0);
  // AppendTable made a single row, so Row 2 can only come from AppendRow.
  EXPECT_EQ(Chunk("Table 1; Row 2")->Exists(), 1);
  char buffer[64];
  const uint32_t length = Chunk("Table 1; Row 2; Column 2")->GetTextValue(nullptr, buffer, sizeof buffer, 0, nullptr);
  EXPECT_EQ(std::string(buffer, length), "right");
}

TEST_F(AppendWithEngine, TargetPropertyOfARealTableIsItsValueAlone) {
  ASSERT_EQ(Chunk("Everything")->AppendTable(1, 2, "TableWidth=Fixed"), 0);
  KavelRTChunk* table = Chunk("Table 1");
  const std::string all = table->GetTargetProperties("Table 1", "");
  EXPECT_NE(all.find("TableWidth="), std::string::npos) << all;
  const std::string width = table->GetTargetProperties("Table 1", "TableWidth");
  EXPECT_FALSE(width.empty());
  EXPECT_EQ(width.find('='), std::string::npos) << width;
  // The length is compared before the NoSuchKey lookup makes another call on the same session.
  EXPECT_EQ(session_.ReturnLength, width.size());
  EXPECT_STREQ(table->GetTargetProperties("Table 1", "NoSuchKey"), "");
}

}  // namespace
