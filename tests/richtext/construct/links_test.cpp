// Links: document links from the chunk's link slots, URL links, and links
// to documents of the lookup database.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "session/client_preference.h"
#include "session/messages.h"
#include "tests/richtext/construct/construct_fixture.h"
#include "richtext/model/action_context.h"

namespace constructtest {
namespace {

// Record signatures compared in the tests below. kBegin and kEnd stand as a pair around other
// records, and a kText record carries its font ID at byte 4 and its characters from byte 8.
constexpr uint16_t kBegin = 221, kEnd = 222, kText = 0xFF85;
constexpr const char* kReplica = "0123456789ABCDEF";
// The eight-digit groups of the view and the note differ from one another, so a test can tell
// which group landed at which offset of the link record.
constexpr const char* kView = "00000001000000020000000300000004";
constexpr const char* kNote = "A0000001B0000002C0000003D0000004";

// The message handler is a plain function with no argument for its owner, so the running fixture's
// list is reached through this pointer. SetUp points it at messages_ and TearDown clears it. While
// it is null, Capture drops the text and still reports success.
std::vector<std::string>* g_messages = nullptr;
[[nodiscard]] plat::STATUS Capture(const char* text, uint16_t) {
  if (g_messages) g_messages->push_back(text);
  return 0;
}

// The texts after the NOTELINK of a link record, split at their zeros.
std::vector<std::string> LinkTexts(const Bytes& record) {
  std::vector<std::string> texts;
  std::string current;
  // The texts start at byte 44: 4 bytes of signature and length, 8 of the replica ID and 32 of
  // view and note. The loop stops at the length held in the record rather than at the vector's
  // size, so a padding byte is not read as one more empty text.
  for (size_t i = 44; i < Word(record, 2); ++i) {
    if (record[i] == 0) {
      texts.push_back(current);
      current.clear();
    } else {
      current += char(record[i]);
    }
  }
  // Each zero closes a text, even an empty one, so a zero straight after another gives "".
  // Characters after the last zero are kept as a text of their own, while an ending zero adds
  // nothing further.
  if (!current.empty()) texts.push_back(current);
  return texts;
}

class Links : public ConstructTest {
 protected:
  void SetUp() override {
    // The base fixture comes first because the tests rely on the session, chunk and item that it
    // prepares.
    ConstructTest::SetUp();
    g_messages = &messages_;
    plat::SetHostMessageHandler(Capture);
  }
  void TearDown() override {
    plat::SetHostMessageHandler(nullptr);
    g_messages = nullptr;
    // Tests change these session settings. GlobalProperties may point into a string local to the
    // test body, which is gone by now, so the pointer is dropped here.
    SetMessageSuppression(&session_, 0);
    session_.Globals->GlobalProperties = nullptr;
  }
  // CreateNotesLink into a writer of its own, with the slots lent.
  std::vector<Bytes> NotesLink(uint16_t kind, const std::vector<const char*>& slots, const char* text,
                               uint16_t length, plat::STATUS* status, int32_t wrap = 0) {
    // Kind 1 asks for the link record alone and kind 3 for a hotspot with text. The kind is not
    // put back afterwards, because a test reads it to see that the call turned it into 4, a URL
    // link.
    chunk_->LinkKind = kind;
    // All six slots are set on each call: those past the end of the list become null, so nothing
    // from an earlier call is taken for a view, note or anchor.
    for (int i = 0; i < 6; ++i)
      chunk_->EventRetString[i] = i < int(slots.size()) ? const_cast<char*>(slots[size_t(i)]) : nullptr;
    std::vector<Bytes> written =
        Direct([&](rtaction_info* c) { return CreateNotesLink(text, length, c, 0, wrap); }, status);
    // The slots only borrow the caller's strings, so they are emptied before those strings can go
    // away.
    for (char*& slot : chunk_->EventRetString) slot = nullptr;
    return written;
  }
  std::vector<std::string> messages_;
};

// With no visible text there is no hotspot and no text run, just the link record between its begin
// and end. The begin record repeats the signature of what it encloses at byte 4.
TEST_F(Links, ADocumentLinkWithoutTextIsTheLinkRecordAlone) {
  ASSERT_EQ(AppendLink(nullptr, {kReplica}), 0);
  const std::vector<Bytes> added = Added();
  ASSERT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFF92, kEnd}));
  EXPECT_EQ(Word(added[0], 4), 0xFF92);
  const Bytes& link = added[1];
  // The replica ID is stored with its halves swapped: the last eight digits of the text, 89ABCDEF,
  // come first at byte 4, and 01234567 follows at byte 8.
  EXPECT_EQ(Dword(link, 4), 0x89ABCDEFu);
  EXPECT_EQ(Dword(link, 8), 0x01234567u);
  // View and note were not given, so their 32 bytes stay zero.
  EXPECT_EQ(Bytes(link.begin() + 12, link.begin() + 44), Bytes(32, 0));
  // 44 fixed bytes, the 21 characters of the default comment, its zero and the zero of an empty
  // server text: 44 + 21 + 2 = 67.
  EXPECT_EQ(Word(link, 2), 46 + 21);
  EXPECT_EQ(LinkTexts(link), (std::vector<std::string>{"Click here to view...", ""}));
  // The link also leaves a trace in the session: which parts it named, as 'Y' or 'N' marks, and
  // the values it used, here the replica and the default comment.
  const DoclinkChange& change = session_.Globals->doclink_change;
  EXPECT_EQ(change.new_marks[kDoclinkReplica], 'Y');
  EXPECT_EQ(change.new_marks[kDoclinkView], 'N');
  EXPECT_EQ(change.new_replica.Innards[0], 0x89ABCDEFu);
  EXPECT_STREQ(change.new_comment, "Click here to view...");
}

