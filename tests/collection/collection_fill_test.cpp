// Filling a collection: formulas, views, categories, threads, full-text
// queries, limits, skips, progress, the host's interruption, and the
// selection into ID tables with its keep list.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "richtext/construct/note_id_selection.h"
#include "rtchunk/thread_map_hook.h"
#include "session/session.h"
#include "richtext/engine/engine.h"
#include "tests/collection/collection_fixture.h"

namespace {

using namespace collection_test;
using testsupport::TestDatabase;

class CollectionFill : public CollectionFixture {
 protected:
  void SetUp() override {
    CollectionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("fill.nsf");
    memos_ = AddDocuments(db_->handle(), 6, "Memo", "Red");
    others_ = AddDocuments(db_->handle(), 4, "Task", "Blue");
    // A budget note and a response to the first memo.
    budget_ = test_views::AddTextDocument(db_->handle(), {{"Form", "Memo"}, {"Subject", "the budget plan"}});
    response_ = test_views::AddTextDocument(db_->handle(), {{"Form", "Reply"}, {"Subject", "Re: Document 0"}},
                                            memos_[0]);
    AddSubjectView(db_->handle(), "All");
    AddSubjectView(db_->handle(), "SELECT Stuff");
    AddSubjectView(db_->handle(), "FT:");
    AddSubjectView(db_->handle(), "($InBox)", "SELECT Form = \"Task\"");
    AddCategoryView(db_->handle(), "ByCategory");
  }
  void TearDown() override {
    SetInterruptionHook(nullptr);
    collection_.reset();
    db_.reset();
    CollectionFixture::TearDown();
  }
  // Gives the first memo a "$Links" item naming the next `count` memos;
  // the first memo's UNID as text.
  std::string LinkFirstMemo(int count) {
    std::string links(4, '\0');
    links[2] = static_cast<char>(count);
    const plat::TIMEDATE replica = ReplicaOf(db_->handle());
    for (int i = 1; i <= count; ++i) {
      collection_key link{replica, {}, UnidOfNote(db_->handle(), memos_[size_t(i)])};
      links.append(reinterpret_cast<const char*>(&link), sizeof link);
    }
    plat::NOTEHANDLE note = 0;
    EXPECT_EQ(plat::NoteOpen(db_->handle(), memos_[0], 0, &note), 0);
    EXPECT_EQ(plat::ItemAppend(note, 0, "$Links", 6, 0x0700, links.data() + 2, static_cast<uint32_t>(links.size() - 2)),
              0);
    EXPECT_EQ(plat::NoteUpdate(note, 0), 0);
    plat::NoteClose(note);
    char unid_text[33];
    const plat::UNIVERSALNOTEID first = UnidOfNote(db_->handle(), memos_[0]);
    return FormatUNID(&first, unid_text);
  }

  std::unique_ptr<TestDatabase> db_;
  std::vector<plat::NOTEID> memos_, others_;
  plat::NOTEID budget_ = 0, response_ = 0;
};

struct FillCase {
  const char* label;
  const char* formula;  // AddByFormula when set
  const char* view;     // else AddByView
  const char* key;
  unsigned long added;
};

TEST_F(CollectionFill, SelectionTextsChooseTheirDocuments) {
  char thread_long[32], thread_short[32];
  const FillCase cases[] = {
      {"empty formula selects all", "", nullptr, nullptr, 12},
      {"lower-case formula", "select Form = \"Task\"", nullptr, nullptr, 4},
      {"SELECT without @ or = names a view", "SELECT Stuff", nullptr, nullptr, 12},
      {"view", nullptr, "All", nullptr, 12},
      {"FT: runs a query", nullptr, "FT:budget", nullptr, 1},
      {"FT: alone names a view", nullptr, "FT:", nullptr, 12},
      {"Inbox falls back to its folder", nullptr, "Inbox", nullptr, 4},
      {"category key", nullptr, "ByCategory", "Blue", 4},
      {"category key matching nothing", nullptr, "ByCategory", "Green", 0},
      {"thread, long form", nullptr, "All", thread_long, 2},
      {"thread, short form", nullptr, "All", thread_short, 2},
      {"unknown view", nullptr, "Nowhere", nullptr, 0},
  };
  snprintf(thread_long, sizeof thread_long, "ID:NT%08X", memos_[0]);
  snprintf(thread_short, sizeof thread_short, "ID:%X", memos_[0]);
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.label);
    KavelCollection collection(S());
    const unsigned long added = c.formula ? collection.AddByFormula("", "fill.nsf", c.formula, "")
                                          : collection.AddByView("", "fill.nsf", c.view, c.key, "");
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(collection.Count, c.added);
    for (kavel_collection* node = collection.FirstNode; node; node = node->next)
      EXPECT_NE(node->key.note_unid.Note.Innards[0] | node->key.note_unid.Note.Innards[1], 0u);  // no categories
  }
}

