/*
 * Checks the way back from levels to text. Definitions are parsed, printed in one canonical
 * spelling and, in the largest test, parsed and printed again to show that nothing the matcher
 * uses gets lost. Levels built by hand cover values the parser does not produce, and small buffers
 * show how a text that does not fit is cut and reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "richtext/engine/chunkdef.h"
#include "tests/richtext/engine/chunkdef_test_util.h"

namespace {

// Keywords get their standard case and aliases their main name, and a missing index is written
// out, so "ends table" becomes "Ends With Table 1". A range end that is not above its start is
// dropped. Indexes print as signed numbers: -3 is stored as 4294967293 and comes out as -3 again.
TEST(CalculateDefinitionText, CanonicalTexts) {
  const struct {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"table 2; row 1-3,5", "Table 2; Row 1-3,5"},
      {"everything", "Everything"},
      {"EVERYTHING else 3", "Everything"},
      {"inside section 1; text 'a b' 2", "Inside Section 1; Text \"a b\" 2"},
      {"field name 'Subject' 1", "Field Name \"Subject\" 1"},
      {"Text *", "Text *"},
      {"Table 3-3", "Table 3"},
      {"Table 5-2", "Table 5"},
      {"Table 1,-3", "Table 1,-3"},
      {"Table 2--3", "Table 2--3"},
      {"Table 1,-99999999999", "Table 1,-2147483648"},
      {"ImageHotspot 1", "GraphicHotspot 1"},
      {"horizontalrule 2", "HR 2"},
      {"ignore 1", "Ignored 1"},
      {"Layout 1", "LayoutRegion 1"},
      {"start with table 1", "Starts With Table 1"},
      {"ends table", "Ends With Table 1"},
      {"Text substr 'x' 1", "Text Substring \"x\" 1"},
      {"Text 'x' ,5", "Text \"x\" 0,5"},
      // A value holding a double quote takes another quote character.
      {"Text 'say \"hi\"' 1", "Text 'say \"hi\"' 1"},
      {"Text |it's \"x\"| 1", "Text |it's \"x\"| 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ChunkLevels levels = Parse(c.text);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(Print(levels.get()), c.canonical);
  }
  // An empty list stands for the whole content.
  EXPECT_EQ(Print(nullptr), "Everything");
}

TEST(CalculateDefinitionText, UnknownRelationAndTypePrintAsError) {
  // Lives on the stack and is never freed; the braces zero the qualifier and next pointers, so one
  // level without a qualifier is printed.
  chunkdef_info level{};
  level.relation = 12;
  level.type = 50;
  level.range_count = 1;
  level.range_from[0] = 4;
  EXPECT_EQ(Print(&level), "Error Error 4");
}

// Every relation, element type and qualifier kind prints to a text that
// parses back to the same levels and prints the same again.
TEST(CalculateDefinitionText, PrintParsePrintIsStable) {
  // The first entry is the plain relation. Everything is left out here and in the type loop, since
  // it takes no element, qualifier or range.
  const char* relations[] = {"", "Inside ", "Outside ", "Before ", "After ", "Starts With ", "Ends With "};
  // Each entry carries its own trailing blank, so the empty one leaves no gap. The last holds a
  // double quote and forces the printer to pick another quote character.
  const char* qualifiers[] = {"", "'v a l' ", "Starts 'S' ", "Ends \"E\" ", "Substring |s| ",
                              "ID 'id1' ", "Name 'N m' ", "Font 'Arial' ", "NotFont 'Bold' ",
                              "'q\"uote' "};
  const char* ranges[] = {"1", "*", "2-4,7", "5-2", "1,-3", "0"};
  // Row and Column are refused without a table in front, so this predecessor serves both parses of
  // each text.
  ChunkLevels table = Parse("Table 1");
  int checked = 0;
  for (int type = 1; type < CHUNK_TYPE_COUNT; ++type) {
    for (const char* relation : relations) {
      for (const char* qualifier : qualifiers) {
        for (const char* range : ranges) {
          const std::string text = std::string(relation) + ChunkTypeName(type, "") + " " + qualifier + range;
          SCOPED_TRACE(text);
          ChunkLevels first = Parse(text.c_str(), table.get());
          ASSERT_NE(first, nullptr);
          const std::string printed = Print(first.get());
          ChunkLevels second = Parse(printed.c_str(), table.get());
          ASSERT_NE(second, nullptr) << printed;
          EXPECT_EQ(Describe(second.get(), true), Describe(first.get(), true)) << printed;
          EXPECT_EQ(Print(second.get()), printed);
          ++checked;
        }
      }
    }
  }
  // 19,320 combinations; the count fails if one of the lists or the number of types changes
  // unnoticed.
  EXPECT_EQ(checked, 46 * 7 * 10 * 6);
}

TEST(CalculateDefinitionText, ReportsATextThatDoesNotFit) {
  ChunkLevels levels = Parse("Table 2; Row 3");
  // Room for "Table 2" and its terminator: the text is cut at 7 characters, while the reported
  // length is the full 14.
  char text[8];
  size_t length = 0;
  EXPECT_EQ(CalculateDefinitionText(levels.get(), text, sizeof text, &length), kStatusBufferTooSmall);
  EXPECT_EQ(length, std::strlen("Table 2; Row 3"));
  EXPECT_STREQ(text, "Table 2");

  char exact[15];
  EXPECT_EQ(CalculateDefinitionText(levels.get(), exact, sizeof exact, &length), 0);
  EXPECT_STREQ(exact, "Table 2; Row 3");
  // With no room at all, and no length wanted, the call still only reports the status.
  EXPECT_EQ(CalculateDefinitionText(levels.get(), exact, 0, nullptr), kStatusBufferTooSmall);

  // A definition that fits the parser can print longer than 4,095
  // characters; the printer says so instead of overrunning.
  ChunkLevels long_levels = Parse(DefinitionWithLongCanonicalText().c_str());
  ASSERT_NE(long_levels, nullptr);
  std::vector<char> scratch(kMaxChunkDefinitionLength + 1);
  EXPECT_EQ(CalculateDefinitionText(long_levels.get(), scratch.data(), scratch.size(), &length),
            kStatusBufferTooSmall);
  // The 455 levels of 9 characters and 454 separators of 2 make 5,003, against 4,094 in the source
  // text.
  EXPECT_GT(length, kMaxChunkDefinitionLength);
  EXPECT_EQ(std::strlen(scratch.data()), kMaxChunkDefinitionLength);
}

}  // namespace
