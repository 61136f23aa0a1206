/*
 * Tests the items of a note: appending, finding, replacing, deleting, scanning and locking their
 * values, and handing values over. The fixture supplies an open database and a note, the tests
 * change the note through the item calls, and the helpers ValueOf and DescribeItems read the
 * outcome back. Several tests keep a BLOCKID across changes to see whether it still names its item
 * or is refused. The last two run long sequences, one against a plain list as a model and one
 * until the block numbers run out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;
using store_test::DescribeItems;
using store_test::ValueOf;

namespace {

// Deriving an empty class gives these tests a suite name of their own while they keep the
// fixture's note_ and db_.
class Item : public store_test::StoreNoteTest {};

}  // namespace

// Each call spells the name differently from the stored items, so a comparison by exact bytes
// would miss some of them. The unrelated item in between must be skipped.
TEST_F(Item, FindAndFindNextWalkItemsOfOneNameInOrderWithoutRegardToCase) {
  EXPECT_EQ(Append(note_, "Body", TYPE_COMPOSITE, "one"), 0);
  EXPECT_EQ(Append(note_, "Other", TYPE_TEXT, "x"), 0);
  EXPECT_EQ(Append(note_, "BODY", TYPE_COMPOSITE, "two"), 0);
  EXPECT_EQ(Append(note_, "body", TYPE_COMPOSITE, "three"), 0);
  std::vector<std::string> values;
  ItemRef ref;
  STATUS status = ItemFind(note_, "bOdY", 4, &ref);
  while (status == NOERROR) {
    values.push_back(ValueOf(ref));
    EXPECT_EQ(ref.type, TYPE_COMPOSITE);
    // The length counts the type word in front of the value: "one" gives 2 + 3 = 5.
    EXPECT_EQ(ref.length, 2 + values.back().size());
    status = ItemFindNext(note_, ref.item, "Body", 4, &ref);
  }
  EXPECT_EQ(status, ERR_ITEM_NOT_FOUND);
  EXPECT_EQ(values, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(ItemIsPresent(note_, "OTHER", 5));
  // The beginning of a name is no match: "Oth" must not find "Other".
  EXPECT_FALSE(ItemIsPresent(note_, "Oth", 3));
  EXPECT_EQ(ItemFind(note_, "Missing", 7, &ref), ERR_ITEM_NOT_FOUND);
}

TEST_F(Item, LockedValueBeginsWithTheTypeWord) {
  BLOCKID block;
  ASSERT_EQ(Append(note_, "Num", TYPE_NUMBER, std::string(8, '\x11'), ITEM_SUMMARY, &block), NOERROR);
  ItemRef ref;
  ASSERT_EQ(ItemFind(note_, "Num", 3, &ref), NOERROR);
  EXPECT_EQ(ref.item.block, block.block);
  auto* value = static_cast<const uint8_t*>(LockBlock(ref.value));
  ASSERT_NE(value, nullptr);
  uint16_t type;
  // The type is copied out with memcpy, which asks nothing of the alignment of the locked bytes.
  std::memcpy(&type, value, 2);
  EXPECT_EQ(type, TYPE_NUMBER);
  EXPECT_EQ(value[2], 0x11);
  UnlockBlock(ref.value);
  // The pointer survives appends to the note.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(Append(note_, "Filler", TYPE_TEXT, std::string(100, 'f')), NOERROR);
  // Locking again must give the same address, so the note may not move a value's bytes when its
  // list of items grows.
  EXPECT_EQ(LockBlock(ref.value), value);
}

TEST_F(Item, ReplaceTakesThePlaceOfTheFirstAndDropsTheRest) {
  EXPECT_EQ(Append(note_, "A", TYPE_TEXT, "a"), 0);
  EXPECT_EQ(Append(note_, "Body", TYPE_COMPOSITE, "old1"), 0);
  EXPECT_EQ(Append(note_, "B", TYPE_TEXT, "b"), 0);
  EXPECT_EQ(Append(note_, "Body", TYPE_COMPOSITE, "old2"), 0);
  // The new item stands where the first Body stood, between A and B, and takes the spelling of the
  // call, BODY. The later item of the name is gone. In the descriptions 1280 is the text type and
  // 4 the summary flag.
  ASSERT_EQ(ItemReplace(note_, ITEM_SUMMARY, "BODY", 4, TYPE_TEXT, "new", 3), NOERROR);
  EXPECT_EQ(DescribeItems(note_),
            (std::vector<std::string>{"A:1280:0:a", "BODY:1280:4:new", "B:1280:0:b"}));
  // With no item of the name to replace, the call adds one at the end.
  ASSERT_EQ(ItemReplace(note_, 0, "Added", 5, TYPE_TEXT, "z", 1), NOERROR);
  EXPECT_EQ(DescribeItems(note_).back(), "Added:1280:0:z");
}

TEST_F(Item, DeleteByNameAndByBlockLeaveStaleBlocksBehind) {
  BLOCKID first, second, other;
  EXPECT_EQ(Append(note_, "Dup", TYPE_TEXT, "1", 0, &first), 0);
  EXPECT_EQ(Append(note_, "Other", TYPE_TEXT, "o", 0, &other), 0);
  EXPECT_EQ(Append(note_, "Dup", TYPE_TEXT, "2", 0, &second), 0);
  ASSERT_EQ(ItemDeleteByBlock(note_, second), NOERROR);
  EXPECT_EQ(ItemDeleteByBlock(note_, second), ERR_ITEM_NOT_FOUND);
  EXPECT_EQ(LockBlock(second), nullptr);
  ItemRef ref;
  // A deleted item gives no place to go on from, so the search ends even though another Dup is
  // still in the note.
  EXPECT_EQ(ItemFindNext(note_, second, "Dup", 3, &ref), ERR_ITEM_NOT_FOUND);
  EXPECT_EQ(ItemQuery(note_, second, nullptr, 0, &ref), ERR_ITEM_NOT_FOUND);
  ASSERT_EQ(ItemDelete(note_, "dup", 3), NOERROR);
  EXPECT_EQ(ItemDelete(note_, "dup", 3), ERR_ITEM_NOT_FOUND);
  EXPECT_EQ(LockBlock(first), nullptr);
  EXPECT_EQ(DescribeItems(note_), (std::vector<std::string>{"Other:1280:0:o"}));
  // A new item never takes the block of a deleted one.
  BLOCKID fresh;
  EXPECT_EQ(Append(note_, "Dup", TYPE_TEXT, "3", 0, &fresh), 0);
  // If the number of a deleted item were given out again at once, a BLOCKID kept from before would
  // silently name the new item.
  EXPECT_NE(fresh.block, first.block);
  EXPECT_NE(fresh.block, second.block);
}

TEST_F(Item, QueryGivesNameFlagsAndValueAndCutsTheName) {
  BLOCKID block;
  EXPECT_EQ(Append(note_, "$LongItemName", TYPE_TEXT, "v", ITEM_SIGN | ITEM_SUMMARY, &block), 0);
  ItemRef ref;
  char name[32];
  ASSERT_EQ(ItemQuery(note_, block, name, sizeof name, &ref), NOERROR);
  EXPECT_STREQ(name, "$LongItemName");
  EXPECT_EQ(ref.flags, ITEM_SIGN | ITEM_SUMMARY);
  // Two bytes of type word and one of text.
  EXPECT_EQ(ref.length, 3u);
  // Room for four characters and the terminator. The cut name is still a proper string, and the
  // status tells the caller that it is not whole.
  char small[5];
  EXPECT_EQ(ItemQuery(note_, block, small, sizeof small, &ref), ERR_TRUNCATED);
  EXPECT_STREQ(small, "$Lon");
  ASSERT_EQ(ItemSetFlags(note_, block, ITEM_PROTECTED), NOERROR);
  // A null buffer of size 0 asks for the ItemRef alone. The flags set above replace the old ones;
  // ITEM_SIGN and ITEM_SUMMARY are not kept beside them.
  EXPECT_EQ(ItemQuery(note_, block, nullptr, 0, &ref), 0);
  EXPECT_EQ(ref.flags, ITEM_PROTECTED);
}

TEST_F(Item, ScanVisitsEveryItemAndToleratesDeletionsAndStops) {
  for (const char* name : {"A", "B", "C", "D"}) ASSERT_EQ(Append(note_, name, TYPE_TEXT, name), NOERROR);
  // The callback is a plain function that can capture nothing, so the note and the names seen
  // reach it through the void pointer.
  struct Ctx {
    NOTEHANDLE note;
    std::string seen;
  } ctx{note_, ""};
  ASSERT_EQ(ItemScan(note_,
                     [](void* p, const char* name, uint16_t len, const ItemRef&) -> STATUS {
                       auto* c = static_cast<Ctx*>(p);
                       c->seen.append(name, len);
                       if (c->seen == "A") {
                         // The test on seen holds only during the first visit. Deleting B there
                         // takes away the very item the scan would go to next, so the names seen
                         // are A, C and D.
                         EXPECT_EQ(ItemDelete(c->note, "B", 1), 0);  // not visited then
                       }
                       EXPECT_EQ(ItemDelete(c->note, name, len), 0);                    // nor is the current one kept
                       return NOERROR;
                     },
                     &ctx),
            NOERROR);
  EXPECT_EQ(ctx.seen, "ACD");
  EXPECT_TRUE(DescribeItems(note_).empty());
  EXPECT_EQ(Append(note_, "X", TYPE_TEXT, "x"), 0);
  EXPECT_EQ(Append(note_, "Y", TYPE_TEXT, "y"), 0);
  int visits = 0;
  EXPECT_EQ(ItemScan(note_,
                     [](void* p, const char*, uint16_t, const ItemRef&) -> STATUS {
                       // Any status but NOERROR ends the scan and becomes its result, so the
                       // second item is not visited and the count stays at 1.
                       ++*static_cast<int*>(p);
                       return ERR_NO_MORE_ENTRIES;
                     },
                     &visits),
            ERR_NO_MORE_ENTRIES);
  EXPECT_EQ(visits, 1);
}

TEST_F(Item, BadArgumentsAndForeignBlocksGiveStatuses) {
  BLOCKID block;
  EXPECT_EQ(Append(note_, "A", TYPE_TEXT, "a", 0, &block), 0);
  ItemRef ref;
  EXPECT_EQ(ItemAppend(note_, 0, nullptr, 1, TYPE_TEXT, "a", 1), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ItemAppend(note_, 0, "A", 0, TYPE_TEXT, "a", 1), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ItemAppend(note_, 0, "A", 1, TYPE_TEXT, nullptr, 1), ERR_BAD_ARGUMENT);
  // A null value is accepted when its length is 0 and makes an item with an empty value.
  EXPECT_EQ(ItemAppend(note_, 0, "A", 1, TYPE_TEXT, nullptr, 0), NOERROR);
  EXPECT_EQ(ItemFind(note_, "A", 1, nullptr), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ItemReplace(note_, 0, "A", 1, TYPE_TEXT, nullptr, 3), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ItemScan(note_, nullptr, nullptr), ERR_BAD_ARGUMENT);

  NOTEHANDLE other = 0;
  ASSERT_EQ(NoteCreate(db_, &other), NOERROR);
  // The block is alive but belongs to note_. That is ERR_INVALID_HANDLE, while a deleted block of
  // the same note gives ERR_ITEM_NOT_FOUND.
  EXPECT_EQ(ItemQuery(other, block, nullptr, 0, &ref), ERR_INVALID_HANDLE);
  EXPECT_EQ(ItemDeleteByBlock(other, block), ERR_INVALID_HANDLE);
  EXPECT_EQ(ItemFindNext(other, block, "A", 1, &ref), ERR_INVALID_HANDLE);
  NoteClose(other);
  EXPECT_EQ(LockBlock(NULLBLOCKID), nullptr);
  // Here the note is open, but no item in it has this number.
  EXPECT_EQ(LockBlock(BLOCKID{note_, 0xFFFF}), nullptr);

  NOTEHANDLE closed = 0;
  EXPECT_EQ(NoteCreate(db_, &closed), 0);
  BLOCKID closed_block;
  EXPECT_EQ(Append(closed, "A", TYPE_TEXT, "a", 0, &closed_block), 0);
  NoteClose(closed);
  // Closing the note ends its blocks as well: the lock gives null, and the calls below refuse the
  // old handle instead of reaching another note.
  EXPECT_EQ(LockBlock(closed_block), nullptr);
  EXPECT_EQ(Append(closed, "B", TYPE_TEXT, "b"), ERR_INVALID_HANDLE);
  EXPECT_EQ(ItemFind(closed, "A", 1, &ref), ERR_INVALID_HANDLE);
  EXPECT_EQ(ItemDelete(closed, "A", 1), ERR_INVALID_HANDLE);
  EXPECT_EQ(ItemSetText(closed, "A", "a", 1), ERR_INVALID_HANDLE);
  EXPECT_FALSE(ItemIsPresent(closed, "A", 1));
}

TEST_F(Item, LargeValuesSurviveAStoreAndReload) {
  // The size is more than a 16-bit length can express, so a length cut to a word on the way to the
  // store or back would show.
  std::string big(300000, '\0');
  // The factor is odd, so the bytes run through all 256 values before they repeat, and parts
  // stored in the wrong order or shifted a little do not compare equal.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  EXPECT_EQ(Append(note_, "Body", TYPE_COMPOSITE, big), 0);
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  // The ID is read after the update and then used to open a second handle, so the value compared
  // comes from the stored note and not from note_.
  NOTEID id;
  EXPECT_EQ(NoteGetHeader(note_, NOTE_ID, &id), 0);
  NOTEHANDLE reread = 0;
  ASSERT_EQ(NoteOpen(db_, id, 0, &reread), NOERROR);
  ItemRef ref;
  ASSERT_EQ(ItemFind(reread, "Body", 4, &ref), NOERROR);
  EXPECT_EQ(ValueOf(ref), big);
  NoteClose(reread);
}

TEST_F(Item, AHandedOverValueBecomesTheItemWithoutACopy) {
  // The value carries its own type word, low byte first, which is why ItemAppendValue takes no
  // type argument.
  std::vector<uint8_t> value = {uint8_t(TYPE_COMPOSITE & 0xFF), uint8_t(TYPE_COMPOSITE >> 8), 'r', 't'};
  // Moving a vector passes its buffer on, so this address, taken before the move, shows later
  // whether the item holds the same bytes or a copy.
  const uint8_t* bytes = value.data();
  BLOCKID block{};
  ASSERT_EQ(ItemAppendValue(note_, ITEM_SUMMARY, "Body", 4, std::move(value), &block), NOERROR);
  ItemRef ref;
  ASSERT_EQ(ItemFind(note_, "Body", 4, &ref), NOERROR);
  EXPECT_EQ(ref.item.block, block.block);
  EXPECT_EQ(ref.type, TYPE_COMPOSITE);
  EXPECT_EQ(ref.flags, ITEM_SUMMARY);
  EXPECT_EQ(ValueOf(ref), "rt");
  EXPECT_EQ(LockBlock(ref.value), bytes);  // the caller's bytes, not a copy of them
  UnlockBlock(ref.value);
}

TEST_F(Item, AHandedOverValueIsRefusedWithoutTypeWordNameOrNote) {
  struct Case {
    NOTEHANDLE note;
    const char* name;
    uint16_t name_len;
    size_t value_size;
    STATUS status;
  };
  // In order: a value shorter than its type word, an empty value, no name, a name of length 0, and
  // no note. The values of size 2 are long enough, so those rows fail for the other reason alone.
  const Case cases[] = {
      {note_, "Body", 4, 1, ERR_BAD_ARGUMENT},
      {note_, "Body", 4, 0, ERR_BAD_ARGUMENT},
      {note_, nullptr, 4, 2, ERR_BAD_ARGUMENT},
      {note_, "Body", 0, 2, ERR_BAD_ARGUMENT},
      {0, "Body", 4, 2, ERR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> value(c.value_size, 1);
    EXPECT_EQ(ItemAppendValue(c.note, 0, c.name, c.name_len, std::move(value)), c.status);
    // std::move by itself moves nothing. The vector keeps its size only if the call checks its
    // arguments before it takes the contents.
    EXPECT_EQ(value.size(), c.value_size) << "a refused value stays with the caller";
  }
  EXPECT_FALSE(ItemIsPresent(note_, "Body", 4));
}

// A note of many items answers finds, finds-next, block look-ups and scans
// exactly as a list of its items would, through appends, replacements,
// deletions and a store and reload, whatever the case of the names.
TEST_F(Item, ManyItemsAreFoundAsTheirListSaysThroughEveryChange) {
  // The model is a list in item order, with names in the spelling they were given; duplicates stay
  // separate entries.
  struct entry {
    std::string name, value;
  };
  std::vector<entry> model;
  auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
  };
  // Ten spellings of six names. Some differ only in case, and F1 is the beginning of F10, so a
  // lookup that is too strict or too loose gives a wrong list.
  const std::vector<std::string> names = {"Body", "BODY", "body", "Subject", "F1", "f1", "F10", "x", "Y", "y"};
  // Walks every spelling with find and find-next and compares the values, order included, with the
  // model. Each item found is also queried by its block, so both ways to an item have to agree.
  auto check = [&](const char* step) {
    EXPECT_EQ(DescribeItems(note_).size(), model.size()) << step;
    for (const std::string& name : names) {
      std::vector<std::string> expected, found;
      for (const entry& e : model)
        if (same(e.name, name)) expected.push_back(e.value);
      ItemRef ref;
      for (STATUS s = ItemFind(note_, name.c_str(), uint16_t(name.size()), &ref); s == NOERROR;
           s = ItemFindNext(note_, ref.item, name.c_str(), uint16_t(name.size()), &ref)) {
        found.push_back(ValueOf(ref));
        ItemRef again;
        ASSERT_EQ(ItemQuery(note_, ref.item, nullptr, 0, &again), NOERROR) << step;
        EXPECT_EQ(ValueOf(again), found.back()) << step;
      }
      EXPECT_EQ(found, expected) << step << " " << name;
    }
  };
  uint32_t seed = 91;
  // The low bits of this kind of generator repeat after short cycles, so they are shifted out
  // before the remainder is taken. The fixed seed makes every run the same.
  auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  // These items are not touched by the steps below. They make the note large from the start and
  // must still be counted at each check.
  for (int i = 0; i < 60; ++i) {
    const std::string value = "fill" + std::to_string(i);
    ASSERT_EQ(Append(note_, ("Fill" + std::to_string(i)).c_str(), TYPE_TEXT, value), NOERROR);
    model.push_back({"Fill" + std::to_string(i), value});
  }
  for (int step = 0; step < 400; ++step) {
    const std::string& name = names[next(uint32_t(names.size()))];
    const std::string value = "v" + std::to_string(step);
    // Two values in five append, one replaces, one deletes by name and one deletes the first match
    // by block, so names often have several items at once.
    switch (next(5)) {
      case 0:
      case 1: {
        ASSERT_EQ(Append(note_, name.c_str(), TYPE_TEXT, value), NOERROR);
        model.push_back({name, value});
        break;
      }
      case 2: {
        ASSERT_EQ(ItemReplace(note_, 0, name.c_str(), uint16_t(name.size()), TYPE_TEXT, value.data(),
                              uint32_t(value.size())),
                  NOERROR);
        auto first = std::find_if(model.begin(), model.end(), [&](const entry& e) { return same(e.name, name); });
        if (first == model.end()) {
          model.push_back({name, value});
        } else {
          *first = {name, value};
          // The first match was overwritten in place above, so the removal starts behind it;
          // starting at first would drop the new value as well.
          model.erase(std::remove_if(first + 1, model.end(), [&](const entry& e) { return same(e.name, name); }),
                      model.end());
        }
        break;
      }
      case 3: {
        const bool present = std::any_of(model.begin(), model.end(), [&](const entry& e) { return same(e.name, name); });
        // Deleting a name takes all its items, in the note as in the model; with none there the
        // status must say so.
        EXPECT_EQ(ItemDelete(note_, name.c_str(), uint16_t(name.size())), present ? NOERROR : ERR_ITEM_NOT_FOUND);
        std::erase_if(model, [&](const entry& e) { return same(e.name, name); });
        break;
      }
      default: {
        ItemRef ref;
        // This leaves the switch, not the loop, so the periodic check below still runs for the
        // step.
        if (ItemFind(note_, name.c_str(), uint16_t(name.size()), &ref) != NOERROR) break;
        ASSERT_EQ(ItemDeleteByBlock(note_, ref.item), NOERROR);
        model.erase(std::find_if(model.begin(), model.end(), [&](const entry& e) { return same(e.name, name); }));
        break;
      }
    }
    if (step % 40 == 0) check(("step " + std::to_string(step)).c_str());
    // Step 200 is also a multiple of 40, so the note is checked right before it is stored and
    // again after it is opened anew. Later steps work on the reloaded note.
    if (step == 200) {
      ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
      NOTEID id = 0;
      ASSERT_EQ(NoteGetHeader(note_, NOTE_ID, &id), NOERROR);
      NoteClose(note_);
      ASSERT_EQ(NoteOpen(db_, id, 0, &note_), NOERROR);
      check("reloaded");
    }
  }
  check("end");
}

// Once every serial has been handed out, new items take serials that no item
// holds: each item keeps a block of its own, and is found by name and block.
TEST_F(Item, ItemsMadeAfterEverySerialWasHandedOutTakeFreeOnes) {
  std::vector<BLOCKID> kept(40);
  // These blocks are taken first and stay in use while the numbers run out, so giving out a number
  // again without looking would hit one of them.
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(Append(note_, ("Keep" + std::to_string(i)).c_str(), TYPE_TEXT, "k", 0, &kept[i]), NOERROR);
  // A block number has 16 bits, 65536 values at most, and 66000 replacements ask for more than
  // that.
  for (int i = 0; i < 66000; ++i) {
    const std::string value = "t" + std::to_string(i);
    ASSERT_EQ(ItemReplace(note_, 0, "Turn", 4, TYPE_TEXT, value.data(), uint32_t(value.size())), NOERROR) << i;
  }
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Append(note_, ("More" + std::to_string(i)).c_str(), TYPE_TEXT, "m"), NOERROR);
  std::vector<std::string> items = DescribeItems(note_);
  // 40 Keep items, 40 More items and the one Turn.
  ASSERT_EQ(items.size(), 81u);
  std::vector<uint16_t> blocks;
  for (const char* prefix : {"Keep", "More"})
    for (int i = 0; i < 40; ++i) {
      const std::string name = prefix + std::to_string(i);
      ItemRef ref;
      ASSERT_EQ(ItemFind(note_, name.c_str(), uint16_t(name.size()), &ref), NOERROR) << name;
      char queried[16] = {};
      ASSERT_EQ(ItemQuery(note_, ref.item, queried, sizeof queried, nullptr), NOERROR);
      // The block has to lead back to the name it was found by; with a number shared by two items
      // it could lead to the other one.
      EXPECT_EQ(queried, name);
      blocks.push_back(ref.item.block);
    }
  ItemRef turn;
  ASSERT_EQ(ItemFind(note_, "turn", 4, &turn), NOERROR);
  EXPECT_EQ(ValueOf(turn), "t65999");
  blocks.push_back(turn.item.block);
  // Sorting brings equal numbers together, so finding no equal neighbours means that all 81 blocks
  // differ.
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end());
  // A block noted before the replacements must still name an item after them.
  EXPECT_EQ(ItemQuery(note_, kept[7], nullptr, 0, &turn), NOERROR);
}
