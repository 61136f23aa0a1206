// Titles and categories of a collection's documents, and sorting by them.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "collection/title_text.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "session/session.h"
#include "tests/collection/collection_fixture.h"

namespace {

using namespace collection_test;
using testsupport::TestDatabase;
using Items = std::vector<std::pair<std::string, std::string>>;

class TitleSort : public CollectionFixture {
 protected:
  // A database holding the documents, all of them in the collection in order.
  void Fill(const std::vector<Items>& documents) {
    db_ = std::make_unique<TestDatabase>("titles.nsf");
    for (const Items& items : documents) test_views::AddTextDocument(db_->handle(), items);
    ASSERT_EQ(C()->AddByFormula("", "titles.nsf", "SELECT @All", ""), documents.size());
  }
  void FillSubjects(const std::vector<std::string>& subjects) {
    std::vector<Items> documents;
    for (const std::string& s : subjects) documents.push_back({{"Subject", s}});
    Fill(documents);
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (kavel_collection* node = C()->FirstNode; node; node = node->next)
      titles.push_back(node->Document() ? node->Document()->title : "<none>");
    return titles;
  }
  std::vector<std::string> Categories() {
    std::vector<std::string> names;
    for (collection_category* c = C()->FirstCategory; c; c = c->next) {
      std::string name = c->category1;
      if (c->category2[0]) name += std::string("/") + c->category2;
      int members = 0;
      for (kavel_collection* n = c->first_node; n; n = n->Document()->next_in_category) ++members;
      names.push_back(name + "#" + std::to_string(members));
    }
    return names;
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(TitleSort, EmptyCollectionIsRefused) {
  EXPECT_EQ(C()->SetTitleAndCats("Subject", nullptr, nullptr, nullptr), 1028);
}

TEST_F(TitleSort, FormulaResultsBecomeTextByType) {
  struct Case {
    const char* formula;
    std::string title;
  } cases[] = {
      {"(7.5 : 3 : 9)", "7.5"},  // a number list gives its first number
      {"(12)", "12"},
      {"7.5", "s"},  // no quote, "@" or "(": an item name, here missing
      {"\"x\" : \"y\"", "x;y"},
      {"Subject + \"!\"", "s!"},
      {"\"\"", ""},                // an empty result is used as it is
      {"@Error", ""},              // a failed evaluation gives nothing
      {"\"a<b\"", "a&lt;b"},
  };
  FillSubjects({"s"});
  for (const Case& c : cases) {
    if (collection_document* record = C()->FirstNode->Document()) record->title[0] = '\0';
    ASSERT_EQ(C()->SetTitleAndCats(c.formula, nullptr, nullptr, "AllowBlanks=No"), 0) << c.formula;
    EXPECT_EQ(Titles()[0], c.title) << c.formula;
  }
}

// A time takes the ISODate= form (0 when not given); the times of a time
// list stay in the platform's text.
TEST_F(TitleSort, TimesTakeTheISODateFormAndTimeListsThePlatformsText) {
  const std::string zone = "[+-][0-9]{2}:[0-9]{2}";
  const std::string platform_time = "2020-01-02 10:30:00 " + zone;
  struct Case {
    const char* formula;
    const char* options;
    std::string pattern;
  } cases[] = {
      {"@Time(2020;1;2;10;30;0)", "", "2020-01-02T10:30:00\\.00" + zone},
      {"@Time(2020;1;2;10;30;0)", "ISODate=6", "20200102T103000"},
      {"@Time(2020;1;2;10;30;0)", "ISODate=2", "2020-01-02"},
      {"@Time(2020;1;2;10;30;0) : @Time(2020;1;2;10;30;0)", "ISODate=6", platform_time + ";" + platform_time},
  };
  FillSubjects({"s"});
  for (const Case& c : cases) {
    if (collection_document* record = C()->FirstNode->Document()) record->title[0] = '\0';
    ASSERT_EQ(C()->SetTitleAndCats(c.formula, nullptr, nullptr, c.options), 0) << c.formula;
    EXPECT_TRUE(std::regex_match(Titles()[0], std::regex(c.pattern))) << c.formula << ": " << Titles()[0];
  }
}

TEST_F(TitleSort, LongEscapedTitleKeeps62CharactersAndNoHalfEntity) {
  FillSubjects({std::string(62, 'a') + "&", std::string(61, 'b') + "&c",
                std::string(70, 'x') + ";y", "Tom & Jerry; " + std::string(60, 'z')});
  ASSERT_EQ(C()->SetTitleAndCats("Subject", nullptr, nullptr, nullptr), 0);
  const auto titles = Titles();
  EXPECT_EQ(titles[0], std::string(62, 'a'));
  EXPECT_EQ(titles[1], std::string(61, 'b'));  // "&amp;" would not fit whole
  EXPECT_EQ(titles[2], std::string(62, 'x'));  // cut at 63 before any ";"
  // A ";" that closes no entity goes alone; the "&amp;" before it stays.
  EXPECT_EQ(titles[3], ("Tom &amp; Jerry; " + std::string(60, 'z')).substr(0, 62));
}

TEST_F(TitleSort, TrimTakesAWholeEntityOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string(60, 'a') + "&amp;", std::string(60, 'a')},
      {std::string(60, 'a') + "&#169;", std::string(60, 'a')},
      {std::string(62, 'a') + ";", std::string(62, 'a')},
      {"&" + std::string(61, 'a') + "b;", "&" + std::string(61, 'a')},  // too long for an entity
      {std::string(62, 'a'), std::string(62, 'a')},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    const uint32_t n = TrimEscapedText(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(std::string(text.c_str()), c.out) << c.in;
    EXPECT_EQ(n, c.out.size());
  }
}

TEST_F(TitleSort, AllowBlanksNoFallsBackToTitleSubjectThenPosition) {
  Fill({{{"Title", "T1"}, {"Subject", "S1"}}, {{"Subject", "S2"}}, {{"Body", "x"}}});
  ASSERT_EQ(C()->SetTitleAndCats("Missing", nullptr, nullptr, "AllowBlanks=No"), 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"T1", "S2", "Document 3"}));
  ASSERT_EQ(C()->SetTitleAndCats("Missing", nullptr, nullptr, ""), 0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(TitleSort, TitleOptionStandsInForANullArgument) {
  FillSubjects({"one"});
  ASSERT_EQ(C()->SetTitleAndCats(nullptr, nullptr, nullptr, "Title='@UpperCase(Subject)'"), 0);
  EXPECT_EQ(Titles()[0], "ONE");
}

// A second pass with the same formula (a host's own pass, then the sort an
// export runs) computes the titles again instead of reading the formula as
// an item name, which would leave every title empty.
TEST_F(TitleSort, RepeatedPassKeepsFormulaTitles) {
  FillSubjects({"one", "two"});
  const std::vector<std::string> expected{"ONE", "TWO"};
  ASSERT_EQ(C()->SetTitleAndCats("@UpperCase(Subject)", nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Titles(), expected);
  ASSERT_EQ(C()->SetTitleAndCats("@UpperCase(Subject)", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Titles(), expected);
  ASSERT_EQ(C()->SortCollection("@UpperCase(Subject)", nullptr, nullptr, "TitleSort=Desc"), 1u);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"TWO", "ONE"}));
}

TEST_F(TitleSort, CategoriesAreExactTextsInOrderOfFirstDocument) {
  Fill({{{"Subject", "1"}, {"Category", "abc"}},
        {{"Subject", "2"}, {"Category", "ABC"}},
        {{"Subject", "3"}},
        {{"Subject", "4"}, {"Category", "abc"}}});
  ASSERT_EQ(C()->SetTitleAndCats("Subject", "Category", nullptr, nullptr), 0);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"abc#2", "ABC#1"}));
  EXPECT_EQ(C()->FirstNode->next->next->Document()->category, nullptr);
}