TEST_F(CollectionFill, ThreadHoldsTheDocumentAndItsResponse) {
  char key[32];
  snprintf(key, sizeof key, "ID:%X", memos_[0]);
  ASSERT_EQ(C()->AddByView("", "fill.nsf", "All", key, ""), 2u);
  EXPECT_TRUE(SameUnid(C()->FirstNode->key.note_unid, UnidOfNote(db_->handle(), memos_[0])));
  EXPECT_TRUE(SameUnid(C()->LastNode->key.note_unid, UnidOfNote(db_->handle(), response_)));
  EXPECT_EQ(C()->LastNode->response_level, 1);
}

// A key that ends at the "N" of "ID:N" names no document: what lies in
// memory after its end is never read as a note ID.
TEST_F(CollectionFill, ThreadKeyEndingAtItsNNamesNoDocument) {
  char key[32] = "ID:N";
  snprintf(key + 5, sizeof key - 5, "%X", memos_[0]);
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "All", key, ""), 0u);
  EXPECT_EQ(C()->Count, 0u);
}

// A view name too long for the message is cut between whole characters.
TEST_F(CollectionFill, AViewNameInTheMessageIsCutBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  const std::string lead = "Tarno: View '";
  const size_t room = kMessageTextSize - 1 - lead.size();
  const std::string name = std::string(room - 1, 'v') + wide + "' not found";
  Messages().clear();
  EXPECT_EQ(C()->AddByView("", "fill.nsf", name.c_str(), nullptr, ""), 0u);
  ASSERT_FALSE(Messages().empty());
  const std::string shown = Messages().back().substr(0, Messages().back().rfind('|'));
  EXPECT_EQ(shown, lead + std::string(room - 1, 'v'));
}

// A note ID past 32 bits names no document: kept to its low bits it would
// name another one.
TEST_F(CollectionFill, NoteIDsPastThirtyTwoBitsNameNoDocument) {
  char id[32], key[40];
  snprintf(id, sizeof id, "1%08X", memos_[0]);
  snprintf(key, sizeof key, "ID:%s", id);
  KavelCollection thread(S()), single(S());
  EXPECT_EQ(thread.AddByView("", "fill.nsf", "All", key, ""), 0u);
  EXPECT_EQ(single.AddDoc("", "fill.nsf", id), 0);
  EXPECT_EQ(thread.Count + single.Count, 0u);
  snprintf(id, sizeof id, "%X", memos_[0]);
  EXPECT_EQ(single.AddDoc("", "fill.nsf", id), 1);  // the same ID within 32 bits
}

// The chunk's thread map reaches the collection's nodes through the walk a
// collection registers when it is made.
TEST_F(CollectionFill, ThreadMapEntriesAreTheCollectionsNodesInOrder) {
  char key[32];
  snprintf(key, sizeof key, "ID:%X", memos_[0]);
  ASSERT_EQ(C()->AddByView("", "fill.nsf", "All", key, ""), 2u);
  const std::vector<thread_entry> entries = ThreadEntries(C());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(SameUnid(entries[0].unid, UnidOfNote(db_->handle(), memos_[0])));
  EXPECT_EQ(entries[0].level, 0);
  EXPECT_TRUE(SameUnid(entries[1].unid, UnidOfNote(db_->handle(), response_)));
  EXPECT_EQ(entries[1].level, 1);
  EXPECT_TRUE(ThreadEntries(nullptr).empty());
}

