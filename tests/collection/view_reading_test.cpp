// Reading views: the batched export read, the columns of a view's design
// (from test views and from every real view note of the fixtures), column
// formulas as an item list, view notes written from columns, and the design
// collection.
#include <algorithm>
#include <cstring>
#include <random>
#include <memory>
#include <string>

#include "collection/export/export.h"
#include "collection/export/item_lists.h"
#include "copy/design_collection_refresh.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/design.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using namespace collection_test;
using testsupport::TestDatabase;

// A column of a hand-made "$ViewFormat".
struct RawColumn {
  // Goes into the string area after the fixed records, just ahead of the title, the compiled
  // formula and the constant; its length is stored in the column's record.
  std::string item_name;
  std::string title;
  std::string formula;   // formula text, compiled into the value
  std::string constant;  // stored bytes
  // In these tests 0x0003 makes a categorized column, while 0x0010 and 0x0040 mark columns the
  // reader leaves out.
  uint16_t flags = 0;
  // A second word of flags: 0x2000 reads back as values_as_links, and a column with 0x0004 is left
  // out.
  uint16_t flags2 = 0;
  // Stored in units the reader multiplies by four, so the default 20 reads back as 80.
  uint16_t width = 20;
};

// Appends the low byte first whatever the host's byte order, so 0x4356 goes out as 0x56, 0x43.
void PutViewWord(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

// Copies the compiled bytes out before the handle is unlocked and freed. The length is passed on
// because compiled code may hold zero bytes, at which a plain C string would end.
std::string Compiled(const std::string& text) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(text.data(), static_cast<uint32_t>(text.size()), &handle, &length), 0);
  std::string bytes(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return bytes;
}

// Builds the value in stored order: a header of 10 bytes, one record of 32 bytes for each column,
// the strings of all columns, a table of 38 bytes, 46 bytes for each column and, with format3, a
// table of 66 bytes. The reader has to add up these sizes to find the later tables, so a change to
// one part moves everything behind it.
std::string ViewFormatOf(const std::vector<RawColumn>& columns, uint8_t view_class = 0, bool format3 = false) {
  std::string v;
  v.push_back(1);
  // The value 16 here is what makes the reader refuse the view as a calendar.
  v.push_back(static_cast<char>(view_class));
  PutViewWord(&v, static_cast<uint16_t>(columns.size()));
  PutViewWord(&v, 0);
  PutViewWord(&v, 0x001A);
  PutViewWord(&v, 0);
  // The compiled formulas are kept because their lengths go into the fixed records now, while
  // their bytes follow only after the last record.
  std::vector<std::string> compiled;
  for (const RawColumn& c : columns) {
    compiled.push_back(c.formula.empty() ? std::string() : Compiled(c.formula));
    PutViewWord(&v, 0x4356);
    PutViewWord(&v, c.flags);
    PutViewWord(&v, static_cast<uint16_t>(c.item_name.size()));
    PutViewWord(&v, static_cast<uint16_t>(c.title.size()));
    PutViewWord(&v, static_cast<uint16_t>(compiled.back().size()));
    PutViewWord(&v, static_cast<uint16_t>(c.constant.size()));
    PutViewWord(&v, c.width);
    PutViewWord(&v, 1);
    PutViewWord(&v, 0x0A00);
    PutViewWord(&v, c.flags2);
    v.append(8, '\0');
    PutViewWord(&v, 2);
    PutViewWord(&v, 0x3004);
  }
  // The strings are packed without separators or terminators. Only the four lengths in each record
  // tell where one ends, so this order must match the order of those lengths.
  for (size_t i = 0; i < columns.size(); ++i)
    v += columns[i].item_name + columns[i].title + compiled[i] + columns[i].constant;
  std::string table2(38, '\0');
  // The table begins with its own size as a word; 38 fits the low byte and the high byte stays
  // zero.
  table2[0] = 38;
  table2[2] = 5;   // background
  table2[20] = 7;  // alternate background
  v += table2;
  // These zero bytes hold the place between the two tables: without them the reader would look for
  // the third table at the wrong offset.
  v += std::string(46 * columns.size(), '\0');
  if (format3) {
    std::string table3(66, '\0');
    table3[0] = 66;
    // Offset 8 of this table comes back as background_value[2], which ColumnsKeptAndLeftOut
    // checks.
    table3[8] = '\x12';  // red of the background value
    v += table3;
  }
  return v;
}