// A later pass with other category texts files every document it reaches
// under its new texts, by item or formula alike, and takes it out of the
// chain of its earlier category (a document with an empty text is in
// none); the earlier categories stay in the list.
TEST_F(TitleSort, ARepeatedPassRefilesEveryDocument) {
  Fill({{{"Subject", "1"}, {"Category", "a"}, {"Other", "x"}},
        {{"Subject", "2"}, {"Category", "b"}, {"Other", "y"}},
        {{"Subject", "3"}, {"Category", "a"}, {"Other", "x"}},
        {{"Subject", "4"}, {"Category", "a"}}});
  ASSERT_EQ(C()->SetTitleAndCats("Subject", "Category", nullptr, nullptr), 0);
  ASSERT_EQ(Categories(), (std::vector<std::string>{"a#3", "b#1"}));
  ASSERT_EQ(C()->SetTitleAndCats("Subject", "Other", nullptr, nullptr), 0);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"a#0", "b#0", "x#2", "y#1"}));
  EXPECT_EQ(C()->LastNode->Document()->category, nullptr);
  ASSERT_EQ(C()->SetTitleAndCats("Subject", "@UpperCase(Category)", nullptr, nullptr), 0);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"a#0", "b#0", "x#0", "y#0", "A#3", "B#1"}));
  for (kavel_collection* node = C()->FirstNode; node; node = node->next)
    EXPECT_STREQ(node->Document()->category->category1, node == C()->FirstNode->next ? "B" : "A");
}