TEST_F(CollectionFill, DocumentsAlreadyPresentAreNotAddedAgain) {
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "All", nullptr, ""), 12u);
  EXPECT_EQ(C()->AddByFormula("", "fill.nsf", "", ""), 0u);
  EXPECT_EQ(C()->Count, 12u);
  EXPECT_EQ(C()->AddByFormula("", "fill.nsf", "", "SkipChecks=Yes"), 12u);
  // The table keeps the database's handle while it has documents.
  EXPECT_EQ(C()->DatabaseCount, 1);
  EXPECT_NE(C()->DatabaseHandles[0], 0u);
}

TEST_F(CollectionFill, MaxToAddAgainstMaxDocs) {
  struct Case {
    uint32_t already;
    uint32_t max_to_add;
    const char* message;
  } cases[] = {
      {0, 5, nullptr},
      {2, 1, "Adjusting MaxToAdd to 1 due to your MaxDocs limit of 3"},
      {3, 5, "Collection already has 3 documents set in MaxDocs property"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.already);
    Messages().clear();
    KavelCollection collection(S());
    collection.MaxDocs = 3;
    const std::string first = "MaxToAdd=" + std::to_string(c.already);
    if (c.already) collection.AddByFormula("", "fill.nsf", "", first.c_str());
    ASSERT_EQ(collection.Count, c.already);
    Messages().clear();
    const unsigned long added = collection.AddByFormula("", "fill.nsf", "SELECT Form = \"Memo\"", "MaxToAdd=5");
    EXPECT_EQ(collection.MaxToAdd, c.max_to_add);
    EXPECT_EQ(added, 3u - c.already);
    if (c.message)
      EXPECT_TRUE(HasMessage(c.message)) << (Messages().empty() ? "" : Messages()[0]);
    else
      EXPECT_TRUE(Messages().empty());
  }
}

// A selection that stops at MaxToAdd has done what it was asked: the
// collection's status word stays 0, so that its exports still run.
TEST_F(CollectionFill, ASelectionStoppedByItsLimitLeavesNoFailure) {
  using Add = unsigned long (*)(KavelCollection*);
  const struct {
    const char* label;
    Add add;
  } cases[] = {
      {"formula", [](KavelCollection* c) { return c->AddByFormula("", "fill.nsf", "", "MaxToAdd=5"); }},
      {"view", [](KavelCollection* c) { return c->AddByView("", "fill.nsf", "All", nullptr, "MaxToAdd=5"); }},
      {"category", [](KavelCollection* c) { return c->AddByView("", "fill.nsf", "ByCategory", "Red", "MaxToAdd=5"); }},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.label);
    KavelCollection collection(S());
    EXPECT_EQ(one.add(&collection), 5u);
    EXPECT_EQ(collection.Status, 0);
  }
}

// A view without documents adds nothing and is no failure, read at once or
// bound late: the collection's status word stays 0 and a later sort runs.
TEST_F(CollectionFill, AnEmptyViewLeavesNoFailure) {
  AddSubjectView(db_->handle(), "Empty", "SELECT Form = \"None\"");
  for (const char* options : {"", "LateBinding=Yes"}) {
    SCOPED_TRACE(options);
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "fill.nsf", "", ""), 12u);
    EXPECT_EQ(collection.AddByView("", "fill.nsf", "Empty", nullptr, options), 0u);
    EXPECT_EQ(collection.Status, 0);
    EXPECT_EQ(collection.SortCollection("", "", "", ""), 1u);
  }
}

TEST_F(CollectionFill, MaxToAddMinusOneMeansNoLimit) {
  EXPECT_EQ(C()->AddByFormula("", "fill.nsf", "", "MaxToAdd=-1"), 12u);
  EXPECT_EQ(C()->MaxToAdd, 4294967295u);
}

// Numbers of the options past 32 bits are read as the largest 32-bit
// number, never as what is left of them after their high bits are dropped.
TEST_F(CollectionFill, OptionNumbersPastThirtyTwoBitsSaturate) {
  EXPECT_EQ(C()->AddByFormula("", "fill.nsf", "", "MaxToAdd=99999999999"), 12u);
  EXPECT_EQ(C()->MaxToAdd, 4294967295u);
  KavelCollection skipped(S());
  EXPECT_EQ(skipped.AddByView("", "fill.nsf", "All", nullptr, "SkipInitial=4294967298"), 0u);
  EXPECT_EQ(skipped.SkipInitial, 4294967295u);
  KavelCollection reported(S());
  Messages().clear();
  EXPECT_EQ(reported.AddByFormula("", "fill.nsf", "", "ReportInterval=4294967301"), 12u);
  EXPECT_FALSE(HasMessage("Collection now has"));
}

