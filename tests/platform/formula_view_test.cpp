// The formula functions that need more than their note: the note's place in
// a view (column and selection formulas of a view with categories and
// responses), look-ups in views, profile documents and the directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/status.h"
#include "platform/view.h"
#include "tests/platform/formula_test_util.h"
#include "tests/platform/store_test_support.h"
#include "tests/support/view_notes.h"

namespace {

using namespace plat;
using formula_test::Describe;
using formula_test::Evaluate;
using test_views::AddTextDocument;
using test_views::AddView;
using test_views::ColumnSpec;
using test_views::ViewSpec;

// Builds the word from single bytes, low byte first, so neither alignment nor the host's byte
// order matters: 34 12 gives 0x1234. Dword does the same with the low word first.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Dword(const uint8_t* p) { return Word(p) | static_cast<uint32_t>(Word(p + 2)) << 16; }

// Names the column and sets its formula by member; the sort and category settings that other
// columns give by position keep their defaults.
ColumnSpec FormulaColumn(const std::string& item, const std::string& formula) {
  ColumnSpec column{item};
  column.formula = formula;
  return column;
}

class FormulaViewTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb();
  }

  // Every entry of the view in view order: its note ID and its column values
  // in formula notation ("" for a column without a value).
  std::vector<std::pair<NOTEID, std::vector<std::string>>> ReadAll(NOTEID view) {
    // Opens the view, reads the whole of it in one call and decodes the returned buffer by hand.
    // Failures are reported with EXPECT, because ASSERT cannot be used in a function that returns
    // a value.
    HCOLLECTION c = 0;
    EXPECT_EQ(ViewOpen(db_, view, 0, &c), NOERROR);
    std::vector<std::pair<NOTEID, std::vector<std::string>>> rows;
    COLLECTIONPOSITION pos;
    ViewPositionFirst(&pos);
    DHANDLE buffer = 0;
    uint32_t length = 0, returned = 0;
    // Skipping 0 entries from the first position keeps the first entry in the result; the mask
    // decides which parts each entry has in the buffer, and the decoding below depends on exactly
    // these two.
    EXPECT_EQ(ViewReadEntries(c, &pos, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, VIEW_ALL_ENTRIES,
                              READ_MASK_NOTEID | READ_MASK_SUMMARYVALUES, &buffer, &length, nullptr,
                              &returned, nullptr),
              NOERROR);
    // With no buffer there is nothing to lock, and `returned` starts at 0, so the loop is then
    // expected not to run.
    const auto* p = static_cast<const uint8_t*>(buffer ? MemLock(buffer) : nullptr);
    for (uint32_t i = 0; i < returned; ++i) {
      std::pair<NOTEID, std::vector<std::string>> row;
      row.first = Dword(p);
      // An entry is a 4-byte note ID followed by the summary: a total length word, a count word,
      // one length word per column, then the values back to back. With 12 columns the values
      // therefore start at p + 8 + 24 = p + 32.
      const uint16_t total = Word(p + 4), count = Word(p + 6);
      const uint8_t* value = p + 8 + 2 * count;
      for (uint16_t k = 0; k < count; ++k) {
        const uint16_t n = Word(p + 8 + 2 * k);
        // Length 0 means the column has no value here and becomes an empty string. An empty text
        // still has its type word, so it comes out as a pair of quotes; the expected tables rely
        // on that difference. Without the test Describe() would answer "bad: short".
        row.second.push_back(n ? Describe(std::string(reinterpret_cast<const char*>(value), n), false) : "");
        value += n;
      }
      // The total counts from its own first byte, so only the 4 bytes of the note ID are added to
      // reach the next entry.
      p += 4 + total;
      rows.push_back(std::move(row));
    }
    if (buffer) {
      MemUnlock(buffer);
      MemFree(buffer);
    }
    ViewClose(c);
    return rows;
  }

  // Category entries would be listed too, with their category IDs, so the callers use views
  // without categories.
  std::vector<NOTEID> Documents(NOTEID view) {
    std::vector<NOTEID> ids;
    for (const auto& row : ReadAll(view)) ids.push_back(row.first);
    return ids;
  }

  // A parent of 0 makes a main document; another ID makes a response to that note.
  NOTEID Document(const std::vector<std::pair<std::string, std::string>>& items, NOTEID parent = 0) {
    return AddTextDocument(db_, items, parent);
  }

  DBHANDLE db_ = 0;
};

