// The look-up of the last kept paragraph definition at a record: halving over
// definitions in record order answers as the plain backward walk does, and a
// list out of order (records inserted by edits) falls back to the walk.
#include "render/paragraph_defs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Slots count from 1 and slot 0 stays null, which leaves 0 free to mean that nothing was found.
// The context points into these vectors, and the unique_ptr member keeps the struct from being
// copied away from them.
struct KeptDefinitions {
  std::vector<cdrecord_info> nodes;
  std::vector<cdrecord_info*> slots;
  std::unique_ptr<render_info> context = std::make_unique<render_info>();

  // nodes gets its full size before any address is taken; growing it later would leave the slots
  // dangling.
  explicit KeptDefinitions(const std::vector<uint32_t>& numbers) : nodes(numbers.size()) {
    slots.assign(numbers.size() + 1, nullptr);
    for (size_t i = 0; i < numbers.size(); ++i) {
      nodes[i].record_number = numbers[i];
      nodes[i].record_type = static_cast<uint16_t>(i % 3);  // stands for the id
      slots[i + 1] = &nodes[i];
    }
    context->ParagraphDefs = slots.data();
    context->ParagraphDefCount = static_cast<uint16_t>(numbers.size());
    // The order is noted from the list the context holds, so slots and count go in first.
    NoteParagraphDefOrder(context.get());
  }
};

// The walk the look-up replaces.
uint16_t WalkedSlot(const KeptDefinitions& kept, uint32_t at, uint16_t id) {
  for (uint16_t i = kept.context->ParagraphDefCount; i >= 1; --i)
    if (kept.slots[i]->record_number <= at && kept.slots[i]->record_type == id) return i;
  return 0;
}

void ExpectSameAsWalk(const KeptDefinitions& kept, uint32_t highest) {
  for (uint32_t at = 0; at <= highest + 1; ++at) {
    for (uint16_t id = 0; id < 3; ++id) {
      const uint16_t slot = LastDefinitionSlot(kept.context.get(), at,
                                               [&](const cdrecord_info* d) { return d->record_type == id; });
      ASSERT_EQ(slot, WalkedSlot(kept, at, id)) << "record " << at << " id " << id;
    }
  }
}

TEST(ParagraphDefs, OrderedListsAreSearchedByHalving) {
  const KeptDefinitions kept({2, 5, 5, 9, 14, 14, 14, 20, 31});
  EXPECT_EQ(kept.context->ParagraphDefsOrdered, 1);
  // Record 14 fills slots 5 to 7, so the first slot after it is 8; past record 31, the last of
  // nine, the answer is 10, one beyond the count.
  EXPECT_EQ(FirstDefinitionSlotAfter(kept.context.get(), 14), 8);
  EXPECT_EQ(FirstDefinitionSlotAfter(kept.context.get(), 1), 1);
  EXPECT_EQ(FirstDefinitionSlotAfter(kept.context.get(), 31), 10);
  ExpectSameAsWalk(kept, 31);
}

TEST(ParagraphDefs, ListsOutOfOrderAreWalkedWhole) {
  // The slot decides, not the record number: at record 4, id 0 is found in slot 4 (record 0),
  // though slot 1 holds the later record 2.
  const KeptDefinitions kept({2, 9, 5, 0, 14, 3});
  EXPECT_EQ(kept.context->ParagraphDefsOrdered, 0);
  ExpectSameAsWalk(kept, 14);
}

TEST(ParagraphDefs, RandomListsAnswerAsTheWalk) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint32_t> numbers(random() % 40);
    uint32_t next = 1;
    // Steps of 0 to 2 give rising numbers with repeats, and next ends as the highest of them.
    for (uint32_t& n : numbers) n = (next += random() % 3);
    if (round % 4 == 0 && numbers.size() > 2) std::swap(numbers[0], numbers[numbers.size() / 2]);
    const KeptDefinitions kept(numbers);
    ExpectSameAsWalk(kept, next);
  }
}

TEST(ParagraphDefs, NoKeptDefinitionsFindNothing) {
  const KeptDefinitions kept({});
  EXPECT_EQ(LastDefinitionSlot(kept.context.get(), 10, [](const cdrecord_info*) { return true; }), 0);
  // With no slot array at all the answer must still be 0, even for a condition that accepts
  // everything.
  render_info bare{};
  EXPECT_EQ(LastDefinitionSlot(&bare, 10, [](const cdrecord_info*) { return true; }), 0);
}

}  // namespace