TEST_F(CollectionFill, SkipInitialPassesOverTheFirstDocuments) {
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "All", nullptr, "SkipInitial=3"), 9u);
  EXPECT_EQ(C()->EntriesProcessed, 3u);
  KavelCollection plain(S());
  plain.AddByView("", "fill.nsf", "All", nullptr, "");
  EXPECT_EQ(plain.EntriesProcessed, 0u);  // nothing opened without skips or MaxToInclude
}

TEST_F(CollectionFill, MaxToIncludeStopsAtTheCollectionsCount) {
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "All", nullptr, "MaxToInclude=5"), 5u);
  EXPECT_EQ(C()->AddByFormula("", "fill.nsf", "", "MaxToInclude=5"), 0u);
}

TEST_F(CollectionFill, ReportIntervalShowsProgress) {
  TestDatabase big("progress.nsf");
  AddDocuments(big.handle(), 120);
  Messages().clear();
  EXPECT_EQ(C()->AddByFormula("", "progress.nsf", "", "ReportInterval=50"), 120u);
  EXPECT_TRUE(HasMessage("Collection now has 50 entries"));
  EXPECT_TRUE(HasMessage("Collection now has 100 entries"));
  EXPECT_FALSE(HasMessage("Collection now has 120 entries"));
}

uint16_t InterruptAtOnce() { return 1; }

TEST_F(CollectionFill, HostInterruptionStopsTheSelection) {
  SetInterruptionHook(InterruptAtOnce);
  const plat::STATUS status =
      AddNotesBySelection(S(), C(), db_->handle(), "SELECT @All", nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(status, 257);
  EXPECT_EQ(C()->Count, 1u);
  EXPECT_TRUE(HasMessage("TARNO: Interrupted by user!"));
}

TEST_F(CollectionFill, ViewsNotReadHereAndBadFormulasGetStatuses) {
  test_views::ViewSpec spec;
  spec.name = "Odd";
  spec.columns = {test_views::ColumnSpec("Subject", "Subject", true)};
  const plat::NOTEID odd = test_views::AddView(db_->handle(), spec);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db_->handle(), odd, 0, &note), 0);
  EXPECT_EQ(plat::ItemSetText(note, "$Flags", "G", 1), 0);
  EXPECT_EQ(plat::NoteUpdate(note, 0), 0);
  plat::NoteClose(note);
  // Such a view is found by the UNID of its design note only.
  char unid_text[33];
  const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), odd);
  EXPECT_EQ(AddNotesBySelection(S(), C(), db_->handle(), FormatUNID(&unid, unid_text), nullptr, nullptr, 0, nullptr),
            1173);
  EXPECT_NE(AddNotesBySelection(S(), C(), db_->handle(), "Odd", nullptr, nullptr, 0, nullptr), 0);
  Messages().clear();
  EXPECT_NE(AddNotesBySelection(S(), C(), db_->handle(), "SELECT Form = (", nullptr, nullptr, 0, nullptr), 0);
  EXPECT_TRUE(HasMessage("Tarno: Selection formula 'SELECT Form = (' does not compile"));
  EXPECT_EQ(C()->Count, 0u);
  // Missing arguments.
  EXPECT_EQ(C()->AddByFormula("", nullptr, "", ""), 0u);
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "", nullptr, ""), 0u);
  EXPECT_EQ(C()->AddByFTSearch("", "fill.nsf", "", ""), 0u);
  EXPECT_EQ(C()->AddByFormula("", "missing.nsf", "", ""), 0u);
  EXPECT_NE(C()->Status, 0);
  EXPECT_EQ(C()->AddDocBackend(0), 0);
  EXPECT_EQ(C()->Status, 20024);
}

