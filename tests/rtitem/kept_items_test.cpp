// Stored items copied before a change and put back after it failed: every
// item of the name comes back with its value, its flags and its place
// among the others of the name, whatever the note held under it meanwhile.
#include <cstring>
#include <utility>
#include <vector>

#include "rtitem/kept_items.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using Stored = std::pair<uint16_t, Bytes>;  // flags, value (type word first)

std::vector<Stored> ItemsOf(plat::NOTEHANDLE note, const char* name) {
  std::vector<Stored> items;
  plat::ItemRef ref{};
  for (plat::STATUS status = plat::ItemFind(note, name, uint16_t(std::strlen(name)), &ref); status == 0;
       status = plat::ItemFindNext(note, ref.item, name, uint16_t(std::strlen(name)), &ref)) {
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    items.emplace_back(ref.flags, Bytes(value, value + ref.length));
  }
  return items;
}

class KeptItemsTest : public ItemTest {};

TEST_F(KeptItemsTest, ItemsComeBackAsTheyWereWhateverTookTheirPlace) {
  const std::vector<ItemSpec> body = {
      {"Body", plat::TYPE_MIME_PART, plat::ITEM_SIGN, Bytes{1, 2, 3}},
      {"Body", plat::TYPE_MIME_PART, 0, Bytes{4}},
      {"Body", plat::TYPE_MIME_PART, plat::ITEM_SUMMARY | plat::ITEM_SEAL, Bytes{5, 6}},
  };
  struct Case {
    const char* label;
    std::vector<std::pair<uint16_t, Bytes>> meanwhile;  // type and value of what replaced them
  } cases[] = {
      {"nothing", {}},
      {"one item", {{plat::TYPE_COMPOSITE, Bytes(96, 7)}}},
      {"more items than before", {{plat::TYPE_COMPOSITE, Bytes{8}}, {plat::TYPE_COMPOSITE, Bytes{9}},
                                  {plat::TYPE_COMPOSITE, Bytes{10}}, {plat::TYPE_TEXT, Bytes{11}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ItemSpec> items = body;
    items.push_back(testsupport::TextItem("Subject", "x"));
    const plat::NOTEHANDLE note = OpenNewNote(items);
    const std::vector<Stored> before = ItemsOf(note, "Body");
    ASSERT_EQ(before.size(), 3u);
    KeptItems kept(note, "Body");
    ASSERT_EQ(kept.status(), 0);
    ASSERT_EQ(plat::ItemDelete(note, "Body", 4), 0);
    for (const auto& [type, value] : c.meanwhile)
      ASSERT_EQ(plat::ItemAppend(note, 0, "Body", 4, type, value.data(), uint32_t(value.size())), 0);
    EXPECT_EQ(kept.PutBack(), 0);
    EXPECT_EQ(ItemsOf(note, "Body"), before);
    EXPECT_EQ(ItemsOf(note, "Subject").size(), 1u);
  }
}

}  // namespace
}  // namespace itemtest
