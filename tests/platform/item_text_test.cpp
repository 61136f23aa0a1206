/*
 * Tests how item values become text, and the typed setters and readers built on the same stored
 * forms. Small builders put together the raw bytes of a value, type word first where the call
 * expects it, and ToText runs the conversion in a buffer of a chosen size. The ValueToText tests
 * need no note; the ItemText tests store values in the fixture's note and read them back by name.
 * Cut buffers, damaged values and characters of several bytes come back throughout, since each
 * reader has to handle them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <string_view>

#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;
using store_test::Append;

namespace {

// Little-endian builders for stored values (type word first).
std::string Word(uint16_t w) { return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string Num(double d) { return Bytes(&d, sizeof d); }
// The time of day goes into the first word and the date into the second.
std::string Time(uint32_t time, uint32_t date) {
  TIMEDATE td{{time, date}};
  return Bytes(&td, sizeof td);
}
// The count comes first, then all the lengths, then all the texts without separators. For "a", ""
// and "ccc" that is 3, then 1, 0, 3, then "accc".
std::string TextList(std::initializer_list<std::string> entries) {
  std::string out = Word(static_cast<uint16_t>(entries.size()));
  for (const std::string& e : entries) out += Word(static_cast<uint16_t>(e.size()));
  for (const std::string& e : entries) out += e;
  return out;
}

constexpr uint32_t kDay = 2461387;          // 2026-12-12
// Hundredths of a second since midnight: 16 h, 46 min and 12.34 s are 60372.34 s.
constexpr uint32_t kTime = 6037234;         // 16:46:12.34 GMT
constexpr uint32_t kLateTime = 8460000;     // 23:30:00 GMT
// The zone stands in the top byte of the date word, above the day number, so the cases join the
// two with a bitwise or. In the constants here 0x40 marks east, 0x80 adds the hour of daylight
// saving, the low digit holds the hours, and 0x20 adds thirty minutes.
constexpr uint32_t kEast1 = 0x41000000;     // one hour east of GMT
constexpr uint32_t kEast1Dst = 0xC1000000;  // the same with daylight saving
constexpr uint32_t kWest5 = 0x05000000;
constexpr uint32_t kEast530 = 0x65000000;   // five and a half hours east

std::string ToText(const std::string& value, uint32_t size = 256, const char* separator = ";") {
  // The buffer is filled with '#', so the terminator that strlen finds has to come from the call,
  // right behind the n characters it reports. A size of 0 still allocates one byte, to have a
  // pointer to pass.
  std::vector<char> buf(size ? size : 1, '#');
  uint32_t n = ValueToText(value.data(), static_cast<uint32_t>(value.size()), buf.data(), size, separator);
  if (size == 0) return "";
  EXPECT_EQ(std::strlen(buf.data()), n);
  return std::string(buf.data(), n);
}

}  // namespace

// Times are kept in GMT and shown in their zone: 23:30 one hour east reads as 00:30 of the next
// day. A word of 0xFFFFFFFF stands for a missing date or time, and only the other part is written.
// Ranges begin with the count of single values and the count of pairs; counts 1 and 1 followed by
// 1, 5 and 9 read as "1;5 - 9".
TEST(ValueToText, EveryKindOfValue) {
  struct Case {
    std::string value;
    std::string text;
  } cases[] = {
      {Word(TYPE_TEXT) + "plain text", "plain text"},
      {Word(TYPE_TEXT), ""},
      {Word(TYPE_TEXT_LIST) + TextList({"a", "", "ccc"}), "a;;ccc"},
      {Word(TYPE_TEXT_LIST) + TextList({}), ""},
      {Word(TYPE_NUMBER) + Num(3), "3"},
      {Word(TYPE_NUMBER) + Num(-2.5), "-2.5"},
      {Word(TYPE_NUMBER) + Num(0.1), "0.1"},
      {Word(TYPE_NUMBER) + Num(1.0 / 3), "0.333333333333333"},
      {Word(TYPE_NUMBER) + Num(1e20), "1e+20"},
      {Word(TYPE_NUMBER_RANGE) + Word(3) + Word(0) + Num(1) + Num(2) + Num(3), "1;2;3"},
      {Word(TYPE_NUMBER_RANGE) + Word(1) + Word(1) + Num(1) + Num(5) + Num(9), "1;5 - 9"},
      {Word(TYPE_TIME) + Time(kTime, kDay), "2026-12-12 16:46:12.34 +00:00"},
      {Word(TYPE_TIME) + Time(kTime, kDay | kEast1), "2026-12-12 17:46:12.34 +01:00"},
      {Word(TYPE_TIME) + Time(kTime, kDay | kEast1Dst), "2026-12-12 18:46:12.34 +02:00"},
      {Word(TYPE_TIME) + Time(kTime, kDay | kWest5), "2026-12-12 11:46:12.34 -05:00"},
      {Word(TYPE_TIME) + Time(kTime, kDay | kEast530), "2026-12-12 22:16:12.34 +05:30"},
      {Word(TYPE_TIME) + Time(kLateTime, kDay | kEast1), "2026-12-13 00:30:00 +01:00"},
      {Word(TYPE_TIME) + Time(0, 2451604), "2000-02-29 00:00:00 +00:00"},
      {Word(TYPE_TIME) + Time(0xFFFFFFFF, kDay), "2026-12-12"},
      {Word(TYPE_TIME) + Time(kTime, 0xFFFFFFFF), "16:46:12.34"},
      {Word(TYPE_TIME) + Time(0, 0), ""},
      {Word(TYPE_TIME) + Time(0xFFFFFFFF, 0xFFFFFFFF), ""},
      {Word(TYPE_TIME_RANGE) + Word(1) + Word(1) + Time(0xFFFFFFFF, kDay) + Time(0xFFFFFFFF, kDay) +
           Time(0xFFFFFFFF, kDay + 1),
       "2026-12-12;2026-12-12 - 2026-12-13"},
      {Word(TYPE_COMPOSITE) + "\x85\xFF\x0A\x00", ""},
      {Word(TYPE_FORMULA) + "compiled", ""},
      {Word(TYPE_OBJECT) + std::string(36, '\0'), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.text) << c.text;
}

TEST(ValueToText, TruncatedOrMalformedValuesGiveNoText) {
  std::string list = Word(TYPE_TEXT_LIST) + TextList({"abc", "def"});
  // Every proper prefix is tried, from no bytes, where even the type word is missing, to one byte
  // short. None may give part of the list.
  for (size_t cut = 0; cut < list.size(); ++cut)
    EXPECT_EQ(ToText(list.substr(0, cut)), "") << "cut at " << cut;
  std::string numbers = Word(TYPE_NUMBER_RANGE) + Word(2) + Word(0) + Num(1) + Num(2);
  EXPECT_EQ(ToText(numbers.substr(0, numbers.size() - 1)), "");
  // Seven bytes, where a number or a time takes eight.
  EXPECT_EQ(ToText(Word(TYPE_NUMBER) + "1234567"), "");
  EXPECT_EQ(ToText(Word(TYPE_TIME) + "1234567"), "");
  EXPECT_EQ(ToText(std::string("\x00", 1)), "");
  char buf[8] = "x";
  EXPECT_EQ(ValueToText(nullptr, 10, buf, sizeof buf, ";"), 0u);
  // Even without a value the buffer must be ended, or the caller would read its old contents.
  EXPECT_STREQ(buf, "");
}

TEST(ValueToText, OutputIsCutToTheBufferAndSeparatorsMayBeEmptyOrLong) {
  std::string list = Word(TYPE_TEXT_LIST) + TextList({"alpha", "beta", "gamma"});
  EXPECT_EQ(ToText(list, 256, ""), "alphabetagamma");
  EXPECT_EQ(ToText(list, 256, nullptr), "alphabetagamma");
  EXPECT_EQ(ToText(list, 256, "];["), "alpha];[beta];[gamma");
  // Eight bytes hold seven characters and the terminator, which "alpha" and the separator fill
  // exactly.
  EXPECT_EQ(ToText(list, 8, ", "), "alpha, ");
  EXPECT_EQ(ToText(list, 1, ", "), "");
  EXPECT_EQ(ToText(list, 0, ", "), "");
  EXPECT_EQ(ToText(Word(TYPE_TIME) + Time(kTime, kDay), 11), "2026-12-12");
}

// A cut ends between whole characters of the platform's set, and nothing
// after it is written: a character the room cannot hold whole is left out,
// and so is every later entry, separator or line.
TEST(ValueToText, ACutEndsBetweenWholeCharacters) {
  const std::string han = "\x10\x8A\xBF";  // one character of three bytes
  // The last word is the length of the text, 4: one byte for x and three for the character.
  const std::string rfc822 = Word(TYPE_RFC822_TEXT) + Word(1) + Word(0) + Word(0) + Word(4) + "x" + han;
  // The size includes the terminator. With 5 there are four bytes for text: "ab" leaves two, too
  // few for the character, and the "c" that would fit is left out too because it comes after the
  // cut. With 6 the character fits. In the list a size of 5 has room for the first entry only, and
  // 7 also for ";b".
  const struct {
    std::string value;
    uint32_t size;
    std::string expected;
  } cases[] = {
      {Word(TYPE_TEXT) + "ab" + han + "c", 5, "ab"},
      {Word(TYPE_TEXT) + "ab" + han + "c", 6, "ab" + han},
      {Word(TYPE_TEXT_LIST) + TextList({"a" + han, "b"}), 4, "a"},
      {Word(TYPE_TEXT_LIST) + TextList({"a" + han, "b"}), 5, "a" + han},
      {Word(TYPE_TEXT_LIST) + TextList({"a" + han, "b"}), 7, "a" + han + ";b"},
      {rfc822, 3, "x"},
      {rfc822, 5, "x" + han},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(ToText(c.value, c.size), c.expected);
  }
}

namespace {
class ItemText : public store_test::StoreNoteTest {
 protected:
  // Reads the item into a buffer of exactly the given size, so a test can choose where the text is
  // cut; the result is built from the returned length, not from the terminator.
  std::string Text(const char* name, uint16_t size = 128) {
    std::vector<char> buf(size);
    uint16_t n = ItemGetText(note_, name, buf.data(), size);
    return std::string(buf.data(), n);
  }
};
}  // namespace

TEST_F(ItemText, SettersWriteSummaryItemsThatReadBack) {
  ASSERT_EQ(ItemSetText(note_, "Subject", "Hello", 5), NOERROR);
  ASSERT_EQ(ItemSetNumber(note_, "Count", 42.5), NOERROR);
  TIMEDATE when{{kTime, kDay}};
  ASSERT_EQ(ItemSetTime(note_, "When", &when), NOERROR);
  EXPECT_EQ(Text("Subject"), "Hello");
  EXPECT_EQ(Text("count"), "42.5");
  EXPECT_EQ(Text("When"), "2026-12-12 16:46:12.34 +00:00");
  double number = 0;
  EXPECT_TRUE(ItemGetNumber(note_, "Count", &number));
  EXPECT_EQ(number, 42.5);
  TIMEDATE read{};
  EXPECT_TRUE(ItemGetTime(note_, "When", &read));
  EXPECT_EQ(std::memcmp(&read, &when, sizeof when), 0);
  // The typed readers do not convert: text is no number, and a number is no time.
  EXPECT_FALSE(ItemGetNumber(note_, "Subject", &number));
  EXPECT_FALSE(ItemGetTime(note_, "Count", &read));
  EXPECT_FALSE(ItemGetNumber(note_, "Missing", &number));
  ItemRef ref;
  ASSERT_EQ(ItemFind(note_, "Subject", 7, &ref), NOERROR);
  EXPECT_EQ(ref.flags, ITEM_SUMMARY);
  // A second set replaces every item of the name.
  EXPECT_EQ(Append(note_, "Subject", TYPE_TEXT, "second"), 0);
  ASSERT_EQ(ItemSetText(note_, "Subject", "Bye", 3), NOERROR);
  // The item appended with the same name must be gone, so nothing follows the one found earlier.
  EXPECT_EQ(ItemFindNext(note_, ref.item, "Subject", 7, &ref), ERR_ITEM_NOT_FOUND);
  EXPECT_EQ(ItemSetText(note_, "", "x", 1), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ItemSetTime(note_, "When", nullptr), ERR_BAD_ARGUMENT);
}

TEST_F(ItemText, ListReadersOfNumbersAndTimesTakeTheFirstEntry) {
  EXPECT_EQ(Append(note_, "Nums", TYPE_NUMBER_RANGE, Word(2) + Word(0) + Num(7) + Num(8)), 0);
  EXPECT_EQ(Append(note_, "Times", TYPE_TIME_RANGE, Word(1) + Word(0) + Time(kTime, kDay)), 0);
  // One pair and no single value: the reader must not take the lower end of the pair for a first
  // entry.
  EXPECT_EQ(Append(note_, "NoSingles", TYPE_NUMBER_RANGE, Word(0) + Word(1) + Num(1) + Num(2)), 0);
  EXPECT_EQ(Append(note_, "Cut", TYPE_NUMBER, "1234"), 0);
  double number = 0;
  EXPECT_TRUE(ItemGetNumber(note_, "Nums", &number));
  EXPECT_EQ(number, 7);
  TIMEDATE td{};
  EXPECT_TRUE(ItemGetTime(note_, "Times", &td));
  EXPECT_EQ(td.Innards[0], kTime);
  EXPECT_FALSE(ItemGetNumber(note_, "NoSingles", &number));
  EXPECT_FALSE(ItemGetNumber(note_, "Cut", &number));
}

TEST_F(ItemText, TextListsAreBuiltEntryByEntry) {
  ASSERT_EQ(ItemCreateTextList(note_, "Names", "Ann", 3), NOERROR);
  ASSERT_EQ(ItemAppendTextListEntry(note_, "Names", "Bob", 3), NOERROR);
  // An empty entry counts like any other, so the count becomes 3 and the joined text ends in a
  // separator.
  ASSERT_EQ(ItemAppendTextListEntry(note_, "names", "", 0), NOERROR);
  EXPECT_EQ(ItemTextListCount(note_, "Names"), 3);
  char entry[8];
  EXPECT_EQ(ItemGetTextListEntry(note_, "Names", 1, entry, sizeof entry), 3);
  EXPECT_STREQ(entry, "Bob");
  // Entries are numbered from 0, so 3 is one past the last.
  EXPECT_EQ(ItemGetTextListEntry(note_, "Names", 3, entry, sizeof entry), 0);
  EXPECT_EQ(Text("Names"), "Ann;Bob;");
  char joined[32];
  // 3 + 2 + 3 + 2 + 0 characters; the terminator is not counted.
  EXPECT_EQ(ItemConvertToText(note_, "Names", joined, sizeof joined, ", "), 10u);
  EXPECT_STREQ(joined, "Ann, Bob, ");

  // A text item turns into a list; a missing item is created.
  EXPECT_EQ(ItemSetText(note_, "Single", "one", 3), 0);
  // A plain text item reads as a list of one entry before anything is added to it.
  EXPECT_EQ(ItemTextListCount(note_, "Single"), 1);
  EXPECT_EQ(ItemGetTextListEntry(note_, "Single", 0, entry, sizeof entry), 3);
  ASSERT_EQ(ItemAppendTextListEntry(note_, "Single", "two", 3), NOERROR);
  EXPECT_EQ(Text("Single"), "one;two");
  ASSERT_EQ(ItemAppendTextListEntry(note_, "Fresh", "first", 5), NOERROR);
  EXPECT_EQ(ItemTextListCount(note_, "Fresh"), 1);
  EXPECT_EQ(ItemTextListCount(note_, "Missing"), 0);
  EXPECT_EQ(ItemSetNumber(note_, "Number", 1), 0);
  // Only text can become a list; the number is refused and not converted.
  EXPECT_EQ(ItemAppendTextListEntry(note_, "Number", "x", 1), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ItemTextListCount(note_, "Number"), 0);
}

TEST_F(ItemText, ACorruptListIsNotExtended) {
  std::string broken = Word(3) + Word(2) + Word(2);  // three lengths announced, two given
  EXPECT_EQ(Append(note_, "Broken", TYPE_TEXT_LIST, broken), 0);
  EXPECT_EQ(ItemAppendTextListEntry(note_, "Broken", "x", 1), ERR_CORRUPT_VALUE);
  EXPECT_EQ(ItemTextListCount(note_, "Broken"), 0);
  char entry[8];
  EXPECT_EQ(ItemGetTextListEntry(note_, "Broken", 0, entry, sizeof entry), 0);
  ItemRef ref;
  EXPECT_EQ(ItemFind(note_, "Broken", 6, &ref), 0);
  // A refused append must leave the damaged bytes exactly as they were.
  EXPECT_EQ(store_test::ValueOf(ref), broken);
}

// Entries added to a stored list give the value a list of all the entries
// built at once has (bytes past the last entry dropped); a list that cannot
// take them, or is cut short, stays as it was.
TEST_F(ItemText, AListGrownByEntriesHoldsTheBytesOfTheWholeList) {
  // The count is one word, and this list already has the highest count it can hold, 65535, so one
  // more entry has to be refused and not wrap the count to 0.
  std::string full = Word(0xFFFF);
  for (int i = 0; i < 0xFFFF; ++i) full += Word(0);
  // The lengths 1 and 5 announce six bytes of text, but only three follow.
  const std::string cut = Word(2) + Word(1) + Word(5) + "a" + "bc";
  struct grow_case {
    const char* name;
    std::string stored;
    std::vector<std::string_view> added;
    STATUS status;
    std::string after;
  };
  const grow_case cases[] = {
      {"Plain", TextList({"Ann", "Bob"}), {"Cy"}, NOERROR, TextList({"Ann", "Bob", "Cy"})},
      {"Several", TextList({"a"}), {"b", "", "cd"}, NOERROR, TextList({"a", "b", "", "cd"})},
      {"Empty", TextList({}), {""}, NOERROR, TextList({""})},
      {"Trailing", TextList({"a", "bc"}) + "junk", {"de"}, NOERROR, TextList({"a", "bc", "de"})},
      {"Full", full, {"x"}, ERR_BAD_ARGUMENT, full},
      {"Cut", cut, {"x"}, ERR_CORRUPT_VALUE, cut},
  };
  for (const grow_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Append(note_, c.name, TYPE_TEXT_LIST, c.stored), 0);
    EXPECT_EQ(ItemAppendTextListEntries(note_, c.name, c.added), c.status);
    ItemRef ref;
    ASSERT_EQ(ItemFind(note_, c.name, static_cast<uint16_t>(std::strlen(c.name)), &ref), 0);
    EXPECT_EQ(ref.type, TYPE_TEXT_LIST);
    // Comparing all the bytes also checks the count and the lengths, which reading the entries one
    // by one might not show to be wrong.
    EXPECT_EQ(store_test::ValueOf(ref), c.after);
  }
}

TEST_F(ItemText, ReadersCutToTheBufferAndHandleMissingItems) {
  EXPECT_EQ(ItemSetText(note_, "Long", "abcdefghij", 10), 0);
  EXPECT_EQ(Text("Long", 5), "abcd");
  EXPECT_EQ(Text("Missing"), "");
  char buf[4] = "xyz";
  EXPECT_EQ(ItemGetText(note_, "Long", buf, 0), 0);
  // With a size of 0 not even a terminator may be written.
  EXPECT_STREQ(buf, "xyz");
  EXPECT_EQ(ItemGetText(note_, nullptr, buf, sizeof buf), 0);
  EXPECT_EQ(ItemGetText(0, "Long", buf, sizeof buf), 0);
  EXPECT_EQ(ItemConvertToText(note_, "Long", nullptr, 10, ";"), 0u);
  // The lengths are more than one byte can hold, and the second entry begins only after the 300
  // bytes of the first. The reader below returns 15 characters, which leaves one byte for the
  // terminator.
  std::string list_of_long_entries = Word(2) + Word(300) + Word(300) + std::string(600, 'e');
  EXPECT_EQ(Append(note_, "Big", TYPE_TEXT_LIST, list_of_long_entries), 0);
  char entry[16];
  EXPECT_EQ(ItemGetTextListEntry(note_, "Big", 1, entry, sizeof entry), 15);
}

// A text cut to the buffer ends between two characters of the Notes set,
// and nothing follows a cut: a later entry or separator would stand where
// the text went on.
TEST_F(ItemText, ReadersCutBetweenWholeCharacters) {
  const std::string han = Utf8ToLmbcs("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");  // three characters
  // The sums below count on three bytes for each character, so the test stops here if the
  // conversion gives anything else.
  ASSERT_EQ(han.size(), 9u);
  ASSERT_EQ(ItemSetText(note_, "Han", han.data(), uint16_t(han.size())), 0);
  ASSERT_EQ(Append(note_, "Names", TYPE_TEXT_LIST, TextList({han, "x"})), 0);
  for (uint16_t size = 1; size <= 10; ++size) {
    SCOPED_TRACE(size);
    // One byte goes to the terminator, and the rest is rounded down to whole characters: size 6
    // leaves five bytes, and so one character of three.
    const std::string whole = han.substr(0, (size - 1) / 3 * 3);
    EXPECT_EQ(Text("Han", size), whole);
    std::vector<char> buf(size);
    const uint16_t n = ItemGetTextListEntry(note_, "Names", 0, buf.data(), size);
    EXPECT_EQ(std::string(buf.data(), n), whole);
    // At size 9 two characters leave two bytes free, just enough for the separator, but the text
    // was cut, so it must not be written.
    const uint32_t joined = ItemConvertToText(note_, "Names", buf.data(), size, ", ");
    EXPECT_EQ(std::string(buf.data(), joined), whole);
  }
}

TEST(ValueToText, FormulaValuesReadAsTheirTextAndForeignBytesAsNothing) {
  const char kFormula[] = "@If(Form = \"Memo\"; \"a\"; \"b\")";
  DHANDLE compiled = 0;
  uint32_t compiled_len = 0;
  ASSERT_EQ(FormulaCompile(kFormula, sizeof kFormula - 1, &compiled, &compiled_len), NOERROR);
  // The compiled bytes are copied into the string while the block is locked; after MemFree the
  // pointer is no longer valid.
  std::string value = Word(TYPE_FORMULA) + Bytes(MemLock(compiled), compiled_len);
  MemUnlock(compiled);
  MemFree(compiled);
  // The stored form gives back the source as it was written, spaces and quotes included.
  EXPECT_EQ(ToText(value), kFormula);
  EXPECT_EQ(ToText(Word(TYPE_FORMULA) + "\x01\x02\x03 not ours"), "");
}