// A view's design flags are read whole: a flag that refuses the view
// decides wherever it stands in them.
TEST_F(CollectionFill, AViewRefusingFlagDecidesWhereverItStands) {
  test_views::ViewSpec spec;
  spec.name = "Flagged";
  spec.columns = {test_views::ColumnSpec("Subject", "Subject", true)};
  const plat::NOTEID flagged = test_views::AddView(db_->handle(), spec);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db_->handle(), flagged, 0, &note), 0);
  EXPECT_EQ(plat::ItemSetText(note, "$Flags", "abcdefghijklmnopG", 17), 0);
  EXPECT_EQ(plat::NoteUpdate(note, 0), 0);
  plat::NoteClose(note);
  char unid_text[33];
  const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), flagged);
  EXPECT_EQ(AddNotesBySelection(S(), C(), db_->handle(), FormatUNID(&unid, unid_text), nullptr, nullptr, 0, nullptr),
            1173);
  EXPECT_EQ(C()->Count, 0u);
}

TEST_F(CollectionFill, LateBindingMakesOneViewBackedNode) {
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "All", nullptr, "LateBinding=Yes RestrictToForm=Memo"), 12u);
  ASSERT_EQ(NodeCount(), 1u);
  ASSERT_TRUE(C()->FirstNode->IsViewBacked());
  EXPECT_STREQ(C()->FirstNode->Iterator()->form, "Memo");
  EXPECT_EQ(Walk().size(), 12u);
}

// A form to restrict a view-backed node to that is longer than the node
// keeps is refused, never kept cut as the name of another form.
TEST_F(CollectionFill, ALateBoundFormTooLongToKeepIsRefused) {
  const std::string options = "LateBinding=Yes RestrictToForm=" + std::string(64, 'm');
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "All", nullptr, options.c_str()), 0u);
  EXPECT_EQ(C()->Status, kStatusValueTooLarge);
  EXPECT_EQ(C()->FirstNode, nullptr);
}

TEST_F(CollectionFill, LateBoundCategorizedViewCountsDocumentsOnly) {
  EXPECT_EQ(C()->AddByView("", "fill.nsf", "ByCategory", nullptr, "LateBinding=Yes"), 12u);
  const auto walked = Walk();
  EXPECT_EQ(walked.size(), 12u);
  for (const auto& unid : walked) EXPECT_NE(unid.File.Innards[0], 0u);
  KavelCollection limited(S());
  limited.MaxToAdd = 5;
  EXPECT_EQ(limited.AddByView("", "fill.nsf", "ByCategory", nullptr, "LateBinding=Yes"), 5u);
}

TEST_F(CollectionFill, FailedSelectionLeavesItsStatus) {
  EXPECT_EQ(C()->AddByFormula("", "fill.nsf", "SELECT Form = (", ""), 0u);
  EXPECT_NE(C()->Status, 0);
}

TEST_F(CollectionFill, OneDocumentOpenNoteAndIDTable) {
  char unid_text[33];
  const plat::UNIVERSALNOTEID unid = UnidOfNote(db_->handle(), memos_[1]);
  FormatUNID(&unid, unid_text);
  EXPECT_EQ(C()->AddDoc("", "fill.nsf", unid_text), 1);
  EXPECT_EQ(C()->AddDoc("", "fill.nsf", unid_text), 0);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(db_->handle(), memos_[2], 0, &note), 0);
  EXPECT_EQ(C()->AddDocBackend(note), 1);
  plat::NoteClose(note);
  plat::DHANDLE table = 0;
  EXPECT_EQ(plat::IdCreate(&table), 0);
  for (plat::NOTEID id : memos_) EXPECT_EQ(plat::IdInsert(table, id), 0);
  EXPECT_EQ(C()->AddIDTable(db_->handle(), table), 4u);
  EXPECT_EQ(C()->AddIDTable(db_->handle(), table), 0u);
  plat::IdDestroy(table);
  EXPECT_EQ(C()->Count, 6u);
}

TEST_F(CollectionFill, AddLinkedFollowsLinksUpToMaxToAdd) {
  // The first memo links to the five others.
  const std::string first = LinkFirstMemo(5);
  ASSERT_EQ(C()->AddDoc("", "fill.nsf", first.c_str()), 1);
  C()->MaxToAdd = 2;
  EXPECT_EQ(C()->AddLinked(""), 2u);
  ASSERT_NE(C()->LastNode->Document(), nullptr);
  EXPECT_EQ(C()->LastNode->Document()->linked_from, C()->FirstNode);
  C()->MaxToAdd = 10;
  EXPECT_EQ(C()->AddLinked(""), 3u);
  EXPECT_EQ(C()->AddLinked(""), 0u);
}