// A categorized view with responses: every view function as a column, with
// the value it shows on every entry.
TEST_F(FormulaViewTest, ViewFunctionsAnswerFromEveryEntrysPlace) {
  // The tree under test: a has the responses r1 and r2, and r1 has the response r1r; b stands
  // beside a in Blue, c alone in Red. The responses carry no Cat and still have to appear under
  // their parents.
  const NOTEID a = Document({{"Cat", "Blue"}, {"Subject", "a"}});
  const NOTEID r1 = Document({{"Subject", "a-r1"}}, a);
  const NOTEID r2 = Document({{"Subject", "a-r2"}}, a);
  const NOTEID r1r = Document({{"Subject", "a-r1-r"}}, r1);
  const NOTEID b = Document({{"Cat", "Blue"}, {"Subject", "b"}});
  const NOTEID c = Document({{"Cat", "Red"}, {"Subject", "c"}});
  // The last flag makes Cat a category column, which adds one entry for Blue and one for Red to
  // the six documents: eight rows in all.
  ColumnSpec cat{"Cat", "", true, true};
  ColumnSpec subject{"Subject", "", true};
  const NOTEID view = AddView(
      db_, ViewSpec{"By Colour|bycolour", "SELECT @All", false,
                    {cat, subject, FormulaColumn("N", "@DocNumber"), FormulaColumn("L", "@DocLevel"),
                     FormulaColumn("C", "@DocChildren"), FormulaColumn("D", "@DocDescendants"),
                     FormulaColumn("S", "@DocSiblings"), FormulaColumn("K", "@IsCategory"),
                     FormulaColumn("R", "@Responses"),
                     FormulaColumn("T", "@DocChildren(\"none\"; \"one\"; \"% replies\")"),
                     FormulaColumn("O", "@DocNumber(\"\") + \"/\" + @DocNumber(\"-\")"),
                     FormulaColumn("W", "@If(@IsCategory = \"*\"; \"cat \" + Cat; Subject + \" at \" + "
                                        "@Text(@DocLevel))")}});
  using Values = std::vector<std::string>;
  // Blue has 2 children (a, b) and 5 descendants (a, r1, r1r, r2, b). Siblings count the entry
  // itself, so r1r, alone under r1, shows 1. @Responses gives 3 on a but 0 on a category.
  // @DocNumber("") is the last part of the number and another text replaces the dots, so r2 at
  // 1.1.2 shows 2/1-1-2. On a category the field Cat adds nothing to "cat ", though the category
  // column itself shows the name.
  const std::vector<std::pair<NOTEID, Values>> expected = {
      {0, {"\"Blue\"", "", "\"1\"", "1", "2", "5", "2", "\"*\"", "0", "\"2 replies\"", "\"1/1\"",
           "\"cat \""}},
      {a, {"\"Blue\"", "\"a\"", "\"1.1\"", "2", "2", "3", "2", "\"\"", "3", "\"2 replies\"", "\"1/1-1\"", "\"a at 2\""}},
      {r1, {"", "\"a-r1\"", "\"1.1.1\"", "3", "1", "1", "2", "\"\"", "1", "\"one\"", "\"1/1-1-1\"",
            "\"a-r1 at 3\""}},
      {r1r, {"", "\"a-r1-r\"", "\"1.1.1.1\"", "4", "0", "0", "1", "\"\"", "0", "\"none\"", "\"1/1-1-1-1\"",
             "\"a-r1-r at 4\""}},
      {r2, {"", "\"a-r2\"", "\"1.1.2\"", "3", "0", "0", "2", "\"\"", "0", "\"none\"", "\"2/1-1-2\"",
            "\"a-r2 at 3\""}},
      {b, {"\"Blue\"", "\"b\"", "\"1.2\"", "2", "0", "0", "2", "\"\"", "0", "\"none\"", "\"2/1-2\"", "\"b at 2\""}},
      {0, {"\"Red\"", "", "\"2\"", "1", "1", "1", "2", "\"*\"", "0", "\"one\"", "\"2/2\"", "\"cat \""}},
      {c, {"\"Red\"", "\"c\"", "\"2.1\"", "2", "0", "0", "1", "\"\"", "0", "\"none\"", "\"1/2-1\"", "\"c at 2\""}},
  };
  auto rows = ReadAll(view);
  // A fatal check, because the loop indexes both lists by the same i.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    // Category entries have no note whose ID could be known beforehand, so 0 in the table stands
    // for "has the category bit". The documents must match exactly.
    if (expected[i].first != 0)
      EXPECT_EQ(rows[i].first, expected[i].first);
    else
      EXPECT_TRUE(rows[i].first & NOTEID_CATEGORY);
    EXPECT_EQ(rows[i].second, expected[i].second);
  }
}

