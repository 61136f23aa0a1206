/*
 * Checks a session from construction to destruction: its defaults, memory pool, lists of live
 * objects, properties, option parsing and lent name space buffer. Most tests build a session on
 * the stack, act through its public methods and then look directly at its fields, its Globals and
 * the pool's blocks. The fixture supplies the block lookups, the messages shown to the host and
 * the log lines. Leaks are caught by comparing the platform's count of live memory, by looking for
 * pool blocks still in use, or by the address sanitizer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "platform/memory.h"
#include "session/linkcache.h"
#include "session/properties.h"
#include "format/statuses.h"
#include "session_fixture.h"

namespace {

class SessionTest : public SessionFixture {};

TEST_F(SessionTest, NewSessionStartsWithOneFreeSegmentAndItsDefaults) {
  // Taken before the session exists. The inner scope destroys the session, so the count after it
  // must be the same again, which proves that the first segment was given back.
  const size_t live_before = plat::MemLiveCount();
  {
    RAZAviZiredod session;
    EXPECT_EQ(session.Status, 0);
    EXPECT_EQ(session.Error, 0);
    EXPECT_DOUBLE_EQ(session.Version, 5.75);
    EXPECT_STREQ(session.ProductName, "Tarno");
    EXPECT_EQ(session.LiveItems, nullptr);
    ASSERT_NE(session.Globals, nullptr);
    EXPECT_EQ(session.Globals->keep_locked, 1);
    EXPECT_EQ(session.Globals->old_memory_model, 0);
    std::vector<MemoryBlock*> blocks = PoolBlocks(&session);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->size, kSegmentSize);
    EXPECT_FALSE(BlockInUse(blocks[0]));
    EXPECT_EQ(blocks[0]->kind, kBlockMemObject);
  }
  EXPECT_EQ(plat::MemLiveCount(), live_before);
  EXPECT_EQ(NewLog(), "");  // nothing was left to report
}

TEST_F(SessionTest, OldMemoryModelMakesTheFirstBlockAMemoryHandle) {
  // Set before the session is constructed, because the test expects the constructor to choose the
  // memory model. The variable belongs to the whole process, so it is removed at the end, or later
  // tests would start with the old model.
  setenv("RavelmontOldMemoryModel", "1", 1);
  RAZAviZiredod session;
  EXPECT_EQ(session.Globals->old_memory_model, 1);
  EXPECT_EQ(PoolBlocks(&session)[0]->kind, kBlockMemHandle);
  unsetenv("RavelmontOldMemoryModel");
}

TEST_F(SessionTest, InitializingAgainKeepsThePoolAndClearsTheWorkingTexts) {
  RAZAviZiredod session;
  // This allocation is held across the second initialization. Finding its block afterwards shows
  // that the pool was kept and not rebuilt, which would leave the host with a dangling pointer.
  void* in_use = session.KavelAllocPtr(__LINE__, __FILE__, 500, 0);
  std::strcpy(session.ScratchText2, "left over");
  std::strcpy(session.Globals->view_key, "View");
  session.Globals->PropertyTruth = 9;
  const size_t blocks = PoolBlocks(&session).size();
  session.InitializeGlobalVariables();
  EXPECT_EQ(PoolBlocks(&session).size(), blocks);
  EXPECT_NE(BlockOf(&session, in_use), nullptr);
  EXPECT_STREQ(session.ScratchText2, "");
  EXPECT_STREQ(session.Globals->view_key, "");
  EXPECT_EQ(session.Globals->PropertyTruth, 0);
  session.KavelDeallocPtr(in_use);
}

TEST_F(SessionTest, CleanupOfLinkMatchingFreesTheCacheAndEmptiesTheKeys) {
  RAZAviZiredod session;
  SessionGlobals* g = session.Globals;
  session.CleanupCachedLinkMatching();  // nothing cached: still fine
  // Counted after the session has its first segment, so that segment is not mistaken for a leak of
  // the cache.
  const size_t live_before = plat::MemLiveCount();
  auto* cache = new LinkMatchingCache(&session);
  // The cache owns memory of two kinds: handles straight from the platform, here and in the next
  // two lines, and pointers from the session's pool further down. Cleanup has to return each to
  // where it came from; the live count watches the first kind and the scan for blocks in use the
  // second.
  ASSERT_EQ(plat::MemAlloc(100, &cache->key_lists[0]), 0);
  ASSERT_EQ(plat::MemAlloc(100, &cache->key_lists[1]), 0);
  ASSERT_EQ(plat::MemAlloc(kSegmentSize, &cache->note_id_table), 0);
  // The table stays locked, so cleanup is tried on a handle that is still in use.
  cache->note_ids = plat::MemLock(cache->note_id_table);
  cache->matched_flags = static_cast<uint32_t*>(session.KavelAllocPtr(__LINE__, __FILE__, 300, 0));
  cache->first_letters = static_cast<uint8_t*>(session.KavelAllocPtr(__LINE__, __FILE__, 3000, 0));
  // From here the session owns the cache. The test never deletes it, and the call to
  // CleanupCachedLinkMatching must.
  g->link_cache = cache;
  std::strcpy(g->server_key, "srv");
  std::strcpy(g->link_properties_key, "props");
  g->lookup_time = 1234;
  g->match_count = 5;
  g->link_busy = 1;
  session.CleanupCachedLinkMatching();
  EXPECT_EQ(g->link_cache, nullptr);
  EXPECT_STREQ(g->server_key, "");
  EXPECT_STREQ(g->link_properties_key, "");
  EXPECT_EQ(g->lookup_time, 0);
  EXPECT_EQ(g->match_count, 0);
  EXPECT_EQ(g->link_busy, 0);
  for (MemoryBlock* b : PoolBlocks(&session)) EXPECT_FALSE(BlockInUse(b));
  EXPECT_LE(plat::MemLiveCount(), live_before + 2);  // only the two pool blocks stay
}

TEST_F(SessionTest, ListsUnlinkHeadMiddleAndLastAndIgnoreStrangers) {
  RAZAviZiredod session;
  KavelRTItem a(&session), b(&session), c(&session);
  // New objects go to the head: c, b, a.
  ASSERT_EQ(session.LiveItems, &c);
  session.RemoveFromRTITEMList(&b);
  EXPECT_EQ(session.LiveItems, &c);
  EXPECT_EQ(c.Next, &a);
  // An item without a session is on no list, so removing it has to walk past the end without
  // changing a link.
  KavelRTItem stranger(nullptr);
  session.RemoveFromRTITEMList(&stranger);
  EXPECT_EQ(session.LiveItems, &c);
  EXPECT_EQ(c.Next, &a);
  EXPECT_EQ(a.Next, nullptr);
  session.RemoveFromRTITEMList(&a);
  EXPECT_EQ(c.Next, nullptr);
  session.RemoveFromRTITEMList(&c);
  EXPECT_EQ(session.LiveItems, nullptr);
  // The session's destructor deletes the items on its list, and these live on the stack, so they
  // must leave it first. Added back as a, c, b, the list reads b, c, a; the items are destroyed in
  // the order c, b, a, which unlinks one from the middle, then the head, then the last.
  session.AddToRTITEMList(&a);
  session.AddToRTITEMList(&c);
  session.AddToRTITEMList(&b);
}

// Few expectations appear here because the deletions themselves are the test, and everything is on
// the heap so that the session's destructor is what frees it.
TEST_F(SessionTest, DestructorDeletesItemsWithTheirChunksThenChunksThenCollections) {
  auto* session = new RAZAviZiredod;
  auto* item1 = new KavelRTItem(session);
  auto* item2 = new KavelRTItem(session);
  new KavelRTChunk(session, item1);
  new KavelRTChunk(session, item1);
  // This chunk can be reached both as a chunk of item2 and through its Everything field, yet must
  // be deleted exactly once.
  item2->Everything = new KavelRTChunk(session, item2);
  new KavelRTChunk(session, nullptr);  // a chunk of no item stays until step 2
  // Collections are put on the list by hand, whereas items enter theirs on construction.
  session->AddToCOLLList(new KavelCollection(session));
  auto* early = new KavelCollection(session);
  session->AddToCOLLList(early);
  delete early;  // a registered collection may go first; it leaves the list
  ASSERT_NE(session->LiveCollections, nullptr);
  EXPECT_EQ(session->LiveCollections->Next, nullptr);
  // Deliberately not freed, so that the destructor meets a pool block still in use.
  session->KavelAllocPtr(__LINE__, __FILE__, 100, 0);
  delete session;  // ASan reports any object deleted twice or left behind
}

TEST_F(SessionTest, PropertiesReadByNameWithoutRegardToCase) {
  RAZAviZiredod session;
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("version"), 5.75);
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("VERSION"), 5.75);
  // The same version divided by 1000: 5.75 becomes 0.00575.
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("CompiledVersion"), 0.00575);
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("NoSuchProperty"), 0);
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("SystemDefinedFaces"), 0);  // a text property
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber(nullptr), 0);

  char buffer[100];
  // The buffer, ReturnArea and ReturnLength all start with leftovers, so the empty results below
  // show that the call cleared them and did not merely leave them alone.
  std::strcpy(buffer, "old");
  std::strcpy(session.ReturnArea, "stale");
  session.ReturnLength = 5;
  EXPECT_EQ(session.GetPropertyText("SystemDefinedFaces", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(session.ReturnLength, 0);
  EXPECT_STREQ(session.ReturnArea, "");
  std::strcpy(buffer, "old");
  // A number property asked for as text answers 0 and empties the buffer, just as the empty text
  // property does.
  EXPECT_EQ(session.GetPropertyText("Version", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(SessionTest, SettingPropertiesIsRefusedAndSaysWhy) {
  RAZAviZiredod session;
  // The two setters report differently: the number form answers a status, here kStatusBadArgument,
  // while the text form answers 0 when it refuses.
  EXPECT_EQ(session.SetPropertyNumber("Version", 6), kStatusBadArgument);
  ASSERT_EQ(Messages().size(), 1u);
  // The 6 after the bar is the message style appended by the fixture, not the value being set.
  EXPECT_EQ(Messages()[0], "Tarno: Unable to set read-only property 'Version'|6");
  EXPECT_STREQ(session.ReturnArea, "Tarno: Unable to set read-only property 'Version'");
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("Version"), 5.75);

  EXPECT_EQ(session.SetPropertyText("version", "6", 0), 0);
  ASSERT_EQ(Messages().size(), 2u);
  // The caller wrote "version", but the message spells the name as the property defines it.
  EXPECT_EQ(Messages()[1], "Tarno: Unable to set read-only property 'Version'|6");

  EXPECT_EQ(session.SetPropertyNumber("NoSuchProperty", 1), kStatusBadArgument);
  EXPECT_EQ(session.SetPropertyText("NoSuchProperty", "x", 1), 0);
  EXPECT_EQ(Messages().size(), 2u);  // unknown names show nothing

  // With a null value the first text is read as a list of name=value options. The answer is 1 even
  // though Version still reads 5.75 afterwards; a text without an equals sign gives 0.
  EXPECT_EQ(session.SetPropertyText("Version=7 Other='a'", nullptr, 0), 1);
  EXPECT_EQ(session.SetPropertyText("no equals sign", nullptr, 0), 0);
  EXPECT_DOUBLE_EQ(session.GetPropertyNumber("Version"), 5.75);
}

TEST_F(SessionTest, GetPropertyReadsOneOptionIntoTheReturnArea) {
  RAZAviZiredod session;
  const char* options = "Title='A long title' Count=3 Empty=";
  EXPECT_STREQ(session.GetProperty(options, "Title"), "A long title");
  // The result is the session's own ReturnArea, so the next call overwrites it. A caller that
  // needs the value longer has to copy it.
  EXPECT_EQ(session.GetProperty(options, "Title"), session.ReturnArea);
  EXPECT_STREQ(session.GetProperty(options, "count"), "3");
  // An option present without a value gives an empty text, while a missing one gives nullptr, so
  // callers can tell them apart.
  EXPECT_STREQ(session.GetProperty(options, "Empty"), "");
  EXPECT_EQ(session.GetProperty(options, "Missing"), nullptr);
  EXPECT_EQ(session.GetProperty(options, "Ti tle"), nullptr);
  EXPECT_EQ(session.GetProperty(options, ""), nullptr);
  EXPECT_EQ(session.GetProperty(options, nullptr), nullptr);
  // The limit for a name is 60 characters: 61 is refused even though the option is there, and 60
  // is still found.
  std::string long_name(61, 'a');
  EXPECT_EQ(session.GetProperty((long_name + "=1").c_str(), long_name.c_str()), nullptr);
  std::string max_name(60, 'a');
  EXPECT_STREQ(session.GetProperty((max_name + "=1").c_str(), max_name.c_str()), "1");
}

TEST_F(SessionTest, NameSpaceBufferIsLentClearedAndForgotten) {
  RAZAviZiredod session;
  // One buffer serves both tables, the names first and the address list right behind them at
  // kNameTableSize. The caller keeps ownership, and since this vector is destroyed before the
  // session, the session must be made to forget it first.
  std::vector<char> buffer(kNameTableSize + kAddressListSize, 'x');
  session.SetBXNameSpace(buffer.data());
  SessionGlobals* g = session.Globals;
  EXPECT_EQ(g->name_table, buffer.data());
  EXPECT_EQ(g->address_list, buffer.data() + kNameTableSize);
  g->name_count = 4;
  session.SetBXNameSpace(nullptr);  // keeps the lent buffer
  EXPECT_EQ(g->name_table, buffer.data());
  EXPECT_EQ(g->name_count, 0);
  session.ClearBXNameSpace();
  // The first and last bytes are checked to show that clearing spans both tables. Both held 'x'
  // before.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[kNameTableSize + kAddressListSize - 1], 0);
  std::strcpy(g->mail_domain, "example");
  session.UnsetBXNameSpace();
  EXPECT_EQ(g->name_table, nullptr);
  EXPECT_EQ(g->address_list, nullptr);
  EXPECT_STREQ(g->mail_domain, "");
  session.ClearBXNameSpace();  // nothing lent: nothing to clear
}

TEST_F(SessionTest, RenderingImprovedWithoutANoteTouchesNothing) {
  RAZAviZiredod session;
  int32_t counters[25];
  // Filled with 3 and not 0, so that a reset to zero would be noticed as well.
  for (int32_t& c : counters) c = 3;
  EXPECT_EQ(session.RenderingImproved(0, nullptr, counters, 1), 0);
  for (int32_t c : counters) EXPECT_EQ(c, 3);
}

TEST_F(SessionTest, HostAllocationsGoThroughThePool) {
  RAZAviZiredod session;
  void* p = session.KavelAllocPtr(10, "host.cpp", 40, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(BlockOf(&session, p)->owner, "host.cpp");
  session.KavelDeallocPtr(p);
  // A freed block stays in the pool with its data address, so BlockOf still finds it; only its
  // in-use mark has gone.
  EXPECT_FALSE(BlockInUse(BlockOf(&session, p)));
}

}  // namespace