// Each allocation of a selection may fail in turn. A chosen document whose
// node cannot be made ends the selection with 263 in the status word; it is
// never left out unreported. (The platform's own search and view reads may
// pass over a note they could not read; those runs are not judged here.)
TEST_F(CollectionFill, AShortageWhileAddingADocumentIsReported) {
  using Add = unsigned long (*)(KavelCollection*);
  const struct {
    const char* label;
    Add add;
  } cases[] = {
      {"formula", [](KavelCollection* c) { return c->AddByFormula("", "fill.nsf", "SELECT @All", ""); }},
      {"view", [](KavelCollection* c) { return c->AddByView("", "fill.nsf", "All", nullptr, ""); }},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.label);
    uint64_t count = 0;
    {
      KavelCollection counted(S());
      plat::CountAllocations();
      ASSERT_EQ(one.add(&counted), 12u);
      count = plat::AllocationsSeen();
      plat::DisarmAllocFailure();
    }
    int refused = 0;
    for (uint64_t n = 0; n < count; ++n) {
      KavelCollection fresh(S());
      plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
      const unsigned long added = one.add(&fresh);
      plat::DisarmAllocFailure();
      if (fresh.Status != kStatusOutOfMemory) continue;
      EXPECT_LT(added, 12u) << "allocation " << n << " of " << count;
      EXPECT_EQ(fresh.Count, added) << "allocation " << n << " of " << count;
      ++refused;
    }
    EXPECT_GT(refused, 0);
  }
}

// A late-bound selection either makes its view-backed node or answers a
// failure (263 for its own allocations) with nothing added: never success
// with no node and the view left open.
TEST_F(CollectionFill, AShortageWhileBindingAViewLateIsReported) {
  const auto add = [](KavelCollection* c) { return c->AddByView("", "fill.nsf", "All", nullptr, "LateBinding=Yes"); };
  uint64_t count = 0;
  {
    KavelCollection counted(S());
    plat::CountAllocations();
    ASSERT_EQ(add(&counted), 12u);
    count = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
  }
  int refused = 0;
  for (uint64_t n = 0; n < count; ++n) {
    KavelCollection fresh(S());
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const unsigned long added = add(&fresh);
    plat::DisarmAllocFailure();
    if (fresh.Status == 0) {
      // A view read that fails while the documents are counted ends the count.
      EXPECT_EQ(fresh.Count, added) << "allocation " << n << " of " << count;
      EXPECT_TRUE(fresh.FirstNode && fresh.FirstNode->IsViewBacked()) << "allocation " << n;
      continue;
    }
    EXPECT_EQ(fresh.Count, 0u) << "allocation " << n;
    EXPECT_EQ(fresh.FirstNode, nullptr) << "allocation " << n;
    refused += fresh.Status == kStatusOutOfMemory;
  }
  EXPECT_GT(refused, 0);
}

// A linked document whose node cannot be made stops the walk with 263
// instead of being left out unreported.
TEST_F(CollectionFill, AShortageWhileFollowingLinksIsReported) {
  const std::string first = LinkFirstMemo(3);
  uint64_t count = 0;
  {
    KavelCollection counted(S());
    ASSERT_EQ(counted.AddDoc("", "fill.nsf", first.c_str()), 1);
    plat::CountAllocations();
    ASSERT_EQ(counted.AddLinked(""), 3u);
    count = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
  }
  int refused = 0;
  for (uint64_t n = 0; n < count; ++n) {
    KavelCollection fresh(S());
    ASSERT_EQ(fresh.AddDoc("", "fill.nsf", first.c_str()), 1);
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const unsigned long added = fresh.AddLinked("");
    plat::DisarmAllocFailure();
    if (fresh.Status != kStatusOutOfMemory) continue;  // a database or note that does not open is passed over
    EXPECT_LT(added, 3u) << "allocation " << n;
    ++refused;
  }
  EXPECT_GT(refused, 0);
}

class KeyedViewReads : public CollectionFixture {};

