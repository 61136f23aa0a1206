// Seeded random sequences of item and note operations, checked against a
// plain model of the note after every step.
#include <gtest/gtest.h>

#include <random>

#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::StoreTest;

namespace {

// What one item of the note should be. The block is kept for deleting by block but left out of
// Line, because reopening or duplicating the note gives its items new blocks. Line must match the
// text of DescribeItems: name A, type 5, flags 4 and value xyz give "A:5:4:xyz".
struct ModelItem {
  std::string name;
  uint16_t type;
  uint16_t flags;
  std::string value;
  BLOCKID block;
  std::string Line() const {
    return name + ":" + std::to_string(type) + ":" + std::to_string(flags) + ":" + value;
  }
};

// Compares without regard to case, so "b" and "B" are one name. The sizes are compared first
// because std::equal reads as many characters of b as a has, and the casts keep negative char
// values away from toupper.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> Lines(const std::vector<ModelItem>& model) {
  std::vector<std::string> lines;
  for (const ModelItem& item : model) lines.push_back(item.Line());
  return lines;
}

// The blocks of a note's items, in order.
std::vector<BLOCKID> Blocks(NOTEHANDLE note) {
  // The scan callback captures nothing, so the vector reaches it through the context pointer.
  std::vector<BLOCKID> blocks;
  EXPECT_EQ(ItemScan(note, [](void* ctx, const char*, uint16_t, const ItemRef& ref) -> STATUS {
    static_cast<std::vector<BLOCKID>*>(ctx)->push_back(ref.item);
    return NOERROR;
  }, &blocks), 0);
  return blocks;
}

class OperationSequence : public StoreTest {};

}  // namespace

TEST_F(OperationSequence, RandomOperationsMatchTheModel) {
  DBHANDLE db = CreateDb();
  const char* names[] = {"A", "b", "B", "Body", "$FILE"};
  const uint16_t types[] = {TYPE_TEXT, TYPE_COMPOSITE, TYPE_NUMBER, TYPE_TEXT_LIST};
  // The fixed seed makes a failure repeatable; the run and step printed with it tell where to
  // stop.
  std::mt19937 random(424242);
  for (int run = 0; run < 8; ++run) {
    NOTEHANDLE note = 0;
    ASSERT_EQ(NoteCreate(db, &note), NOERROR);
    // model follows the open note, and stored is a snapshot from the last NoteUpdate, to which a
    // reopen falls back.
    std::vector<ModelItem> model, stored;
    bool ever_stored = false;
    NOTEID id = 0;
    for (int step = 0; step < 150; ++step) {
      std::string name = names[random() % 5];
      uint16_t type = types[random() % 4];
      uint16_t flags = static_cast<uint16_t>(random() % 3 == 0 ? ITEM_SUMMARY : 0);
      // The length runs from 0 to 39, so empty values occur too.
      std::string value(random() % 40, static_cast<char>('a' + random() % 26));
      int op = static_cast<int>(random() % 100);
      std::string what;
      // Out of 100 draws about 35 append, 15 replace, 10 delete by name, 12 delete by block, 12
      // update, 10 reopen and 6 duplicate. With an empty model, draws 60 to 71 fall through to
      // update, as there is no block to delete.
      if (op < 35) {
        what = "append";
        BLOCKID block;
        ASSERT_EQ(store_test::Append(note, name.c_str(), type, value, flags, &block), NOERROR);
        model.push_back({name, type, flags, value, block});
      } else if (op < 50) {
        what = "replace";
        ASSERT_EQ(ItemReplace(note, flags, name.data(), static_cast<uint16_t>(name.size()), type,
                              value.data(), static_cast<uint32_t>(value.size())),
                  NOERROR);
        // ItemReplace returns no block, so the new item is looked up by name.
        ItemRef ref;
        ASSERT_EQ(ItemFind(note, name.data(), static_cast<uint16_t>(name.size()), &ref), NOERROR);
        ModelItem fresh{name, type, flags, value, ref.item};
        auto first = std::find_if(model.begin(), model.end(),
                                  [&](const ModelItem& m) { return SameName(m.name, name); });
        // The replacement takes the place of the first item with that name, and later ones are
        // dropped: replacing B in b, A, B leaves B, A. Without a match it goes to the end.
        if (first == model.end()) {
          model.push_back(fresh);
        } else {
          *first = fresh;
          model.erase(std::remove_if(first + 1, model.end(),
                                     [&](const ModelItem& m) { return SameName(m.name, name); }),
                      model.end());
        }
      } else if (op < 60) {
        what = "delete " + name;
        // Worked out before the model is changed, as it decides which status the call must return.
        bool any = std::any_of(model.begin(), model.end(), [&](const ModelItem& m) { return SameName(m.name, name); });
        EXPECT_EQ(ItemDelete(note, name.data(), static_cast<uint16_t>(name.size())),
                  any ? NOERROR : ERR_ITEM_NOT_FOUND);
        std::erase_if(model, [&](const ModelItem& m) { return SameName(m.name, name); });
      } else if (op < 72 && !model.empty()) {
        what = "delete block";
        size_t index = random() % model.size();
        ASSERT_EQ(ItemDeleteByBlock(note, model[index].block), NOERROR);
        // A block that has been deleted must not be found a second time.
        EXPECT_EQ(ItemDeleteByBlock(note, model[index].block), ERR_ITEM_NOT_FOUND);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
      } else if (op < 84) {
        what = "update";
        ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
        EXPECT_EQ(NoteGetHeader(note, NOTE_ID, &id), 0);
        // The blocks in the model are not refreshed here, so they must stay valid across
        // NoteUpdate.
        stored = model;
        ever_stored = true;
      } else if (op < 94) {
        what = "reopen";
        ASSERT_EQ(NoteClose(note), NOERROR);
        // Closing drops changes that were not stored. A note never stored has no ID to open, so a
        // new empty one stands in for it, matching the still empty stored.
        if (ever_stored) {
          ASSERT_EQ(NoteOpen(db, id, 0, &note), NOERROR);
        } else {
          ASSERT_EQ(NoteCreate(db, &note), NOERROR);
        }
        model = stored;
        std::vector<BLOCKID> blocks = Blocks(note);
        ASSERT_EQ(blocks.size(), model.size());
        // The old blocks belonged to the closed note. They are replaced by position, which relies
        // on the items coming back in their stored order.
        for (size_t i = 0; i < blocks.size(); ++i) model[i].block = blocks[i];
      } else {
        what = "duplicate";
        NOTEHANDLE copy = 0;
        ASSERT_EQ(NoteDuplicate(note, &copy), NOERROR);
        // The original is closed before the copy is used, so the copy has to stand on its own. id
        // and stored are left alone: a reopen before the next update goes back to the last stored
        // note.
        ASSERT_EQ(NoteClose(note), NOERROR);
        note = copy;
        std::vector<BLOCKID> blocks = Blocks(note);
        for (size_t i = 0; i < blocks.size(); ++i) model[i].block = blocks[i];
      }
      ASSERT_EQ(store_test::DescribeItems(note), Lines(model)) << "run " << run << " step " << step << " " << what;
    }
    NoteClose(note);
  }
}
