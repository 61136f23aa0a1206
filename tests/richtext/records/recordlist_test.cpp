// Small operations on record lists: walking, linking and releasing.
#include "platform/charset.h"
#include "tests/richtext/records/record_store_test.h"

namespace recordstore {
namespace {

// Checks the pointer work on record lists that a real load produced: stepping both ways, splicing
// nodes in and out, and releasing what the nodes own. Lists come from the base fixture's loader
// and are freed by their deleter at the end of each test. The link calls change only the nodes, so
// a test that alters the front of the list must keep the head pointer right itself.
class RecordList : public RecordStoreTest {};

TEST_F(RecordList, WalkingAndLinking) {
  UseRecords(CdStream{testsupport::TextRecord("a"), testsupport::TextRecord("b")});
  ListPtr list = Load();
  cdrecord_info* first = list->first_record;
  cdrecord_info* second = first->next;
  EXPECT_EQ(GetNextRecordNode(list.get(), nullptr), first);
  EXPECT_EQ(GetNextRecordNode(list.get(), first), second);
  EXPECT_EQ(GetNextRecordNode(list.get(), second), nullptr);
  EXPECT_EQ(GetNextRecordNode(nullptr, first), nullptr);
  EXPECT_EQ(GetPreviousRecordNode(list.get(), second), first);
  EXPECT_EQ(GetPreviousRecordNode(list.get(), nullptr), nullptr);
  EXPECT_EQ(GetPreviousRecordNode(nullptr, second), nullptr);

  // These four bytes of room directly behind the node hold its data, so it owns no separate
  // buffer.
  cdrecord_info* before = NewRecordNode(4);
  InitRecordNode(before, 131, 4, 4);
  EXPECT_EQ(before->record_number, 1u);
  EXPECT_EQ(before->data, reinterpret_cast<uint8_t*>(before + 1));
  EXPECT_EQ(InsertRecordNodeBefore(first, before), first);
  EXPECT_EQ(list->first_record, first) << "the caller moves the head";
  EXPECT_EQ(before->next, first);
  EXPECT_EQ(first->prev, before);
  // Without this the list would still start at the old first node and miss the new one.
  list->first_record = before;

  cdrecord_info* middle = NewRecordNode(0);
  LinkRecordNodeAfter(first, middle);
  EXPECT_EQ(first->next, middle);
  EXPECT_EQ(middle->next, second);
  EXPECT_EQ(second->prev, middle);
  EXPECT_EQ(FreeRecordNode(&session_, middle), second);
  EXPECT_EQ(first->next, second);
  // The head points at a freed node from here until the last line resets it; otherwise the list's
  // deleter would walk into freed memory.
  EXPECT_EQ(FreeRecordNode(&session_, before), first);
  EXPECT_EQ(first->prev, nullptr);
  list->first_record = first;
}

// Side blocks of every kind go with their nodes (ASan and LeakSanitizer
// watch for a block released twice or not at all).
TEST_F(RecordList, ReleasingAListReleasesEverySideBlockOnce) {
  using namespace testsupport;
  CdStream records{TextRecord("x" + plat::Utf8ToLmbcs("\xE4\xB8\xAD")), TextRecord("plain"),
                   PreTableBeginRecord(1, 1), TableBeginRecord(), TableCellRecord({}),
                   TableEndRecord(), Record(153, Bytes(22, 0), testsupport::HeaderForm::Long),
                   Record(149, Bytes(32, 0), testsupport::HeaderForm::Long)};
  UseRecords(records);
  ListPtr list = Load(1);
  size_t with_side = 0;
  for (const cdrecord_info* n : Nodes(list.get())) with_side += SideBlockOf(n) != nullptr;
  // Eight records go in and five nodes carry a side block, so the release meets nodes with and
  // without one.
  EXPECT_EQ(with_side, 5u);
  // This empties the list but leaves the list object to its deleter, which releases the nodes
  // again; the null pointers checked below give that second pass nothing to free.
  EXPECT_EQ(FreeRecordNodes(&session_, list.get()), 0);
  EXPECT_EQ(list->first_record, nullptr);
  EXPECT_EQ(list->first_segment, nullptr);
  EXPECT_EQ(list->current_segment, nullptr);
  EXPECT_EQ(FreeRecordNodes(&session_, nullptr), 0);
}

}  // namespace
}  // namespace recordstore
