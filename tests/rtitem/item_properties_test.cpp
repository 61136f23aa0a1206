// The item's properties by name, its formula items, header and footer, and
// the comparison object.
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "KavelRTComparison.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using ItemProperties = ItemTest;

// Checks an item's settings by property name, the formula, header and footer items it writes to a
// note, and the items a comparison object creates. The property tests set a value by name and read
// back the field or the matching getter, so conversions show from both sides. The note tests
// connect an item with ConnectBackend and compare what StoredValues reads from the note. The
// helper here walks the session's list by Next, to count the items before, during and after a
// comparison's life.
int LiveItems(RAZAviZiredod& session) {
  int n = 0;
  for (KavelRTItem* i = session.LiveItems; i; i = i->Next) ++n;
  return n;
}

TEST_F(ItemProperties, NumbersAndSwitches) {
  KavelRTItem item(&session_);
  // Names match without regard to case. The width is stored in units of 1440: 8640 / 1440 = 6.0
  // here, and 7.5 * 1440 = 10800 below.
  EXPECT_DOUBLE_EQ(item.GetPropertyNumber("defaulttablewidth"), 6.0);
  item.SetPropertyNumber("DefaultTableWidth", 7.5);
  EXPECT_DOUBLE_EQ(item.GetPropertyNumber("DefaultTableWidth"), 7.5);
  EXPECT_EQ(item.DefaultTableWidth, 10800);
  // 50 * 1440 = 72000, which is more than 65535.
  item.SetPropertyNumber("DefaultTableWidth", 50);
  EXPECT_EQ(item.DefaultTableWidth, 65535) << "a width past what 16 bits hold keeps the largest";
  // The fraction is dropped before the test for zero, so 0.5 turns the switch off, while 2 is
  // stored as 1.
  item.SetPropertyNumber("AutoSave", 0.5);
  EXPECT_EQ(item.AutoSave, 0);
  item.SetPropertyNumber("AutoSave", 2);
  EXPECT_EQ(item.AutoSave, 1);
  item.SetPropertyNumber("IsConnected", 1);
  EXPECT_EQ(item.IsConnected, 0);
  EXPECT_TRUE(MessageShown("Tarno: Unable to set read-only property 'IsConnected'"));
  // An unknown name reads as 0, the same answer as a switch that is off.
  EXPECT_DOUBLE_EQ(item.GetPropertyNumber("NoSuchProperty"), 0);
}