// Runs one selection formula per view over the same six notes and compares the documents in view
// order, so a response in the wrong place fails as well as a missing one.
TEST_F(FormulaViewTest, SelectionsTakeResponsesWithAllDescendantsAndAllChildren) {
  // Two threads and a lone document: keep, r1, r2 is a chain of two response levels, drop has the
  // single response r3, and other has none. Only keep and other have the form Main.
  const NOTEID keep = Document({{"Form", "Main"}, {"Subject", "keep"}});
  const NOTEID r1 = Document({{"Form", "Reply"}, {"Subject", "r1"}}, keep);
  const NOTEID r2 = Document({{"Form", "Reply"}, {"Subject", "r2"}}, r1);
  const NOTEID drop = Document({{"Form", "Other"}, {"Subject", "drop"}});
  const NOTEID r3 = Document({{"Form", "Reply"}, {"Subject", "r3"}}, drop);
  const NOTEID other = Document({{"Form", "Main"}, {"Subject", "other"}});
  struct Case {
    const char* selection;
    std::vector<NOTEID> expected;
  };
  // @AllDescendants brings in both r1 and r2 under keep, while @AllChildren stops at r1, since r2
  // answers a response. In the @IsResponseDoc case r3 matches the formula but its parent drop is
  // not selected. Selecting r1 by its subject gives nothing for the same reason: keep is missing.
  const Case cases[] = {
      {"SELECT Form = \"Main\"", {keep, other}},
      {"SELECT Form = \"Main\" | @AllDescendants", {keep, r1, r2, other}},
      {"SELECT Form = \"Main\" | @AllChildren", {keep, r1, other}},
      {"SELECT @AllDescendants | Form = \"Main\"", {keep, r1, r2, other}},
      // Responses whose parent the view leaves out stay out.
      {"SELECT Form = \"Main\" | @IsResponseDoc", {keep, r1, r2, other}},
      {"SELECT Subject = \"r1\" | @AllDescendants", {}},
      // Functions of the entry's place have no place in a selection.
      {"SELECT @DocLevel = 1", {}},
      {"SELECT @ViewTitle = \"Sel7\"", {drop, r3, keep, r1, r2, other}},
  };
  // The counter names the views Sel0, Sel1 and so on, and the last case compares @ViewTitle with
  // "Sel7", its own index. A case inserted before it shifts that number, and the selection would
  // then find nothing.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    const NOTEID view = AddView(db_, ViewSpec{"Sel" + std::to_string(n++), c.selection, false,
                                              {ColumnSpec{"Subject", "", true}}});
    // The sorted Subject column fixes the order of the main documents, with responses following
    // their parents: drop, r3, keep, r1, r2, other.
    EXPECT_EQ(Documents(view), c.expected);
  }
}

