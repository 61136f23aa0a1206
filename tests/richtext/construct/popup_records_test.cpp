// Popup hotspots, table labels, value records and pass-through HTML text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tests/richtext/construct/element_fixture.h"
#include "richtext/model/action_context.h"

namespace elementtest {
namespace {

// Builds rich text records through the construct functions and checks the bytes they leave. A test
// hands a lambda to Direct, which supplies an rtaction_info and gives back the records as byte
// vectors along with the status. Popup wraps that step for the two hotspot functions, while the
// later tests call Direct themselves for name, value and pass-through records. The expectations
// read signatures, little-endian words and texts at fixed offsets in those vectors.
constexpr uint16_t kBegin = 221, kEnd = 222, kText = 0xFF85, kPopupBegin = 0xFFA9;

class Popups : public ElementTest {
 protected:
  // With closed set, AppendPopupHotspot writes the hotspot together with its end records, and
  // no_text plays no part. With closed false, CreatePopupHotspot leaves the hotspot open, and a
  // nonzero no_text keeps the visible text out as well.
  std::vector<Bytes> Popup(const char* text, const char* popup, const char* options, plat::STATUS* status,
                           uint32_t no_text = 0, bool closed = true) {
    return Direct(
        [&](rtaction_info* c) {
          return closed ? AppendPopupHotspot(text, popup, options, c) : CreatePopupHotspot(text, popup, options, c, no_text);
        },
        status);
  }
};

TEST_F(Popups, TypeAndRunFlagsFollowTheOptions) {
  // The bit 0x04 is set in each row. Both highlight and none add 0x08, and highlight adds 0x100000
  // too, which gives 0x10000C; Boxed stays at the default. The shorter word "mouse" is not taken
  // for MOUSEOVER, so the type stays 1 instead of 22.
  const struct {
    const char* options;
    uint16_t type;
    uint32_t flags;
  } cases[] = {
      {nullptr, 1, 0x04},
      {"Hotspot=MOUSEOVER", 22, 0x04},
      {"Hotspot=Popup Style=highlight", 1, 0x10000C},
      {"Style=none", 1, 0x0C},
      {"Style=Boxed Hotspot=mouse", 1, 0x04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options ? c.options : "(none)");
    // Starts nonzero so that a call that leaves the status unset cannot pass the check for 0.
    plat::STATUS status = 1;
    const std::vector<Bytes> records = Popup("Seen", "Tip!", c.options, &status);
    ASSERT_EQ(status, 0);
    const Bytes* begin = First(records, kPopupBegin);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(Word(*begin, 4), c.type);
    EXPECT_EQ(Dword(*begin, 6), c.flags);
  }
}

// The host handler is a plain function pointer and cannot capture anything, so the messages go to
// one static list. It outlives a test, which therefore has to clear it before use.
std::vector<std::string>& ShownMessages() {
  static std::vector<std::string> shown;
  return shown;
}

// The text is copied into a std::string, so an entry stays valid after the caller's buffer is
// reused.
plat::STATUS KeepMessage(const char* text, uint16_t /*style*/) {
  ShownMessages().push_back(text);
  return 0;
}

// The progress message names the visible text; one that does not fit the
// message ends before the character that would not fit whole (a three-byte
// character of the platform's set).
TEST_F(Popups, TheProgressMessageEndsBetweenWholeCharacters) {
  ShownMessages().clear();
  plat::SetHostMessageHandler(&KeepMessage);
  // The prefix "Adding popup text to " is 21 bytes, so prefix and head take kScratchTextSize - 3.
  // The three-byte character would bring that to exactly kScratchTextSize and leave no byte for
  // the terminator, so it must be dropped whole.
  const std::string head(kScratchTextSize - 24, 'a');
  const std::string text = head + "\x10\x8A\xBF";
  plat::STATUS status = 1;
  (void)Popup("Seen", "Tip", nullptr, &status);
  (void)Popup(text.c_str(), "Tip", nullptr, &status);
  // The handler is removed before the first ASSERT, because a failing ASSERT returns at once and
  // would leave it installed for later tests.
  plat::SetHostMessageHandler(nullptr);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(ShownMessages().size(), 2u);
  EXPECT_EQ(ShownMessages()[0], "Adding popup text to Seen...");
  EXPECT_EQ(ShownMessages()[1], "Adding popup text to " + head);
}

// The popup text starts at byte 12, so "Tips" with its terminator gives 12 + 5 = 17. The length
// word keeps the odd 17, while the stored record takes 18 bytes, the last one a zero pad.
TEST_F(Popups, PopupTextOfFourCharactersMakesAnOddRecordWrittenEven) {
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Popup("Visible", "Tips", nullptr, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_TRUE(Names(records[0], kBegin, 0xFFAD));
  const Bytes& begin = records[1];
  EXPECT_EQ(Sig(begin), kPopupBegin);
  EXPECT_EQ(Word(begin, 2), 17);
  ASSERT_EQ(begin.size(), 18u);
  EXPECT_EQ(Word(begin, 10), 5);
  // The explicit length 5 keeps the terminator in the expected string; without it the comparison
  // value would stop at "Tips".
  EXPECT_EQ(Text(begin, 12, 5), std::string("Tips\0", 5));
  EXPECT_EQ(begin[17], 0);
  EXPECT_EQ(Sig(records[2]), kText);
  EXPECT_EQ(Text(records[2], 8, 7), "Visible");
  EXPECT_EQ(Sig(records[3]), 174);
  EXPECT_TRUE(Names(records[4], kEnd, 174));
}

TEST_F(Popups, VisibleTextTakesThePopupFont) {
  plat::STATUS status = 1;
  std::vector<Bytes> records = Popup("Seen", "Tip", nullptr, &status);
  ASSERT_EQ(status, 0);
  const Bytes* text = First(records, kText);
  ASSERT_NE(text, nullptr);
  // "+Highlight" without a popup font: the template's font is kept.
  EXPECT_EQ(Dword(*text, 4), ReadDword(item_->Backend->TextTemplate + 4));
  item_->PopUpFont = const_cast<char*>("+Bold");
  records = Popup("Seen", "Tip", nullptr, &status);
  // Cleared before the checks, so the item does not go on pointing at the literal if an ASSERT
  // ends the test.
  item_->PopUpFont = nullptr;
  text = First(records, kText);
  ASSERT_NE(text, nullptr);
  // Byte 5 is the second byte of the font dword at offset 4; its lowest bit is the one that bold
  // sets.
  EXPECT_EQ((*text)[5] & 0x01, 0x01);
}

TEST_F(Popups, OpenPopupWithoutTextAndEmptyTexts) {
  plat::STATUS status = 1;
  std::vector<Bytes> records = Popup("Seen", "Tip", nullptr, &status, 1, false);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{kBegin, kPopupBegin}));
  records = Popup("Seen", "Tip", nullptr, &status, 0, false);
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{kBegin, kPopupBegin, kText}));
  records = Popup(nullptr, nullptr, nullptr, &status);
  ASSERT_EQ(status, 0);
  // A null popup text counts as an empty one: 12 bytes of header plus the terminator make 13.
  EXPECT_EQ(Word(records[1], 2), 13);
}

