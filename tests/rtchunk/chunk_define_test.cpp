// Defining chunks on an item, sub-chunks, and narrowing and widening a
// chunk's definition: the canonical texts that result.
#include <string>

#include "richtext/engine/chunkdef.h"
#include "tests/richtext/engine/chunkdef_test_util.h"
#include "tests/rtchunk/chunk_test_support.h"

namespace {

struct CanonicalCase {
  const char* definition;
  const char* canonical;
  uint16_t last_type;
  // 1 when each level names one number and has no relation such as Inside or After; a name or
  // Starts test does not prevent it. Row 3-3 counts as one number, since it is reduced to Row 3,
  // while 1-3,5 and * give 0.
  uint32_t simple;
};

TEST_F(ChunkTest, DefinedChunksKeepTheCanonicalTextOfTheirLevels) {
  const CanonicalCase cases[] = {
      {"table 2; row 1-3,5", "Table 2; Row 1-3,5", CHUNK_ROW, 0},
      {"everything", "Everything", CHUNK_EVERYTHING, 0},
      {"inside section 1; text 'a b' 2", "Inside Section 1; Text \"a b\" 2", CHUNK_TEXT, 0},
      {"field name 'Subject' 1", "Field Name \"Subject\" 1", CHUNK_FIELD, 1},
      {"TABLE 1; ROW 3-3", "Table 1; Row 3", CHUNK_ROW, 1},
      {"text *", "Text *", CHUNK_TEXT, 0},
      {"after graphic 4", "After Graphic 4", CHUNK_GRAPHIC, 0},
      {"section starts \"Intro\" 1", "Section Starts \"Intro\" 1", CHUNK_SECTION, 1},
  };
  for (const CanonicalCase& c : cases) {
    SCOPED_TRACE(c.definition);
    KavelRTChunk* chunk = item_->DefineChunk(c.definition);
    ASSERT_NE(chunk, nullptr);
    EXPECT_STREQ(chunk->Definition, c.canonical);
    EXPECT_EQ(chunk->LastLevelType, c.last_type);
    EXPECT_EQ(chunk->Context->SimpleDefinition, c.simple);
    EXPECT_EQ(chunk->Item, item_);
    // A new chunk goes to the head of the session's list.
    EXPECT_EQ(session_.LiveChunks, chunk);
    delete chunk;
  }
}

TEST_F(ChunkTest, NothingIsDefinedOnAnUnconnectedItemOrFromABadText) {
  const size_t live = LiveChunks().size();
  EXPECT_EQ(item_->DefineChunk("Table 1; Bogus 2"), nullptr);
  EXPECT_EQ(item_->DefineChunk(DefinitionWithLongCanonicalText().c_str()), nullptr)
      << "a canonical text that would not fit is never stored cut";
  // The text is valid this time, so the missing connection is the only reason to refuse.
  item_->IsConnected = 0;
  EXPECT_EQ(item_->DefineChunk("Table 1"), nullptr);
  EXPECT_EQ(LiveChunks().size(), live) << "no chunk is left behind";
}

TEST_F(ChunkTest, RedefiningAChunkReplacesItsLevelsOnlyWhenTheTextParses) {
  KavelRTChunk* chunk = item_->DefineChunk("Table 2");
  ASSERT_NE(chunk, nullptr);
  // A null item means that the chunk keeps the one it has. A refused text must leave both the
  // definition and the last level type as they were, or the two would disagree.
  EXPECT_EQ(chunk->DefineChunk(nullptr, "Row 1"), nullptr) << "a row needs a table before it";
  EXPECT_STREQ(chunk->Definition, "Table 2");
  EXPECT_EQ(chunk->LastLevelType, CHUNK_TABLE);

  KavelRTItem other(&session_);
  EXPECT_EQ(chunk->DefineChunk(&other, "Section 1"), nullptr) << "the other item is not connected";
  // Setting the flag by hand is enough for DefineChunk to accept the item; no note is connected
  // behind it.
  other.IsConnected = 1;
  EXPECT_EQ(chunk->DefineChunk(&other, "Section 1"), chunk);
  EXPECT_EQ(chunk->Item, &other);
  EXPECT_STREQ(chunk->Definition, "Section 1");
  EXPECT_EQ(chunk->LastLevelType, CHUNK_SECTION);
  // Deleted while other, which the chunk now points at, is still alive.
  delete chunk;

  // An item passed to DefineChunk does not make up for the one missing since construction.
  KavelRTChunk orphan(&session_, nullptr);
  EXPECT_EQ(orphan.DefineChunk(item_, "Table 1"), nullptr) << "a chunk of no item";
}

// A sub-chunk is a new chunk on the same item, with the parent's levels followed by the
// sub-definition. The name test in Section Name 'Intro' 1 is dropped, leaving Section 1; Text 2.
// The result is simple only if both parts are: Table 1-2 with Row 1 gives 0, and so does Table 1
// with Row 1-2.
TEST_F(ChunkTest, SubChunksFollowTheLevelsWithoutTheirTests) {
  struct SubCase {
    const char* parent;
    const char* sub;
    const char* canonical;  // null: the sub-definition is refused
    uint32_t simple;
  };
  const SubCase cases[] = {
      {"Table 1", "Row 1", "Table 1; Row 1", 1},
      {"Table 1; Row 2", "Column 1", "Table 1; Row 2; Column 1", 1},
      {"Section Name 'Intro' 1", "Text 2", "Section 1; Text 2", 1},
      {"Table 1-2", "Row 1", "Table 1-2; Row 1", 0},
      {"Table 1", "Row 1-2", "Table 1; Row 1-2", 0},
      {"Section 1", "Row 1", nullptr, 0},
      {"Table 1", "Bogus", nullptr, 0},
  };
  for (const SubCase& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " + " + c.sub);
    KavelRTChunk* parent = item_->DefineChunk(c.parent);
    ASSERT_NE(parent, nullptr);
    const std::string parent_text = parent->Definition;
    // Counted with the parent already there, so a refused sub-definition must leave the list at
    // this size.
    const size_t live = LiveChunks().size();
    KavelRTChunk* sub = parent->DefineSubChunk(c.sub);
    EXPECT_STREQ(parent->Definition, parent_text.c_str()) << "the parent is not changed";
    if (!c.canonical) {
      EXPECT_EQ(sub, nullptr);
      EXPECT_EQ(LiveChunks().size(), live);
    } else {
      ASSERT_NE(sub, nullptr);
      EXPECT_STREQ(sub->Definition, c.canonical);
      EXPECT_EQ(sub->Context->SimpleDefinition, c.simple);
      EXPECT_EQ(sub->Item, item_);
      EXPECT_EQ(session_.LiveChunks, sub);
      for (const chunkdef_info* level = sub->Context->Levels; level; level = level->next)
        EXPECT_EQ(level->qualifier_text, nullptr);
      delete sub;
    }
    delete parent;
  }
}

