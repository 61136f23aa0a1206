/*
 * Checks the walk over a note's composite items that share one name. Each test appends items to a
 * note, runs CompositeEnumerateItems with Record as the callback, and compares what Record
 * gathered in a Walked. The values are built byte by byte with Bytes or taken from fixture notes.
 * A Walked is carried through calls by the context pointer and adds up until it is replaced, so a
 * test that wants fresh results must reset it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fixture_notes.h"
#include "platform/composite.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;

namespace {

struct Walked {
  // Signatures are kept in the order the walk hands them out, across item borders.
  std::vector<uint16_t> signatures;
  size_t bytes = 0;
  // With SIZE_MAX the count is never reached, so a walk stops early only when a test lowers this.
  size_t stop_after = SIZE_MAX;
};

[[nodiscard]] STATUS Record(void* ctx, const char*, uint16_t signature, uint32_t length) {
  auto* w = static_cast<Walked*>(ctx);
  w->signatures.push_back(signature);
  w->bytes += length;
  // 77 is returned on the record that fills the quota, so that record is still counted.
  return w->signatures.size() >= w->stop_after ? 77 : NOERROR;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

class CompositeItems : public store_test::StoreNoteTest {};

}  // namespace

TEST_F(CompositeItems, WalksEveryItemOfTheNameInOrder) {
  // Two records: 0x81 with length 2, then 0xFF85 with length 5, which is a 4-byte header and 'a'.
  // The last 0 pads the odd length to an even one.
  ASSERT_EQ(Append(note_, "Body", TYPE_COMPOSITE, Bytes({0x81, 0x02, 0x85, 0xFF, 0x05, 0x00, 'a', 0})),
            NOERROR);
  ASSERT_EQ(Append(note_, "Other", TYPE_COMPOSITE, Bytes({0x83, 0x02})), NOERROR);
  ASSERT_EQ(Append(note_, "Body", TYPE_COMPOSITE, Bytes({0x82, 0x02})), NOERROR);
  Walked w;
  // The name is given in lower case and still finds both "Body" items; the record of "Other" must
  // not appear.
  ASSERT_EQ(CompositeEnumerateItems(note_, "body", Record, &w), NOERROR);
  EXPECT_EQ(w.signatures, (std::vector<uint16_t>{0x81, 0xFF85, 0x82}));
  w = Walked{};
  w.stop_after = 2;
  EXPECT_EQ(CompositeEnumerateItems(note_, "Body", Record, &w), 77);
  EXPECT_EQ(w.signatures.size(), 2u);
}

TEST_F(CompositeItems, MissingWrongTypeAndCorruptItems) {
  ASSERT_EQ(Append(note_, "Title", TYPE_TEXT, "hello"), NOERROR);
  ASSERT_EQ(Append(note_, "Body", TYPE_COMPOSITE, Bytes({0x81, 0x02})), NOERROR);
  // The header claims 0x40, or 64 bytes, but the item holds 4.
  ASSERT_EQ(Append(note_, "Body", TYPE_COMPOSITE, Bytes({0x85, 0xFF, 0x40, 0x00})), NOERROR);
  // One Walked serves all the calls below, so the single 0x81 also shows that the two earlier
  // failures handed out nothing.
  Walked w;
  EXPECT_EQ(CompositeEnumerateItems(note_, "Missing", Record, &w), ERR_ITEM_NOT_FOUND);
  EXPECT_EQ(CompositeEnumerateItems(note_, "Title", Record, &w), ERR_CORRUPT_VALUE);
  EXPECT_EQ(CompositeEnumerateItems(note_, "Body", Record, &w), ERR_CORRUPT_VALUE);
  EXPECT_EQ(w.signatures, (std::vector<uint16_t>{0x81}));  // the first segment was walked
  EXPECT_EQ(CompositeEnumerateItems(note_, nullptr, Record, &w), ERR_BAD_ARGUMENT);
  EXPECT_EQ(CompositeEnumerateItems(note_, "Body", nullptr, &w), ERR_BAD_ARGUMENT);
  EXPECT_NE(CompositeEnumerateItems(0, "Body", Record, &w), NOERROR);
}

// Real notes, some with a body in many items of one name: the walk over the
// items hands out what walking each stored value alone hands out.
TEST_F(CompositeItems, RealNotesWalkAcrossTheirSegments) {
  auto items = plat_test::FixtureItems([](const std::string&, int type) { return type == 1; });
  if (items.empty()) GTEST_SKIP() << "no fixture notes (TARNO_FIXTURES_DIR)";
  std::map<std::string, std::map<std::string, Walked>> expected;  // note -> name -> walk
  for (const auto& item : items) {
    // Items of one name share this entry, so their walks add up in fixture order.
    Walked& w = expected[item.note][item.name];
    ASSERT_EQ(CompositeEnumerate(item.value.data(), static_cast<uint32_t>(item.value.size()),
                                 Record, &w), NOERROR);
  }
  std::map<std::string, size_t> segments_of;  // "note name" -> items of that name
  for (const auto& [note_dir, names] : expected) {
    NOTEHANDLE note = 0;
    ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
    // Appending in that same order makes the two walks comparable.
    for (const auto& item : items) {
      if (item.note != note_dir) continue;
      ASSERT_EQ(Append(note, item.name.c_str(), TYPE_COMPOSITE, item.value), NOERROR);
      ++segments_of[note_dir + " " + item.name];
    }
    for (const auto& [name, want] : names) {
      Walked got;
      ASSERT_EQ(CompositeEnumerateItems(note, name.c_str(), Record, &got), NOERROR)
          << note_dir << " " << name;
      EXPECT_EQ(got.signatures, want.signatures) << note_dir << " " << name;
      EXPECT_EQ(got.bytes, want.bytes);
    }
    ASSERT_EQ(NoteClose(note), NOERROR);
  }
  // One named note keeps its form body in 13 items of one name.
  const auto named = segments_of.find((plat_test::FixturesDir() / "HCL-TECH-SOFTWARE+domino-jnx/0047").string() + " $Body");
  // The check is skipped when the fixtures lack this note.
  if (named != segments_of.end()) {
    EXPECT_EQ(named->second, 13u);
  }
}
