// Scans without a record list: match modes, the link table and the plain
// text of stored items.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/environment.h"
#include "richtext/records/scans.h"
#include "session/messages.h"
#include "format/statuses.h"
#include "tests/richtext/records/record_store_test.h"

namespace recordstore {
namespace {

// Checks the scans that read stored items directly: matching a text by mode, fetching one
// link-table entry by index, and collecting an item's plain text or file data. Each test stores a
// note built byte by byte, runs one scan and compares the bytes, the status and, for links, the
// message sent to the host. That message arrives through a handler which leaves its text in this
// variable, so it must be cleared before each call whose message is checked.
std::string g_last_message;
[[nodiscard]] plat::STATUS CatchMessage(const char* text, uint16_t) {
  g_last_message = text;
  return 0;
}

TEST(MatchTextByMode, ModesWithEmptyPatterns) {
  // Starts at 99 so that the 0 expected below can only have been written by the call.
  uint32_t length = 99;
  const auto match = [&](const char* text, uint16_t mode) {
    return MatchTextByMode(text, uint32_t(std::strlen(text)), "", 0, mode, 0, 0, 0, 0, 0,
                           nullptr, &length);
  };
  // The pattern does not occur in the text, so only the mode can make this match.
  EXPECT_EQ(MatchTextByMode("abc", 3, "zzz", 3, kMatchAny, 0, 0, 0, 0, 0, nullptr, &length), 1);
  EXPECT_EQ(match("abc", kMatchStartsWith), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(match("", kMatchEquals), 1);
  EXPECT_EQ(match("abc", kMatchEquals), 0) << "an empty pattern equals only an empty text";
  // An empty pattern starts or is contained in "abc" but does not end it; in this mode it matches
  // only an empty text.
  EXPECT_EQ(match("abc", kMatchEndsWith), 0);
  EXPECT_EQ(match("", kMatchEndsWith), 1);
  EXPECT_EQ(match("abc", kMatchContains), 1);
  EXPECT_EQ(match("abc", 77), 1) << "other modes match";
}

// The message handler is installed for the length of each test. It is set without naming a
// session, so the destructor takes it out again before later tests run.
class LinkTable : public RecordStoreTest {
 protected:
  LinkTable() { plat::SetHostMessageHandler(CatchMessage); }
  ~LinkTable() override { plat::SetHostMessageHandler(nullptr); }

  // A link-table value of `count` entries, entry i filled with the byte
  // `first + i`.
  static ItemSpec Links(const char* name, uint8_t first, uint16_t count) {
    testsupport::ByteWriter w;
    w.U16(count);
    // The fill byte tells entries apart: first 10 and count 3 give entries of 10s, 11s and 12s, so
    // reading one byte is enough to identify an entry.
    for (uint16_t i = 0; i < count; ++i) w.Raw(Bytes(kLinksEntrySize, uint8_t(first + i)));
    return {name, 0, 0, w.Take()};
  }
  // The item of the note copies its SuppressMessages (1) into the switch;
  // these tests want the messages, as a host that set it to 0.
  void UseLinks(const std::vector<ItemSpec>& items) {
    UseNote(items);
    // This has to follow UseNote, which makes a new item and binds it.
    item_->SuppressMessages = 0;
    SetMessageSuppression(&session_, 0);
  }
  // Returns the first byte of the entry found. The buffer starts as zeros and no entry in these
  // tests is filled with 0, so a result of 0 means that nothing was copied.
  uint8_t Entry(uint16_t index, int links, int form_links, plat::STATUS* status) {
    uint8_t entry[kLinksEntrySize] = {};
    g_last_message.clear();
    *status = GetLinksEntry(&session_, note_, entry, index, links, form_links);
    return entry[0];
  }
};

TEST_F(LinkTable, EntriesAreCountedAcrossItems) {
  UseLinks({Links("$Links", 10, 3), Links("$Links", 20, 2), Links("$FormLinks", 30, 2)});
  plat::STATUS status = 0;
  // The first item holds indexes 0 to 2, so index 4 is entry 4 - 3 = 1 of the second item, filled
  // with 20 + 1 = 21.
  EXPECT_EQ(Entry(4, 1, 0, &status), 21);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Entry(0, 1, 0, &status), 10);
  // The two $Links items hold five entries, so 5 is the first index past them; $FormLinks is not
  // consulted because its flag is 0.
  Entry(5, 1, 0, &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(g_last_message, "TARNO: Inaccessible $Links to reference");
  EXPECT_EQ(Entry(1, 0, 1, &status), 31) << "$FormLinks alone counts from 0";
  EXPECT_EQ(Entry(6, 1, 1, &status), 0);
  EXPECT_EQ(g_last_message, "TARNO: Inaccessible $Links and $FormLinks to reference");
  // With neither table asked for there is nothing to search, which is bad input and has its own
  // message.
  Entry(0, 0, 0, &status);
  EXPECT_EQ(status, kStatusBadInput);
  EXPECT_EQ(g_last_message, "TARNO: Inaccessible $Links reference");
  SetMessageSuppression(&session_, 1);
  Entry(9, 1, 0, &status);
  EXPECT_EQ(g_last_message, "") << "suppressed";
  SetMessageSuppression(&session_, 0);
}

TEST_F(LinkTable, ACountLargerThanTheItemIsBroken) {
  ItemSpec lying = Links("$Links", 10, 1);
  // Changes the low byte of the count word. Index 2 then passes a check against the declared 3
  // entries, but its bytes would lie beyond the one entry stored.
  lying.value[0] = 3;  // says three entries, holds one
  UseLinks({lying});
  plat::STATUS status = 0;
  Entry(2, 1, 0, &status);
  EXPECT_EQ(status, kStatusBadInput);
  EXPECT_EQ(g_last_message, "TARNO: Broken $Links reference");
}

class ExtractText : public RecordStoreTest {
 protected:
  std::string Extract(int blanks, uint16_t mode, int whitespace, int comments,
                      plat::STATUS* status = nullptr) {
    char* buffer = nullptr;
    uint32_t size = 0;
    plat::STATUS s = ExtractItemText(note_, "Body", &buffer, &size, blanks, mode, whitespace, comments);
    if (status) *status = s;
    std::string out = buffer ? std::string(buffer, size) : "<none>";
    if (buffer) {
      EXPECT_EQ(buffer[size], '\0');
    }
    std::free(buffer);
    return out;
  }
};

TEST_F(ExtractText, ParagraphsAndTexts) {
  using namespace testsupport;
  UseNote(CompositeItems("Body", CdStream{ParagraphRecord(), TextRecord("ab"), ParagraphRecord(),
                                          TextRecord("c"), TextRecord("d")}, 14));
  // Each paragraph record gives one blank, also at the very start, while "c" and "d" share a
  // paragraph and join without one.
  EXPECT_EQ(Extract(1, kExtractText, 0, 0), " ab cd");
  EXPECT_EQ(Extract(0, kExtractText, 0, 0), "abcd");
}

TEST_F(ExtractText, CommentsAndWhitespace) {
  using namespace testsupport;
  UseRecords(CdStream{TextRecord("/* x */y")});
  EXPECT_EQ(Extract(0, kExtractText, 0, 1), "y");
  UseRecords(CdStream{TextRecord("a\tb\r\nc  ")});
  // The tab, the carriage return and the line feed each become a blank, so two stand before "c";
  // the blanks at the end are dropped.
  EXPECT_EQ(Extract(0, kExtractText, 1, 0), "a b  c");
  UseRecords(CdStream{TextRecord("/*/")});
  EXPECT_EQ(Extract(0, kExtractText, 0, 1), "/*/") << "needs three characters behind the slash";
}

TEST_F(ExtractText, ACommentEndsOnlyAfterItsOpeningPair) {
  using namespace testsupport;
  // The "*" that opens a comment never closes it: "/*/" is an opening pair
  // and a slash inside the comment.
  const struct {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"a/*/ x */b", "ab"},
      {"a/**/b", "ab"},
      {"a/***/b", "ab"},
      {"p{}/*/*/q{}", "p{}q{}"},
  };
  for (const auto& c : cases) {
    UseRecords(CdStream{TextRecord(c.text)});
    EXPECT_EQ(Extract(0, kExtractText, 0, 1), c.stripped) << c.text;
  }
}

TEST_F(ExtractText, CallersBufferIsReusedWhenLargeEnough) {
  UseRecords(CdStream{testsupport::TextRecord("hello")});
  char* buffer = static_cast<char*>(std::malloc(64));
  char* given = buffer;
  // Goes in as the room of the buffer and comes back as the length of the text, 5 for "hello".
  uint32_t size = 64;
  ASSERT_EQ(ExtractItemText(note_, "Body", &buffer, &size, 0, kExtractText, 0, 0), 0);
  EXPECT_EQ(buffer, given);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(buffer, "hello");
  std::free(buffer);
}

TEST_F(ExtractText, FileResourceData) {
  using namespace testsupport;
  ByteWriter header;
  // The 7 is the size of the file data, 4 bytes from the first segment and 3 from the second.
  header.U16(3).U32(7).U32(2).U32(0).U32(0).Text("css");
  ByteWriter seg1;
  seg1.U16(4).U16(0).U32(0).U32(0).Text("abcd");
  ByteWriter seg2;
  seg2.U16(3).U16(0).U32(0).U32(0).Text("efgXX");  // only 3 bytes count
  UseRecords(CdStream{Record(97, header.bytes(), testsupport::HeaderForm::Long), Record(96, seg1.bytes(), testsupport::HeaderForm::Long),
                      Record(96, seg2.bytes(), testsupport::HeaderForm::Long)});
  EXPECT_EQ(Extract(0, kExtractFileResource, 0, 0), "abcdefg");
}

// The header's size comes from the note: the segments are cut to it, and a
// size beyond what the items store never has a buffer taken for it or lets
// the segments past the caller's buffer.
TEST_F(ExtractText, FileResourceSizeFromADamagedHeader) {
  using namespace testsupport;
  struct Case {
    uint32_t declared;
    const char* data;
  };
  // A size of 3 ends inside the first segment, so the second adds nothing; the huge size yields
  // just the 4 + 3 bytes stored.
  const Case cases[] = {{3, "abc"}, {0xFFFFFFFFu, "abcdefg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    ByteWriter header;
    header.U16(3).U32(c.declared).U32(2).U32(0).U32(0).Text("css");
    ByteWriter seg1;
    seg1.U16(4).U16(0).U32(0).U32(0).Text("abcd");
    ByteWriter seg2;
    seg2.U16(3).U16(0).U32(0).U32(0).Text("efg");
    UseRecords(CdStream{Record(97, header.bytes(), testsupport::HeaderForm::Long), Record(96, seg1.bytes(), testsupport::HeaderForm::Long),
                        Record(96, seg2.bytes(), testsupport::HeaderForm::Long)});
    // Four bytes are room enough for "abc" but not for the seven bytes of the other case. The
    // pointer is passed by address, so the test frees whatever it holds afterwards.
    char* buffer = static_cast<char*>(std::malloc(4));
    uint32_t size = 4;
    ASSERT_EQ(ExtractItemText(note_, "Body", &buffer, &size, 0, kExtractFileResource, 0, 0), 0);
    EXPECT_EQ(std::string(buffer, size), c.data);
    std::free(buffer);
  }
}

// An item cut inside a record, or one with a header of no length, is
// damaged: the loader calls it so, and the text read from it is not whole.
// A file segment that declares more data than it holds is damaged too.
TEST_F(ExtractText, DamagedItemsAnswerTheDamage) {
  using namespace testsupport;
  ByteWriter header;
  header.U16(3).U32(7).U32(2).U32(0).U32(0).Text("css");
  ByteWriter whole;
  whole.U16(4).U16(0).U32(0).U32(0).Text("abcd");
  ByteWriter overstated;
  // Declares 9 bytes but holds 3. The header's 7 still equals the 4 + 3 bytes present, so the
  // damage lies in the segment alone.
  overstated.U16(9).U16(0).U32(0).U32(0).Text("efg");
  const CdStream texts{TextRecord("hello"), TextRecord("world")};
  Bytes cut = texts.Records();
  // The cut falls inside the second text record and leaves the first one whole.
  cut.resize(cut.size() - 3);
  Bytes zero_length = texts.Records();
  // Puts a bare text header, signature 0xFF85 with a length word of 0, between the two records. A
  // scan that advanced by that length would stay where it is.
  zero_length.insert(zero_length.begin() + Bytes::difference_type(texts.OffsetOf(1)), {0x85, 0xFF, 0, 0});
  const Bytes resource_value =
      CdStream{Record(97, header.bytes(), testsupport::HeaderForm::Long),
               Record(96, whole.bytes(), testsupport::HeaderForm::Long),
               Record(96, overstated.bytes(), testsupport::HeaderForm::Long)}
          .Records();
  const struct {
    const char* what;
    Bytes value;
    uint16_t mode;
  } cases[] = {
      {"a record cut by the item's end", cut, kExtractText},
      {"a header of no length", zero_length, kExtractText},
      {"a segment declaring more than it holds", resource_value, kExtractFileResource},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItemSpec item;
    item.name = "Body";
    item.type = plat::TYPE_COMPOSITE;
    item.value = c.value;
    UseNote({item});
    plat::STATUS status = 0;
    // Only the status is checked; what text comes back with the damage is left open.
    Extract(0, c.mode, 0, 0, &status);
    EXPECT_EQ(status, kStatusBadStructure);
  }
}

TEST_F(ExtractText, WrongTypesAndMissingItems) {
  UseNote({testsupport::TextItem("Body", "text")});
  plat::STATUS status = 0;
  // An item of the wrong type is an error, whereas a missing item further down gives status 0;
  // both leave the buffer null.
  EXPECT_EQ(Extract(0, kExtractText, 0, 0, &status), "<none>");
  EXPECT_EQ(status, kStatusBadInput);
  UseNote({testsupport::TextItem("Other", "text")});
  EXPECT_EQ(Extract(0, kExtractText, 0, 0, &status), "<none>");
  EXPECT_EQ(status, 0);
  // The note has no "Body", which gave status 0 just above, so this status comes from the null
  // pointers.
  EXPECT_EQ(ExtractItemText(note_, "Body", nullptr, nullptr, 0, 0, 0, 0), kStatusOutOfMemory);
}

}  // namespace
}  // namespace recordstore
