// Link matching and wiki matching through the chunk's and the item's
// methods, against a lookup view of the same database.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/clock.h"
#include "platform/timedate.h"
#include "rtchunk/rtchunk.h"
#include "session/linkcache.h"
#include "platform/attach.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/mime_parts.h"
#include "tests/support/python_reference.h"
#include "tests/support/stored_records.h"
#include "tests/support/view_notes.h"

namespace enginetest {
namespace {

using namespace testsupport;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }

std::string AllText(const std::vector<Bytes>& records) {
  std::string text;
  for (const Bytes& r : records)
    if (Sig(r) == kSigText) text.append(r.begin() + 8, r.end());
  return text;
}

int Count(const std::vector<Bytes>& records, uint16_t signature) {
  int n = 0;
  for (const Bytes& r : records) n += Sig(r) == signature;
  return n;
}

int Links(const std::vector<Bytes>& records) {
  return Count(records, kSigHotspotBeginV4) + Count(records, kSigHotspotBegin);
}

// The link texts: the text inside each hotspot.
std::vector<std::string> LinkTexts(const std::vector<Bytes>& records) {
  std::vector<std::string> out;
  bool inside = false;
  for (const Bytes& r : records) {
    const uint16_t s = Sig(r);
    if (s == kSigHotspotBeginV4 || s == kSigHotspotBegin) {
      inside = true;
      out.emplace_back();
    } else if (s == kSigHotspotEndV4 || s == kSigHotspotEnd) {
      inside = false;
    } else if (inside && s == kSigText) {
      out.back().append(r.begin() + 8, r.end());
    }
  }
  return out;
}

void SetClock(int64_t seconds) {
  plat::TIMEDATE at{};
  plat::TimeFromUnix(seconds, 0, 0, false, &at);
  plat::ClockSet(&at);
}

class LinkMatching : public EngineTest {
 protected:
  LinkMatching() {
    test_views::AddView(db_.handle(), {"Keys", "SELECT Form = \"Key\"", false, {test_views::ColumnSpec("Key", "", true)}});
    SetClock(1'800'000'000);
  }
  ~LinkMatching() override {
    plat::ClockSet(nullptr);
    session_.CleanupCachedLinkMatching();
  }
  plat::NOTEID AddKey(const std::string& key) {
    return test_views::AddTextDocument(db_.handle(), {{"Form", "Key"}, {"Key", key}});
  }
  uint16_t Match(KavelRTChunk* chunk, const char* properties = "MinLength=1", uint16_t code = kActionLinkMatching,
                 const char* field = "Key", const char* view = "Keys", const char* field2 = nullptr) {
    return chunk->LinkMatching("", db_.path().c_str(), view, field, field2, properties, code);
  }
};

TEST_F(LinkMatching, LinksWholeWordsOnlyAndKeepsTheText) {
  AddKey("cat");
  AddKey("a");  // shorter than two characters: never matched
  UseRecords(CdStream::TextParagraphs({"the cat sat on the concatenated mat, Cat."}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Match(chunk, "MinLength=0"), 0);
  EXPECT_EQ(chunk->Status, 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(LinkTexts(records), (std::vector<std::string>{"cat", "Cat"}));
  EXPECT_EQ(AllText(records), "the cat sat on the concatenated mat, Cat.");
  // A second run finds the words inside links and changes nothing.
  EXPECT_EQ(Match(chunk, "MinLength=0"), 0);
  EXPECT_EQ(StoredRecords(), records);
}

// One session's link matching on a database of its own, `rounds` times over
// a body where `key` stands `count` times: the texts of the links made.
std::vector<std::string> MatchAlone(const std::string& key, int count, int rounds) {
  TestDatabase db("alone-" + key + ".nsf");
  test_views::AddView(db.handle(), {"Keys", "SELECT Form = \"Key\"", false, {test_views::ColumnSpec("Key", "", true)}});
  test_views::AddTextDocument(db.handle(), {{"Form", "Key"}, {"Key", key}});
  std::vector<std::string> paragraphs(size_t(count), "the " + key + " and more words");
  std::vector<std::string> links;
  for (int round = 0; round < rounds; ++round) {
    const plat::NOTEID note = db.AddDocument({CompositeItem("Body", CdStream::TextParagraphs(paragraphs))});
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.Connect("", db.path().c_str(), note, "Body", 0, "") != 0) return {"<no connection>"};
    KavelRTChunk* chunk = item.DefineChunk("Everything");
    if (!chunk || chunk->LinkMatching("", db.path().c_str(), "Keys", "Key", nullptr, "MinLength=1",
                                      kActionLinkMatching) != 0)
      return {"<no matching>"};
    bool inside = false;
    for (const StoredRecord& r : SplitRecords(StoredRecords(item.Handle, "Body"))) {
      if (r.signature == kSigHotspotBeginV4 || r.signature == kSigHotspotBegin) {
        inside = true;
        links.emplace_back();
      } else if (r.signature == kSigHotspotEndV4 || r.signature == kSigHotspotEnd) {
        inside = false;
      } else if (inside && r.signature == kSigText) {
        links.back() += r.Text();
      }
    }
    session.CleanupCachedLinkMatching();
  }
  return links;
}

// The key being matched belongs to the operation: sessions matching on two
// threads at once each link their own keys, under their own texts.
TEST_F(LinkMatching, SessionsOnTwoThreadsLinkOnlyTheirOwnKeys) {
  constexpr int kCount = 200;
  constexpr int kRounds = 4;
  std::vector<std::string> ants, zebras;
  std::thread other([&] { zebras = MatchAlone("zebras", kCount, kRounds); });
  ants = MatchAlone("ant", kCount, kRounds);
  other.join();
  EXPECT_EQ(ants, std::vector<std::string>(kCount * kRounds, "ant"));
  EXPECT_EQ(zebras, std::vector<std::string>(kCount * kRounds, "zebras"));
}

TEST_F(LinkMatching, MatchModesAndSingleMatch) {
  AddKey("ball");
  const struct {
    const char* options;
    std::vector<std::string> links;
  } cases[] = {
      {"MatchText=Ends", {"ball", "ball", "ball"}},
      {"MatchText=Ends ReplaceExtra=Yes", {"football", "ball", "ball"}},
      {"MatchText=Starts", {"ball", "ball"}},
      {"MatchText=Substr", {"ball", "ball", "ball"}},
      {"SingleMatch=Yes", {"ball"}},
      {"", {"ball", "ball"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.options ? k.options : "defaults");
    UseRecords(CdStream::TextParagraphs({"football ball and ball"}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk, k.options), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), k.links);
  }
}

// A match widened to its whole word keeps the whole word, however long:
// the link shows it and the text reads as before.
TEST_F(LinkMatching, AWidenedMatchKeepsItsWholeWord) {
  AddKey("ball");
  const std::string long_start = std::string(90, 'x') + "ball";
  const std::string long_end = "ball" + std::string(90, 'y');
  const struct {
    const char* options;
    std::string word;
  } cases[] = {
      {"MatchText=Ends ReplaceExtra=Yes", long_start},
      {"MatchText=Starts ReplaceExtra=Yes", long_end},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.options);
    const std::string text = "a " + k.word + " b";
    UseRecords(CdStream::TextParagraphs({text}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk, k.options), 0);
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(LinkTexts(records), std::vector<std::string>{k.word});
    EXPECT_EQ(AllText(records), text);
  }
}

// A properties formula's text is taken whole as the link's properties: a
// title past the 4,095 bytes it was cut to stays whole.
TEST_F(LinkMatching, ALongPropertiesTextIsTakenWhole) {
  AddKey("elephant");
  const std::string title(5000, 'w');
  const std::string properties = "\"HTMLTitle='" + title + "'\"";
  UseRecords(CdStream::TextParagraphs({"x elephant y"}));
  ASSERT_EQ(Match(Chunk("Everything"), properties.c_str(), kActionLinkMatching, "Key", "Keys",
                  "\"https://example.com/\" + Key"),
            0);
  size_t longest = 0;
  for (const Bytes& r : StoredRecords()) {
    size_t run = 0;
    for (const uint8_t b : r) longest = std::max(longest, run = b == 'w' ? run + 1 : 0);
  }
  EXPECT_EQ(longest, title.size());
}

// With the setting "BrixConnect" at "Twitter", a URL link without properties
// takes the key document's TwitterID as its HTML name: whole, or, past the
// 64 bytes an ID may have, not at all (it was cut to its first 64).
TEST_F(LinkMatching, ATwitterIdIsTakenWholeOrNotAtAll) {
  ASSERT_EQ(::setenv("BrixConnect", "Twitter", 1), 0);
  const struct {
    size_t length;
    size_t stored;
  } cases[] = {{4, 4}, {64, 64}, {100, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.length);
    session_.CleanupCachedLinkMatching();
    const std::string key = "elephant" + std::to_string(k.length);
    test_views::AddTextDocument(db_.handle(), {{"Form", "Key"}, {"Key", key}, {"TwitterID", std::string(k.length, 'q')}});
    UseRecords(CdStream::TextParagraphs({"x " + key + " y"}));
    ASSERT_EQ(Match(Chunk("Everything"), nullptr, kActionLinkMatching, "Key", "Keys",
                    "\"https://example.com/\" + Key"),
              0);
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(Links(records), 1);
    size_t longest = 0;
    for (const Bytes& r : records) {
      size_t run = 0;
      for (const uint8_t b : r) longest = std::max(longest, run = b == 'q' ? run + 1 : 0);
    }
    EXPECT_EQ(longest, k.stored);
  }
  ::unsetenv("BrixConnect");
}

// Keys are tried in the look-up's order: "new york" comes before "york" and
// takes "New York" whole; the text left around the links is searched again,
// so every occurrence gets its link whatever the order of the occurrences.
TEST_F(LinkMatching, KeysAreTriedInTheLookupsOrder) {
  for (const char* key : {"apple", "new york", "york"}) AddKey(key);
  const struct {
    const char* text;
    std::vector<std::string> links;
  } cases[] = {
      {"apple, York and New York", {"apple", "York", "New York"}},
      {"York, New York and apple", {"York", "New York", "apple"}},
      {"New York, apple", {"New York", "apple"}},
      {"york York", {"york", "York"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    UseRecords(CdStream::TextParagraphs({k.text}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), k.links);
    EXPECT_EQ(AllText(StoredRecords()), k.text);
  }
}

TEST_F(LinkMatching, ArgumentAndFormulaErrors) {
  AddKey("cat");
  UseRecords(CdStream::TextParagraphs({"the cat"}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(chunk->LinkMatching("", "", "Keys", "Key", nullptr, nullptr), kStatusMissingArgument);
  EXPECT_EQ(chunk->LinkMatching("", db_.path().c_str(), "", "Key", nullptr, nullptr), kStatusMissingArgument);
  EXPECT_EQ(chunk->LinkMatching("", db_.path().c_str(), "Keys", "", nullptr, nullptr), kStatusMissingArgument);
  EXPECT_EQ(Match(chunk, nullptr, kActionLinkMatching, "@Left(Key"), kStatusMissingArgument);
  EXPECT_NE(chunk->Status, 0);
  EXPECT_EQ(Match(chunk, nullptr, kActionLinkMatching, "Key", "Keys", "@Left(Key"), kStatusDependencyFailed);
  EXPECT_EQ(Match(chunk, "@Left(", kActionLinkMatching), kStatusDependencyFailed);
  EXPECT_EQ(session_.Globals->link_busy, 0);
  EXPECT_EQ(session_.Globals->GlobalProperties, nullptr);
  EXPECT_EQ(Links(StoredRecords()), 0);
}

TEST_F(LinkMatching, MinimumLengthAndBackquotedValues) {
  AddKey("ox");
  AddKey("red`green`blue   ");
  const struct {
    const char* options;
    std::vector<std::string> links;
  } cases[] = {
      {"MinLength=0", {"ox", "red", "green", "blue"}},
      {"MinLength=x", {"ox", "red", "green", "blue"}},
      {"MinLength=-1", {"red", "green", "blue"}},
      {"MinLength=4", {"green", "blue"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.options);
    UseRecords(CdStream::TextParagraphs({"an ox, red green blue"}));
    item_->CacheLinkMatching = 0;  // the minimum length is read when the look-up is built
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk, k.options), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), k.links);
  }
}

TEST_F(LinkMatching, SelectionFormulasAsKeySources) {
  AddKey("cat");
  test_views::AddTextDocument(db_.handle(), {{"Form", "Other"}, {"Key", "dog"}});
  const struct {
    const char* view;
    std::vector<std::string> links;
  } cases[] = {{"SELECT @All", {"cat", "dog"}}, {"SELECT Form = \"Other\"", {"dog"}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.view);
    UseRecords(CdStream::TextParagraphs({"cat and dog"}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk, "MinLength=1", kActionLinkMatching, "Key", k.view), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), k.links);
  }
}

TEST_F(LinkMatching, AKeptLookupServesOneCallWithinTheHour) {
  AddKey("cat");
  const auto run = [&](const char* field) {
    UseRecords(CdStream::TextParagraphs({"cat dog emu gnu"}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk, "MinLength=1", kActionLinkMatching, field), 0);
    return LinkTexts(StoredRecords());
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(run("Key"), Texts{"cat"});
  ASSERT_NE(session_.Globals->link_cache, nullptr);
  AddKey("dog");
  EXPECT_EQ(run("Key"), Texts{"cat"}) << "reused: the view is not read again";
  EXPECT_EQ(session_.Globals->link_cache, nullptr) << "a reused look-up is dropped";
  EXPECT_EQ(run("Key"), (Texts{"cat", "dog"})) << "built again";
  AddKey("emu");
  EXPECT_EQ(run("KEY"), (Texts{"cat", "dog"})) << "names compare without regard to case";
  EXPECT_EQ(run("Key"), (Texts{"cat", "dog", "emu"}));
  AddKey("gnu");
  SetClock(1'800'000'000 + 3600);
  EXPECT_EQ(run("Key"), (Texts{"cat", "dog", "emu", "gnu"})) << "another hour builds it again";
  item_->CacheLinkMatching = 0;
  UseRecords(CdStream::TextParagraphs({"cat"}));
  item_->CacheLinkMatching = 0;
  EXPECT_EQ(Match(Chunk("Everything")), 0);
  EXPECT_EQ(session_.Globals->link_cache, nullptr);
  EXPECT_EQ(session_.Globals->lookup_time, 0);
}

// The hour a kept look-up serves is the local one: in a zone half an hour
// off the hour, two calls in one UTC hour may fall in two local hours.
TEST_F(LinkMatching, AKeptLookupServesTheLocalHour) {
  plat_test::ScopedEnv india("TZ", "IST-5:30");
  const int64_t hour = 1'800'000'000 / 3600 * 3600;  // a UTC hour: local hh:30
  const struct {
    int64_t first, second;
    const char *kept, *added;
    bool reused;
  } cases[] = {
      {hour + 20 * 60, hour + 40 * 60, "cat", "dog", false},  // one UTC hour, local hh:50 and hh+1:10
      {hour + 40 * 60, hour + 70 * 60, "emu", "gnu", true},   // two UTC hours, one local hour
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.first - hour);
    session_.CleanupCachedLinkMatching();
    const std::string text = std::string(k.kept) + " " + k.added;
    AddKey(k.kept);
    UseRecords(CdStream::TextParagraphs({text}));
    SetClock(k.first);
    EXPECT_EQ(Match(Chunk("Everything")), 0);
    AddKey(k.added);
    UseRecords(CdStream::TextParagraphs({text}));
    SetClock(k.second);
    EXPECT_EQ(Match(Chunk("Everything")), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()).size(), k.reused ? 1u : 2u);
  }
}

TEST_F(LinkMatching, ABusyLookupTimesOutWithoutRealWaiting) {
  AddKey("cat");
  UseRecords(CdStream::TextParagraphs({"cat"}));
  KavelRTChunk* chunk = Chunk("Everything");
  session_.Globals->link_cache = new LinkMatchingCache(&session_);
  session_.Globals->link_busy = 1;
  const uint64_t before = plat::ClockTicks();
  EXPECT_EQ(Match(chunk), 0);
  EXPECT_EQ(chunk->Status, kStatusLockTimeout);
  EXPECT_GE(plat::ClockTicks() - before, 10'000u) << "a hundred waits of 100 ms on the set clock";
  EXPECT_EQ(Links(StoredRecords()), 0);
  session_.Globals->link_busy = 0;
}

// A kept look-up built for links through a value formula never read the
// view's identity that document links need: a call without the formula
// builds its own.
TEST_F(LinkMatching, ALookupOfAValueFormulaIsNotReusedWithoutOne) {
  AddKey("cat");
  const auto run = [&](const char* field2) {
    UseRecords(CdStream::TextParagraphs({"cat dog"}));
    EXPECT_EQ(Match(Chunk("Everything"), "MinLength=1", kActionLinkMatching, "Key", "Keys", field2), 0);
    return LinkTexts(StoredRecords());
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(run("\"http://x/\" + Key"), Texts{"cat"});
  ASSERT_NE(session_.Globals->link_cache, nullptr);
  AddKey("dog");
  EXPECT_EQ(run(nullptr), (Texts{"cat", "dog"})) << "built again, with the view's identity";
}

// A keyword call that could not run answers no list: the return area still
// holds the last call's.
TEST_F(LinkMatching, ABusyKeywordCallAnswersNoList) {
  AddKey("cat");
  UseRecords(CdStream::TextParagraphs({"cat"}));
  KavelRTChunk* chunk = Chunk("Everything");
  std::strcpy(session_.ReturnArea, "earlier,list");
  session_.Globals->link_busy = 1;
  EXPECT_EQ(chunk->KeywordMatching("", db_.path().c_str(), "Keys", "Key", nullptr, "MinLength=1"), nullptr);
  EXPECT_EQ(chunk->Status, kStatusLockTimeout);
  session_.Globals->link_busy = 0;
}

TEST_F(LinkMatching, KeywordMatchingCollectsWithoutChangingTheItem) {
  AddKey("cat");
  AddKey("dog");
  UseRecords(CdStream::TextParagraphs({"Cat, dog, cat"}));
  const std::vector<Bytes> before = StoredRecords();
  KavelRTChunk* chunk = Chunk("Everything");
  const char* found = chunk->KeywordMatching("", db_.path().c_str(), "Keys", "Key", nullptr, "MinLength=1");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "Cat,dog");
  found = chunk->KeywordMatching("", db_.path().c_str(), "Keys", "Key", nullptr, "MinLength=1 Separator=|; |");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "Cat; dog");
  // A separator is taken whole, however long.
  const std::string separator(100, '-');
  found = chunk->KeywordMatching("", db_.path().c_str(), "Keys", "Key", nullptr,
                                 ("MinLength=1 Separator=|" + separator + "|").c_str());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), "Cat" + separator + "dog");
  EXPECT_EQ(StoredRecords(), before);
}

// The list the method answers holds whole keywords: one that the return
// text has no room for is left out, never cut.
TEST_F(LinkMatching, KeywordMatchingListsOnlyWholeKeywords) {
  for (const char* key : {"Alpha", "Beta", "Gamma"})
    test_views::AddTextDocument(db_.handle(), {{"Form", "Key"}, {"Key", key}, {"Long", std::string(30000, key[0])}});
  UseRecords(CdStream::TextParagraphs({"Alpha Beta Gamma"}));
  const char* found = Chunk("Everything")->KeywordMatching("", db_.path().c_str(), "Keys", "Key", "Long", "MinLength=1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), std::string(30000, 'A') + "," + std::string(30000, 'B'));
}

// A number list from the key or value formula counts as its first number.
TEST_F(LinkMatching, ANumberListResultIsItsFirstNumber) {
  AddKey("cat");
  UseRecords(CdStream::TextParagraphs({"a cat b"}));
  const char* found = Chunk("Everything")->KeywordMatching("", db_.path().c_str(), "Keys", "Key", "1:2:3", "MinLength=1");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found, "1");
  UseRecords(CdStream::TextParagraphs({"see 12,34 and 12 here"}));
  EXPECT_EQ(Match(Chunk("Everything"), "MinLength=1", kActionLinkMatching, "(12:34)"), 0);
  EXPECT_EQ(LinkTexts(StoredRecords()), (std::vector<std::string>{"12", "12"}));
}

TEST_F(LinkMatching, VariantsWriteTheirOutput) {
  AddKey("cat");
  const struct {
    uint16_t code;
    const char* field2;
    std::string text;
    int links;
  } cases[] = {
      {kActionHighlightMatching, nullptr, "a cat b", 0},
      {kActionAppendMatching, "\"[\" + Key + \"]\"", "a cat[cat] b", 0},
      {kActionInsertMatching, "\"[\" + Key + \"]\"", "a [cat]cat b", 0},
      {kActionReplaceMatching, "\"[\" + Key + \"]\"", "a [cat] b", 0},
      {kActionPopupMatching, "\"About \" + Key", "a cat b", 1},
      {kActionLinkMatching, "\"https://example.com/\" + Key", "a cat b", 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    UseRecords(CdStream::TextParagraphs({"a cat b"}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk, "MinLength=1", k.code, "Key", "Keys", k.field2), 0);
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(AllText(records), k.text);
    EXPECT_EQ(Links(records), k.links);
  }
}

TEST_F(LinkMatching, OnlyTextInTheMatchFontIsSearched) {
  AddKey("cat");
  const FontId bold{1, 0x01, 0, 10};
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("a cat "), TextRecord("b cat", bold)});
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Match(chunk, "MinLength=1 MatchFont=+BOLD"), 0);
  const std::vector<Bytes> records = StoredRecords();
  ASSERT_EQ(LinkTexts(records), (std::vector<std::string>{"cat"}));
  EXPECT_EQ(AllText(records), "a cat b cat");
  // The plain text stays in front of the one link.
  bool linked = false;
  for (const Bytes& r : records) {
    linked = linked || Sig(r) == kSigHotspotBeginV4 || Sig(r) == kSigHotspotBegin;
    if (Sig(r) == kSigText && std::string(r.begin() + 8, r.end()) == "a cat ") {
      EXPECT_FALSE(linked);
    }
  }
}