// Evaluates view functions on an open note with no view around it, then puts some in the columns
// of a real view to see which still fail there.
TEST_F(FormulaViewTest, ViewFunctionsOutsideTheirPlaceGiveErrors) {
  const NOTEID id = Document({{"Subject", "x"}});
  NOTEHANDLE note = 0;
  ASSERT_EQ(NoteOpen(db_, id, OPEN_DEFAULT, &note), NOERROR);
  // These are error values and not failed evaluations: the status stays 0, Describe() adds the
  // "error: " prefix, and @IsError can catch them, giving the number 1.
  const std::pair<const char*, const char*> cases[] = {
      {"@DocNumber", "error: @DocNumber needs a view: it answers only in a view's column or selection"},
      {"@DocChildren(\"a\")", "error: @DocChildren needs a view: it answers only in a view's column or selection"},
      {"@AllDescendants", "error: @AllDescendants needs a view: it answers only in a view's column or selection"},
      {"@ViewTitle", "error: @ViewTitle needs a view: it answers only in a view's column or selection"},
      {"@IsError(@Responses)", "1"},
  };
  for (const auto& [formula, expected] : cases) EXPECT_EQ(Evaluate(formula, note), expected) << formula;
  NoteClose(note);
  // In a column: @AllChildren answers only in a selection; @DocChildren wants
  // texts.
  const NOTEID view = AddView(db_, ViewSpec{"Cols", "SELECT @All", false,
                                            {ColumnSpec{"Subject", "", true},
                                             FormulaColumn("A", "@IsError(@AllChildren)"),
                                             FormulaColumn("B", "@IsError(@DocChildren(1))"),
                                             FormulaColumn("T", "@ViewTitle")}});
  const auto rows = ReadAll(view);
  ASSERT_EQ(rows.size(), 1u);
  // The two 1s are @IsError seeing an error for @AllChildren in a column and for a number passed
  // to @DocChildren. @ViewTitle does answer in a column.
  EXPECT_EQ(rows[0].second, (std::vector<std::string>{"\"x\"", "1", "1", "\"Cols\""}));
}

// Look-ups in views of this database and of others under the data directory.
class LookupTest : public FormulaViewTest {
 protected:
  void SetUp() override {
    FormulaViewTest::SetUp();
    // A negative amount marks the note that gets no Amount item, cherry. The colour follows from
    // the amount: above 1 is red, so banana (3) and Apple (2) are red, while apple (1) and cherry
    // (-1) are green. The keys apple and Apple differ in case alone, which the look-ups must treat
    // as one key.
    for (const auto& [key, amount] : std::vector<std::pair<const char*, double>>{
             {"apple", 1}, {"banana", 3}, {"Apple", 2}, {"cherry", -1}}) {
      NOTEHANDLE note = 0;
      ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
      EXPECT_EQ(ItemSetText(note, "Key", key, static_cast<uint16_t>(std::strlen(key))), 0);
      // The length has to change with the text: 3 for red, 5 for green.
      EXPECT_EQ(ItemSetText(note, "Colour", amount > 1 ? "red" : "green", amount > 1 ? 3 : 5), 0);
      if (amount >= 0) {
        EXPECT_EQ(ItemSetNumber(note, "Amount", amount), 0);
      }
      ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
      NoteClose(note);
    }
    // The title carries the alias lk after the bar, and the cases use both names. Colour is left
    // out of the columns on purpose of the cases: asking for it makes the look-up read the item
    // from the documents.
    AddView(db_, ViewSpec{"Lookup|lk", "SELECT @All", false,
                          {ColumnSpec{"Key", "", true}, ColumnSpec{"Amount"}}});
    // The category column Colour lets a key of "red" or "green" find several documents.
    AddView(db_, ViewSpec{"ByColour", "SELECT @All", false,
                          {ColumnSpec{"Colour", "", true, true}, ColumnSpec{"Key", "", true}}});
    // It is not saved before the formulas run; it serves to give them a current database, the
    // meaning of an empty server and file argument.
    ASSERT_EQ(NoteCreate(db_, &note_), NOERROR);  // the note the formulas run on
  }
  void TearDown() override {
    // The reverse of SetUp: the note created last is closed before the base fixture is taken down.
    NoteClose(note_);
    FormulaViewTest::TearDown();
  }
  NOTEHANDLE note_ = 0;
};