// A switch takes the low 16 bits of the whole number, however large the
// value; a value that is no number sets nothing on.
TEST_F(ItemProperties, SwitchesReadTheLow16BitsOfAnyValue) {
  KavelRTItem item(&session_);
  // For example, 65536 * 3 + 1 = 196609 has 1 in its low 16 bits and turns the switch on, while
  // 196608 has 0 there. -1 has all sixteen bits set. 2^64 + 4096 is past the range of a 64-bit
  // integer, so a plain cast would not give its low bits.
  const struct {
    double value;
    uint16_t expected;
  } cases[] = {
      {65536.0 * 3, 0},
      {65536.0 * 3 + 1, 1},
      {-1.0, 1},
      {18446744073709555712.0, 1},  // 2^64 + 4096: its low 16 bits hold 4096
      {1e300, 0},                   // a multiple of 2^16
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // 7 is neither expected result, so a call that stored nothing would fail the check.
    item.AutoSave = 7;
    item.SetPropertyNumber("AutoSave", c.value);
    EXPECT_EQ(item.AutoSave, c.expected);
  }
  // A width that is no number becomes 0, not the 65535 that a too large one gives.
  item.SetPropertyNumber("DefaultTableWidth", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(item.DefaultTableWidth, 0);
}

TEST_F(ItemProperties, Texts) {
  KavelRTItem item(&session_);
  char text[64];
  item.NoteID = 0x2F6;
  // The result is the length without the terminator; the ID comes out as lower-case hex without
  // leading zeros.
  EXPECT_EQ(item.GetPropertyText("NoteID", text, sizeof text), 3);
  EXPECT_STREQ(text, "2f6");
  EXPECT_EQ(item.GetPropertyText("ClientPreference", text, sizeof text), 5);
  EXPECT_STREQ(text, "Notes");
  EXPECT_EQ(item.SetPropertyText("ClientPreference", "web", 0), 1);
  item.GetPropertyText("ClientPreference", text, sizeof text);
  EXPECT_STREQ(text, "Web");
  // The whole word has to match: Webs falls back to Notes, even though Web was set before.
  item.SetPropertyText("ClientPreference", "Webs", 0);
  item.GetPropertyText("ClientPreference", text, sizeof text);
  EXPECT_STREQ(text, "Notes");
  // The destination's size holds the terminator too.
  std::memset(text, 'x', sizeof text);
  // With size 4, BLU fills bytes 0 to 2 and the terminator byte 3. Byte 4 is the first past the
  // destination and must keep its x.
  EXPECT_EQ(item.GetPropertyText("URLFont", text, 4), 3);
  EXPECT_STREQ(text, "BLU");
  EXPECT_EQ(text[4], 'x');
  const char* shared = item.URLFont;
  // A text that differs from the default only in case is not copied: the field keeps pointing to
  // the shared text.
  item.SetPropertyText("URLFont", "blue +underline", 0);
  EXPECT_EQ(item.URLFont, shared);
  item.SetPropertyText("URLFont", "Red", 0);
  EXPECT_NE(item.URLFont, shared);
  item.GetPropertyText("URLFont", text, sizeof text);
  EXPECT_STREQ(text, "Red");
  // Setting the default text again drops the copy of Red and returns to the shared pointer.
  item.SetPropertyText("URLFont", "BLUE +UNDERLINE", 0);
  EXPECT_EQ(item.URLFont, shared);
  EXPECT_EQ(item.SetPropertyText("Server", "x", 0), 0);
  EXPECT_EQ(item.SetPropertyText("A=1", nullptr, 0), 1);
}

TEST_F(ItemProperties, FormulaItemsHeaderAndFooter) {
  KavelRTItem unconnected(&session_);
  EXPECT_EQ(unconnected.SetPropertyText("WindowTitle", "Subject", 0), 0) << "no note holds the formula";
  const plat::NOTEHANDLE note = OpenNewNote({testsupport::TextItem("Subject", "s")});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 1), 0);
  EXPECT_EQ(item.SetPropertyText("WindowTitle", "Subject + \"!\"", 0), 1);
  char text[256];
  EXPECT_GT(item.GetPropertyText("WindowTitle", text, sizeof text), 0);
  // Looks for part of the formula, so the test does not fix the exact text that comes back.
  EXPECT_NE(std::string(text).find("Subject"), std::string::npos);
  // An empty formula removes the item instead of storing an empty one.
  EXPECT_EQ(item.SetFormulaItem("$WindowTitle", "", 0), 0);
  EXPECT_FALSE(plat::ItemIsPresent(note, "$WindowTitle", 12));
  // The call returns the general status, while the item's Error holds the precise reason.
  EXPECT_EQ(item.SetFormulaItem("$WindowTitle", "@Left(", 6), kStatusBadInput);
  EXPECT_EQ(item.Error, kStatusMissingArgument);

  // The fixed part takes 44 bytes, so ten characters make 54. Eleven make 55: the length word says
  // 55, but the stored value is padded to an even 56.
  const struct {
    const char* text;
    uint16_t record_length;
    size_t value_length;
  } cases[] = {{"0123456789", 54, 54}, {"0123456789A", 55, 56}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(item.SetHeader(k.text, nullptr, nullptr), 0);
    const std::vector<Bytes> values = testsupport::StoredValues(note, "$Header");
    ASSERT_EQ(values.size(), 1u);
    const Bytes& v = values[0];
    ASSERT_EQ(v.size(), 2 + k.value_length) << "type word, then the record";
    // The type word fills v[0] and v[1], so the record starts at v[2], with its words low byte
    // first. The zero-terminated font name starts at v[7]; a null font gives Default Sans Serif.
    EXPECT_EQ(v[2] | v[3] << 8, 0xFF8E);
    EXPECT_EQ(v[4] | v[5] << 8, k.record_length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&v[7])), "Default Sans Serif");
  }
  // A text the record's length cannot hold is refused, not cut.
  const std::vector<Bytes> kept = testsupport::StoredValues(note, "$Header");
  // 44 + 65491 = 65535, an odd length that would pad to 65536, more than 16 bits hold. One
  // character fewer gives 65534, which needs no padding.
  EXPECT_EQ(item.SetHeader(std::string(65491, 'h').c_str(), nullptr, nullptr), kStatusBadInput);
  EXPECT_EQ(testsupport::StoredValues(note, "$Header"), kept);
  EXPECT_EQ(item.SetHeader(std::string(65490, 'h').c_str(), nullptr, nullptr), 0);
  ASSERT_EQ(testsupport::StoredValues(note, "$Header").size(), 1u);
  EXPECT_EQ(testsupport::StoredValues(note, "$Header")[0].size(), 2u + 65534u);
  // The font name has a limit of its own: 31 characters are too many, however short the text.
  EXPECT_EQ(item.SetFooter("x", std::string(31, 'a').c_str(), nullptr), kStatusBadInput);
  EXPECT_EQ(item.SetFooter("x", nullptr, nullptr), 0);
  EXPECT_TRUE(plat::ItemIsPresent(note, "$Footer", 7));
}

