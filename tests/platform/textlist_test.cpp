/*
 * Checks text lists, which are an optional type word, a count, one 16-bit length per entry, and
 * then the texts end to end. The first tests lay lists out by hand in strings and read them with
 * the List functions, including cut and random bytes. The later ones build lists in memory handles
 * through ListCreate and ListAppendEntry. The type-word flag is passed to each call, and it must
 * match how the list was made.
 */
#include "platform/textlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/status.h"

using namespace plat;

namespace {

// Appends the word's bytes in the machine's own order, the order in which the list code reads
// them.
void PutWord(std::string* s, uint16_t w) { s->append(reinterpret_cast<const char*>(&w), 2); }

// A list laid out by hand: [type word] count, lengths, texts.
std::string Layout(const std::vector<std::string>& entries, bool with_type_word) {
  std::string s;
  if (with_type_word) PutWord(&s, TYPE_TEXT_LIST);
  PutWord(&s, static_cast<uint16_t>(entries.size()));
  for (const auto& e : entries) PutWord(&s, static_cast<uint16_t>(e.size()));
  for (const auto& e : entries) s += e;
  return s;
}

std::string EntryAt(const void* list, size_t size, bool with_type_word, uint16_t index) {
  const char* text = nullptr;
  uint16_t len = 0;
  if (!ListGetEntry(list, size, with_type_word, index, &text, &len)) return "<none>";
  return std::string(text, len);
}

std::string Entry(const std::string& list, bool with_type_word, uint16_t index) {
  return EntryAt(list.data(), list.size(), with_type_word, index);
}

// EntryAt returns a copy, so the text stays valid after the handle is unlocked.
std::string EntryOf(DHANDLE h, bool with_type_word, uint16_t index) {
  const void* p = MemLock(h);
  std::string out = EntryAt(p, MemSize(h), with_type_word, index);
  MemUnlock(h);
  return out;
}

}  // namespace

TEST(TextList, ReadsEntriesWithAndWithoutTypeWord) {
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed);
    const std::string list = Layout({"a", "bc", "", "def"}, typed);
    EXPECT_EQ(ListEntryCount(list.data(), typed), 4);
    // With the type word: 2 + 2 + 4 * 2 lengths + 6 characters = 18 bytes; without it, 16.
    EXPECT_EQ(ListSize(list.data(), typed), list.size());
    EXPECT_EQ(Entry(list, typed, 0), "a");
    EXPECT_EQ(Entry(list, typed, 1), "bc");
    EXPECT_EQ(Entry(list, typed, 2), "");
    EXPECT_EQ(Entry(list, typed, 3), "def");
    EXPECT_EQ(Entry(list, typed, 4), "<none>");
  }
  const std::string empty = Layout({}, true);
  EXPECT_EQ(ListEntryCount(empty.data(), true), 0);
  EXPECT_EQ(ListSize(empty.data(), true), 4u);
  EXPECT_EQ(Entry(empty, true, 0), "<none>");
}

TEST(TextList, MalformedListsAreRefused) {
  const std::string good = Layout({"abc", "de"}, true);
  std::string wrong_type = good;
  // One changed byte of the type word is enough to make the whole list refused, though its count
  // and lengths are still good.
  wrong_type[0] = 0x00;  // a text value, not a list
  EXPECT_EQ(ListEntryCount(wrong_type.data(), true), 0);
  EXPECT_EQ(ListSize(wrong_type.data(), true), 0u);
  EXPECT_EQ(Entry(wrong_type, true, 0), "<none>");
  // Cut anywhere: entries that run past the end are not handed out.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    const char* text = nullptr;
    uint16_t len = 0;
    const bool first = ListGetEntry(good.data(), cut, true, 0, &text, &len);
    const bool second = ListGetEntry(good.data(), cut, true, 1, &text, &len);
    // The first entry can be read as soon as its own text is complete, even while the second is
    // still cut: at 11 and 12 bytes, first is true and second is false.
    EXPECT_EQ(first, cut >= 11) << cut;   // 4 header + 4 lengths + "abc"
    EXPECT_EQ(second, cut >= 13) << cut;  // ... + "de"
  }
  EXPECT_FALSE(ListGetEntry(nullptr, 10, true, 0, nullptr, nullptr));
  EXPECT_EQ(ListEntryCount(nullptr, false), 0);
  EXPECT_EQ(ListSize(nullptr, false), 0u);
}