// Stored notes keep text as BEGIN, text, colour marker, END. The group is
// written again around the text that stays; its marker goes out once, also
// when nothing matches and when the lookup runs again.
TEST_F(LinkMatching, ATextGroupKeepsItsRecordsOnceOverRepeatedRuns) {
  // The keys add up from case to case.
  const struct {
    const char* key;
    int links;
  } cases[] = {{nullptr, 0}, {"Ticket", 1}, {"Trouble", 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.links);
    if (k.key) AddKey(k.key);
    CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), BeginRecord(kSigText), TextRecord("Trouble Ticket"),
                  PlainRecord(kSigColourMarker, 4), EndRecord(kSigText)};
    UseRecords(body);
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Match(chunk), 0);
    const std::vector<Bytes> first = StoredRecords();
    EXPECT_EQ(Links(first), k.links);
    EXPECT_EQ(Count(first, kSigColourMarker), 1);
    EXPECT_EQ(AllText(first), "Trouble Ticket");
    EXPECT_EQ(Match(chunk), 0);
    EXPECT_EQ(StoredRecords(), first) << "a second run changes nothing";
  }
}

TEST_F(LinkMatching, TheItemRunsTheSameWorkerOnItsDefaultChunk) {
  AddKey("cat");
  UseRecords(CdStream::TextParagraphs({"cat and cat"}));
  item_->DefineChunk("Everything");
  EXPECT_EQ(item_->LinkMatching("", db_.path().c_str(), "Keys", "Key", nullptr, "SingleMatch=Yes MinLength=1"), 0);
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(LinkTexts(StoredRecords()), (std::vector<std::string>{"cat"}));
  EXPECT_EQ(item_->LinkMatching("", "", "Keys", "Key", nullptr, nullptr), kStatusMissingArgument);
}