// Stores a view note with just a title and the given format bytes, so a test can set up columns
// that CreateViewNote would not write. The format is not checked here; a bad one shows up when it
// is read.
plat::NOTEID AddRawView(plat::DBHANDLE db, const std::string& name, const std::string& format) {
  plat::NOTEHANDLE note = 0;
  EXPECT_EQ(plat::NoteCreate(db, &note), 0);
  const uint16_t note_class = plat::NOTE_CLASS_VIEW;
  EXPECT_EQ(plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class), 0);
  EXPECT_EQ(plat::ItemAppend(note, plat::ITEM_SUMMARY, "$TITLE", 6, plat::TYPE_TEXT, name.data(),
                   static_cast<uint32_t>(name.size())), 0);
  EXPECT_EQ(plat::ItemAppend(note, plat::ITEM_SUMMARY, "$ViewFormat", 11, plat::TYPE_VIEW_FORMAT, format.data(),
                   static_cast<uint32_t>(format.size())), 0);
  EXPECT_EQ(plat::NoteUpdate(note, 0), 0);
  plat::NOTEID id = 0;
  // The id is read after the update and before the close, while the handle still refers to the
  // stored note.
  EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_ID, &id), 0);
  plat::NoteClose(note);
  return id;
}

// Joins number and name, as in "0:Cat", so that a comparison checks the order and the numbering of
// the kept columns together. A null list gives an empty vector.
std::vector<std::string> ColumnNames(view_column* first) {
  std::vector<std::string> names;
  for (view_column* c = first; c; c = c->next) names.push_back(std::to_string(c->column_number) + ":" + c->item_name);
  return names;
}