TEST_F(Popups, TextsThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  plat::STATUS status = 0;
  const std::string long_visible(5000, 'v');
  std::vector<Bytes> records = Popup(long_visible.c_str(), "Tip", nullptr, &status);
  EXPECT_EQ(status, kStatusBadInput);
  EXPECT_TRUE(records.empty());
  // A record with 70000 characters of popup text cannot be described by the 16-bit length word,
  // which ends at 65535.
  const std::string huge_popup(70000, 'p');
  records = Popup("Seen", huge_popup.c_str(), nullptr, &status);
  EXPECT_EQ(status, kStatusBadInput);
  EXPECT_EQ(First(records, kPopupBegin), nullptr);
  // The largest popup text the record can carry still goes.
  const std::string largest(64382 - 13, 'p');
  records = Popup("Seen", largest.c_str(), nullptr, &status);
  EXPECT_EQ(status, 0);
}

class ImportRecords : public ElementTest {};

// The import hands labels as pieces of its HTML text with their lengths: a
// label that is not terminated is read to its length and no further.
TEST_F(ImportRecords, NameRecordReadsAnUnterminatedLabelToItsLength) {
  for (const uint16_t length : {uint16_t(10), uint16_t(127)}) {
    SCOPED_TRACE(length);
    // The block holds exactly length bytes and no terminator, so a reader that looks for one runs
    // off the allocation, where a memory checker can catch it.
    const std::unique_ptr<char[]> label(new char[length]);
    std::memset(label.get(), 'L', length);
    plat::STATUS status = 1;
    const std::vector<Bytes> records =
        Direct([&](rtaction_info* ctx) { return AppendNameRecord(2, label.get(), length, &ctx->writer); }, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Text(records[0], 4, length), std::string(length, 'L'));
    EXPECT_EQ(records[0][4 + length], 0);
  }
}