// A key whose documents need more than one read of the view: each read asks
// for the documents still to come, so neither a collection nor an ID table
// takes the documents of the next key. The view is sorted by colour, not
// categorized, so only the count bounds the read.
TEST_F(KeyedViewReads, ManyReadsOfOneKeyStopAtItsLastDocument) {
  TestDatabase db("keyed.nsf");
  AddDocuments(db.handle(), 16300, "Memo", "Blue");
  AddDocuments(db.handle(), 20, "Memo", "Red");
  test_views::ViewSpec spec;
  spec.name = "ByColour";
  spec.columns = {test_views::ColumnSpec("Category", "Colour", true), test_views::ColumnSpec("Subject", "Subject")};
  test_views::AddView(db.handle(), spec);
  EXPECT_EQ(C()->AddByView("", "keyed.nsf", "ByColour", "Blue", ""), 16300u);
  EXPECT_EQ(C()->Status, 0);
  plat::DHANDLE table = 0;
  ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), "ByColour", "Blue", nullptr, &table, 0), 0);
  EXPECT_EQ(plat::IdEntries(table), 16300u);
  plat::IdDestroy(table);
  plat::ViewClose(S()->Globals->lookup_view);
  S()->Globals->lookup_view = 0;
}

class KeepList : public CollectionFixture {};

// The keep list is the session's: a selection of another session, on this
// thread or another, neither fills nor replaces it, and a list that no
// caller freed goes with its session.
TEST_F(KeepList, IsTheSessions) {
  TestDatabase db("keepers.nsf");
  AddDocuments(db.handle(), 30);
  AddSubjectView(db.handle(), "All");
  plat::DHANDLE table = 0;
  ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), "SELECT @All", nullptr, nullptr, &table, 1), 0);
  plat::IdDestroy(table);
  const SessionGlobals* g = S()->Globals;
  ASSERT_EQ(g->selected_note_count, 30);
  ASSERT_NE(g->selected_note_ids, nullptr);
  const std::vector<plat::NOTEID> mine(g->selected_note_ids, g->selected_note_ids + 30);
  std::thread([&] {
    RAZAviZiredod other;
    plat::DHANDLE theirs = 0;
    ASSERT_EQ(SelectNotesToIDTable(&other, db.handle(), "SELECT @All", nullptr, nullptr, &theirs, 1), 0);
    plat::IdDestroy(theirs);
    EXPECT_EQ(other.Globals->selected_note_count, 30);
  }).join();
  RAZAviZiredod same_thread;
  ASSERT_EQ(SelectNotesToIDTable(&same_thread, db.handle(), "All", nullptr, nullptr, &table, 1), 0);
  plat::IdDestroy(table);
  if (same_thread.Globals->lookup_view) plat::ViewClose(same_thread.Globals->lookup_view);
  same_thread.Globals->lookup_view = 0;
  EXPECT_EQ(same_thread.Globals->selected_note_count, 30);
  ASSERT_EQ(g->selected_note_count, 30);
  EXPECT_EQ(std::vector<plat::NOTEID>(g->selected_note_ids, g->selected_note_ids + 30), mine);
}

TEST_F(KeepList, KeepsAtMost16350IDsOfALargeView) {
  TestDatabase big("keep.nsf");
  AddDocuments(big.handle(), 20000);
  AddSubjectView(big.handle(), "All");
  plat::DHANDLE table = 0;
  SessionGlobals* g = S()->Globals;
  ASSERT_EQ(SelectNotesToIDTable(S(), big.handle(), "All", nullptr, nullptr, &table, 1), 0);
  EXPECT_EQ(plat::IdEntries(table), 16350u);
  EXPECT_EQ(g->selected_note_count, 16350);
  ASSERT_NE(g->selected_note_ids, nullptr);
  plat::IdDestroy(table);
  free(g->selected_note_ids);
  g->selected_note_ids = nullptr;
  ASSERT_EQ(SelectNotesToIDTable(S(), big.handle(), "SELECT @All", nullptr, nullptr, &table, 0), 0);
  EXPECT_EQ(plat::IdEntries(table), 20000u);
  EXPECT_EQ(g->selected_note_count, 0);
  plat::IdDestroy(table);
  if (S()->Globals->lookup_view) {
    plat::ViewClose(S()->Globals->lookup_view);
    S()->Globals->lookup_view = 0;
  }
}