// The item's worker takes a key field's value as it stands: blanks at its
// end stay in the key, which then needs them in the text. The chunk's
// worker drops them.
TEST_F(LinkMatching, TheItemKeepsTrailingBlanksOfAKeyThatTheChunkDrops) {
  AddKey("cat  ");
  const struct {
    const char* label;
    bool item;
    std::vector<std::string> links;
  } cases[] = {{"chunk", false, {"cat"}}, {"item", true, {}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    session_.CleanupCachedLinkMatching();  // each worker builds its own look-up
    UseRecords(CdStream::TextParagraphs({"a cat sat"}));
    if (k.item) {
      ASSERT_NE(item_->Everything, nullptr);
      EXPECT_EQ(item_->LinkMatching("", db_.path().c_str(), "Keys", "Key", nullptr, "MinLength=1"), 0);
      EXPECT_EQ(item_->Status, 0);
    } else {
      EXPECT_EQ(Match(Chunk("Everything")), 0);
    }
    EXPECT_EQ(LinkTexts(StoredRecords()), k.links);
  }
}

// An item left in MIME form is not walked by the engine: one pass, nothing
// changed, success.
TEST_F(LinkMatching, AnItemHeldAsMimeIsLeftAsItIs) {
  AddKey("cat");
  const plat::NOTEID id = db_.AddDocument(
      {MimePartItem("Body", MimeBodyPart("Content-Type: text/plain\r\n", "a cat sat"))});
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db_.handle(), id, 0, &note), 0);
  const std::vector<Bytes> before = StoredValues(note, "Body");
  {
    KavelRTItem mime(&session_);
    ASSERT_EQ(mime.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
    ASSERT_NE(mime.Everything, nullptr);
    EXPECT_EQ(mime.LinkMatching("", db_.path().c_str(), "Keys", "Key", nullptr, "MinLength=1"), 0);
    EXPECT_EQ(mime.Status, 0);
    EXPECT_EQ(mime.Everything->Context->Matched, 0u);
  }
  EXPECT_EQ(StoredValues(note, "Body"), before);
  plat::ItemRef ref{};
  ASSERT_EQ(plat::ItemFind(note, "Body", 4, &ref), 0);
  EXPECT_EQ(ref.type, plat::TYPE_MIME_PART);
  plat::NoteClose(note);
}

