// The collection object, its nodes and its table of databases.
#include <cstring>

#include "tests/collection/collection_fixture.h"

namespace {

using namespace collection_test;
using testsupport::TestDatabase;

// Exercises a collection's linked list of nodes, the session's list of live collections, and the
// table of database slots. Nodes made with new link themselves into their collection and are left
// for it to free; those expected to stay unlinked live on the stack. In the table,
// MakeDatabaseAvailable gives a replica ID a slot, and GetAvailableDatabase selects that slot,
// opening its database when the second argument is 1. KeyFor puts one word in both halves of a
// UNID, so different words make different documents without a database.
collection_key KeyFor(const plat::TIMEDATE& replica, uint32_t note_word) {
  collection_key key{};
  key.replica_id = replica;
  key.note_unid.Note.Innards[0] = note_word;
  key.note_unid.File.Innards[0] = note_word;
  return key;
}

class CollectionObject : public CollectionFixture {};

TEST_F(CollectionObject, NewCollectionHasNoDocumentsAndNoLimits) {
  EXPECT_EQ(C()->Count, 0u);
  // 4294967295 is the largest 32-bit unsigned value and stands for no limit.
  EXPECT_EQ(C()->MaxToAdd, 4294967295u);
  EXPECT_EQ(C()->MaxDocs, 4294967295u);
  EXPECT_EQ(C()->DatabaseCount, 0);
  EXPECT_EQ(C()->FirstNode, nullptr);
  const plat::UNIVERSALNOTEID unid{};
  // With no nodes the lookup has to answer null, even for a zeroed UNID.
  EXPECT_EQ(C()->ExistsInCollection(&unid), nullptr);
}

TEST_F(CollectionObject, ExistsInCollectionAnswersTheNodeNearestTheHead) {
  const plat::TIMEDATE replica{{1, 2}};
  const collection_key a = KeyFor(replica, 7), b = KeyFor(replica, 8);
  auto* first = new kavel_collection(C(), &a, 0);
  // The last argument of 1 adds kNodeRecordAllocated to the flags; the nodes given 0 carry only
  // kNodeSingleDocument.
  auto* other = new kavel_collection(C(), &b, 1);
  auto* second = new kavel_collection(C(), &a, 0);
  EXPECT_EQ(C()->Count, 3u);
  EXPECT_EQ(first->flags, kNodeSingleDocument);
  EXPECT_EQ(other->flags, kNodeSingleDocument | kNodeRecordAllocated);
  // Nodes one and three share a UNID. New nodes go to the tail, so a search from the head meets
  // the older one first.
  EXPECT_EQ(C()->ExistsInCollection(&a.note_unid), first);
  EXPECT_EQ(C()->ExistsInCollection(&b.note_unid), other);
  EXPECT_NE(second, nullptr);
  // Single-document first node: an unknown UNID is not taken on.
  const collection_key unknown = KeyFor(replica, 99);
  EXPECT_EQ(C()->ExistsInCollectionOrView(&unknown.note_unid), nullptr);
  // The walk hands out each node once, then ends.
  EXPECT_EQ(kavel_collection::GetNext(first, 1, 1), first);
  EXPECT_EQ(kavel_collection::GetNext(first, 0, 1), other);
  EXPECT_EQ(kavel_collection::GetNext(second, 0, 1), nullptr);
}

TEST_F(CollectionObject, NodeWithoutKeyOrOwnerStaysUnlinked) {
  const plat::TIMEDATE replica{{1, 2}};
  const collection_key key = KeyFor(replica, 1);
  // One node has an owner but no key, the other a key but no owner. Neither may enter a list: the
  // collection would otherwise hold pointers to stack objects.
  kavel_collection loose(C(), nullptr, 1);
  kavel_collection orphan(nullptr, &key, 0);
  EXPECT_EQ(loose.flags, 0);
  EXPECT_EQ(orphan.count, 0u);
  EXPECT_EQ(C()->Count, 0u);
  EXPECT_EQ(C()->FirstNode, nullptr);
  // A node that never received a key cannot get a document record, and answers 0.
  EXPECT_EQ(loose.AllocateDocRecord(), 0);
}

TEST_F(CollectionObject, ViewBackedNodeHandsOutItsLimitThenTheNextNode) {
  TestDatabase db("view10.nsf");
  AddDocuments(db.handle(), 10);
  const plat::NOTEID view = AddSubjectView(db.handle(), "All");
  plat::HCOLLECTION handle = 0;
  ASSERT_EQ(plat::ViewOpen(db.handle(), view, 0, &handle), 0);
  // Has to be set before the node is built, because the constructor takes its count from it: 10
  // view entries capped at 3.
  C()->MaxToAdd = 3;
  collection_key key{};
  key.replica_id = ReplicaOf(db.handle());
  // The node takes over the view handle, so the test does not close it.
  auto* node = new kavel_collection(C(), handle, &key, "");
  ASSERT_TRUE(node->IsViewBacked());
  EXPECT_EQ(node->count, 3u);
  EXPECT_EQ(C()->Count, 3u);
  const collection_key tail_key = KeyFor(key.replica_id, 12345);
  new kavel_collection(C(), &tail_key, 0);
  const auto walked = Walk();
  // The view node yields 3 documents and the single-document node 1, so the tail's UNID stands at
  // index 3.
  ASSERT_EQ(walked.size(), 4u);
  EXPECT_TRUE(SameUnid(walked[3], tail_key.note_unid));
  // A view-backed first node takes on an unknown UNID.
  EXPECT_EQ(C()->ExistsInCollectionOrView(&tail_key.note_unid)->IsSingleDocument(), true);
  const collection_key unknown = KeyFor(key.replica_id, 777);
  EXPECT_EQ(C()->ExistsInCollectionOrView(&unknown.note_unid), node);
  // Taking on a UNID overwrites the one in the node's key, which is why the plain lookup below now
  // finds this node too.
  EXPECT_TRUE(SameUnid(node->key.note_unid, unknown.note_unid));
  EXPECT_EQ(C()->ExistsInCollection(&unknown.note_unid), node);
}

TEST_F(CollectionObject, ViewBackedNodeOverManyEntriesStandsForMaxToAdd) {
  TestDatabase db("view1000.nsf");
  AddDocuments(db.handle(), 1000);
  const plat::NOTEID view = AddSubjectView(db.handle(), "All");
  plat::HCOLLECTION handle = 0;
  ASSERT_EQ(plat::ViewOpen(db.handle(), view, 0, &handle), 0);
  // 1000 entries against a limit of 100: both the count and the walk have to stop at the limit,
  // not at the end of the view.
  C()->MaxToAdd = 100;
  collection_key key{};
  auto* node = new kavel_collection(C(), handle, &key, "");
  EXPECT_EQ(node->count, 100u);
  EXPECT_EQ(Walk().size(), 100u);
}

TEST_F(CollectionObject, ZeroViewHandleGivesAnUnlinkedNode) {
  collection_key key{};
  // Built on the stack because a zero handle must leave it unlinked, with nothing for the
  // collection to free.
  kavel_collection node(C(), plat::HCOLLECTION{0}, &key, "");
  EXPECT_EQ(node.flags, 0);
  EXPECT_EQ(node.count, 0u);
  EXPECT_EQ(C()->FirstNode, nullptr);
}

// Deleting a registered collection and then the session frees it once and
// closes each view collection of its nodes once (the sanitizers watch).
TEST_F(CollectionObject, RegisteredCollectionWithViewNodesIsFreedOnce) {
  TestDatabase db("freed.nsf");
  AddDocuments(db.handle(), 4);
  const plat::NOTEID view = AddSubjectView(db.handle(), "All");
  auto* collection = new KavelCollection(S());
  S()->AddToCOLLList(collection);
  // Each node needs a view handle of its own, since each closes the one it holds. Two nodes over 4
  // documents make the Count of 8.
  for (int i = 0; i < 2; ++i) {
    plat::HCOLLECTION handle = 0;
    ASSERT_EQ(plat::ViewOpen(db.handle(), view, 0, &handle), 0);
    collection_key key{};
    new kavel_collection(collection, handle, &key, "Memo");
  }
  EXPECT_EQ(collection->Count, 8u);
  delete collection;
  // The fixture's own collection was never registered, so deleting the only registered one must
  // empty the list.
  EXPECT_EQ(S()->LiveCollections, nullptr);
  auto* kept = new KavelCollection(S());
  S()->AddToCOLLList(kept);
  // The session ends inside the test, so the fixture's collection, built on that session, has to
  // go first; TearDown would be too late.
  collection_.reset();
  session_.reset();  // deletes `kept`
}

// A host that registers a collection twice still finds it gone from the
// session's list after deleting it: the session never deletes it again.
TEST_F(CollectionObject, CollectionRegisteredTwiceLeavesTheListWhenDeleted) {
  auto* other = new KavelCollection(S());
  S()->AddToCOLLList(other);
  auto* collection = new KavelCollection(S());
  S()->AddToCOLLList(collection);
  S()->AddToCOLLList(collection);
  // Registers the first collection again after the other one, so a repeated entry would show both
  // beside its twin and across the list.
  S()->AddToCOLLList(other);
  delete collection;
  EXPECT_EQ(S()->LiveCollections, other);
  // A null Next shows that the repeated registration neither added a second entry nor linked the
  // collection to itself.
  EXPECT_EQ(other->Next, nullptr);
  collection_.reset();
  session_.reset();  // deletes `other` once
}

// ---- the table of databases

TEST_F(CollectionObject, FifteenDatabasesAreAcceptedTheSixteenthIsRefused) {
  for (uint32_t i = 1; i <= 15; ++i) {
    const plat::TIMEDATE replica{{i, 100}};
    EXPECT_EQ(C()->MakeDatabaseAvailable(&replica), 1);
    // Slots fill in order: replica 1 goes to slot 0, replica 15 to slot 14.
    EXPECT_EQ(C()->CurrentSlot, i - 1);
  }
  // Replica 3 already sits in slot 2. Offering it again succeeds without using a slot and without
  // selecting the one it has.
  const plat::TIMEDATE again{{3, 100}};
  EXPECT_EQ(C()->MakeDatabaseAvailable(&again), 1);
  EXPECT_EQ(C()->CurrentSlot, 14);  // unchanged
  const plat::TIMEDATE sixteenth{{16, 100}};
  EXPECT_EQ(C()->MakeDatabaseAvailable(&sixteenth), 0);
  EXPECT_EQ(C()->DatabaseCount, 15);
  // Unlike MakeDatabaseAvailable, this call does move CurrentSlot to the slot it finds.
  EXPECT_EQ(C()->GetAvailableDatabase(&again, 0), 1);
  EXPECT_EQ(C()->CurrentSlot, 2);
  EXPECT_EQ(C()->GetAvailableDatabase(&sixteenth, 0), 0);
  // A failed lookup resets CurrentSlot to 0, which is also a valid slot, so only the return value
  // tells whether the replica was found.
  EXPECT_EQ(C()->CurrentSlot, 0);
}

TEST_F(CollectionObject, ClosedSlotReopensFromItsServerAndPath) {
  TestDatabase db("reopen.nsf");
  const auto ids = AddDocuments(db.handle(), 2);
  ASSERT_EQ(C()->AddDoc("", "reopen.nsf", "N0000000"), 0);  // no such note
  char id_text[16];
  // AddDoc takes the note ID as hexadecimal text; eight digits and the terminator fit the buffer.
  snprintf(id_text, sizeof id_text, "%X", ids[0]);
  ASSERT_EQ(C()->AddDoc("", "reopen.nsf", id_text), 1);
  // One slot after two AddDoc calls on the same database: the failed call did not cost an extra
  // one.
  ASSERT_EQ(C()->DatabaseCount, 1);
  EXPECT_STREQ(C()->PathTexts[0], "reopen.nsf");
  EXPECT_EQ(C()->DatabaseHandles[0], 0u);  // AddDoc closes its database
  const plat::TIMEDATE replica = ReplicaOf(db.handle());
  EXPECT_EQ(C()->GetAvailableDatabase(&replica, 1), 1);
  EXPECT_NE(C()->DatabaseHandles[0], 0u);
  // Closing clears the handle but keeps the slot, so the same replica ID can open it again below.
  C()->CloseAllDatabases();
  EXPECT_EQ(C()->DatabaseHandles[0], 0u);
  EXPECT_EQ(C()->GetAvailableDatabase(&replica, 1), 1);
  EXPECT_NE(C()->DatabaseHandles[0], 0u);
}

TEST_F(CollectionObject, SlotFromALinkIsFoundThroughTheDataDirectory) {
  TestDatabase db("sub/linked.nsf");
  const plat::TIMEDATE replica = ReplicaOf(db.handle());
  ASSERT_EQ(C()->MakeDatabaseAvailable(&replica), 1);
  // A slot made from a replica ID alone has no path yet; the opening call below finds the database
  // and fills the path in, relative to the data folder.
  EXPECT_EQ(C()->PathTexts[0], nullptr);
  EXPECT_EQ(C()->GetAvailableDatabase(&replica, 1), 1);
  ASSERT_NE(C()->DatabaseHandles[0], 0u);
  ASSERT_NE(C()->PathTexts[0], nullptr);
  EXPECT_STREQ(C()->PathTexts[0], "sub/linked.nsf");
  // A replica that no database has: the slot is selected but stays closed.
  const plat::TIMEDATE nowhere{{0xABCDEF, 0x123}};
  ASSERT_EQ(C()->MakeDatabaseAvailable(&nowhere), 1);
  // The answer 1 means only that the slot exists. Whether a database was opened has to be read
  // from its handle.
  EXPECT_EQ(C()->GetAvailableDatabase(&nowhere, 1), 1);
  EXPECT_EQ(C()->DatabaseHandles[1], 0u);
  EXPECT_EQ(C()->PathTexts[1], nullptr);
}

TEST_F(CollectionObject, ThreadPairRestoresTheHandles) {
  TestDatabase a("one.nsf"), b("two.nsf");
  const plat::TIMEDATE ra = ReplicaOf(a.handle()), rb = ReplicaOf(b.handle());
  C()->MakeDatabaseAvailable(&ra);
  C()->MakeDatabaseAvailable(&rb);
  // MakeDatabaseAvailable only reserves slots, so the databases are opened here to have handles
  // worth saving.
  C()->OpenAllDatabases();
  const uint32_t before0 = C()->DatabaseHandles[0], before1 = C()->DatabaseHandles[1];
  ASSERT_NE(before0, 0u);
  ASSERT_NE(before1, 0u);
  // Moves the current handles to SavedHandles and puts newly opened ones in their place.
  C()->ReopenAllDatabasesInThread();
  EXPECT_NE(C()->DatabaseHandles[0], before0);
  EXPECT_EQ(C()->SavedHandles[0], before0);
  // Must be read before the closing call, which puts the saved handle back in this slot; the last
  // check needs the thread's own handle.
  const uint32_t thread0 = C()->DatabaseHandles[0];
  C()->CloseAllDatabasesInThread();
  EXPECT_EQ(C()->DatabaseHandles[0], before0);
  EXPECT_EQ(C()->DatabaseHandles[1], before1);
  EXPECT_EQ(C()->SavedHandles[0], 0u);
  plat::DbInfo info{};
  EXPECT_NE(plat::DbGetInfo(thread0, &info), 0);  // the thread's handle is closed
}

}  // namespace