// A header, footer or formula item that cannot be written leaves the one the
// note had: whichever allocation fails, the old value stays.
TEST_F(ItemProperties, AFailedWriteKeepsTheOldItem) {
  const plat::NOTEHANDLE note = OpenNewNote({testsupport::TextItem("Subject", "s")});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectBackend(note, "Body", 1), 0);
  ASSERT_EQ(item.SetHeader("old header", nullptr, nullptr), 0);
  ASSERT_EQ(item.SetFooter("old footer", nullptr, nullptr), 0);
  ASSERT_EQ(item.SetFormulaItem("$WindowTitle", "\"old\"", 5), 0);
  const struct {
    const char* name;
    std::function<uint16_t()> write;
  } cases[] = {
      {"$Header", [&] { return item.SetHeader("new header", nullptr, nullptr); }},
      {"$Footer", [&] { return item.SetFooter("new footer", nullptr, nullptr); }},
      {"$WindowTitle", [&] { return item.SetFormulaItem("$WindowTitle", "\"new\"", 5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Bytes> before = testsupport::StoredValues(note, c.name);
    ASSERT_EQ(before.size(), 1u);
    bool written = false;
    // Each round lets one more allocation succeed before the failure, so the failure moves through
    // the write until it completes. The bound of 1000 stops a write that never succeeds.
    for (uint64_t successes = 0; !written && successes < 1000; ++successes) {
      // Armed around the write alone, so that reading the stored values for the checks does not
      // run out of memory.
      plat::ArmAllocFailure(successes, plat::AllocFailMode::kFail);
      const uint16_t status = c.write();
      plat::DisarmAllocFailure();
      written = status == 0;
      if (!written) {
        EXPECT_EQ(testsupport::StoredValues(note, c.name), before) << "failing after " << successes;
      }
    }
    EXPECT_TRUE(written);
    const std::vector<Bytes> after = testsupport::StoredValues(note, c.name);
    ASSERT_EQ(after.size(), 1u);
    // The value must differ from the old one, or a write that answered 0 without storing would
    // pass.
    EXPECT_NE(after[0], before[0]);
  }
}

TEST_F(ItemProperties, AComparisonLeavesItsThreeItemsWithTheSession) {
  const int before = LiveItems(session_);
  {
    KavelRTComparison comparison(&session_);
    EXPECT_EQ(LiveItems(session_), before + 3);
    // The hex escape ends at the hyphen, so the marker has four characters, the second being byte
    // 2.
    EXPECT_STREQ(comparison.RemovedMarker, "(\x02-)");
    EXPECT_EQ(comparison.Limit, 999);
    EXPECT_EQ(comparison.Options[3], 1);
  }
  // The count is unchanged once the comparison is gone: destroying it does not delete its items.
  EXPECT_EQ(LiveItems(session_), before + 3);
}

// Without a session there is no list to hold the items: the comparison makes
// none (the leak check of the test run shows any it would leave behind), and
// still sets up its markup.
TEST_F(ItemProperties, AComparisonWithoutASessionMakesNoItems) {
  KavelRTComparison comparison(nullptr);
  EXPECT_EQ(comparison.FirstItem, nullptr);
  EXPECT_EQ(comparison.SecondItem, nullptr);
  EXPECT_EQ(comparison.ThirdItem, nullptr);
  EXPECT_STREQ(comparison.AddedFont, "BLUE");
}

}  // namespace
}  // namespace itemtest