// The full form of a document link. The hotspot opens with its resource and begin records, the
// link record follows in its own pair, and the visible text comes last. The same comment, server
// and anchor are stored in both the resource and the link record, but in different orders.
TEST_F(Links, ADocumentLinkWithTextIsAHotspot) {
  plat::STATUS status = 0;
  const std::vector<Bytes> written =
      NotesLink(3, {kReplica, kView, kNote, "Go there", "CN=Srv/O=Org", "top"}, "Visible", 0, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Signatures(written),
            (std::vector<uint16_t>{kBegin, 0xFF7E, 0xFFF6, 0xFFAD, kBegin, 0xFF92, kEnd, kText}));
  EXPECT_EQ(Word(written[1], 4), 32);
  // The resource record counts its texts in words 12 (anchor, 3), 14 (server, 12) and 16 (comment,
  // 8). From byte 26 it holds the server, the comment, 40 bytes for the link's IDs and then the
  // anchor, so the anchor starts at 26 + 20 + 40 = 86 and the record is 89 bytes long.
  const Bytes& resource = written[2];
  EXPECT_EQ(Dword(resource, 4), 0x02u);
  EXPECT_EQ(Word(resource, 8), 2);
  EXPECT_EQ(Word(resource, 10), 1);
  EXPECT_EQ(Word(resource, 12), 3);
  EXPECT_EQ(Word(resource, 14), 12);
  EXPECT_EQ(Word(resource, 16), 8);
  EXPECT_EQ(Word(resource, 2), 26 + 12 + 8 + 40 + 3);
  EXPECT_EQ(Text(resource, 26, 20), "CN=Srv/O=OrgGo there");
  EXPECT_EQ(Text(resource, 26 + 20 + 40, 3), "top");
  const Bytes& begin = written[3];
  EXPECT_EQ(Word(begin, 4), 11);
  EXPECT_EQ(Dword(begin, 6), 0x08u);
  // The data is the comment with its closing zero, 8 + 1 = 9 bytes. It follows 12 fixed bytes,
  // which makes the record 21 long.
  EXPECT_EQ(Word(begin, 10), 9);
  EXPECT_EQ(Word(begin, 2), 8 + 13);
  const Bytes& link = written[5];
  // View and note IDs swap their halves just as the replica does: the second group of digits is
  // stored before the first, so kView gives 2 and then 1.
  EXPECT_EQ(Dword(link, 12), 2u);
  EXPECT_EQ(Dword(link, 16), 1u);
  EXPECT_EQ(Dword(link, 28), 0xB0000002u);
  EXPECT_EQ(Dword(link, 32), 0xA0000001u);
  // Here the comment comes before the server, the reverse of the resource record.
  EXPECT_EQ(LinkTexts(link), (std::vector<std::string>{"Go there", "CN=Srv/O=Org", "top"}));
  EXPECT_EQ(Text(written[7], 8, 7), "Visible");
  // The hyperlink font: blue and underlined.
  EXPECT_EQ((Dword(written[7], 4) >> 8) & 0x04, 0x04u);
}