// Checks what the two look-up functions return for matches, misses, missing items, keywords and
// bad arguments. Results come in view order, not in order of creation.
TEST_F(LookupTest, DbLookupAndDbColumnReadTheView) {
  // The key apple finds apple and Apple, hence 1 : 2. "ban" finds banana only with [PartialMatch];
  // a miss is an error unless [FailSilent] turns it into an empty text. In a list of keys one
  // match is enough: "x" finds nothing and adds nothing. A document without the item, as cherry
  // without Amount, gives an empty text. Column 1 of ByColour gives each category once, not once
  // per document; column 2 gives the keys of green, then those of red.
  const std::pair<const char*, const char*> cases[] = {
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"apple\"; \"Amount\")", "1 : 2"},
      {"@DbLookup(\"Notes\" : \"NoCache\"; \"\" : \"\"; \"lk\"; \"APPLE\"; 2)", "1 : 2"},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"ban\"; \"Amount\"; [PartialMatch])", "3"},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"ban\"; \"Amount\")", "error: Entry not found in index"},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"zzz\"; \"Amount\"; [FailSilent])", "\"\""},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"cherry\"; \"Amount\")", "\"\""},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"cherry\" : \"x\"; \"Key\")", "\"cherry\""},
      {"@Elements(@DbLookup(\"\"; \"\"; \"Lookup\"; \"apple\"; \"\"; [ReturnDocumentUniqueID]))", "2"},
      {"@Length(@DbLookup(\"\"; \"\"; \"Lookup\"; \"banana\"; \"\"; \"[ReturnDocumentUniqueID]\"))", "32"},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"apple\"; \"Colour\") + \"!\"", "\"green!\" : \"red!\""},
      {"@DbColumn(\"\"; \"\"; \"Lookup\"; 1)", "\"apple\" : \"Apple\" : \"banana\" : \"cherry\""},
      {"@DbColumn(\"\"; \"\"; \"ByColour\"; 1)", "\"green\" : \"red\""},
      {"@DbColumn(\"\"; \"\"; \"ByColour\"; 2)", "\"apple\" : \"cherry\" : \"Apple\" : \"banana\""},
      // Errors: the view, the column, the class, the keywords.
      {"@DbLookup(\"\"; \"\"; \"Nope\"; \"a\"; \"Amount\")", "error: @DbLookup: no view \"Nope\""},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"apple\"; 3)",
       "error: Invalid argument for @DbLookup: the view has no such column"},
      {"@DbColumn(\"\"; \"\"; \"Lookup\"; 0)",
       "error: Invalid argument for @DbColumn: the column number must be 1 or more"},
      {"@DbLookup(\"ODBC\"; \"\"; \"Lookup\"; \"a\"; 1)",
       "error: Invalid argument for @DbLookup: only Notes databases can be read"},
      {"@DbLookup(\"\"; \"\"; \"Lookup\"; \"a\"; 1; [Fast])", "error: Invalid argument for @DbLookup: unknown keyword"},
      {"@DbLookup(\"\"; \"\"; 1; \"a\"; 1)", "error: Incorrect data type for operator or @Function: Text expected"},
  };
  for (const auto& [formula, expected] : cases) EXPECT_EQ(Evaluate(formula, note_), expected) << formula;
}

