/*
 * Pins down how definition texts become lists of levels and which texts are refused. Most tests go
 * through Parse(), which owns the resulting list, and compare it as text through Describe(); those
 * that need the status or the output pointer call ParseChunkLevels() and free the list themselves.
 * Further tests cover the predecessor a Row or Column depends on, the single-target result, the
 * size limits, the lookups between type names and numbers, and the release of a list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "richtext/engine/chunkdef.h"
#include "tests/richtext/engine/chunkdef_test_util.h"

namespace {

// The expected text uses Describe()'s raw form, so a backward range such as 5-2 shows as stored
// and not as the single index it amounts to.
struct ParseCase {
  const char* text;
  const char* levels;  // Describe() of the result; nullptr when the parse fails
};

TEST(ParseChunkDefinition, LevelsOfDefinitions) {
  // Some rules the cases fix: a missing index means 1, but the type name needs at least a blank
  // after it, so "Table " parses and "Table" does not. "Starts" before the type is a relation
  // (R7), while after the type and before a quoted value it is a qualifier (Q2). Empty pieces
  // between semicolons are skipped, yet a piece holding only a blank fails the whole definition,
  // as does a text with no level at all.
  const ParseCase cases[] = {
      {"Everything", "R1 T0 *"},
      {"everything but the kitchen sink 5", "R1 T0 *"},
      {"Table", nullptr},
      {"Table ", "R2 T1 1"},
      {"  Table ", "R2 T1 1"},
      {"Inside Table", "R3 T1 1"},
      {"Text starts 'abc' 1", "R2 T9 Q2'abc' 1"},
      {"Text STARTS 'AbC' 1", "R2 T9 Q2'AbC' 1"},
      {"Text \"abc\" 2-4,7", "R2 T9 Q1'abc' 2-4,7"},
      {"Text 'abc'", "R2 T9 Q1'abc' 1"},
      {"Text 'a;b' 1", nullptr},  // the level ends at ";", leaving "b' 1" alone
      {"Table *", "R2 T1 *"},
      {"Table 2*", "R2 T1 *"},
      {"Starts With Table 1", "R7 T1 1"},
      {"Ends With Table 1", "R8 T1 1"},
      {"Starts Table 1", "R7 T1 1"},
      {"End   with   Table 3", "R8 T1 3"},
      {"Contains Table 4", "R2 T1 4"},
      {"Outside Section 2", "R4 T4 2"},
      {"Before Text 1", "R5 T9 1"},
      {"After Section 2", "R6 T4 2"},
      {"GraphicHotspot 1", "R2 T33 1"},
      {"ImageHotspot 1", "R2 T33 1"},
      {"Graphic 1", "R2 T15 1"},
      {"HR 1", "R2 T27 1"},
      {"HorizontalRule 1", "R2 T27 1"},
      {"LayoutRegion 2", "R2 T30 2"},
      {"Ignored 1", "R2 T34 1"},
      {"TextParagraph 1", "R2 T40 1"},
      {"ParagraphList 1", "R2 T36 1"},
      {"TABLES 3", "R2 T1 3"},
      {"Table 5-2", "R2 T1 5-2"},
      {"Table 2-", "R2 T1 2"},
      {"Table 1,,3", "R2 T1 1,0,3"},
      {"Table 1 , 2x-3y", "R2 T1 1,2-3"},
      {"Table Name 2", "R2 T1 2"},  // a word without a quoted value is ignored
      {"Table Name", "R2 T1 1"},
      {"Field Name 'Subject' 1", "R2 T19 Q7'Subject' 1"},
      {"Table ID \"t1\" 1", "R2 T1 Q6't1' 1"},
      {"Text Ends |x'y| 1", "R2 T9 Q3'x'y' 1"},
      {"Text Substring 'mid' 1", "R2 T9 Q4'mid' 1"},
      {"Text Font 'Arial' 1", "R2 T9 Q8'Arial' 1"},
      {"Text NotFont 'Arial' 1", "R2 T9 Q9'Arial' 1"},
      {"Text whatever 'x' 3", "R2 T9 Q1'x' 3"},
      {"Text 'unclosed", "R2 T9 Q1'unclosed' 1"},
      {"Text '' 2", "R2 T9 Q1'' 2"},
      {"Text starts 2 'x'", "R2 T9 2"},
      // Indexes are read as signed 32-bit decimal numbers and kept as their bit pattern.
      {"Table -3", "R2 T1 3"},  // the index text begins at the first digit
      {"Table 1,-3", "R2 T1 1,4294967293"},
      {"Text 'x' -3", "R2 T9 Q1'x' 4294967293"},
      {"Table 1,+4", "R2 T1 1,4"},
      {"Table 2--3", "R2 T1 2-4294967293"},
      {"Table 99999999999", "R2 T1 2147483647"},
      {"Table 1,-99999999999", "R2 T1 1,2147483648"},
      {"Table 7abc", "R2 T1 7"},
      {"Table 1-\t5", "R2 T1 1-5"},
      {"Table 1; followed", nullptr},
      {"Table 1; ", nullptr},
      {"Table 1;;Section 2;", "R2 T1 1; R2 T4 2"},
      {"Table 2; Row 3", "R2 T1 2; R2 T5 3"},
      {"Table 2; Row 3; Column 1", "R2 T1 2; R2 T5 3; R2 T6 1"},
      {"Row *", nullptr},
      {"Inside Table 1; Row 1", nullptr},
      {"Inside Everything 1", nullptr},  // Everything has no element row
      {"Contains Everything", nullptr},
      {"Widget 1", nullptr},
      {"Inside ", nullptr},
      {"Starts With ", nullptr},
      {"", nullptr},
      {";;;", nullptr},
      {" ", nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    ChunkLevels levels = Parse(c.text);
    if (!c.levels) {
      // If a text parses unexpectedly, the message shows the levels it gave.
      EXPECT_EQ(levels, nullptr) << Describe(levels.get());
      continue;
    }
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(Describe(levels.get()), c.levels);
  }
}

TEST(ParseChunkDefinition, StatusForEveryFailureIs1028) {
  // Starts as a non-null dummy so that the null check after the failing call proves the parser
  // wrote to it.
  chunkdef_info* levels = reinterpret_cast<chunkdef_info*>(1);
  EXPECT_EQ(ParseChunkLevels("Table", nullptr, &levels, nullptr), kStatusBadArgument);
  EXPECT_EQ(levels, nullptr);
  EXPECT_EQ(ParseChunkLevels(nullptr, nullptr, &levels, nullptr), kStatusBadArgument);
  EXPECT_EQ(ParseChunkLevels("Table 1", nullptr, &levels, nullptr), 0);
  FreeChunkDefinitions(levels);
}

// What counts is the level directly in front, either the predecessor or the previous level of the
// same text. It must be plain: "Inside Row 1" may follow Table 1, but nothing of the row or column
// kind may follow "Inside Table 1".
TEST(ParseChunkDefinition, RowAndColumnNeedAPlainTableRowOrColumnBefore) {
  ChunkLevels table = Parse("Table 1");
  ChunkLevels inside_table = Parse("Inside Table 1");
  ChunkLevels row = Parse("Table 1; Row 2");
  ChunkLevels section = Parse("Section 1");
  struct Case {
    // Borrowed from the lists above, which must outlive the loop. row->next is the "Row 2" level
    // and stays owned by row.
    const chunkdef_info* predecessor;
    const char* text;
    bool parses;
  } cases[] = {
      {table.get(), "Row 1", true},
      {table.get(), "Column 2", true},
      {row->next, "Column 2", true},
      {row->next, "Row 2; Inside Column 3", true},
      {table.get(), "Inside Row 1", true},
      {inside_table.get(), "Row 1", false},
      {section.get(), "Row 1", false},
      {nullptr, "Row 1", false},
      {table.get(), "Row 2; Inside Column 3; Row 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ChunkLevels levels = Parse(c.text, c.predecessor);
    EXPECT_EQ(levels != nullptr, c.parses);
  }
  // The new list is not linked to its predecessor.
  ChunkLevels rows = Parse("Row 1", table.get());
  EXPECT_EQ(table->next, nullptr);
}

// The result is 1 when each level names one index with no relation word, as in "Table 2; Row 3".
// "Table 5-2" counts too, because its end lies below its start; a list, a wider range, "*" or
// "After" gives 0.
TEST(ParseChunkDefinition, SingleTargetResult) {
  ChunkLevels table = Parse("Table 1");
  struct Case {
    const char* text;
    const chunkdef_info* predecessor;
    uint32_t single;
  } cases[] = {
      {"Table 2; Row 3", nullptr, 1},
      {"Table 5-2", nullptr, 1},
      {"Row 1; Column 2", table.get(), 1},
      {"Table 2-3", nullptr, 0},
      {"Table *", nullptr, 0},
      {"After Table 1", nullptr, 0},
      {"Everything", nullptr, 0},
      {"Table 1,2", nullptr, 0},
      {"Table 1; Row *", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 7 is neither possible answer, so a call that leaves the variable untouched fails the
    // comparison.
    uint32_t single = 7;
    ChunkLevels levels = Parse(c.text, c.predecessor, &single);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(single, c.single);
  }
  uint32_t single = 7;
  // The empty text yields no levels and still reports 1, so this result means something only
  // together with a successful parse.
  Parse("", nullptr, &single);
  EXPECT_EQ(single, 1u);
}

// The limits: 4,095 characters and 100 ranges per level are accepted, one
// more of either is refused rather than cut.
TEST(ParseChunkDefinition, RefusesOverlongTextAndTooManyRanges) {
  std::string text = "Table 1";
  // Pads the 7 characters of "Table 1" with trailing blanks to exactly the limit, so that length
  // alone decides the outcome.
  text.resize(kMaxChunkDefinitionLength, ' ');
  chunkdef_info* levels = nullptr;
  ASSERT_EQ(ParseChunkLevels(text.c_str(), nullptr, &levels, nullptr), 0);
  FreeChunkDefinitions(levels);
  text += ' ';
  EXPECT_EQ(ParseChunkLevels(text.c_str(), nullptr, &levels, nullptr), kStatusBadArgument);
  // The pointer still held the address of the list freed above; null shows that the refused call
  // overwrote it.
  EXPECT_EQ(levels, nullptr);

  std::string ranges = "Table 1";
  for (int i = 2; i <= 100; ++i) ranges += "," + std::to_string(i);
  ChunkLevels hundred = Parse(ranges.c_str());
  ASSERT_NE(hundred, nullptr);
  EXPECT_EQ(hundred->range_count, 100u);
  EXPECT_EQ(hundred->range_from[99], 100u);
  ranges += ",101";
  EXPECT_EQ(ParseChunkLevels(ranges.c_str(), nullptr, &levels, nullptr), kStatusBadArgument);
  // Too many ranges in the first level refuse the definition even when a valid level follows.
  EXPECT_EQ(Parse((ranges + ";Table 1").c_str()), nullptr);
}

TEST(ParseChunkDefinition, LevelsAreZeroedBeyondWhatTheParserSets) {
  ChunkLevels levels = Parse("Table 2; Row 3");
  for (const chunkdef_info* level = levels.get(); level; level = level->next) {
    EXPECT_EQ(level->target_count, 0u);
    EXPECT_EQ(level->start_mark, 0u);
    EXPECT_EQ(level->inner, nullptr);
    EXPECT_EQ(level->outer, nullptr);
    // A lone index leaves its range end at zero, which is how Describe() tells "2" from "2-3" in
    // raw form.
    EXPECT_EQ(level->range_to[0], 0u);
    EXPECT_EQ(level->range_from[1], 0u);
  }
}

TEST(ChunkTypeNames, NamesAndLookUps) {
  EXPECT_STREQ(ChunkTypeName(0, "Error"), "Everything");
  EXPECT_STREQ(ChunkTypeName(CHUNK_PRERTFIELDPARAGRAPH, "Error"), "PreRTFieldParagraph");
  EXPECT_STREQ(ChunkTypeName(46, "Error"), "RTField");
  // The last type is 46; numbers outside 0 to 46 give back the caller's fallback text.
  EXPECT_STREQ(ChunkTypeName(47, "Error"), "Error");
  EXPECT_STREQ(ChunkTypeName(-1, "x"), "x");

  // Type 0 passes as well, but 0 is also the lookups' answer for an unknown name, so a caller
  // cannot tell "Everything" from a miss by the number alone.
  for (int type = 0; type < CHUNK_TYPE_COUNT; ++type) {
    std::string name = ChunkTypeName(type, nullptr);
    EXPECT_EQ(ChunkTypeFromName(name.c_str()), type) << name;
    // The cast to unsigned char is needed because toupper() is undefined for negative values other
    // than EOF.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ChunkTypeFromName(name.c_str()), type) << name;
    EXPECT_EQ(ChunkTypeFromPrefix((name + " 3").c_str()), type) << name;
  }
  // The name lookup wants the whole name, whereas the prefix lookup ignores what follows it.
  EXPECT_EQ(ChunkTypeFromName("Tables"), 0);
  EXPECT_EQ(ChunkTypeFromName(nullptr), 0);
  // Where several names fit, the longer one has to win: "textparagraph" also starts with Text, and
  // "ParagraphListing" with Paragraph.
  EXPECT_EQ(ChunkTypeFromPrefix("textparagraph 2"), CHUNK_TEXTPARAGRAPH);
  EXPECT_EQ(ChunkTypeFromPrefix("Texts"), CHUNK_TEXT);
  EXPECT_EQ(ChunkTypeFromPrefix("ParagraphListing"), CHUNK_PARAGRAPHLIST);
  EXPECT_EQ(ChunkTypeFromPrefix("GraphicHotspotX"), CHUNK_GRAPHICHOTSPOT);
  EXPECT_EQ(ChunkTypeFromPrefix("Graph"), 0);
  EXPECT_EQ(ChunkTypeFromPrefix(""), 0);
}

TEST(ChunkDefinitions, ChunkDefinitionsAreReleasedLevelByLevel) {
  // Built by hand with new and new[], which the release has to match. Value initialization leaves
  // the unset pointers null, so the walk ends after the third level.
  auto* first = new chunkdef_info();
  first->qualifier_text = new char[8];
  std::strcpy(first->qualifier_text, "quoted");
  first->next = new chunkdef_info();
  first->next->next = new chunkdef_info();
  FreeChunkDefinitions(first);  // ASan checks that everything went
  FreeChunkDefinitions(nullptr);
}

}  // namespace