// Each allocation of a selection that keeps its IDs may fail in turn: the
// selection then answers a failure, never success without the keep list.
TEST_F(KeepList, AShortageFailsTheSelectionInsteadOfLosingTheList) {
  TestDatabase db("short.nsf");
  AddDocuments(db.handle(), 3);
  AddSubjectView(db.handle(), "All");
  SessionGlobals* g = S()->Globals;
  for (const char* selection : {"SELECT @All", "All"}) {
    plat::DHANDLE table = 0;
    plat::CountAllocations();
    ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), selection, nullptr, nullptr, &table, 1), 0) << selection;
    const uint64_t count = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
    plat::IdDestroy(table);
    int refused = 0;
    for (uint64_t n = 0; n < count; ++n) {
      free(g->selected_note_ids);
      g->selected_note_ids = nullptr;
      g->selected_note_count = 0;
      if (g->lookup_view) plat::ViewClose(g->lookup_view);
      g->lookup_view = 0;
      table = 0;
      plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
      const plat::STATUS status = SelectNotesToIDTable(S(), db.handle(), selection, nullptr, nullptr, &table, 1);
      plat::DisarmAllocFailure();
      if (status != 0) {
        EXPECT_EQ(table, 0u) << selection << " allocation " << n;
        ++refused;
        continue;
      }
      // The platform's own search may pass over a note it could not read;
      // whatever the table holds, the list holds.
      EXPECT_NE(g->selected_note_ids, nullptr) << selection << " allocation " << n;
      EXPECT_EQ(g->selected_note_count, plat::IdEntries(table)) << selection << " allocation " << n;
      plat::IdDestroy(table);
    }
    EXPECT_GT(refused, 0) << selection;
  }
  if (g->lookup_view) plat::ViewClose(g->lookup_view);
  g->lookup_view = 0;
}

// A keep-asking selection that chooses nothing leaves an empty keep list,
// never the IDs of the selection before it.
TEST_F(KeepList, ASelectionOfNothingEmptiesTheList) {
  TestDatabase db("none.nsf");
  AddDocuments(db.handle(), 5, "Memo", "Red");
  AddCategoryView(db.handle(), "ByCategory");
  AddSubjectView(db.handle(), "Empty", "SELECT Form = \"None\"");
  SessionGlobals* g = S()->Globals;
  const struct {
    const char* view;
    const char* key;
  } cases[] = {{"Empty", nullptr}, {"ByCategory", "Green"}};
  for (const auto& c : cases) {
    plat::DHANDLE table = 0;
    ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), "ByCategory", nullptr, nullptr, &table, 1), 0);
    plat::IdDestroy(table);
    ASSERT_EQ(g->selected_note_count, 5);
    ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), c.view, c.key, nullptr, &table, 1), 0) << c.view;
    EXPECT_EQ(plat::IdEntries(table), 0u) << c.view;
    EXPECT_EQ(g->selected_note_count, 0) << c.view;
    plat::IdDestroy(table);
    plat::ViewClose(g->lookup_view);
    g->lookup_view = 0;
  }
}

TEST_F(KeepList, CategoryKeysAndMissingViews) {
  TestDatabase db("cats.nsf");
  AddDocuments(db.handle(), 3, "Memo", "Red");
  AddDocuments(db.handle(), 2, "Memo", "Blue");
  AddCategoryView(db.handle(), "ByCategory");
  plat::DHANDLE table = 0;
  ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), "ByCategory", "red", nullptr, &table, 0), 0);
  EXPECT_EQ(plat::IdEntries(table), 3u);
  plat::IdDestroy(table);
  ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), "ByCategory", "Green", nullptr, &table, 0), 0);
  EXPECT_EQ(plat::IdEntries(table), 0u);
  plat::IdDestroy(table);
  plat::ViewClose(S()->Globals->lookup_view);
  S()->Globals->lookup_view = 0;
  ASSERT_EQ(SelectNotesToIDTable(S(), db.handle(), "ByCategory", nullptr, nullptr, &table, 0), 0);
  EXPECT_EQ(plat::IdEntries(table), 5u);  // categories left out
  plat::IdDestroy(table);
  plat::ViewClose(S()->Globals->lookup_view);
  S()->Globals->lookup_view = 0;
  Messages().clear();
  EXPECT_NE(SelectNotesToIDTable(S(), db.handle(), "Nowhere", nullptr, nullptr, &table, 0), 0);
  EXPECT_EQ(table, 0u);
  EXPECT_TRUE(HasMessage("Tarno: View 'Nowhere' not found"));
}

}  // namespace