class WikiMatching : public LinkMatching {
 protected:
  uint16_t Wiki(KavelRTChunk* chunk, const char* properties = "WikiDelimiters=[[]]") {
    return chunk->WikiMatching("", db_.path().c_str(), "Keys", "Key", nullptr, properties);
  }
};

TEST_F(WikiMatching, SchemesBecomeUrlLinks) {
  const struct {
    const char* wiki;
    const char* shown;
  } cases[] = {
      {"[[https://example.com/a|Example]]", "Example"},
      {"[[https://example.com/a]]", "example.com/a"},
      {"[[google:two words]]", "two words"},
      {"[[mailto:someone@example.com]]", "someone@example.com"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.wiki);
    UseRecords(CdStream::TextParagraphs({k.wiki}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Wiki(chunk), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), (std::vector<std::string>{k.shown}));
  }
}

// A bar with nothing after it shows what the text without the bar shows,
// never a link of no text.
TEST_F(WikiMatching, ABarWithNothingAfterItShowsTheLinkPart) {
  AddKey("Budget");
  const struct {
    const char* wiki;
    const char* shown;
  } cases[] = {
      {"[[Budget|]]", "Budget"},
      {"[[https://example.com/a|]]", "example.com/a"},
      {"[[google:two words|]]", "two words"},
      {"[[Nowhere|]]", "Nowhere"},  // no such key: the compose hotspot's label
      {"[[Nowhere#Part 2|]]", "Nowhere"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.wiki);
    UseRecords(CdStream::TextParagraphs({k.wiki}));
    EXPECT_EQ(Wiki(Chunk("Everything")), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), (std::vector<std::string>{k.shown}));
  }
}

