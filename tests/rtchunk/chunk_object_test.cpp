// The chunk object: construction, registration, its working context and
// what it owns.
#include <cstdlib>
#include <cstring>

#include "html/import/mime_image_part.h"
#include "richtext/model/rowsort.h"
#include "platform/environment.h"
#include "session/pool.h"
#include "tests/rtchunk/chunk_test_support.h"
#include "tests/session/session_fixture.h"

namespace {

// Chunks are built straight on a session and watched through its LiveChunks list, chained by Next:
// construction puts a chunk at the head, and the destructor unlinks it and gives back what it
// holds. The first tests use ChunkTest, whose item is marked connected by hand so that chunks can
// be defined on it; later ones take a live session for its pool and its log. Heap blocks left
// behind show in no assertion here and are left to the leak checker.
TEST_F(ChunkTest, ANewChunkHasItsDefaultsAndStandsFirstInTheSessionsList) {
  KavelRTChunk* older = new KavelRTChunk(&session_, item_);
  KavelRTChunk* chunk = new KavelRTChunk(&session_, item_);
  EXPECT_EQ(session_.LiveChunks, chunk);
  EXPECT_EQ(chunk->Next, older);
  EXPECT_EQ(chunk->Session, &session_);
  EXPECT_EQ(chunk->Item, item_);
  EXPECT_EQ(chunk->AccentSensitive, 1);
  EXPECT_EQ(chunk->AppendFlag, 1u);
  for (uint16_t flag : {chunk->CaseSensitive, chunk->RegularExpression,
                        chunk->SearchWordBoundaries, chunk->SetImpliedProperties,
                        chunk->TextWildcards, chunk->LinkKind, chunk->Status, chunk->Error,
                        chunk->LastLevelType})
    EXPECT_EQ(flag, 0);
  EXPECT_EQ(chunk->Definition, nullptr);
  EXPECT_EQ(chunk->UnzoomedDefinition, nullptr);
  for (char* text : chunk->EventRetString) EXPECT_EQ(text, nullptr);
  ASSERT_NE(chunk->Context, nullptr);
  // The same tag that Reset writes, so a fresh context and a reset one agree.
  EXPECT_EQ(chunk->Context->TypeTag, 2660);
  EXPECT_EQ(chunk->Context->Levels, nullptr);
  EXPECT_EQ(chunk->Context->SimpleDefinition, 0u);
  // The head goes first, so the session's pointer has to move on to this chunk's Next, and to null
  // once the older one goes too.
  delete chunk;
  EXPECT_EQ(session_.LiveChunks, older);
  delete older;
  EXPECT_EQ(session_.LiveChunks, nullptr);
}

TEST_F(ChunkTest, DestroyingAChunkLeavesTheListWhereverItStands) {
  KavelRTChunk* a = new KavelRTChunk(&session_, item_);
  KavelRTChunk* b = new KavelRTChunk(&session_, item_);
  KavelRTChunk* c = new KavelRTChunk(&session_, item_);
  // With the list c, b, a this is the middle one: c must be linked past it to a. Deleting a then
  // takes the tail and leaves c as head and tail at once.
  delete b;
  EXPECT_EQ(LiveChunks(), (std::vector<KavelRTChunk*>{c, a}));
  delete a;
  EXPECT_EQ(LiveChunks(), (std::vector<KavelRTChunk*>{c}));
  delete c;
}

TEST_F(ChunkTest, DestroyingTheDefaultChunkClearsTheItemsPointer) {
  item_->Everything = new KavelRTChunk(&session_, item_);
  // A delete does not null the pointer it is given, so the null seen below has to come from the
  // destructor, which clears Everything in its item.
  delete item_->Everything;
  EXPECT_EQ(item_->Everything, nullptr);
}

// The item's default chunk defined on another item belongs to that one: the
// first item lets go of it, so neither destroying the chunk nor the first
// item reaches it twice.
TEST_F(ChunkTest, TheDefaultChunkMovedToAnotherItemIsNoLongerTheFirstItems) {
  auto* other = new KavelRTItem(&session_);
  other->IsConnected = 1;
  KavelRTChunk* chunk = new KavelRTChunk(&session_, item_);
  item_->Everything = chunk;
  // Defining an existing chunk anew moves that same object to the other item; no second chunk is
  // made.
  ASSERT_EQ(chunk->DefineChunk(other, "Table 1"), chunk);
  EXPECT_EQ(chunk->Item, other);
  EXPECT_EQ(item_->Everything, nullptr);
  delete chunk;
  delete item_;
  EXPECT_TRUE(LiveChunks().empty());
  delete other;
}

TEST_F(ChunkTest, ResetClearsTheContextWithoutFreeing) {
  ChunkContext context;
  context.Matched = 1;
  context.ScriptRefuse = 1;
  context.SortKeyCount = 3;
  // An array on the stack: a Reset that freed its pointers would fail here. A caller whose context
  // owns its texts therefore has to release them before calling Reset.
  char stylesheet[] = "p {}";
  context.StyleSheet = stylesheet;
  // Differs from 2660, so that Reset is seen to write the tag.
  context.TypeTag = 7;
  context.Reset();
  EXPECT_EQ(context.TypeTag, 2660);
  EXPECT_EQ(context.Matched, 0u);
  EXPECT_EQ(context.ScriptRefuse, 0u);
  EXPECT_EQ(context.SortKeyCount, 0);
  EXPECT_EQ(context.StyleSheet, nullptr);
}

// The chunk gives back what it owns: texts, MIME parts and sort keys. The
// heap parts are checked by the leak checker, the pool parts here.
class ChunkOwnership : public LiveSessionFixture {};

TEST_F(ChunkOwnership, TheChunkReleasesEverythingItOwns) {
  // Made without an item, so the destructor also has to cope with a null Item.
  auto* chunk = new KavelRTChunk(S(), nullptr);
  chunk->EventRetString[2] = strdup("link text");
  chunk->Context->ScriptText = strdup("script");
  chunk->Context->TraceText = strdup("trace");
  // Zeroed memory leaves the part's other pointers null, so that data and content_id are the two
  // blocks the chunk finds to free.
  auto* part = static_cast<mime_image_part*>(std::calloc(1, sizeof(mime_image_part)));
  part->data = static_cast<uint8_t*>(std::malloc(10));
  part->content_id = strdup("image1");
  chunk->Context->MimeParts = part;

  auto* keys = static_cast<rowsort_info*>(TARNO_ALLOC(S(), 2 * sizeof(rowsort_info), 1));
  keys[0].key = static_cast<char*>(TARNO_ALLOC(S(), 8, 1));
  keys[1].key = static_cast<char*>(TARNO_ALLOC(S(), 1, 1));  // the constant empty text
  chunk->Context->SortKeys = keys;
  chunk->Context->SortKeyCount = 2;
  // Counted after the allocations, so the difference is what the delete alone gives back: one
  // block for the array and one for the eight-byte key. The empty text of keys[1] is a shared
  // constant and must not be returned, or the count would rise by 3.
  const size_t free_before = FreeBlockCount(S());
  delete chunk;
  EXPECT_EQ(FreeBlockCount(S()), free_before + 2) << "the key and the array go back to the pool";
  EXPECT_EQ(S()->LiveChunks, nullptr);
}

TEST(ChunkLifetime, ASessionDestroyedWithLiveItemsAndChunksFreesThemAll) {
  // Made with new and not by a fixture, because deleting it is the step under test.
  auto* session = new RAZAviZiredod;
  auto* item = new KavelRTItem(session);
  item->IsConnected = 1;
  // This chunk can be reached through the item's Everything and through the session's list, yet
  // must be freed once.
  item->Everything = item->DefineChunk("Everything");
  KavelRTChunk* table = item->DefineChunk("Table 2");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->ZoomIn("Row 1"), 1);
  ASSERT_NE(table->DefineSubChunk("Column 2"), nullptr);
  table->EventRetString[0] = strdup("slot 1");
  auto* other = new KavelRTItem(session);
  other->IsConnected = 1;
  ASSERT_NE(other->DefineChunk("Section 1; Text 'abc' 1"), nullptr);
  // With no item to lead to it, this chunk can be found through the session's list alone.
  auto* loose = new KavelRTChunk(session, nullptr);
  loose->Context->TraceText = strdup("trace");
  delete session;  // the leak checker reports anything left behind
}

}  // namespace

namespace {

class ChunkTrace : public LiveSessionFixture {};

TEST_F(ChunkTrace, ConstructionIsLoggedAboveDebugLevelTwo) {
  // The level changes while the session lives, so it has to take effect without a new session.
  for (const char* level : {"2", "3"}) {
    ASSERT_EQ(plat::EnvSetString("TarnoDebug", level), 0);
    delete new KavelRTChunk(S(), nullptr);
  }
  // Set back to 0 so that the raised level does not carry over into later tests.
  ASSERT_EQ(plat::EnvSetString("TarnoDebug", "0"), 0);
  const std::string log = NewLog();
  const size_t first = log.find("Inside new KavelRTChunk at ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("Inside new KavelRTChunk at ", first + 1), std::string::npos) << "once, at level 3";
}

}  // namespace