TEST_F(LookupTest, OtherDatabasesOnlyUnderTheDataDirectory) {
  // A database in a subfolder, which the cases reach by path and by replica ID.
  DBHANDLE other = CreateDb("sub/other.nsf", "Other");
  AddTextDocument(other, {{"Key", "k"}, {"Value", "from other"}});
  AddView(other, ViewSpec{"V", "SELECT @All", false, {ColumnSpec{"Key", "", true}}});
  DbInfo info{};
  ASSERT_EQ(DbGetInfo(other, &info), NOERROR);
  char replica[32];
  // The replica ID is written with its high half first, each half as eight hex digits: 17
  // characters and the terminator.
  std::snprintf(replica, sizeof replica, "%08X:%08X", info.replica_id.Innards[1], info.replica_id.Innards[0]);
  // A database outside the data directory, reachable by a path that leaves it.
  DBHANDLE outside = 0;
  // Created through the platform directly, at a path of its own choosing under root_, and
  // therefore entered in open_dbs_ by hand below.
  ASSERT_EQ(DbCreate((root_ + "/outside.nsf").c_str(), "Outside", &outside), NOERROR);
  open_dbs_.push_back(outside);
  // The view and key are the same as in the reachable database. A look-up that got through would
  // return this value, so a refusal cannot be confused with a view or key that was not found.
  AddTextDocument(outside, {{"Key", "k"}, {"Value", "secret"}});
  AddView(outside, ViewSpec{"V", "SELECT @All", false, {ColumnSpec{"Key", "", true}}});
  const std::string refused =
      "error: Invalid argument for @DbLookup: a database must lie under the data directory";
  // The first part of each pair is the second argument of @DbLookup: a server and file list, or a
  // replica ID. Both slash directions name the same file, and a server name does not change the
  // result. The refused paths leave by "..", by a detour through sub, by an absolute path, by a
  // drive letter and by "!!". A missing file and an unknown replica ID have errors of their own.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"\" : \"sub/other.nsf\"", "\"from other\""},
      {"\"Server/Acme\" : \"sub\\\\other.nsf\"", "\"from other\""},
      {std::string("\"") + replica + "\"", "\"from other\""},
      {"\"\" : \"../outside.nsf\"", refused},
      {"\"\" : \"sub/../../outside.nsf\"", refused},
      {"\"\" : \"" + root_ + "/outside.nsf\"", refused},
      {"\"\" : \"C:\\\\outside.nsf\"", refused},
      {"\"\" : \"srv!!outside.nsf\"", refused},
      {"\"\" : \"missing.nsf\"", "error: @DbLookup: cannot open database missing.nsf"},
      {"\"0000AAAA:0000BBBB\"", "error: @DbLookup: no database of replica 0000AAAA:0000BBBB"},
  };
  for (const auto& [where, expected] : cases) {
    const std::string formula = "@DbLookup(\"\"; " + where + "; \"V\"; \"k\"; \"Value\")";
    EXPECT_EQ(Evaluate(formula, note_), expected) << formula;
  }
  // @DbColumn takes the same server and file argument.
  EXPECT_EQ(Evaluate("@DbColumn(\"\"; \"\" : \"sub/other.nsf\"; \"V\"; 1)", note_), "\"k\"");
  // Without a note the formula has no database of its own.
  EXPECT_EQ(Evaluate("@DbColumn(\"\"; \"\"; \"V\"; 1)"),
            "error: @DbColumn needs a database: the formula runs on no note");
}

TEST_F(LookupTest, LookUpsInViewColumnsAndViewsThatLookThemselvesUp) {
  // A column that looks up another view of the database.
  const NOTEID view = AddView(
      db_, ViewSpec{"Joined", "SELECT Key = \"banana\" : \"cherry\"", false,
                    {ColumnSpec{"Key", "", true},
                     FormulaColumn("C", "@DbLookup(\"\"; \"\"; \"ByColour\"; Colour; 2)")}});
  const auto rows = ReadAll(view);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, (std::vector<std::string>{"\"banana\"", "\"Apple\" : \"banana\""}));
  EXPECT_EQ(rows[1].second, (std::vector<std::string>{"\"cherry\"", "\"apple\" : \"cherry\""}));
  // A view whose column looks itself up: an error value, the view opens.
  const NOTEID self = AddView(
      db_, ViewSpec{"Self", "SELECT @All", false,
                    {ColumnSpec{"Key", "", true},
                     FormulaColumn("C", "@IfError(@DbLookup(\"\"; \"\"; \"Self\"; Key; 1); \"loop\")"),
                     FormulaColumn("D", "@IfError(@DbColumn(\"\"; \"\"; \"Self\"; 1) : @DocNumber; \"loop\")")}});
  for (const auto& row : ReadAll(self)) {
    EXPECT_EQ(row.second[1], "\"loop\"");
    EXPECT_EQ(row.second[2], "\"loop\"");
  }
  // From outside the view the same look-up works, since the view's rows do not depend on the
  // failed columns.
  EXPECT_EQ(Evaluate("@DbLookup(\"\"; \"\"; \"Self\"; \"apple\"; 1)", note_), "\"apple\" : \"Apple\"");
}