TEST_F(WikiMatching, KeysLinkTheirDocumentAndUnknownKeysComposeOne) {
  AddKey("Budget");
  UseRecords(CdStream::TextParagraphs({"[[Budget]]", "[[Budget#Part 2: Intro|the budget]]", "[[Nothing here]]"}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Wiki(chunk), 0);
  const std::vector<Bytes> first = StoredRecords();
  const std::vector<std::string> links = LinkTexts(first);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0], "Budget");
  EXPECT_EQ(links[1], "the budget");
  EXPECT_EQ(links[2], "Nothing here") << "a compose hotspot";
  EXPECT_EQ(Wiki(chunk), 0);
  EXPECT_EQ(LinkTexts(StoredRecords()), links) << "a second run gives the same links";
}

// A key is looked up whole: one that only begins with a key of the view
// finds nothing, however long.
TEST_F(WikiMatching, ALongKeyIsLookedUpWhole) {
  const std::string key(80, 'k');
  AddKey(key);
  for (const std::string& text : {key, key + "longer"}) {
    SCOPED_TRACE(text.size());
    UseRecords(CdStream::TextParagraphs({"[[" + text + "]]"}));
    EXPECT_EQ(Wiki(Chunk("Everything"), "WikiDelimiters=[[]] OneWayOnly=Yes"), 0);
    EXPECT_EQ(Links(StoredRecords()), text == key ? 1 : 0);
  }
}