TEST(TextList, FuzzedListsNeverReadPastTheirSize) {
  std::mt19937 rng(1281);
  for (int i = 0; i < 20000; ++i) {
    std::vector<char> bytes(rng() % 40);
    // About a third of the bytes are drawn from 0 to 3, so that small counts and lengths turn up
    // often; wholly random words would mostly point far past 39 bytes.
    for (auto& b : bytes) b = static_cast<char>(rng() % 3 == 0 ? rng() % 4 : rng());
    const bool typed = rng() % 2;
    // A random type word would nearly always be refused at once, so the right one is put in to
    // reach the checks behind it.
    if (typed && bytes.size() >= 2) {
      const uint16_t type = TYPE_TEXT_LIST;
      std::memcpy(bytes.data(), &type, 2);
    }
    for (uint16_t index = 0; index < 6; ++index) {
      const char* text = nullptr;
      uint16_t len = 0;
      if (ListGetEntry(bytes.data(), bytes.size(), typed, index, &text, &len)) {
        ASSERT_GE(text, bytes.data());
        // The end of the text may equal the end of the buffer, but not pass it.
        ASSERT_LE(text + len, bytes.data() + bytes.size());
      }
    }
  }
}

TEST(TextListHandle, BuildsAListEntryByEntry) {
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed);
    DHANDLE h = 0;
    ASSERT_EQ(ListCreate(&h, typed), NOERROR);
    EXPECT_EQ(MemSize(h), typed ? 4u : 2u);
    // The last entry holds a zero byte and so needs its length given; entries are bounded by
    // length, not by a closing zero.
    const std::string entries[] = {"one", "", "three", std::string("a\0b", 3)};
    for (const auto& e : entries) {
      ASSERT_EQ(ListAppendEntry(h, typed, e.data(), static_cast<uint16_t>(e.size())), NOERROR);
    }
    const void* p = MemLock(h);
    EXPECT_EQ(ListEntryCount(p, typed), 4);
    // The handle's size must equal the list's own size after the appends, with no spare bytes at
    // the end.
    EXPECT_EQ(ListSize(p, typed), MemSize(h));
    if (typed) {
      uint16_t type = 0;
      std::memcpy(&type, p, 2);
      EXPECT_EQ(type, TYPE_TEXT_LIST);
    }
    MemUnlock(h);
    for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(EntryOf(h, typed, i), entries[i]);
    EXPECT_EQ(MemFree(h), NOERROR);
  }
}

TEST(TextListHandle, RefusesWhatIsNoList) {
  DHANDLE h = 0;
  ASSERT_EQ(ListCreate(&h, true), NOERROR);
  // A null text is refused when its length is not zero.
  EXPECT_EQ(ListAppendEntry(h, true, nullptr, 3), ERR_BAD_ARGUMENT);
  DHANDLE other = 0;
  ASSERT_EQ(MemAlloc(8, &other), NOERROR);  // zero words: no type word
  EXPECT_EQ(ListAppendEntry(other, true, "x", 1), ERR_BAD_ARGUMENT);
  EXPECT_EQ(MemFree(other), NOERROR);
  EXPECT_EQ(ListAppendEntry(0, true, "x", 1), ERR_INVALID_HANDLE);
  EXPECT_EQ(MemFree(h), NOERROR);
  // The handle was freed on the line above, so it is now as invalid as 0.
  EXPECT_EQ(ListAppendEntry(h, true, "x", 1), ERR_INVALID_HANDLE);
  EXPECT_EQ(ListCreate(nullptr, true), ERR_BAD_ARGUMENT);
}

TEST(TextListHandle, StopsAtTheLargestEntryCount) {
  // A list of 65,534 empty entries laid out by hand: count, then the lengths.
  DHANDLE h = 0;
  // 2 + 2 * 65,534 = 131,070 bytes. The lengths are never written: the test relies on MemAlloc
  // giving zeroed memory, which makes each entry empty.
  ASSERT_EQ(MemAlloc(2 + 2 * 0xFFFE, &h), NOERROR);
  const uint16_t count = 0xFFFE;
  std::memcpy(MemLock(h), &count, 2);
  MemUnlock(h);
  // Brings the count to 0xFFFF, the largest that a 16-bit word can hold.
  ASSERT_EQ(ListAppendEntry(h, false, "last", 4), NOERROR);
  // Even an empty entry is refused now, because the count would wrap to 0.
  EXPECT_EQ(ListAppendEntry(h, false, "", 0), ERR_BAD_ARGUMENT);
  // The refused append must leave the size alone: 2 for the count, 131,070 for the lengths and 4
  // for "last".
  EXPECT_EQ(MemSize(h), 2u + 2 * 0xFFFFu + 4);
  EXPECT_EQ(EntryOf(h, false, 0xFFFE), "last");
  EXPECT_EQ(MemFree(h), NOERROR);
}