TEST_F(FormulaViewTest, ProfileFieldsAreReadAndWritten) {
  NOTEHANDLE note = 0;
  // The new note is not saved; it tells the formulas which database holds the profiles.
  ASSERT_EQ(NoteCreate(db_, &note), NOERROR);
  // The cases run in order and build on each other: the first read finds nothing, the later ones
  // see what was set before. Profile names ignore case. A profile with a user name is separate
  // from the shared one, so storing 7 there leaves "blue" : "green" in place. Lists and numbers
  // keep their type. The last message has two spaces because the field name between them is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"@GetProfileField(\"Settings\"; \"Colour\")", "\"\""},
      {"@SetProfileField(\"Settings\"; \"Colour\"; \"blue\" : \"green\")", "\"blue\" : \"green\""},
      {"@GetProfileField(\"settings\"; \"Colour\")", "\"blue\" : \"green\""},
      {"@SetProfileField(\"Settings\"; \"Colour\"; 7; \"CN=Ann Lee/O=Acme\")", "7"},
      {"@GetProfileField(\"Settings\"; \"Colour\"; \"CN=Ann Lee/O=Acme\")", "7"},
      {"@GetProfileField(\"Settings\"; \"Colour\")", "\"blue\" : \"green\""},
      {"@GetProfileField(\"Settings\"; \"Missing\")", "\"\""},
      {"@GetProfileField(\"\"; \"Colour\")", "error: Invalid argument for @GetProfileField: a profile needs a name"},
      {"@SetProfileField(\"Settings\"; \"\"; 1)", "error: Field  cannot be stored"},
  };
  for (const auto& [formula, expected] : cases) EXPECT_EQ(Evaluate(formula, note), expected) << formula;
  NoteClose(note);
  // What the formula stored is the profile the platform reads.
  char text[64];
  // No user name selects the shared profile, and the separator joins the two list entries into one
  // text.
  ASSERT_EQ(ProfileGetFieldText(db_, "Settings", 8, nullptr, 0, "Colour", ", ", text, sizeof text, nullptr),
            NOERROR);
  EXPECT_STREQ(text, "blue, green");
  EXPECT_EQ(Evaluate("@GetProfileField(\"Settings\"; \"Colour\")"),
            "error: @GetProfileField needs a database: the formula runs on no note");
}

// Fills a directory with two people and three groups that refer to each other in circles, as data
// for the name functions. The formulas find it by being run without a note or a database argument.
class DirectoryFormulaTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    DBHANDLE names = CreateDb("names.nsf", "Directory");
    // Stores one note from name and value lists. The first value creates the list and the others
    // are appended, so an item needs at least one value.
    auto store = [&](const std::vector<std::pair<const char*, std::vector<std::string>>>& items) {
      NOTEHANDLE note = 0;
      ASSERT_EQ(NoteCreate(names, &note), NOERROR);
      for (const auto& [name, values] : items) {
        EXPECT_EQ(ItemCreateTextList(note, name, values[0].data(), static_cast<uint16_t>(values[0].size())), 0);
        for (size_t i = 1; i < values.size(); ++i)
          EXPECT_EQ(ItemAppendTextListEntry(note, name, values[i].data(), static_cast<uint16_t>(values[i].size())), 0);
      }
      ASSERT_EQ(NoteUpdate(note, 0), NOERROR);
      NoteClose(note);
    };
    // Both people have the short name jdoe, which separates a look-up that ends at the first match
    // from an exhaustive one.
    store({{"Form", {"Person"}}, {"FullName", {"CN=Jane Doe/O=Acme", "Jane"}}, {"ShortName", {"jdoe"}},
           {"InternetAddress", {"jane@acme.example"}}});
    store({{"Form", {"Person"}}, {"FullName", {"CN=John Roe/OU=Sales/O=Acme"}}, {"ShortName", {"jdoe"}},
           {"InternetAddress", {"john@acme.example"}}});
    // Sales contains Inner, Inner contains Loop, and Loop contains itself and Sales again.
    // Expansion has to remember the groups it has entered, or it would not end.
    store({{"Form", {"Group"}}, {"ListName", {"Sales"}},
           {"Members", {"CN=Jane Doe/O=Acme", "Inner", "ext@partner.example"}}});
    store({{"Form", {"Group"}}, {"ListName", {"Inner"}}, {"Members", {"CN=John Roe/OU=Sales/O=Acme", "Loop"}}});
    store({{"Form", {"Group"}}, {"ListName", {"Loop"}}, {"Members", {"Loop", "Sales", "CN=Jane Doe/O=Acme"}}});
  }
};