// Each allocation of a pass that files documents under new categories may
// fail in turn: the pass, and the sort that runs it, either file every
// document they reached or answer 263, never drop a document from its
// categories and report success.
TEST_F(TitleSort, AShortageNeverDropsADocumentFromItsCategorySilently) {
  Fill({{{"Subject", "1"}, {"Category", "a"}}, {{"Subject", "2"}, {"Category", "b"}}});
  // Each answers the status of its run: the pass its own, the sort the
  // collection's status word when it answers 0.
  using Run = uint16_t (*)(KavelCollection*);
  const struct {
    const char* label;
    Run run;
  } cases[] = {
      {"pass", [](KavelCollection* c) { return c->SetTitleAndCats("Subject", "Category", nullptr, nullptr); }},
      {"sort", [](KavelCollection* c) -> uint16_t {
         return c->SortCollection("Subject", "Category", nullptr, nullptr) ? 0 : c->Status;
       }},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.label);
    uint64_t count = 0;
    {
      KavelCollection counted(S());
      ASSERT_EQ(counted.AddByFormula("", "titles.nsf", "SELECT @All", ""), 2u);
      plat::CountAllocations();
      ASSERT_EQ(one.run(&counted), 0);
      count = plat::AllocationsSeen();
      plat::DisarmAllocFailure();
    }
    int refused = 0;
    for (uint64_t n = 0; n < count; ++n) {
      KavelCollection fresh(S());
      ASSERT_EQ(fresh.AddByFormula("", "titles.nsf", "SELECT @All", ""), 2u);
      plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
      const uint16_t status = one.run(&fresh);
      plat::DisarmAllocFailure();
      if (status != 0) {
        EXPECT_EQ(status, kStatusOutOfMemory) << "allocation " << n << " of " << count;
        ++refused;
        continue;
      }
      for (kavel_collection* node = fresh.FirstNode; node; node = node->next) {
        // A document whose note could not be opened keeps no title and is passed over.
        if (node->Document() && node->Document()->title[0]) {
          EXPECT_NE(node->Document()->category, nullptr) << "allocation " << n;
        }
      }
    }
    EXPECT_GT(refused, 0);
  }
}

TEST_F(TitleSort, CategoryTwoIsAFormulaOnlyBesideACategoryFormula) {
  Fill({{{"Subject", "1"}, {"Category", "c"}, {"Kind", "k"}}});
  ASSERT_EQ(C()->SetTitleAndCats("Subject", "Category", "@UpperCase(Kind)", nullptr), 0);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"c#1"}));  // read as an item name: nothing
  KavelCollection other(S());
  ASSERT_EQ(other.AddByFormula("", "titles.nsf", "SELECT @All", ""), 1u);
  ASSERT_EQ(other.SetTitleAndCats("Subject", "Category + \"\"", "@UpperCase(Kind)", nullptr), 0);
  EXPECT_STREQ(other.FirstCategory->category2, "K");
}

TEST_F(TitleSort, CharsetChoosesEscapingOrTranslation) {
  FillSubjects({"a<b"});
  ASSERT_EQ(C()->SetTitleAndCats("Subject", nullptr, nullptr, "Charset=xhtml"), 0);
  EXPECT_EQ(Titles()[0], "a&lt;b");
  ASSERT_EQ(C()->SetTitleAndCats("Subject", nullptr, nullptr, "Charset=utf-8"), 0);
  EXPECT_EQ(Titles()[0], "a<b");
}