class ViewReading : public CollectionFixture {
 protected:
  void SetUp() override {
    CollectionFixture::SetUp();
    // The name matters: the tests pass "views.nsf" to AddByView and AddByFormula to reach this
    // same database.
    db_ = std::make_unique<TestDatabase>("views.nsf");
  }
  void TearDown() override {
    // Teardown runs against the order of setup: the collection goes before the database, and both
    // before the base fixture.
    collection_.reset();
    db_.reset();
    CollectionFixture::TearDown();
  }
  plat::DBHANDLE Db() { return db_->handle(); }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(ViewReading, ExportReadStopsAtItsLimit) {
  AddDocuments(Db(), 40);
  AddSubjectView(Db(), "All");
  // The export read hands out nodes of the collection and not bare view entries, so the collection
  // has to be filled from the view first.
  ASSERT_EQ(C()->AddByView("", "views.nsf", "All", nullptr, ""), 40u);
  view_iterator it{};
  ASSERT_EQ(OpenViewForExport(S(), &it, Db(), "All", nullptr, 5), 0);
  int read = 0;
  while (ReadNextViewEntry(S(), &it, C())) ++read;
  EXPECT_EQ(read, 5);
  EXPECT_EQ(CloseViewCollection(&it), 0);
  // Closing also clears the handle in the iterator.
  EXPECT_EQ(it.collection, 0);
  // Without a limit every document of the collection comes in view order,
  // over several batches.
  view_iterator all{};
  ASSERT_EQ(OpenViewForExport(S(), &all, Db(), "All", nullptr, 0xFFFFFFFF), 0);
  std::vector<kavel_collection*> nodes;
  while (kavel_collection* node = ReadNextViewEntry(S(), &all, C())) nodes.push_back(node);
  EXPECT_EQ(nodes.size(), 40u);
  EXPECT_EQ(CloseViewCollection(&all), 0);
  // An empty collection gives nothing.
  KavelCollection empty(S());
  view_iterator none{};
  ASSERT_EQ(OpenViewForExport(S(), &none, Db(), "All", nullptr, 5), 0);
  EXPECT_EQ(ReadNextViewEntry(S(), &none, &empty), nullptr);
  EXPECT_EQ(CloseViewCollection(&none), 0);
}

TEST_F(ViewReading, ExportReadOfACategoryAndOfBadArguments) {
  AddDocuments(Db(), 3, "Memo", "Red");
  AddDocuments(Db(), 2, "Memo", "Blue");
  AddCategoryView(Db(), "ByCategory");
  // An empty selection is meant to bring in the documents of both categories, so that the category
  // alone decides what is read below.
  C()->AddByFormula("", "views.nsf", "", "");
  view_iterator it{};
  ASSERT_EQ(OpenViewForExport(S(), &it, Db(), "ByCategory", "Blue", 100), 0);
  // The caller's limit of 100 is lowered to the number of documents in the category, here the 2
  // blue ones.
  EXPECT_EQ(it.limit, 2u);
  int read = 0;
  while (ReadNextViewEntry(S(), &it, C())) ++read;
  EXPECT_EQ(read, 2);
  EXPECT_EQ(CloseViewCollection(&it), 0);
  view_iterator nothing{};
  // A category without entries answers 1028 and leaves no collection open, so there is nothing to
  // close afterwards.
  EXPECT_EQ(OpenViewForExport(S(), &nothing, Db(), "ByCategory", "Green", 100), 1028);
  EXPECT_EQ(nothing.collection, 0);
  view_iterator bad{};
  // An empty view name and a null iterator both answer 257, whereas a name that matches no view
  // gives some other nonzero status.
  EXPECT_EQ(OpenViewForExport(S(), &bad, Db(), "", nullptr, 5), 257);
  EXPECT_EQ(OpenViewForExport(S(), nullptr, Db(), "All", nullptr, 5), 257);
  EXPECT_NE(OpenViewForExport(S(), &bad, Db(), "Nowhere", nullptr, 5), 0);
}

// The category bounds the read: its documents that the collection does not
// hold are passed over, and the read ends with the category instead of
// handing out documents of the next one.
TEST_F(ViewReading, ExportReadOfACategoryEndsWithTheCategory) {
  // The ids come back in the order of creation, and the subjects count from 0, so "Document 2" is
  // blue[2].
  const std::vector<plat::NOTEID> blue = AddDocuments(Db(), 3, "Memo", "Blue");
  AddDocuments(Db(), 3, "Memo", "Red");
  AddCategoryView(Db(), "ByCategory");
  // Four documents match: the three red ones and the single blue one. The other two blue documents
  // stay in the view but have no node in the collection.
  ASSERT_EQ(C()->AddByFormula("", "views.nsf",
                              "SELECT Category = \"Red\" | (Category = \"Blue\" & Subject = \"Document 2\")", ""),
            4u);
  view_iterator it{};
  ASSERT_EQ(OpenViewForExport(S(), &it, Db(), "ByCategory", "Blue", 100), 0);
  std::vector<plat::UNIVERSALNOTEID> read;
  while (kavel_collection* node = ReadNextViewEntry(S(), &it, C())) read.push_back(node->key.note_unid);
  // Three entries of the category are walked and one node comes out. A read that counted only the
  // nodes it returned would go on into Red and give more.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(SameUnid(read[0], UnidOfNote(Db(), blue[2])));
  EXPECT_EQ(CloseViewCollection(&it), 0);
}

TEST_F(ViewReading, ColumnsKeptAndLeftOut) {
  // Half of the six columns survive the first read. The initializers below leave the width out, so
  // each column keeps the default of 20.
  std::vector<RawColumn> columns(6);
  columns[0] = {"Cat", "Category", "", "", 0x0003, 0};
  columns[1] = {"Subject", "Subject", "", "", 0x0001, 0x2000};
  columns[2] = {"Icon", "", "", "", 0x0040, 0};
  columns[3] = {"Reply", "", "", "", 0x0010, 0};
  columns[4] = {"Amount", "Total", "", "", 0, 0x0004};
  columns[5] = {"$5", "", "@Text(Size)", "", 0, 0};
  AddRawView(Db(), "Sales, 2024", ViewFormatOf(columns, 0, true));
  view_format format{};
  // The semicolon in the requested name finds the title written with a comma. The last two
  // arguments ask for formulas to be read and for categorized columns to be kept.
  view_column* first = ReadViewColumns(S(), Db(), "Sales; 2024", &format, 1, 0);
  // Kept columns are numbered without gaps: "$5" is the sixth stored column but gets number 2,
  // since Icon, Reply and Amount drop out before it.
  EXPECT_EQ(ColumnNames(first), (std::vector<std::string>{"0:Cat", "1:Subject", "2:$5"}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->categorized, 1u);
  EXPECT_EQ(first->width, 80);
  EXPECT_EQ(first->next->values_as_links, 1u);
  ASSERT_NE(first->next->next->formula, nullptr);
  EXPECT_EQ(format.background, 5);
  EXPECT_EQ(format.alternate_background, 7);
  EXPECT_EQ(format.has_extended_colours, 1u);
  EXPECT_EQ(format.background_value[2], 0x12);
  FreeViewColumns(S(), first);
  // Now formulas are not wanted and categorized columns are skipped, so Cat goes, Subject moves up
  // to number 0 and the formula pointer of "$5" stays null.
  first = ReadViewColumns(S(), Db(), "Sales, 2024", &format, 0, 1);
  EXPECT_EQ(ColumnNames(first), (std::vector<std::string>{"0:Subject", "1:$5"}));
  EXPECT_EQ(first->next->formula, nullptr);
  EXPECT_EQ(format.has_extended_colours, 0u + 1u);
  FreeViewColumns(S(), first);
  // Freeing a null list must be harmless, because callers free whatever a failed read returned.
  FreeViewColumns(S(), nullptr);
}

// A column stays within its fields: a stored width past a quarter of 16
// bits gives the largest width, and an item name or title longer than its
// field is cut between two characters.
TEST_F(ViewReading, ColumnWidthAndNamesStayWithinTheirFields) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The lengths below depend on this size: 61 + 3 gives an item name of 64 bytes and 62 + 3 a
  // title of 65.
  ASSERT_EQ(wide.size(), 3u);
  AddRawView(Db(), "Wide", ViewFormatOf({{std::string(61, 'i') + wide, std::string(62, 't') + wide, "", "", 0, 0,
                                          0x5000}}));
  view_format format{};
  view_column* columns = ReadViewColumns(S(), Db(), "Wide", &format, 0, 0);
  ASSERT_NE(columns, nullptr);
  // 0x5000 times four is 0x14000, which no longer fits 16 bits; plain truncation would have given
  // 0x4000.
  EXPECT_EQ(columns->width, 0xFFFF);
  // The three-byte character does not fit whole, so all of it is dropped rather than one or two of
  // its bytes kept.
  EXPECT_EQ(std::string(columns->item_name), std::string(61, 'i'));
  EXPECT_EQ(std::string(columns->title), std::string(62, 't'));
  FreeViewColumns(S(), columns);
}

TEST_F(ViewReading, CalendarAndMissingViewsGiveMessages) {
  AddRawView(Db(), "Calendar", ViewFormatOf({{"When", "When", "", "", 0, 0}}, 16));
  view_format format{};
  // Earlier messages are removed so that the checks below can only match what these reads report.
  Messages().clear();
  EXPECT_EQ(ReadViewColumns(S(), Db(), "Calendar", &format, 0, 0), nullptr);
  EXPECT_TRUE(HasMessage("Tarno: View format incompatible."));
  EXPECT_EQ(ReadViewColumns(S(), Db(), "Nowhere", &format, 0, 0), nullptr);
  EXPECT_TRUE(HasMessage("Tarno: Unable to find specified view 'Nowhere' in database."));
  // An empty view name and a zero database handle give no columns either, just a null list.
  EXPECT_EQ(ReadViewColumns(S(), Db(), "", &format, 0, 0), nullptr);
  EXPECT_EQ(ReadViewColumns(S(), 0, "Calendar", &format, 0, 0), nullptr);
}

// A view name longer than any the reader takes names no view, not the view
// its first bytes name.
TEST_F(ViewReading, ALongViewNameFindsNoView) {
  // This view really exists under the shortened name. A reader that cut the longer name to its
  // buffer would therefore find it and return a column instead of null.
  const std::string cut(kScratchTextSize - 1, 'v');
  AddRawView(Db(), cut, ViewFormatOf({{"Subject", "Subject", "", "", 0, 0}}));
  view_format format{};
  EXPECT_EQ(ReadViewColumns(S(), Db(), (cut + "tail").c_str(), &format, 0, 0), nullptr);
}

TEST_F(ViewReading, ColumnFormulasAsAnItemList) {
  std::vector<RawColumn> three = {
      {"Subject", "Subject", "", "", 0, 0},
      {"Amount", "Net amount", "Price * 2", "", 0, 0},
      {"Fixed", "", "", "yes", 0, 0},
  };
  AddRawView(Db(), "Three", ViewFormatOf(three));
  AddRawView(Db(), "Assign", ViewFormatOf({{"$3", "", "x := 1; x + 1", "", 0, 0}}));
  AddRawView(Db(), "Categorized", ViewFormatOf({{"Cat", "", "", "", 0x0003, 0}, {"Subject", "", "", "", 0, 0}}));
  char out[2040];
  EXPECT_EQ(BuildColumnFormulas(S(), Db(), "Three", out, sizeof out, 0, 0), 0);
  // A plain column gives its item name, a formula column gives formula=title with the space turned
  // into an underscore, and a constant is given in quotes.
  EXPECT_STREQ(out, "Subject,Price * 2=Net_amount,\"yes\"");
  EXPECT_EQ(BuildColumnFormulas(S(), Db(), "Assign", out, sizeof out, 0, 0), 0);
  // A formula of several statements is wrapped in @Do( ) so that it stays one element of the list.
  // The column has no title and "$3" is no usable name, so it is called Column1 after its
  // position.
  EXPECT_EQ(std::string(out).rfind("@Do(", 0), 0u) << out;
  EXPECT_NE(std::string(out).find(")=Column1"), std::string::npos) << out;
  EXPECT_EQ(BuildColumnFormulas(S(), Db(), "Categorized", out, sizeof out, 0, 1), 0);
  EXPECT_STREQ(out, "Subject");
  // A capacity of 31 is too little for any list: the call succeeds with an empty string, while 32
  // is accepted below.
  EXPECT_EQ(BuildColumnFormulas(S(), Db(), "Three", out, 31, 0, 0), 0);
  EXPECT_STREQ(out, "");
  // A small capacity keeps the columns that fit and never passes it.
  char small[40];
  // The whole list has 34 characters and cannot fit 32 bytes. The filling makes sure that the
  // terminator found by strlen was written by the call.
  memset(small, 'x', sizeof small);
  EXPECT_EQ(BuildColumnFormulas(S(), Db(), "Three", small, 32, 0, 0), 0);
  EXPECT_LT(strlen(small), 32u);
  EXPECT_EQ(BuildColumnFormulas(S(), Db(), "Three", out, sizeof out, 1, 0), 0);
  EXPECT_STREQ(out, "Subject,Price * 2=Net_amount,\"yes\"");
}

// Each formula column's result name reads back as the name of its output:
// a title that gives no name beginning with a letter (which the item list
// would read as a comparison) names the column by its item name, or by its
// position when that is one the platform made up.
TEST_F(ViewReading, ColumnResultNamesReadBackAsRenames) {
  // "# of items" falls back to the item name Count. "$5" and "$Total" are no usable names either,
  // so those columns become Column2 and Column3, counted from 1. Only "Net amount" keeps its
  // title, with an underscore.
  AddRawView(Db(), "Odd", ViewFormatOf({{"Count", "# of items", "Price + 1", "", 0, 0},
                                        {"$5", "2024 Sales", "Price * 3", "", 0, 0},
                                        {"$Total", "", "Price * 4", "", 0, 0},
                                        {"Net", "Net amount", "Price * 2", "", 0, 0}}));
  char out[2040];
  ASSERT_EQ(BuildColumnFormulas(S(), Db(), "Odd", out, sizeof out, 0, 0), 0);
  auto lists = std::make_unique<iter_itemlists>();
  // The parser and FreeItemLists work on counts and pointers in this structure, so it has to start
  // out as zeros.
  std::memset(lists.get(), 0, sizeof(iter_itemlists));
  lists->session = S();
  ASSERT_EQ(ParseItemList(S(), kExportCSV, out, &lists->Main.count, lists->Main.items, nullptr), 0) << out;
  ASSERT_EQ(lists->Main.count, 4) << out;
  const char* expected[] = {"Count", "Column2", "Column3", "Net_amount"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(ItemOutputName(lists->Main.items[i]), expected[i]) << out;
  EXPECT_EQ(FreeItemLists(lists.get()), 0);
}

// Near the capacity each column's element goes in whole or not at all (a
// formula's result name alone may be cut, after its first character): never an item name short of its
// last letter or a constant without its closing quote.
TEST_F(ViewReading, ColumnElementsNearTheCapacityStayWhole) {
  AddRawView(Db(), "Four", ViewFormatOf({{"Subject", "", "", "", 0, 0},
                                         {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", "", "", 0, 0},
                                         {"Fixed", "", "", "abcdefghijklmnopqrstuvw", 0, 0},
                                         {"Sum", "Total", "x := Price; x * 2", "", 0, 0}}));
  char full[2040];
  ASSERT_EQ(BuildColumnFormulas(S(), Db(), "Four", full, sizeof full, 0, 0), 0);
  // Splits at every comma, which works because none of the four elements contains one; the size
  // check below confirms it. An empty list or a trailing comma gives an empty part, which matches
  // no element and so fails the test.
  const auto elements = [](const std::string& list) {
    std::vector<std::string> parts;
    for (size_t from = 0, comma; from <= list.size(); from = comma + 1) {
      comma = list.find(',', from);
      if (comma == std::string::npos) comma = list.size();
      parts.push_back(list.substr(from, comma - from));
    }
    return parts;
  };
  const std::vector<std::string> whole = elements(full);
  ASSERT_EQ(whole.size(), 4u) << full;
  // Runs from the smallest capacity that gives a list up to the one that holds the full text and
  // its terminator.
  for (uint32_t capacity = 32; capacity <= strlen(full) + 1; ++capacity) {
    // The buffer has exactly the stated capacity, so a write past it leaves the allocation instead
    // of landing in spare room.
    std::vector<char> out(capacity, 'x');
    ASSERT_EQ(BuildColumnFormulas(S(), Db(), "Four", out.data(), capacity, 0, 0), 0);
    ASSERT_LT(strlen(out.data()), capacity);
    for (const std::string& element : elements(out.data())) {
      // The part of the last element up to and including ")=", which must be present before a
      // shortened result name is accepted.
      const std::string formula = whole[3].substr(0, whole[3].find(")=") + 2);
      // Longer than the formula part means that at least one character of the name is there; a
      // bare "@Do(...)=" does not count.
      const bool cut_name = element.size() > formula.size() && element.rfind(formula, 0) == 0;
      EXPECT_TRUE(std::find(whole.begin(), whole.end(), element) != whole.end() || cut_name)
          << "capacity " << capacity << ": " << out.data();
    }
  }
}

// A shortage while the columns' formulas and constants are read answers
// 263 with an empty list, never a shorter list answered as success.
TEST_F(ViewReading, AShortageForColumnFormulasIsReported) {
  AddRawView(Db(), "Three", ViewFormatOf({{"Subject", "Subject", "", "", 0, 0},
                                          {"Amount", "Net amount", "Price * 2", "", 0, 0},
                                          {"Fixed", "", "", "yes", 0, 0}}));
  const std::string whole = "Subject,Price * 2=Net_amount,\"yes\"";
  char out[2040];
  // A first run without failures counts the allocations, and the loop then refuses them one at a
  // time, the first being number 0.
  plat::CountAllocations();
  ASSERT_EQ(BuildColumnFormulas(S(), Db(), "Three", out, sizeof out, 0, 0), 0);
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_EQ(out, whole);
  int refused = 0;
  for (uint64_t n = 0; n < count; ++n) {
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const plat::STATUS status = BuildColumnFormulas(S(), Db(), "Three", out, sizeof out, 0, 0);
    // Disarmed before the checks, so that a refusal still pending cannot reach the next code that
    // allocates.
    plat::DisarmAllocFailure();
    // A refused allocation need not fail the call, but then the list must be complete.
    if (status == 0) {
      EXPECT_EQ(out, whole) << "allocation " << n << " of " << count;
    } else {
      EXPECT_EQ(status, kStatusOutOfMemory) << "allocation " << n;
      EXPECT_STREQ(out, "") << "allocation " << n;
      ++refused;
    }
  }
  // If nothing was ever refused, the loop would have proved nothing about shortages.
  EXPECT_GT(refused, 0);
}

TEST_F(ViewReading, ViewNoteWrittenFromColumnsReadsBack) {
  AddDocuments(Db(), 3, "Memo", "Red");
  // The second column has no item name, only a formula, which is why it reads back as "Item2"
  // after its position.
  const view_note_column columns[] = {
      {"Category", "Category", nullptr, 10, 1, 1, 0},
      {nullptr, "Subject line", "@UpperCase(Subject)", 20, 1, 0, 0},
  };
  plat::NOTEID id = 0;
  ASSERT_EQ(CreateViewNote(S(), Db(), "Made", "SELECT Form = \"Memo\"", columns, 2, &id), 0);
  EXPECT_NE(id, 0u);
  // The new note has to be in the design collection before DesignLookup can find it by name.
  ASSERT_EQ(RefreshDesignCollection(Db()), 0);
  plat::NOTEID found = 0;
  EXPECT_EQ(plat::DesignLookup(Db(), 8, nullptr, "Made", 4, &found), 0);
  EXPECT_EQ(found, id);
  view_format format{};
  view_column* first = ReadViewColumns(S(), Db(), "Made", &format, 1, 0);
  EXPECT_EQ(ColumnNames(first), (std::vector<std::string>{"0:Category", "1:Item2"}));
  FreeViewColumns(S(), first);
  // The written view must also work as a view: its first column is categorized, so "Red" selects
  // the three documents.
  ASSERT_EQ(C()->AddByView("", "views.nsf", "Made", "Red", ""), 3u);
  // A selection formula that does not compile fails the call, and an empty view name answers 257.
  EXPECT_NE(CreateViewNote(S(), Db(), "Bad", "SELECT (", columns, 2, &id), 0);
  EXPECT_EQ(CreateViewNote(S(), Db(), "", "", columns, 2, &id), 257);
  EXPECT_NE(RefreshDesignCollection(0), 0);
}

// ---- the real view notes of the fixtures

std::vector<const testsupport::ItemSpec*> FixtureViewFormats() {
  // Holds pointers to the items inside the fixture notes and no copies, so those notes have to
  // outlive the result.
  std::vector<const testsupport::ItemSpec*> formats;
  for (const auto& note : testsupport::FixtureNotes()) {
    if (note.class_name != "view") continue;
    for (const auto& item : note.items)
      if (item.name == "$ViewFormat" && item.type == plat::TYPE_VIEW_FORMAT) formats.push_back(&item);
  }
  return formats;
}

// Accepts an empty text and bytes from 0x80 up, which occur in LMBCS names. Without the cast such
// bytes could be negative and would count as control characters.
bool Printable(const char* text) {
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

TEST_F(ViewReading, EveryFixtureViewFormatDecodes) {
  TARNO_REQUIRE_FIXTURES();
  const auto formats = FixtureViewFormats();
  // With no formats the loop would pass without checking anything.
  ASSERT_FALSE(formats.empty());
  for (const auto* item : formats) {
    view_format format{};
    view_column* first = nullptr;
    uint32_t stored = 0;
    // Decodes the bytes directly, without looking up a view. The last argument receives the number
    // of stored columns, including those left out of the list.
    ASSERT_EQ(DecodeViewColumns(S(), item->value.data(), static_cast<uint32_t>(item->value.size()), &format, 1, 0,
                                &first, &stored),
              0);
    EXPECT_GT(stored, 0u);
    uint32_t kept = 0;
    for (view_column* c = first; c; c = c->next, ++kept) {
      EXPECT_TRUE(Printable(c->item_name));
      EXPECT_TRUE(Printable(c->title));
    }
    EXPECT_LE(kept, stored);
    FreeViewColumns(S(), first);
  }
}

TEST_F(ViewReading, DamagedViewFormatsGetStatuses) {
  TARNO_REQUIRE_FIXTURES();
  const auto formats = FixtureViewFormats();
  ASSERT_FALSE(formats.empty());
  // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 random(39);
  for (int round = 0; round < 400; ++round) {
    const auto& value = formats[random() % formats.size()]->value;
    // An exact-size copy, so that a read past its end is seen.
    std::vector<uint8_t> damaged(value.begin(), value.begin() + (random() % (value.size() + 1)));
    // Up to five bytes are overwritten. The test for an empty copy is needed because the index is
    // taken modulo the size.
    for (int flips = random() % 6; flips > 0 && !damaged.empty(); --flips)
      damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    view_format format{};
    view_column* first = nullptr;
    // Odd rounds skip categorized columns, so both ways through the decoder see damage. The count
    // of stored columns is optional and is left out here.
    const plat::STATUS status = DecodeViewColumns(S(), damaged.data(), static_cast<uint32_t>(damaged.size()),
                                                  &format, 1, round % 2, &first, nullptr);
    if (status) {
      // A failed decode must release what it had built and hand back null. Success is allowed too,
      // since a round may leave the value intact or change bytes that do not matter.
      EXPECT_EQ(first, nullptr);
    }
    FreeViewColumns(S(), first);
  }
}

}  // namespace