// A second run gives a long link its whole text back, not its first kilobyte.
TEST_F(WikiMatching, ALongLinkKeepsItsWholeTextOverASecondRun) {
  AddKey("Budget");
  const std::string shown = std::string(1500, 'x') + " end";
  UseRecords(CdStream::TextParagraphs({"[[Budget|" + shown + "]]"}));
  KavelRTChunk* chunk = Chunk("Everything");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Wiki(chunk), 0);
    EXPECT_EQ(LinkTexts(StoredRecords()), (std::vector<std::string>{shown}));
  }
}

// With a tag only wiki texts that begin with the tag and a colon are taken.
TEST_F(WikiMatching, ATagIsFollowedByAColon) {
  AddKey("Budget");
  UseRecords(CdStream::TextParagraphs({"[[ProjXBudget]]", "[[proj:Budget]]"}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Wiki(chunk, "WikiDelimiters=[[]] Tag=Proj: OneWayOnly=Yes"), 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(LinkTexts(records), (std::vector<std::string>{"Budget"}));
  EXPECT_EQ(AllText(records), "[[ProjXBudget]]Budget");
}

TEST_F(WikiMatching, WithoutDelimitersInTheTextNothingChanges) {
  UseRecords(CdStream::TextParagraphs({"plain text [[not closed"}));
  const std::vector<Bytes> before = StoredRecords();
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Wiki(chunk), 0);
  EXPECT_EQ(AllText(StoredRecords()), AllText(before));
  EXPECT_EQ(Wiki(chunk, nullptr), 0);
  EXPECT_EQ(chunk->WikiMatching("", "", "Keys", "Key", nullptr, nullptr), kStatusMissingArgument);
}

// Every record's bytes, joined.
std::string RecordBytes(const std::vector<Bytes>& records) {
  std::string all;
  for (const Bytes& r : records) all.append(r.begin(), r.end());
  return all;
}

// The address that begins with the prefix, up to the first byte that no
// address holds (the record stores it by its length).
std::string AddressIn(const std::string& bytes, const std::string& prefix) {
  const size_t at = bytes.find(prefix);
  if (at == std::string::npos) return "";
  size_t end = at;
  while (end < bytes.size() && bytes[end] > ' ' && bytes[end] < 0x7F) ++end;
  return bytes.substr(at, end - at);
}

std::string Hex(const std::string& text) {
  std::string out;
  char pair[3];
  for (unsigned char ch : text) {
    std::snprintf(pair, sizeof pair, "%02x", ch);
    out += pair;
  }
  return out;
}

// The wiki text of an attachment the note lacks stays as it was: nothing
// else would tell the reader which file it named.
TEST_F(WikiMatching, AttachmentTextBecomesTheNotesIconOrStays) {
  for (const bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "attached" : "not attached");
    UseRecords(CdStream::TextParagraphs({"[[attach:c:\\files\\report.pdf]]"}));
    if (attached) {
      ASSERT_EQ(plat::AttachBytes(note_, "%PDF", 4, "report.pdf", 0), 0);
    }
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Wiki(chunk), 0);
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(AllText(records).find("[[attach:c:\\files\\report.pdf]]") != std::string::npos, !attached);
    EXPECT_EQ(Links(records), attached ? 1 : 0);
  }
}

