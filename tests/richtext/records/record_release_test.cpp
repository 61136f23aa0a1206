// Releasing record nodes and lists, and appending copies of record bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator answers for the heap then (their runtime's interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "format/statuses.h"
#include "richtext/records/node_slabs.h"
#include "richtext/records/recordlist.h"
#include "tests/session/session_fixture.h"

namespace {

// The bytes the heap has handed out and not taken back yet.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class RecordRelease : public LiveSessionFixture {
 protected:

  // A node owning a pool copy of its record, with room for the side block
  // its signature carries.
  cdrecord_info* OwningNode(uint16_t signature, uint32_t length) {
    cdrecord_info* node = NewRecordNode(kSideSlotSize);
    node->record_type = signature;
    node->record_length = length;
    node->data = static_cast<uint8_t*>(TARNO_ALLOC(S(), length, 1));
    node->flags = kNodeOwnsData | kNodeSideSlot;
    SetSideBlock(node, nullptr);
    return node;
  }
};

TEST_F(RecordRelease, FreeingANodeKeepsItsNeighboursLinked) {
  cdrecord_info* first = nullptr;
  cdrecord_info* position = nullptr;
  const uint8_t bytes[4] = {1, 2, 3, 4};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(AppendRecordNodeCopy(bytes, static_cast<uint16_t>(129 + i), 4, &position), 0);
    if (!first) first = position;
  }
  cdrecord_info* second = first->next;
  cdrecord_info* third = second->next;
  EXPECT_EQ(FreeRecordNode(S(), first), second);
  EXPECT_EQ(second->prev, nullptr);
  EXPECT_EQ(FreeRecordNode(S(), third), nullptr);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(FreeRecordNode(S(), second), nullptr);
  EXPECT_EQ(FreeRecordNode(S(), nullptr), nullptr);
}

TEST_F(RecordRelease, NodeCopiesArePaddedToEvenLengthAndLinkedInOrder) {
  cdrecord_info* position = nullptr;
  const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(AppendRecordNodeCopy(seven, 0xFF85, 7, &position), 0);
  cdrecord_info* first = position;
  EXPECT_EQ(first->record_length, 7u);
  EXPECT_EQ(first->record_type, 0xFF85);
  EXPECT_EQ(first->flags, 0);
  EXPECT_EQ(SideBlockOf(first), nullptr);
  EXPECT_EQ(std::memcmp(first->data, seven, 7), 0);
  EXPECT_EQ(first->data[7], 0);  // the eighth byte of the buffer
  ASSERT_EQ(AppendRecordNodeCopy(seven, 131, 6, &position), 0);
  EXPECT_EQ(first->next, position);
  EXPECT_EQ(position->prev, first);
  // A length whose even rounding 32 bits cannot hold gets no node (rounded,
  // it would wrap to a buffer of 0 bytes under a node of 4 GiB).
  cdrecord_info* kept = position;
  EXPECT_EQ(AppendRecordNodeCopy(nullptr, 0xFF85, UINT32_MAX, &position), kStatusOutOfMemory);
  EXPECT_EQ(position, kept);
  EXPECT_EQ(kept->next, nullptr);
  FreeRecordNode(S(), position);
  FreeRecordNode(S(), first);
}

TEST_F(RecordRelease, TextNodeWithoutItsOwnTextKeepsDataUntilTheDataGoes) {
  cdrecord_info* node = OwningNode(0xFF85, 20);
  std::memcpy(node->data + 8, "hello", 6);
  auto* side = static_cast<text_side_block*>(NewSideBlock(sizeof(text_side_block)));
  side->text = reinterpret_cast<char*>(node->data + 8);  // points into the record
  side->length = 5;
  SetSideBlock(node, side);
  FreeRecordNode(S(), node);  // ASan would see a bad free of the text
  for (MemoryBlock* b : PoolBlocks(S())) EXPECT_FALSE(BlockInUse(b));
}