// UnzoomedDefinition keeps the text from before the first zoom, and one ZoomOut goes back to it
// however many zooms came between: from Table 1; Row 1; Column 2 straight to Table 1.
TEST_F(ChunkTest, ZoomingInNarrowsAndZoomingOutRestoresTheFirstDefinition) {
  KavelRTChunk* chunk = item_->DefineChunk("table 1");
  ASSERT_NE(chunk, nullptr);
  chunk->ZoomOut();
  EXPECT_STREQ(chunk->Definition, "Table 1") << "not zoomed: nothing happens";

  ASSERT_EQ(chunk->ZoomIn("row 1"), 1);
  EXPECT_STREQ(chunk->UnzoomedDefinition, "Table 1");
  ASSERT_EQ(chunk->ZoomIn("column 2"), 1);
  EXPECT_STREQ(chunk->Definition, "Table 1; Row 1; Column 2");
  EXPECT_STREQ(chunk->UnzoomedDefinition, "Table 1") << "the first zoom's copy stays";
  EXPECT_EQ(chunk->LastLevelType, CHUNK_COLUMN);
  EXPECT_EQ(chunk->Context->SimpleDefinition, 1u);
  chunk->ZoomOut();
  EXPECT_STREQ(chunk->Definition, "Table 1");
  EXPECT_EQ(chunk->UnzoomedDefinition, nullptr);
  EXPECT_EQ(chunk->LastLevelType, CHUNK_TABLE);
  // The levels are compared as well as the text, since a restored text over levels still narrowed
  // would hide the mismatch.
  EXPECT_EQ(Describe(chunk->Context->Levels), "R2 T1 1");

  EXPECT_EQ(chunk->ZoomIn("bogus"), 0);
  EXPECT_STREQ(chunk->Definition, "Table 1");
  EXPECT_EQ(Describe(chunk->Context->Levels), "R2 T1 1");
  ASSERT_EQ(chunk->ZoomIn("row 2-4"), 1);
  EXPECT_EQ(chunk->Context->SimpleDefinition, 0u) << "a range is not simple";
  chunk->ZoomOut();
  EXPECT_STREQ(chunk->Definition, "Table 1") << "the text from before the first zoom";
  EXPECT_EQ(chunk->Context->SimpleDefinition, 1u);

  // A refused zoom must not count as one: the ZoomOut after it changes nothing and no saved text
  // remains.
  EXPECT_EQ(chunk->ZoomIn("bogus"), 0);
  chunk->ZoomOut();
  EXPECT_STREQ(chunk->Definition, "Table 1");
  EXPECT_EQ(chunk->UnzoomedDefinition, nullptr);
  delete chunk;
}

TEST_F(ChunkTest, AZoomWhoseTextWouldNotFitIsRefused) {
  KavelRTChunk* chunk = item_->DefineChunk("Table 1");
  ASSERT_NE(chunk, nullptr);
  // Refused as a whole: neither the text nor the levels move, so they stay in step.
  EXPECT_EQ(chunk->ZoomIn(DefinitionWithLongCanonicalText().c_str()), 0);
  EXPECT_STREQ(chunk->Definition, "Table 1");
  EXPECT_EQ(Describe(chunk->Context->Levels), "R2 T1 1");
  delete chunk;
}

}  // namespace