// A bad slot costs only itself and what depends on it, and the link is still written. A view of 31
// digits is dropped while the note and its anchor stay. An empty view takes the note and the
// anchor with it, though kNote is whole. A note of three digits also loses the anchor. A server
// text starting with "*none*" is stored as empty, whereas "*NONE" without the second star is kept
// as a name.
TEST_F(Links, SlotsThatDoNotFitAreLeftOut) {
  const std::string view31(31, '1');
  const struct {
    std::vector<const char*> slots;
    bool view;
    bool note;
    std::vector<std::string> texts;
  } cases[] = {
      {{kReplica, view31.c_str(), kNote, "", "", "a1"}, false, true, {"Click here to view...", "", "a1"}},
      {{kReplica, "", kNote, "", "*none*Server", "a1"}, false, false, {"Click here to view...", ""}},
      {{kReplica, kView, "123", "c", "*NONE", "a1"}, true, false, {"c", "*NONE"}},
  };
  for (const auto& c : cases) {
    plat::STATUS status = 0;
    const std::vector<Bytes> written = NotesLink(1, c.slots, nullptr, 0, &status);
    ASSERT_EQ(status, 0);
    const Bytes* link = First(written, 0xFF92);
    ASSERT_NE(link, nullptr);
    // Bytes 12 and 28 hold the second digit groups of view and note, 2 and B0000002 here, so a
    // nonzero value shows that the ID was written.
    EXPECT_EQ(Dword(*link, 12) != 0, c.view);
    EXPECT_EQ(Dword(*link, 28) != 0, c.note);
    EXPECT_EQ(LinkTexts(*link), c.texts);
  }
}

