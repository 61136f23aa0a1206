// A collection's documents read one at a time, its number properties and
// its host events.
#include <string>
#include <vector>

#include "format/statuses.h"
#include "session/notes_lookup.h"
#include "tests/collection/collection_fixture.h"

namespace {

using namespace collection_test;
using testsupport::TestDatabase;

// Checks how a collection hands out its documents one at a time, how it stores number properties,
// and how it raises host events. The reading tests fill a database, load it into the collection,
// then ask for documents by UNID text; each document found comes back as a JSON text that the
// caller must delete[]. The database has to exist before the collection adds from it by name. The
// event handlers are plain functions with no state of their own, so they leave what they received
// in globals that the tests read after each raise.
class Navigation : public CollectionFixture {
 protected:
  // The ASSERT leaves only this helper when it fails; the calling test runs on.
  void FillThree() {
    db_ = std::make_unique<TestDatabase>("nav.nsf");
    AddDocuments(db_->handle(), 3);
    ASSERT_EQ(C()->AddByFormula("", "nav.nsf", "SELECT @All", ""), 3u);
  }
  // The returned std::string copies the characters, so the local buffer may end with the call.
  std::string UnidText(kavel_collection* node) {
    char text[kUNIDTextSize];
    return FormatUNID(&node->key.note_unid, text);
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(Navigation, NullAnswers) {
  // Asked before FillThree, so these two lines cover a collection with no nodes at all.
  EXPECT_EQ(C()->GetFirstDoc(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(C()->GetDocByUNID("00000000000000000000000000000001", nullptr, nullptr, 0), nullptr);
  FillThree();
  // Four ways to miss besides null: a placeholder word, an empty text, a text that is no UNID, and
  // a well-formed UNID that no document here has.
  const char* absent[] = {"*NONE*", "", "xyz", "00000000000000000000000000000001", nullptr};
  for (const char* text : absent) {
    EXPECT_EQ(C()->GetDocByUNID(text, nullptr, nullptr, 0), nullptr) << (text ? text : "null");
    EXPECT_EQ(C()->GetNextDoc(text, nullptr, nullptr, 0), nullptr) << (text ? text : "null");
  }
  // The UNID is found this time, but the last node has no successor, so the answer is null as
  // well.
  EXPECT_EQ(C()->GetNextDoc(UnidText(C()->LastNode).c_str(), nullptr, nullptr, 0), nullptr);
}

TEST_F(Navigation, DocumentsAreFoundByTheirUnidText) {
  FillThree();
  // Only the first two nodes are tried, since GetNextDoc needs a node after the one named.
  for (kavel_collection* node : {C()->FirstNode, C()->FirstNode->next}) {
    char* text = C()->GetNextDoc(UnidText(node).c_str(), "Subject", "", 0);
    ASSERT_NE(text, nullptr);
    delete[] text;
  }
  // A JSON object with an "@unid" member is accepted in place of the bare UNID text.
  const std::string json = "{\"@unid\":\"" + UnidText(C()->LastNode) + "\"}";
  char* by_json = C()->GetDocByUNID(json.c_str(), nullptr, nullptr, 0);
  EXPECT_NE(by_json, nullptr);
  delete[] by_json;
  char* first = C()->GetFirstDoc(nullptr, "x=1", 0);
  EXPECT_NE(first, nullptr);
  delete[] first;
}

// A collection read from a view holds its documents in one node whose
// current entry moves as the collection is walked: each Get answers the
// document asked for, and the next one is the view's next.
TEST_F(Navigation, ViewBackedCollectionIsReadInViewOrder) {
  db_ = std::make_unique<TestDatabase>("nav.nsf");
  const auto ids = AddDocuments(db_->handle(), 3);
  AddSubjectView(db_->handle(), "All");
  // With this option the call still answers 3, the number of documents, though they all sit behind
  // a single node.
  ASSERT_EQ(C()->AddByView("", "nav.nsf", "All", nullptr, "LateBinding=Yes"), 3u);
  ASSERT_TRUE(C()->FirstNode->IsViewBacked());
  // The UNIDs come from the database, because the one view-backed node cannot supply a key for
  // each document.
  std::vector<std::string> unids;
  for (plat::NOTEID id : ids) {
    char text[kUNIDTextSize];
    const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), id);
    unids.push_back(FormatUNID(&unid, text));
  }
  // Takes over the JSON and frees it after copying. The value starts 11 characters after the
  // match, the length of "Subject":" with its quotes and colon, and runs to the next quote. A text
  // without the item is returned whole, so a failed comparison shows it.
  const auto subject_of = [](char* json) {
    const std::string text = json ? json : "(null)";
    delete[] json;
    const size_t at = text.find("\"Subject\":\"");
    return at == std::string::npos ? text : text.substr(at + 11, text.find('"', at + 11) - at - 11);
  };
  EXPECT_EQ(subject_of(C()->GetFirstDoc("Subject", "", 0)), "Document 0");
  EXPECT_EQ(subject_of(C()->GetNextDoc(unids[0].c_str(), "Subject", "", 0)), "Document 1");
  EXPECT_EQ(subject_of(C()->GetNextDoc(unids[1].c_str(), "Subject", "", 0)), "Document 2");
  EXPECT_EQ(C()->GetNextDoc(unids[2].c_str(), "Subject", "", 0), nullptr);
  // The walk has just run off the end; asking for the middle document and then the first shows
  // that the current entry can also move backwards.
  EXPECT_EQ(subject_of(C()->GetDocByUNID(unids[1].c_str(), "Subject", "", 0)), "Document 1");
  EXPECT_EQ(subject_of(C()->GetFirstDoc("Subject", "", 0)), "Document 0");
}

// A document whose JSON does not fit the block is not handed out cut off:
// the Get method answers null and the collection's status word says why,
// and later calls are served as before.
TEST_F(Navigation, DocumentTooLargeForTheBlockIsRefused) {
  db_ = std::make_unique<TestDatabase>("nav.nsf");
  std::vector<std::pair<std::string, std::string>> items = {{"Form", "Memo"}};
  std::string all;
  // Twenty items of 4000 characters make 80,000 characters of values, while `all` becomes the item
  // list "F0,F1,...,F19" that requests them together.
  for (int i = 0; i < 20; ++i) {
    items.push_back({"F" + std::to_string(i), std::string(4000, 'x')});
    all += (i ? "," : "") + items.back().first;
  }
  test_views::AddTextDocument(db_->handle(), items);
  ASSERT_EQ(C()->AddByFormula("", "nav.nsf", "", ""), 1u);
  // A complete JSON object ends in a closing brace, so the last character tells a whole text from
  // a cut one. Null counts as not whole.
  const auto ends_whole = [](char* json) {
    const bool whole = json && std::string(json).back() == '}';
    delete[] json;
    return whole;
  };
  EXPECT_EQ(C()->GetFirstDoc(all.c_str(), "", 0), nullptr);
  EXPECT_EQ(C()->Status, kStatusOutputLimit);
  EXPECT_EQ(C()->GetDocByUNID(UnidText(C()->FirstNode).c_str(), all.c_str(), "", 0), nullptr);
  // The same document is served once fewer items are asked for: 4000 characters here, 8000 in the
  // next line.
  EXPECT_TRUE(ends_whole(C()->GetFirstDoc("F0", "", 0)));
  EXPECT_TRUE(ends_whole(C()->GetDocByUNID(UnidText(C()->FirstNode).c_str(), "F1,F2", "", 0)));
}

TEST_F(Navigation, NumberProperties) {
  // Property names match without regard to case: "maxdocs" sets MaxDocs and "MAXDOCS" reads it
  // back.
  EXPECT_EQ(C()->SetPropertyNumber("maxdocs", 10), 0);
  EXPECT_EQ(C()->MaxDocs, 10u);
  EXPECT_EQ(C()->GetPropertyNumber("MAXDOCS"), 10.0);
  // The fraction is dropped, not rounded: 3.99 is stored as 3.
  EXPECT_EQ(C()->SetPropertyNumber("SkipInitial", 3.99), 0);
  EXPECT_EQ(C()->SkipInitial, 3u);
  EXPECT_EQ(C()->SetPropertyNumber("Count", 5), 6411);
  EXPECT_EQ(C()->SetPropertyNumber("EntriesProcessed", 5), 6411);
  ASSERT_FALSE(Messages().empty());
  // The refused Count is the first message, so the accepted settings before it reported nothing.
  EXPECT_EQ(Messages()[0], "Tarno: Unable to set read-only property 'Count'|6");
  EXPECT_EQ(C()->Count, 0u);
  // An unknown name is ignored quietly: setting it answers 0, unlike a read-only property, and
  // reading it gives 0.0.
  EXPECT_EQ(C()->SetPropertyNumber("Nothing", 5), 0);
  EXPECT_EQ(C()->GetPropertyNumber("Nothing"), 0.0);
  EXPECT_EQ(C()->GetPropertyNumber(nullptr), 0.0);
}

TEST_F(Navigation, MaxToAddIsTruncatedAndHeldToMaxDocs) {
  // With a limit of 10 and 4 documents held, a request for 8 is lowered to 10 - 4 = 6. With 12
  // held there is no room to adjust to, so 8 stays and another message is given. The first two
  // cases have the largest possible limit: 2.9 becomes 2, and -1 wraps to 4294967295.
  struct Case {
    double value;
    uint32_t max_docs, count, expected;
    const char* message;
  } cases[] = {
      {2.9, 0xFFFFFFFFu, 0, 2, nullptr},
      {-1, 0xFFFFFFFFu, 0, 4294967295u, nullptr},
      {8, 10, 4, 6, "Adjusting MaxToAdd to 6 due to your MaxDocs limit of 10"},
      {8, 10, 12, 8, "Collection already has 10 documents set in MaxDocs property"},
  };
  for (const Case& c : cases) {
    KavelCollection collection(S());
    collection.MaxDocs = c.max_docs;
    // Count is set by hand, without any nodes, purely to feed the calculation; it goes back to 0
    // before the collection is destroyed.
    collection.Count = c.count;
    // Cleared for each case, so that the cases without a message can require an empty list.
    Messages().clear();
    EXPECT_EQ(collection.SetPropertyNumber("MaxToAdd", c.value), 0);
    EXPECT_EQ(collection.MaxToAdd, c.expected) << c.value;
    if (c.message) {
      EXPECT_TRUE(HasMessage(c.message)) << c.message;
      EXPECT_NE(NewLog().find(c.message), std::string::npos);
    } else {
      EXPECT_TRUE(Messages().empty());
    }
    collection.Count = 0;
  }
}

// ---- events

struct LinkCall {
  int calls = 0;
  void* object = nullptr;
  uint16_t kind = 0;
  // The two halves of the replica time: high is Innards[1], low is Innards[0].
  uint32_t high = 0, low = 0;
  uint32_t view_file_high = 0, view_note_low = 0, note_file_low = 0;
  // In argument order: the replica text, then the three free texts.
  uint16_t lengths[4] = {};
};
LinkCall g_link;

uint16_t RecordLink(void* object, uint16_t kind, char*, uint16_t replica_length, plat::TIMEDATE replica,
                    plat::UNIVERSALNOTEID view, plat::UNIVERSALNOTEID note, char*, uint16_t l1, char*,
                    uint16_t l2, char*, uint16_t l3) {
  g_link.calls += 1;
  g_link.object = object;
  g_link.kind = kind;
  g_link.high = replica.Innards[1];
  g_link.low = replica.Innards[0];
  g_link.view_file_high = view.File.Innards[1];
  g_link.view_note_low = view.Note.Innards[0];
  g_link.note_file_low = note.File.Innards[0];
  g_link.lengths[0] = replica_length;
  g_link.lengths[1] = l1;
  g_link.lengths[2] = l2;
  g_link.lengths[3] = l3;
  return 9;
}

TEST_F(Navigation, QueryLinkDataDecodesTheReplicaText) {
  // Sixteen bare digits split into 8 and 8; a colon is accepted after the eighth digit of a
  // 17-character text. After "_X" the next 16 digits are read and the rest, such as ":srv", is
  // ignored. Text that fits none of these gives zeros, as null does.
  struct Case {
    const char* text;
    uint32_t high, low;
  } cases[] = {
      {"0123456789ABCDEF", 0x01234567, 0x89ABCDEF},  // 16 digits, as the renderer passes it
      {"01234567:89ABCDE", 0x01234567, 0},        // 16 with a colon: the ninth is ":", no low digits
      {"0123:567889ABCDEF", 0, 0},                // 17 characters, colon elsewhere
      {"01234567:89ABCDEF", 0x01234567, 0x89ABCDEF},
      {"_X01234567AABBCCDD:srv", 0x01234567, 0xAABBCCDD},
      {"_X0123", 0, 0},
      {nullptr, 0, 0},
  };
  C()->QueryLinkData = &RecordLink;
  for (const Case& c : cases) {
    // Reset for each case, so the call count must be exactly 1 and no value carries over from the
    // case before.
    g_link = LinkCall{};
    // The event takes a writable char*, so each literal is copied first.
    char* text = c.text ? strdup(c.text) : nullptr;
    C()->RaiseQueryLinkData("x", 1, 7, text, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(g_link.calls, 1);
    EXPECT_EQ(g_link.object, C());
    EXPECT_EQ(g_link.kind, 7);
    EXPECT_EQ(g_link.high, c.high) << (c.text ? c.text : "null");
    EXPECT_EQ(g_link.low, c.low) << (c.text ? c.text : "null");
    free(text);
  }
}

TEST_F(Navigation, QueryLinkDataParsesUnidsAndMeasuresTexts) {
  C()->QueryLinkData = &RecordLink;
  g_link = LinkCall{};
  // The first eight digits land in File.Innards[1] and the last eight in Note.Innards[0], where
  // 0000000A reads as 10. The text "*NONE*" gives a zero UNID.
  char view[] = "0000000100000002000000030000000A";
  char note[] = "*NONE*";
  char text1[] = "abc", text3[] = "hello";
  C()->RaiseQueryLinkData(nullptr, 0, 1, nullptr, view, note, text1, nullptr, text3);
  EXPECT_EQ(g_link.view_file_high, 1u);
  EXPECT_EQ(g_link.view_note_low, 10u);
  EXPECT_EQ(g_link.note_file_low, 0u);
  // Lengths leave out the terminator, and a null text measures 0.
  EXPECT_EQ(g_link.lengths[0], 0);
  EXPECT_EQ(g_link.lengths[1], 3);
  EXPECT_EQ(g_link.lengths[2], 0);
  EXPECT_EQ(g_link.lengths[3], 5);
}

// The checks compare absolute counts, so another test using these counting handlers in the same
// process would upset them.
int g_results = 0;
void CountResult(void*, KavelRTItem*) { ++g_results; }
int g_names = 0;
uint16_t CountNames(void*, char*, char*, char*) { return static_cast<uint16_t>(++g_names); }
std::string g_text;
uint16_t KeepText(void*, char* text, uint16_t length) {
  // Takes exactly `length` bytes and does not look for a terminator.
  g_text.append(text, length);
  return 5;
}

TEST_F(Navigation, EventsCallTheirHandlersOnlyWhenSet) {
  char text[] = "abc";
  EXPECT_EQ(C()->RaiseActOnText(text, 3), 0);  // no handler: nothing happens
  C()->RaiseQueryLinkData(nullptr, 0, 1, text, text, text, text, text, text);
  C()->RaiseQueryExportNames(text, text, text);
  C()->RaiseActOnResult(nullptr);

  C()->ActOnResult = &CountResult;
  // A null item is not passed on, even with a handler set.
  C()->RaiseActOnResult(nullptr);
  EXPECT_EQ(g_results, 0);
  // Any non-null pointer will do here, because CountResult does not look at it.
  C()->RaiseActOnResult(reinterpret_cast<KavelRTItem*>(C()));
  EXPECT_EQ(g_results, 1);
  C()->QueryExportNames = &CountNames;
  C()->RaiseQueryExportNames(text, nullptr, text);
  EXPECT_EQ(g_names, 1);

  C()->SetActOnText(&KeepText);
  g_text.clear();
  C()->RaiseActOnText(text, 2);
  EXPECT_EQ(g_text, "ab");
  C()->SetActOnText(nullptr);
  // With the handler removed the text stays "ab"; a further call would have made it "abab".
  C()->RaiseActOnText(text, 2);
  EXPECT_EQ(g_text, "ab");
}

TEST_F(Navigation, DefaultActOnTextCollectsInTheNamedCache) {
  C()->SetActOnText(&KavelCollection::ActOnTextDefault);
  std::string big(20000, 'x');
  char part[] = "part one;";
  C()->RaiseActOnText(part, 9);
  // The length travels as 16 bits, so one part can hold at most 65,535 bytes; 20,000 fits.
  C()->RaiseActOnText(big.data(), static_cast<uint16_t>(big.size()));
  EXPECT_EQ(S()->LengthOfCachedStuff("ActOnText"), 9u + big.size());
  // One byte more than the 20,009 cached, so the copy is asked for with a size above the stored
  // length.
  std::string back(9 + big.size() + 1, '\0');
  S()->CopyFromCachedStuff(static_cast<uint32_t>(back.size()), "ActOnText", back.data());
  EXPECT_EQ(back.substr(0, 9), "part one;");
  // Called directly without a collection, the default handler answers 0.
  EXPECT_EQ(KavelCollection::ActOnTextDefault(nullptr, part, 3), 0);
}

}  // namespace