TEST_F(WikiMatching, AnchorsTakeUnderscoresForBlanksAndColons) {
  AddKey("Budget");
  UseRecords(CdStream::TextParagraphs({"[[Budget#Part 2: Intro]]"}));
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Wiki(chunk), 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(LinkTexts(records), (std::vector<std::string>{"Budget"}));
  EXPECT_NE(RecordBytes(records).find("Part_2__Intro"), std::string::npos);
}

TEST_F(WikiMatching, QueryAddressesReadBackAsTheTextsWritten) {
  const struct {
    const char* wiki;      // between the delimiters
    const char* prefix;    // of the address written
    const char* parameter;
    const char* text;      // the value the address is to give back
  } cases[] = {
      {"google:two words", "https://www.google.com/search?q=", "q", "two words"},
      {"google:fish & chips #1 at 100%", "https://www.google.com/search?q=", "q", "fish & chips #1 at 100%"},
      {"google:a+b=c;d/e?f", "https://www.google.com/search?q=", "q", "a+b=c;d/e?f"},
      {"google:caf\xc3\xa9 \"na\xc3\xafve\"", "https://www.google.com/search?q=", "q", "caf\xc3\xa9 \"na\xc3\xafve\""},
      {"tarno:link matching & wiki", "https://www.tarno.dev/", "Focus", "link matching & wiki"},
      {"tarno:50% off #2", "https://www.tarno.dev/", "Focus", "50% off #2"},
  };
  std::string lines;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.wiki);
    UseRecords(CdStream::TextParagraphs({std::string("[[") + k.wiki + "]]"}));
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(Wiki(chunk), 0);
    const std::string address = AddressIn(RecordBytes(StoredRecords()), k.prefix);
    ASSERT_FALSE(address.empty());
    lines += std::string(k.parameter) + " " + Hex(address) + " " + Hex(k.text) + "\n";
  }
  UseRecords(CdStream::TextParagraphs({"[[google:two words]]"}));
  EXPECT_EQ(Wiki(Chunk("Everything")), 0);
  EXPECT_EQ(AddressIn(RecordBytes(StoredRecords()), "https://"), "https://www.google.com/search?q=two%20words");
  const std::string checked = RunPythonReference("tests/rtchunk/reference/query_values.py", lines,
                                                 data_dir().File("query_values.txt"));
  EXPECT_EQ(checked, "ok\n");
}