TEST_F(RecordRelease, ListsWithEverySideBlockAreReleasedOnce) {
  auto* list = static_cast<rtbody_info*>(TARNO_ALLOC(S(), sizeof(rtbody_info), 1));
  const uint16_t signatures[] = {0xFF85, 0xFFE4, 163, 207, 164, 208, 153, 149, 129};
  cdrecord_info* last = nullptr;
  for (uint16_t signature : signatures) {
    cdrecord_info* node = OwningNode(signature, 16);
    switch (signature) {
      case 0xFF85:
      case 0xFFE4: {
        auto* side = static_cast<text_side_block*>(NewSideBlock(sizeof(text_side_block)));
        side->text = static_cast<char*>(TARNO_ALLOC(S(), 30, 1));
        node->flags |= kNodeOwnsText;
        SetSideBlock(node, side);
        break;
      }
      case 163:
      case 207: SetSideBlock(node, NewSideBlock(sizeof(table_side_block))); break;
      case 164:
      case 208: SetSideBlock(node, NewSideBlock(sizeof(cell_side_block))); break;
      case 153:
      case 149: SetSideBlock(node, NewSideBlock(sizeof(offset_side_block))); break;
      default: break;
    }
    if (last) {
      LinkRecordNodeAfter(last, node);
    } else {
      list->first_record = node;
    }
    last = node;
  }
  for (int i = 0; i < 2; ++i) {
    rtsegment_info* segment = NewListSegment(list);
    segment->buffer = static_cast<uint8_t*>(TARNO_ALLOC(S(), 64382, 0));
    segment->index = static_cast<uint16_t>(i);
    if (i == 0) {
      list->first_segment = segment;
    } else {
      list->first_segment->next = segment;
    }
    list->current_segment = segment;
    list->data_start = segment->buffer;
    list->data_ = segment->buffer;
  }
  EXPECT_EQ(FreeRecordList(S(), list), 0);
  EXPECT_EQ(list->first_record, nullptr);
  EXPECT_EQ(list->first_segment, nullptr);
  EXPECT_EQ(list->current_segment, nullptr);
  EXPECT_EQ(list->data_start, nullptr);
  TARNO_FREE(S(), list);
  for (MemoryBlock* b : PoolBlocks(S())) EXPECT_FALSE(BlockInUse(b)) << b->size;
  EXPECT_EQ(NewLog(), "");  // no pointer was given back twice
  EXPECT_EQ(FreeRecordList(S(), nullptr), 0);
}

// A long record's shared bytes are held by the node that made them and by
// the nodes of other lists that took them on; they stay readable until the
// last holder goes, whichever list is released first, and a node taken out
// on its own lets go of its hold too.
TEST_F(RecordRelease, SharedBytesStayUntilTheirLastHolderGoes) {
  std::vector<uint8_t> record(5001);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 1);
  for (const bool maker_first : {true, false}) {
    SCOPED_TRACE(maker_first);
    rtbody_info maker{}, taker{};
    cdrecord_info* made = NewShareableRecordNode(&maker, record.data(), 0xFF85, 5001, 5002);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->flags, kNodeSharesData);
    EXPECT_EQ(std::memcmp(made->data, record.data(), record.size()), 0);
    EXPECT_EQ(made->data[5001], 0) << "the pad byte is cleared";
    cdrecord_info* taken = NewSharingRecordNode(&taker, made);
    cdrecord_info* loose = NewSharingRecordNode(nullptr, taken);
    ASSERT_NE(taken, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(taken->data, made->data);
    EXPECT_EQ(taken->record_type, 0xFF85);
    EXPECT_EQ(taken->record_length, 5001u);
    maker.first_record = made;
    taker.first_record = taken;
    EXPECT_EQ(FreeRecordNode(S(), loose), nullptr);
    rtbody_info* first = maker_first ? &maker : &taker;
    const cdrecord_info* kept = maker_first ? taken : made;
    EXPECT_EQ(FreeRecordList(S(), first), 0);
    EXPECT_EQ(std::memcmp(kept->data, record.data(), record.size()), 0);
    EXPECT_EQ(FreeRecordList(S(), maker_first ? &taker : &maker), 0);
  }
}


// The room of a node a list gives back while it lives goes to the list's
// next node that fits in it without wasting more than an eighth of it, its bytes
// those of the new record with the rest of its buffer cleared; a room too
// large to keep is not handed out again.
TEST_F(RecordRelease, RoomGivenBackGoesToTheListsNextNodeThatFits) {
  struct room_case {
    uint32_t first, second;
    bool same_room;
  };
  const room_case cases[] = {{40, 40, true},     {40, 30, true},      {44, 45, false},     {40, 16, false},
                             {200, 150, false},  {200, 40, false},    {1000, 990, true},   {1000, 1100, false},
                             {5000, 5000, false}};
  for (const room_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    rtbody_info list{};
    const std::vector<uint8_t> old_bytes(c.first, 0xAB);
    cdrecord_info* old_node = NewOwningRecordNode(&list, old_bytes.data(), 131, c.first, c.first);
    ASSERT_NE(old_node, nullptr);
    ReleaseRecordNode(S(), old_node);
    std::vector<uint8_t> bytes(c.second);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    cdrecord_info* node = NewOwningRecordNode(&list, bytes.data(), 132, c.second - 4, c.second);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node == old_node, c.same_room);
    EXPECT_EQ(node->record_type, 132);
    EXPECT_EQ(node->record_length, c.second - 4);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(std::memcmp(node->data, bytes.data(), c.second - 4), 0);
    EXPECT_EQ(std::vector<uint8_t>(node->data + c.second - 4, node->data + c.second), std::vector<uint8_t>(4, 0));
    ReleaseRecordNode(S(), node);
    EXPECT_EQ(FreeRecordNodes(S(), &list), 0);
  }
}