// Links written one after another in one operation: the link text's font
// follows the item's hyperlink font, its faces and the client preference
// as they are when each link is written, as in an operation of its own.
TEST_F(Links, EachLinkTextTakesTheHyperlinkFontAsItIsThen) {
  // The item borrows this array, so the second case can change the specification without changing
  // its address. A font remembered by pointer alone would then be out of date.
  char spec[64] = "Green +Bold Georgia";
  char* const own_font = item_->HyperlinkFont;
  item_->HyperlinkFont = spec;
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"the same text", [] {}},
      {"another text in the same place", [&] { std::strcpy(spec, "Red +Italic 14pt"); }},
      {"a face the text names joins the table",
       [&] {
         rtbackend_info* backend = item_->Backend;
         // The specification names Georgia, which can take effect only once the backend's table
         // knows the face. The entry is filled in before the count takes it in.
         backend->FaceTable[backend->FaceCount] = {42, 0, "Georgia"};
         ++backend->FaceCount;
       }},
      {"the client preference", [&] { SetClientPreference(&session_, 0); }},
  };
  // A document link with text, written into the context.
  auto write_link = [&](rtaction_info* context) {
    chunk_->LinkKind = 3;
    const char* slots[6] = {kReplica, kView, kNote, "Go there", "", ""};
    for (int i = 0; i < 6; ++i) chunk_->EventRetString[i] = const_cast<char*>(slots[i]);
    const plat::STATUS s = CreateNotesLink("Visible", 0, context, 0, 0);
    for (char*& slot : chunk_->EventRetString) slot = nullptr;
    return s;
  };
  // The font IDs of the text runs written.
  auto text_fonts = [](const std::vector<Bytes>& written) {
    std::vector<uint32_t> fonts;
    for (const Bytes& record : written)
      if (Word(record, 0) == kText) fonts.push_back(Dword(record, 4));
    return fonts;
  };
  // Each case writes two links in one operation with the change between them, then one link in an
  // operation of its own under the changed state. The second link must have the same font ID as
  // the lone one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every round starts from the same specification and preference, because the change of the
    // round before is still in force.
    std::strcpy(spec, "Green +Bold Georgia");
    SetClientPreference(&session_, 1);
    const uint16_t faces = item_->Backend->FaceCount;
    plat::STATUS status = 0;
    const std::vector<uint32_t> both = text_fonts(Direct(
        [&](rtaction_info* context) {
          if (plat::STATUS s = write_link(context)) return s;
          c.change();
          return write_link(context);
        },
        &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(both.size(), 2u);
    const std::vector<uint32_t> alone = text_fonts(Direct(write_link, &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(both[1], alone[0]);
    // Equality with the lone link would also hold if a change had no effect on fonts, so each real
    // change must move the font away from that of the first link.
    if (std::strcmp(c.what, "the same text") != 0) {
      EXPECT_NE(both[1], both[0]);
    }
    // Lowering the count takes Georgia out of the table again; the entry left beyond the count no
    // longer belongs to it.
    item_->Backend->FaceCount = faces;
  }
  SetClientPreference(&session_, 1);
  // spec ends with this test, so the item gets its own pointer back.
  item_->HyperlinkFont = own_font;
}

// A replica ID has 16 digits. With 15 the link is bad input, and with an empty target it is a bad
// argument. A web address under kind 3 is accepted, although it too has 15 characters: the call
// changes the kind to 4 and writes a URL hotspot.
TEST_F(Links, TargetsThatAreNotReplicaIdsAreRefusedOrBecomeUrlLinks) {
  plat::STATUS status = 0;
  EXPECT_TRUE(NotesLink(1, {"0123456789ABCDE"}, nullptr, 0, &status).empty());
  EXPECT_EQ(status, kStatusBadInput);
  EXPECT_TRUE(NotesLink(1, {""}, nullptr, 0, &status).empty());
  EXPECT_EQ(status, kStatusBadArgument);
  const std::vector<Bytes> written = NotesLink(3, {"www.example.com"}, "Example", 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(chunk_->LinkKind, 4);
  // The size is tested first so that a short result fails the comparison instead of reading past
  // the end.
  EXPECT_EQ(Signatures(written).size() > 3 ? Signatures(written)[3] : 0, 0xFFAD);
  EXPECT_EQ(Dword(*First(written, 0xFFAD), 6), 0x1008u);
  // Through the action: the link kind of a target of 15 characters.
  const std::vector<Bytes> before = StoredRecords();
  // The same target sent through the action must leave the stored item exactly as it was.
  EXPECT_EQ(AppendLink(nullptr, {"0123456789ABCDE"}), kStatusBadInput);
  EXPECT_EQ(StoredRecords(), before);
}

// A document link of a kind that is neither with text nor alone is refused
// and writes nothing; wrapped around records already there, its kind does
// not matter.
TEST_F(Links, ALinkKindThatNamesNoLinkIsRefusedUnlessItWraps) {
  for (uint16_t kind : {0, 2, 5}) {
    SCOPED_TRACE(kind);
    plat::STATUS status = 0;
    EXPECT_TRUE(NotesLink(kind, {kReplica}, "Visible", 0, &status).empty());
    EXPECT_EQ(status, kStatusBadArgument);
    // With wrap set, only the opening records are written. "Visible" gives no text run, because
    // the records already there are what the link shows, and the hotspot's end is left to be
    // placed after them.
    const std::vector<Bytes> wrapped = NotesLink(kind, {kReplica}, "Visible", 0, &status, 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Signatures(wrapped), (std::vector<uint16_t>{kBegin, 0xFF7E, 0xFFF6, 0xFFAD, kBegin, 0xFF92, kEnd}));
  }
}

// The context numbers limit comment, server and anchor. A limit of 3 cuts "Comment" to "Com",
// while 0 and 99 both give the whole text, and the call writes the real length, 6, back into the
// context. NotesLink is not used here because these numbers must be set on the context before the
// call.
TEST_F(Links, TheLengthsOfTheRequestLimitTheTexts) {
  plat::STATUS status = 0;
  const std::vector<Bytes> written = Direct(
      [&](rtaction_info* c) {
        chunk_->LinkKind = 3;
        const char* slots[6] = {kReplica, kView, kNote, "Comment", "Server", "Anchor"};
        for (int i = 0; i < 6; ++i) chunk_->EventRetString[i] = const_cast<char*>(slots[i]);
        c->number2 = 3;
        c->number3 = 0;
        c->number4 = 99;
        const plat::STATUS s = CreateNotesLink("Whole text", 0, c, 0, 0);
        EXPECT_EQ(c->number3, 6);
        EXPECT_EQ(c->number4, 6);
        for (char*& slot : chunk_->EventRetString) slot = nullptr;
        return s;
      },
      &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(LinkTexts(*First(written, 0xFF92)), (std::vector<std::string>{"Com", "Server", "Anchor"}));
  EXPECT_EQ(Text(*First(written, kText), 8, 10), "Whole text");
}

// Texts past a 4,096-byte work area are written whole; texts that cannot
// fit their records are refused, and the item keeps what it had.
TEST_F(Links, LongTextsAreWrittenWholeOrRefused) {
  const std::string comment(5000, 'c');
  ASSERT_EQ(AppendLink("Go", {kReplica, kView, kNote, comment.c_str()}), 0);
  const std::vector<Bytes> document = Added();
  ASSERT_NE(First(document, 0xFF92), nullptr);
  EXPECT_EQ(LinkTexts(*First(document, 0xFF92)).front(), comment);
  // Server and anchor are empty, so the length is 26 fixed bytes, the 5,000 of the comment and 40
  // for the IDs: 5,066.
  EXPECT_EQ(Word(*First(document, 0xFFF6), 2), 26 + comment.size() + 40);

  // A fresh body, so that the URL link is measured apart from the document link added before.
  UseBody({"Body text"});
  const std::string url = "http://x.org/" + std::string(5000, 'p');
  ASSERT_EQ(AppendLink("Site", {url.c_str()}), 0);
  const std::vector<Bytes> web = Added();
  ASSERT_NE(First(web, 0xFFF6), nullptr);
  // A URL resource has its text directly at byte 26 and its length in word 12: 13 + 5,000 = 5,013
  // characters.
  EXPECT_EQ(Word(*First(web, 0xFFF6), 12), url.size());
  EXPECT_EQ(Text(*First(web, 0xFFF6), 26, url.size()), url);

  // These sizes lie below what a 16-bit length can count: a resource with this comment would need
  // 26 + 64,400 + 40 = 64,466 bytes. The refusal therefore sets in before the length word itself
  // would overflow.
  const std::string huge(64400, 'h');
  const std::string huge_url = "http://x.org/" + huge;
  const std::string shown(64380, 't');  // written last, after the link's hotspot and records
  const struct {
    const char* name;
    const char* text;
    std::vector<const char*> slots;
  } refused[] = {
      {"comment", "Go", {kReplica, kView, kNote, huge.c_str()}},
      {"anchor", "Go", {kReplica, kView, kNote, "c", "", huge.c_str()}},
      {"url", "Site", {huge_url.c_str()}},
      {"visible text", shown.c_str(), {kReplica}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    UseBody({"Body text"});
    // Taken anew after each UseBody, so every case is compared with its own starting point. The
    // visible text matters most here: records that come before it must not remain in the item when
    // it is refused.
    const std::vector<Bytes> before = StoredRecords();
    EXPECT_EQ(AppendLink(r.text, r.slots), kStatusBadInput);
    EXPECT_EQ(StoredRecords(), before);
  }
}

// Making the chunk a link: the link's hotspot and records before the
// target's own records, the hotspot's end after them.
TEST_F(Links, MakeLinkWrapsTheTarget) {
  const struct {
    const char* target;
    uint16_t kind;
    std::vector<uint16_t> link;  // the records before the target's own
  } cases[] = {
      {kReplica, 3, {kBegin, 0xFF7E, 0xFFF6, 0xFFAD, kBegin, 0xFF92, kEnd}},
      {"http://x.org/", 4, {kBegin, 0xFF7E, 0xFFF6, 0xFFAD}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    UseBody({"Body text"});
    const std::vector<Bytes> before = StoredRecords();
    // The action takes its target from the chunk, not from its arguments, so kind and first slot
    // are set beforehand and the borrowed slot is cleared right after.
    chunk_->LinkKind = c.kind;
    chunk_->EventRetString[0] = const_cast<char*>(c.target);
    chunk_->AlterRichText(kActionMakeLink, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    chunk_->EventRetString[0] = nullptr;
    ASSERT_EQ(chunk_->Status, 0);
    // The target is the whole body: its records stand between the link's
    // own and the hotspot's end, unchanged.
    const std::vector<Bytes> after = StoredRecords();
    // Two records close the hotspot, so a document link adds 7 + 2 = 9 records and a URL link 4 +
    // 2 = 6.
    ASSERT_EQ(after.size(), before.size() + c.link.size() + 2);
    const std::vector<uint16_t> signatures = Signatures(after);
    EXPECT_EQ(std::vector<uint16_t>(signatures.begin(), signatures.begin() + long(c.link.size())), c.link);
    EXPECT_EQ(std::vector<Bytes>(after.begin() + long(c.link.size()), after.end() - 2), before);
    EXPECT_EQ(Sig(after[after.size() - 2]), 174);
    EXPECT_EQ(Sig(after.back()), kEnd);
  }
}

// HTML attributes longer together than a scratch text are kept whole: the
// record is as long as its texts.
TEST_F(Links, UrlLinksKeepLongHtmlAttributes) {
  const std::string style(2100, 's'), title(2100, 't');
  const std::string options = "HTMLStyle='" + style + "' HTMLTitle='" + title + "' HTMLID=i";
  session_.Globals->GlobalProperties = options.c_str();
  // Starting from a nonzero status means that the check below passes only if the operation really
  // stores success.
  plat::STATUS status = 1;
  const std::vector<Bytes> written = Direct(
      [](rtaction_info* c) { return CreateURLLinkRun("Site", 0, "http://x.org/", 0, c, 0); }, &status);
  ASSERT_EQ(status, 0);
  const Bytes* attributes = First(written, 0xFF7A);
  ASSERT_NE(attributes, nullptr);
  // The length counts 26 fixed bytes and the three texts, 4,227 in all. That is odd, so the stored
  // record has one padding byte more than its length says.
  ASSERT_EQ(Word(*attributes, 2), 26 + 1 + 2100 + 2100);
  EXPECT_EQ(attributes->size(), size_t(26 + 1 + 2100 + 2100 + 1));
  EXPECT_EQ(Word(*attributes, 4), 1);
  EXPECT_EQ(Word(*attributes, 8), 2100);
  EXPECT_EQ(Word(*attributes, 10), 2100);
  // The texts stand without separators and are told apart by the length words alone: the ID at 26,
  // the style at 27 and the title at 27 + 2,100 = 2,127.
  EXPECT_EQ(Text(*attributes, 26, 1) + Text(*attributes, 27, 2100) + Text(*attributes, 2127, 2100),
            "i" + style + title);
}

// The target from the options becomes a record of its own after the visible text, with its length
// in word 4 and its characters from byte 12.
TEST_F(Links, UrlLinksCarryTheTargetOfTheOptions) {
  session_.Globals->GlobalProperties = "Target=_blank";
  plat::STATUS status = 0;
  const std::vector<Bytes> written = Direct(
      [](rtaction_info* c) { return CreateURLLinkRun("Site", 0, "http://x.org/", 0, c, 0); }, &status);
  ASSERT_EQ(status, 0);
  const std::vector<uint16_t> signatures = Signatures(written);
  ASSERT_GE(signatures.size(), 5u);
  EXPECT_EQ(std::vector<uint16_t>(signatures.begin(), signatures.begin() + 4),
            (std::vector<uint16_t>{kBegin, 0xFF7E, 0xFFF6, 0xFFAD}));
  EXPECT_EQ(signatures.back(), 0xFFF2);
  const Bytes& resource = written[2];
  EXPECT_EQ(Word(resource, 8), 1);
  EXPECT_EQ(Dword(resource, 4), 0u);
  EXPECT_EQ(Word(resource, 12), 13);
  EXPECT_EQ(Text(resource, 26, 13), "http://x.org/");
  const Bytes& begin = written[3];
  EXPECT_EQ(Word(begin, 2), 13 + 15);
  // The 13 characters of the URL and one byte more for the closing zero.
  EXPECT_EQ(Word(begin, 10), 14);
  EXPECT_EQ(Text(written.back(), 12, 6), "_blank");
  EXPECT_EQ(Word(written.back(), 4), 6);
}

// A named colour fits in the font ID of the text run, but an RGB value needs a record of its own.
// The run and the colour record are therefore enclosed in a further begin and end pair, with the
// three colour bytes at 4, 5 and 6 in the order written.
TEST_F(Links, UrlLinkTextOfAnRgbColourIsAColouredGroup) {
  item_->URLFont = strdup("#102030 +Underline");
  plat::STATUS status = 0;
  const std::vector<Bytes> written =
      Direct([](rtaction_info* c) { return CreateURLLinkRun("Site", 4, "u:x", 3, c, 0); }, &status);
  ASSERT_EQ(status, 0);
  const std::vector<uint16_t> signatures = Signatures(written);
  ASSERT_GT(signatures.size(), 4u);
  // The first four records are the hotspot's opening, the same as for other URL links, so the
  // comparison starts after them.
  EXPECT_EQ(std::vector<uint16_t>(signatures.begin() + 4, signatures.end()),
            (std::vector<uint16_t>{kBegin, kText, 210, kEnd}));
  const Bytes* colour = First(written, 210);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ((*colour)[4], 0x10);
  EXPECT_EQ((*colour)[5], 0x20);
  EXPECT_EQ((*colour)[6], 0x30);
}

class HypertextLinks : public Links {
 protected:
  void SetUp() override {
    Links::SetUp();
    SessionGlobals* g = session_.Globals;
    // These globals describe the database and view that the link points into. Only two fields of
    // the view's ID are set, to different values, so the tests can see each arrive at its own
    // offset: 0x11 at byte 12 and 0x22 at byte 24.
    g->lookup_db = db_.handle();
    const uint8_t replica[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(g->lookup_replica, replica, 8);
    g->lookup_view_oid.File.Innards[0] = 0x11;
    g->lookup_view_oid.Note.Innards[1] = 0x22;
  }
  std::vector<Bytes> Link(const char* text, const char* alternate, const char* options, const char* text2,
                          plat::STATUS* status) {
    return Direct(
        [&](rtaction_info* c) {
          // The third replacement text has no parameter of its own; the call reads it from the
          // context, where "$3" in the options finds it.
          c->text2 = const_cast<char*>(text2);
          return CreateHypertextLink(text, alternate, note_id_, options, c);
        },
        status);
  }
};

// Without options the link is reduced to the hotspot begin, the link record, the text and the
// hotspot end, with no resource record and no enclosing pair. The visible text also serves as the
// link's comment when no alternate is given.
TEST_F(HypertextLinks, WithoutOptionsTheLinkHasNoFrame) {
  SetMessageSuppression(&session_, 0);
  plat::STATUS status = 0;
  const std::vector<Bytes> written = Link("Apples", nullptr, nullptr, nullptr, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Signatures(written), (std::vector<uint16_t>{0xFFAD, 0xFF92, kText, 174}));
  // The explicit count of 7 keeps the zero in the expected string; built from the literal alone,
  // it would end at "Apples".
  EXPECT_EQ(Text(written[0], 12, 7), std::string("Apples\0", 7));
  const Bytes& link = written[1];
  // The replica is copied byte for byte from the globals, unlike a textual ID, whose halves are
  // swapped while it is read.
  EXPECT_EQ(Bytes(link.begin() + 4, link.begin() + 12), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Dword(link, 12), 0x11u);
  EXPECT_EQ(Dword(link, 24), 0x22u);
  plat::ORIGINATORID oid{};
  // The note part of the link has to come from the note's own header, so the expected value is
  // read there rather than written out.
  ASSERT_EQ(plat::NoteGetHeader(note_, plat::NOTE_OID, &oid), 0);
  EXPECT_EQ(Dword(link, 28), oid.File.Innards[0]);
  EXPECT_EQ(LinkTexts(link), (std::vector<std::string>{"Apples", ""}));
  EXPECT_EQ(messages_, (std::vector<std::string>{"Adding hypertext link to Apples..."}));
}

// In the options "$1" stands for the visible text, "$2" for the alternate and "$3" for text2. The
// class 'WikiLink$3' therefore becomes "WikiLinktech", 12 characters, and the title "Tech", 4.
TEST_F(HypertextLinks, OptionsGiveTheAnchorAndAttributes) {
  plat::STATUS status = 0;
  const std::vector<Bytes> written =
      Link("Tech", "Alt", "Class='WikiLink$3' Title='$1' Anchor='part2'", "tech", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Signatures(written),
            (std::vector<uint16_t>{kBegin, 0xFF7E, 0xFFF6, 0xFFAD, 0xFF92, kText, 0xFF7A, 174, kEnd}));
  const Bytes& resource = written[2];
  // 26 fixed bytes and 40 for the IDs make 66, followed by the comment "Alt" and the anchor
  // "part2": 74 in all.
  EXPECT_EQ(Word(resource, 2), 66 + 3 + 5);
  EXPECT_EQ(Word(resource, 14), 0);
  EXPECT_EQ(Word(resource, 16), 3);
  const Bytes& link = written[4];
  EXPECT_EQ(LinkTexts(link), (std::vector<std::string>{"Alt", "", "part2"}));
  // LinkTexts returns "part2" with or without a zero after it, so the closing zero is checked by
  // itself.
  EXPECT_EQ(link.back(), 0);
  const Bytes& attributes = written[6];
  EXPECT_EQ(Word(attributes, 6), 12);
  EXPECT_EQ(Word(attributes, 10), 4);
  EXPECT_EQ(Text(attributes, 26, 16), "WikiLinktechTech");
  // Title "$2" is the alternate text; a class without a suffix is plain.
  const std::vector<Bytes> second = Link("Tech", nullptr, "Class=WikiLink$3 Title=$2", nullptr, &status);
  const Bytes* plain = First(second, 0xFF7A);
  ASSERT_NE(plain, nullptr);
  // Neither text2 nor an alternate was given: "$3" becomes nothing and the title disappears, which
  // leaves the 8 characters of the class.
  EXPECT_EQ(Word(*plain, 2), 26 + 8);
  EXPECT_EQ(Text(*plain, 26, 8), "WikiLink");
}

// Suppression silences only the message; the link itself still succeeds. A note ID that the
// database does not hold gives an error and no records, so no half-built link remains.
TEST_F(HypertextLinks, QuietWhenMessagesAreSuppressedAndFailsForAMissingNote) {
  SetMessageSuppression(&session_, 1);
  plat::STATUS status = 0;
  Link("Quiet", nullptr, nullptr, nullptr, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(messages_.empty());
  const std::vector<Bytes> none = Direct(
      [](rtaction_info* c) { return CreateHypertextLink("x", nullptr, 0x7FFF0, nullptr, c); }, &status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace constructtest