// The key document's Twitter id, which a URL link takes as its HTML name
// when the environment asks for it, is written in a form that reads back
// whole; an id that no quote can hold gives no name rather than one cut
// short whose rest reads as options of its own.
TEST_F(LinkMatching, ATwitterIdReadsBackWholeOrIsLeftOut) {
  plat_test::ScopedEnv connect("BrixConnect", "Twitter");
  const struct {
    const char* id;
    bool named;
  } cases[] = {
      {"it's", true},
      {"say \"it's\"", true},
      {"a'b\"c|d~ HTMLClass=other", false},  // cut at the tilde, the rest an option
  };
  // Every key is in the view before the first look-up, which is kept.
  for (size_t i = 0; i < std::size(cases); ++i)
    test_views::AddTextDocument(db_.handle(),
                                {{"Form", "Key"}, {"Key", "cat" + std::to_string(i)}, {"TwitterID", cases[i].id}});
  int n = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    const std::string key = "cat" + std::to_string(n++);
    UseRecords(CdStream::TextParagraphs({"a " + key + " b"}));
    ASSERT_EQ(Match(Chunk("Everything"), nullptr, kActionLinkMatching, "Key", "Keys",
                    "\"https://example.com/\" + Key"), 0);
    const std::string bytes = RecordBytes(StoredRecords());
    EXPECT_EQ(bytes.find(k.id) != std::string::npos, k.named) << "the whole id";
    if (!k.named) {
      EXPECT_EQ(bytes.find(std::string(k.id, 3)), std::string::npos) << "no part of the id";
    }
    EXPECT_EQ(bytes.find("other"), std::string::npos) << "no part of the id reads as an option";
  }
}

}  // namespace
}  // namespace enginetest