// A translated text longer than a title is cut between characters of the
// output set: "e acute" takes two bytes in UTF-8, and none is left half.
TEST_F(TitleSort, TranslatedTitleIsCutBetweenCharacters) {
  std::string lmbcs = "a";
  for (int i = 0; i < 40; ++i) lmbcs += "\x82";  // e acute in the process's set
  FillSubjects({lmbcs});
  plat::NlsInfo* utf8 = nullptr;
  ASSERT_EQ(plat::NlsLoad(plat::CS_UTF8, &utf8), 0);
  S()->Globals->export_converter = utf8;
  const uint16_t status = C()->SetTitleAndCats("Subject", "Subject", nullptr, "Charset=utf-8");
  S()->Globals->export_converter = nullptr;
  plat::NlsUnload(utf8);
  ASSERT_EQ(status, 0);
  std::string expected = "a";
  for (int i = 0; i < 30; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(Titles(), std::vector<std::string>{expected});
  ASSERT_NE(C()->FirstCategory, nullptr);
  EXPECT_EQ(std::string(C()->FirstCategory->category1), expected);
}

// A title formula given as an option is read whole: cut at 255 characters
// it would be another formula, or none that compiles.
TEST_F(TitleSort, TitleOptionFormulaIsReadWhole) {
  FillSubjects({"Doc"});
  const std::string formula = "Subject + \"" + std::string(300, 'x') + "\"";
  Messages().clear();
  ASSERT_EQ(C()->SetTitleAndCats(nullptr, nullptr, nullptr, ("Title=|" + formula + "|").c_str()), 0);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Doc" + std::string(59, 'x')});
}

// A formula in the message is cut between whole characters.
TEST_F(TitleSort, AFormulaInTheMessageIsCutBetweenCharacters) {
  FillSubjects({"a"});
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  const std::string formula = "@If(" + std::string(395, 'x') + wide;
  EXPECT_NE(C()->SetTitleAndCats(formula.c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(HasMessage("TARNO: Title formula '@If(" + std::string(395, 'x') + "' failed to compile."));
}

TEST_F(TitleSort, FormulaThatDoesNotCompileStopsThePassWithItsMessage) {
  FillSubjects({"a"});
  const uint16_t status = C()->SetTitleAndCats("@If(", nullptr, nullptr, nullptr);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(HasMessage("TARNO: Title formula '@If(' failed to compile."));
  EXPECT_NE(NewLog().find("failed to compile"), std::string::npos);
  EXPECT_NE(C()->SetTitleAndCats("Subject", "@Left(", nullptr, nullptr), 0);
  EXPECT_TRUE(HasMessage("TARNO: Category formula '@Left(' failed to compile."));
  EXPECT_EQ(C()->Status, 0);
}

TEST_F(TitleSort, ViewBackedNodeRefusesThePass) {
  TestDatabase db("view.nsf");
  AddDocuments(db.handle(), 2);
  const plat::NOTEID view = AddSubjectView(db.handle(), "All");
  plat::HCOLLECTION handle = 0;
  ASSERT_EQ(plat::ViewOpen(db.handle(), view, 0, &handle), 0);
  collection_key key{};
  key.replica_id = ReplicaOf(db.handle());
  new kavel_collection(C(), handle, &key, "");
  EXPECT_EQ(C()->SetTitleAndCats("Subject", nullptr, nullptr, nullptr), 257);
  EXPECT_EQ(C()->SortCollection("Subject", nullptr, nullptr, nullptr), 1u);
}

// ---- sorting

TEST_F(TitleSort, SortOptionTurnsSortingOffUnlessYes) {
  struct Case {
    const char* properties;
    std::vector<std::string> order;
  } cases[] = {
      {"", {"a", "b", "c"}},
      {"Sort=yes", {"a", "b", "c"}},
      {"Sort=No", {"c", "a", "b"}},
      {"Sort=1", {"c", "a", "b"}},
  };
  for (const Case& c : cases) {
    KavelCollection collection(S());
    if (!db_) FillSubjects({"c", "a", "b"});
    ASSERT_EQ(collection.AddByFormula("", "titles.nsf", "SELECT @All", ""), 3u);
    EXPECT_EQ(collection.SortCollection("Subject", nullptr, nullptr, c.properties), 1u);
    std::vector<std::string> order;
    for (kavel_collection* n = collection.FirstNode; n; n = n->next) order.push_back(n->Document()->title);
    EXPECT_EQ(order, c.order) << c.properties;
  }
}

TEST_F(TitleSort, TitleSortWords) {
  struct Case {
    const char* properties;
    std::vector<std::string> order;
  } cases[] = {
      {"", {"10", "9", "a", "b", "B"}},  // equal without case: list order
      {"TitleSort=Desc", {"b", "B", "a", "9", "10"}},
      {"TitleSort=Num", {"b", "a", "B", "9", "10"}},  // no number counts as 0
      {"TitleSort=DescNum", {"10", "9", "b", "a", "B"}},
      {"TitleSort=Case", {"10", "9", "B", "a", "b"}},
      {"TitleSort=None", {"b", "a", "10", "B", "9"}},
  };
  FillSubjects({"b", "a", "10", "B", "9"});
  for (const Case& c : cases) {
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "titles.nsf", "SELECT @All", ""), 5u);
    EXPECT_EQ(collection.SortCollection("Subject", nullptr, nullptr, c.properties), 1u);
    std::vector<std::string> order;
    for (kavel_collection* n = collection.FirstNode; n; n = n->next) order.push_back(n->Document()->title);
    EXPECT_EQ(order, c.order) << c.properties;
    EXPECT_EQ(collection.LastNode->next, nullptr);
    EXPECT_EQ(collection.LastNode->Document()->title, c.order.back());
  }
}

TEST_F(TitleSort, CategoriesSortByBothTextsThenTitlesInside) {
  Fill({{{"Subject", "z"}, {"C1", "b"}, {"C2", "2"}},
        {{"Subject", "y"}, {"C1", "a"}, {"C2", "9"}},
        {{"Subject", "x"}, {"C1", "b"}, {"C2", "1"}},
        {{"Subject", "w"}, {"C1", "a"}, {"C2", "9"}},
        {{"Subject", "v"}}});
  ASSERT_EQ(C()->SortCollection("Subject", "C1", "C2", ""), 1u);
  EXPECT_EQ(Categories(), (std::vector<std::string>{"a/9#2", "b/1#1", "b/2#1"}));
  // The document without a category stays, after the categorized ones.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"w", "y", "x", "z", "v"}));
  EXPECT_EQ(C()->LastNode, C()->FirstNode->next->next->next->next);

  KavelCollection desc(S());
  ASSERT_EQ(desc.AddByFormula("", "titles.nsf", "SELECT @All", ""), 5u);
  ASSERT_EQ(desc.SortCollection("Subject", "C1", "C2", "Cat1Sort=desc Cat2Sort=desc TitleSort=no"), 1u);
  std::vector<std::string> names;
  for (collection_category* c = desc.FirstCategory; c; c = c->next)
    names.push_back(std::string(c->category1) + c->category2);
  EXPECT_EQ(names, (std::vector<std::string>{"b2", "b1", "a9"}));
  std::vector<std::string> titles;
  for (kavel_collection* n = desc.FirstNode; n; n = n->next) titles.push_back(n->Document()->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"z", "x", "y", "w", "v"}));  // "y" before "w": not sorted
}