// Rooms of several sizes given back in turn each go to the next node of
// their own size, whatever the order they came back in; a node no kept room
// fits within an eighth takes none of them.
TEST_F(RecordRelease, RoomsOfSeveralSizesEachGoToANodeOfTheirSize) {
  const uint32_t sizes[] = {40, 200, 96, 1000, 64, 2000};
  rtbody_info list{};
  std::vector<std::pair<uint32_t, cdrecord_info*>> given_back;
  for (const uint32_t size : sizes) {
    const std::vector<uint8_t> bytes(size, 0xAB);
    given_back.emplace_back(size, NewOwningRecordNode(&list, bytes.data(), 131, size, size));
    ASSERT_NE(given_back.back().second, nullptr);
  }
  for (const auto& [size, node] : given_back) ReleaseRecordNode(S(), node);
  const std::vector<uint8_t> odd(150, 0xCD);
  cdrecord_info* unfitted = NewOwningRecordNode(&list, odd.data(), 132, 150, 150);
  for (const auto& [size, node] : given_back) EXPECT_NE(unfitted, node) << size;
  for (auto it = given_back.rbegin(); it != given_back.rend(); ++it) {
    const std::vector<uint8_t> bytes(it->first, 0xEF);
    cdrecord_info* node = NewOwningRecordNode(&list, bytes.data(), 132, it->first, it->first);
    EXPECT_EQ(node, it->second) << it->first;
    ReleaseRecordNode(S(), node);
  }
  ReleaseRecordNode(S(), unfitted);
  EXPECT_EQ(FreeRecordNodes(S(), &list), 0);
}

// Nodes and segment descriptors made and given back in any order never
// share room: each keeps its bytes until it goes, also the ones that go
// after their list let go of its slabs, and the ones too large for a slab
// (ASan and LeakSanitizer watch those).
TEST_F(RecordRelease, NodesInRoomGivenBackNeverOverlap) {
  struct held {
    cdrecord_info* node;
    rtsegment_info* segment;
    uint32_t length;
    uint8_t fill;
  };
  auto intact = [](const held& h) {
    if (h.segment) return h.segment->used == h.fill && h.segment->last_record_number == h.length;
    if (h.node->record_length != h.length || h.node->record_type != 200 + h.fill % 50) return false;
    for (uint32_t i = 0; i < h.length; ++i)
      if (h.node->data[i] != h.fill) return false;
    return true;
  };
  std::mt19937 random(7);
  rtbody_info list{};
  std::vector<held> live;
  for (int step = 0; step < 4000; ++step) {
    if (!live.empty() && random() % 5 < 2) {
      const size_t at = random() % live.size();
      ASSERT_TRUE(intact(live[at])) << "step " << step;
      if (live[at].segment) FreeListSegment(live[at].segment);
      else ReleaseRecordNode(S(), live[at].node);
      live[at] = live.back();
      live.pop_back();
      continue;
    }
    const auto fill = static_cast<uint8_t>(step % 251 + 1);
    if (random() % 8 == 0) {
      rtsegment_info* segment = NewListSegment(&list);
      ASSERT_NE(segment, nullptr);
      segment->used = fill;
      segment->last_record_number = uint32_t(step);
      live.push_back({nullptr, segment, uint32_t(step), fill});
      continue;
    }
    // Now and then a record larger than any slab's bookkeeping can place.
    const uint32_t length = random() % 400 == 0 ? 530000 : random() % 4 == 0 ? 400 + random() % 4800 : random() % 300;
    const std::vector<uint8_t> bytes(length, fill);
    cdrecord_info* node =
        NewOwningRecordNode(&list, bytes.data(), uint16_t(200 + fill % 50), length, length + (length & 1));
    ASSERT_NE(node, nullptr);
    live.push_back({node, nullptr, length, fill});
  }
  for (const held& h : live) EXPECT_TRUE(intact(h));
  EXPECT_EQ(FreeRecordNodes(S(), &list), 0);
  for (const held& h : live) {
    EXPECT_TRUE(intact(h));
    if (h.segment) FreeListSegment(h.segment);
    else ReleaseRecordNode(S(), h.node);
  }
}

// A list taken apart node by node after it let go of its slabs gives each
// slab back once its last node went, not only when the list is released;
// the nodes still held keep their bytes, and the list is released as ever.
TEST_F(RecordRelease, SlabsLetGoOfGoWithTheirLastNode) {
  rtbody_info list{};
  const std::vector<uint8_t> bytes(200, 0x5A);
  cdrecord_info* last = nullptr;
  for (int i = 0; i < 4000; ++i) {  // some 1 MB of slabs
    cdrecord_info* node = NewOwningRecordNode(&list, bytes.data(), 131, 200, 200);
    ASSERT_NE(node, nullptr);
    if (last) LinkRecordNodeAfter(last, node);
    else list.first_record = node;
    last = node;
  }
  const size_t held = HeapInUse();
  LetNodeSlabsGoWithTheirNodes(&list);
  while (list.first_record != last) {
    cdrecord_info* node = list.first_record;
    list.first_record = node->next;
    list.first_record->prev = nullptr;
    ReleaseRecordNode(S(), node);
  }
  EXPECT_LT(HeapInUse() + 700 * 1024, held) << "the emptied slabs went back to the heap";
  EXPECT_EQ(last->record_length, 200u);
  EXPECT_EQ(std::vector<uint8_t>(last->data, last->data + 200), bytes);
  EXPECT_EQ(FreeRecordNodes(S(), &list), 0);
  EXPECT_EQ(list.first_record, nullptr);
}

}  // namespace