TEST_F(ImportRecords, NameRecordIsAlways140Bytes) {
  const std::string label(200, 'L');
  // The kept count is the smaller of length and 127, which leaves room for a terminator: 200 and
  // 128 both give 127. The length also wins over the string's own end, so "Tab" with length 1
  // keeps just "T".
  const struct {
    const char* label;
    uint16_t length;
    uint16_t kind;
    size_t kept;
  } cases[] = {{label.c_str(), 200, 2, 127}, {label.c_str(), 128, 1, 127}, {label.c_str(), 127, 2, 127},
               {"Tab", 3, 2, 3}, {"Tab", 1, 1, 1}, {"", 0, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    plat::STATUS status = 1;
    const std::vector<Bytes> records =
        Direct([&](rtaction_info* ctx) { return AppendNameRecord(c.kind, c.label, c.length, &ctx->writer); }, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(records.size(), 1u);
    const Bytes& r = records[0];
    ASSERT_EQ(r.size(), 140u);
    EXPECT_EQ(Sig(r), 0xFFE3);
    EXPECT_EQ(Word(r, 2), 140);
    EXPECT_EQ(Text(r, 4, c.kept), std::string(c.label, c.kept));
    EXPECT_EQ(r[4 + c.kept], 0);
    EXPECT_EQ(Word(r, 138), c.kind);
  }
}

TEST_F(ImportRecords, ValueRecordBytes) {
  plat::STATUS status = 1;
  const std::vector<Bytes> records =
      Direct([](rtaction_info* c) { return AppendCDValueRecord(87, 3, 2555771, &c->writer); }, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(records.size(), 1u);
  // Byte 1 holds the record length, 18. The 3 sits at byte 10, and 2555771, which is 0x0026FF7B,
  // follows from byte 14 with its low byte first.
  const Bytes expected = {87, 18, 2, 0, 131, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x7B, 0xFF, 0x26, 0x00};
  EXPECT_EQ(records[0], expected);
}

TEST_F(ImportRecords, PassthroughTextOpensAndClosesItsGroupOnlyOutsideOne) {
  plat::STATUS status = 1;
  // A length of 0 means the text is taken up to its terminator, here all 8 characters.
  std::vector<Bytes> records = Direct([](rtaction_info* c) { return AppendPassthruHTMLText("<b>x</b>", 0, c); }, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Signatures(records), (std::vector<uint16_t>{0xFFCC, kText, 0xFFCD}));
  EXPECT_EQ(records[0].size(), 8u);
  EXPECT_EQ(Text(records[1], 8, 8), "<b>x</b>");
  int flag_after = -1;
  records = Direct(
      [&](rtaction_info* c) {
        // With a group already open, the call writes the bare text record and must leave the flag
        // at 1, since the group still has to be closed by whoever opened it.
        c->writer.ffcc_group_open = 1;
        const plat::STATUS s = AppendPassthruHTMLText("<i>abc</i>", 3, c);
        flag_after = c->writer.ffcc_group_open;
        return s;
      },
      &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{kText}));
  EXPECT_EQ(records[0].size(), 11u);  // the first three characters
  EXPECT_EQ(Text(records[0], 8, 3), "<i>");
  EXPECT_EQ(flag_after, 1);
}

}  // namespace
}  // namespace elementtest