TEST_F(TitleSort, EarlierFailureReturnsZeroAndKeepsTheOrder) {
  FillSubjects({"b", "a"});
  C()->Status = 1028;
  EXPECT_EQ(C()->SortCollection("Subject", nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(TitleSort, SortedCollectionStillFindsItsDocuments) {
  FillSubjects({"c", "b", "a"});
  const plat::UNIVERSALNOTEID last = C()->LastNode->key.note_unid;
  ASSERT_EQ(C()->SortCollection("Subject", nullptr, nullptr, nullptr), 1u);
  EXPECT_EQ(C()->ExistsInCollection(&last), C()->FirstNode);
}

TEST_F(TitleSort, SeededShuffleSortsLikeAStableSort) {
  std::vector<std::string> subjects;
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    subjects.push_back(std::to_string((seed >> 16) % 50));
  }
  FillSubjects(subjects);
  // Equal titles keep their order: record the original position in the key.
  std::vector<std::pair<std::string, kavel_collection*>> expected;
  ASSERT_EQ(C()->SetTitleAndCats("Subject", nullptr, nullptr, nullptr), 0);
  for (kavel_collection* n = C()->FirstNode; n; n = n->next) expected.push_back({n->Document()->title, n});
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return std::stod(a.first) < std::stod(b.first); });
  ASSERT_EQ(C()->SortCollection("Subject", nullptr, nullptr, "TitleSort=num"), 1u);
  size_t i = 0;
  for (kavel_collection* n = C()->FirstNode; n; n = n->next, ++i) ASSERT_EQ(n, expected[i].second) << i;
  EXPECT_EQ(i, expected.size());
}

}  // namespace