TEST_F(DirectoryFormulaTest, NameLookupAndExpandNameList) {
  // jdoe gives one address, or both with [Exhaustive]; an unknown name gives an empty text, not an
  // error. @NameLookup on a group returns its members unexpanded. Expanding Sales yields the first
  // person, then through Inner the second, then the outside address; Loop adds nothing new, as its
  // groups are already entered and its person already listed. Starting from Loop gives the same
  // three. A person's name is no group and expands to an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"@NameLookup([NoUpdate]; \"Jane Doe/Acme\"; \"InternetAddress\")", "\"jane@acme.example\""},
      {"@NameLookup([NoCache]; \"JANE\"; \"FullName\")", "\"CN=Jane Doe/O=Acme\" : \"Jane\""},
      {"@NameLookup([NoUpdate]; \"jdoe\"; \"InternetAddress\")", "\"jane@acme.example\""},
      {"@NameLookup([Exhaustive]; \"jdoe\"; \"InternetAddress\")",
       "\"jane@acme.example\" : \"john@acme.example\""},
      {"@NameLookup([NoUpdate]; \"Nobody\"; \"InternetAddress\")", "\"\""},
      {"@NameLookup([NoUpdate]; \"Sales\"; \"Members\")",
       "\"CN=Jane Doe/O=Acme\" : \"Inner\" : \"ext@partner.example\""},
      {"@NameLookup([Sideways]; \"Sales\"; \"Members\")",
       "error: Invalid argument for @NameLookup: unknown keyword"},
      // Nested groups expand; a group that contains itself or its container ends.
      {"@ExpandNameList(\"\" : \"names.nsf\"; \"Sales\")",
       "\"CN=Jane Doe/O=Acme\" : \"CN=John Roe/OU=Sales/O=Acme\" : \"ext@partner.example\""},
      {"@ExpandNameList(\"\"; \"loop\")",
       "\"CN=Jane Doe/O=Acme\" : \"CN=John Roe/OU=Sales/O=Acme\" : \"ext@partner.example\""},
      {"@ExpandNameList(\"\"; \"Jane\")", "\"\""},
  };
  // No note is passed: these functions use the directory and need no current database.
  for (const auto& [formula, expected] : cases) EXPECT_EQ(Evaluate(formula), expected) << formula;
}

// A separate fixture that creates no names.nsf, so the functions meet a missing directory; a
// missing name in an existing one gives an empty text instead.
class NoDirectoryTest : public store_test::StoreTest {};

TEST_F(NoDirectoryTest, DirectoryFunctionsGiveErrors) {
  EXPECT_EQ(Evaluate("@NameLookup([NoUpdate]; \"x\"; \"y\")"), "error: @NameLookup: there is no directory");
  EXPECT_EQ(Evaluate("@ExpandNameList(\"\"; \"x\")"), "error: @ExpandNameList: there is no directory");
}

}  // namespace
