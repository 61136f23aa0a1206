// Item lists, the option decisions of the iteration export, the CSV field
// writer and the export's text helpers, as tables of cases.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "collection/export/export.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/iter_run.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/fuzz_loops.h"
#include "tests/support/view_notes.h"

// Feeds small inputs straight to the parsers and writers beneath the export front ends and
// compares the structs, texts and statuses they leave. One fixture owns a list struct that each
// parse refills; another builds a run from an option text, and a third adds an output buffer to
// it. Parsed entries own texts taken from the session, so a list is freed before it is filled
// again and before the base fixture ends. Cases that need notes make them in test databases. The
// fuzz target's entry point is renamed while its source is included, which makes it an ordinary
// function the seeded loop can call.
#define LLVMFuzzerTestOneInput ItemListFuzzOne
#include "fuzz/item_list_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using namespace collection_test;

// Keeps one list struct for the length of a test. The readers write into its Main part, and Item()
// shows the result of the last parse until the next one frees it.
class ItemLists : public CollectionFixture {
 protected:
  // The base runs first because the session stored in the struct comes from it. Zeroing the struct
  // lets the first Parse call FreeItemLists on a list that was not filled yet.
  void SetUp() override {
    CollectionFixture::SetUp();
    lists_ = std::make_unique<iter_itemlists>();
    std::memset(lists_.get(), 0, sizeof(iter_itemlists));
    lists_->session = S();
  }
  // The entries' texts live in the session's pool, so they go back before the base fixture is torn
  // down.
  void TearDown() override {
    (void)FreeItemLists(lists_.get());
    lists_.reset();
    CollectionFixture::TearDown();
  }
  // Frees the previous list's texts and resets the count before parsing, so a test can run many
  // lists through the one struct. The parser's status is handed back unchecked. A reference from
  // Item() or a text pointer taken earlier is stale after this call.
  uint16_t Parse(const char* text, uint16_t format = kExportCSV) {
    (void)FreeItemLists(lists_.get());
    lists_->Main.count = 0;
    return ParseItemList(S(), format, text, &lists_->Main.count, lists_->Main.items, &lists_->system_fields);
  }
  // There is no range check: the index must be below Main.count of the last successful parse.
  const iter_item& Item(int i) { return lists_->Main.items[i]; }
  std::unique_ptr<iter_itemlists> lists_;
};

// Gives a null pointer a visible form, because building a std::string from null is undefined. It
// also keeps an unset text apart from an empty one in the comparisons.
std::string Text(const char* text) { return text ? text : "(null)"; }

// The formula entry has no item name of its own, so it is named by its place in the list: third
// entry, Formula3. The semicolon inside its parentheses does not split the entry.
TEST_F(ItemLists, TheThreeEntryExample) {
  ASSERT_EQ(Parse("Subject,Body[Table 1#Row],@Left(Subject;5){T10}=Short"), 0);
  ASSERT_EQ(lists_->Main.count, 3);
  EXPECT_EQ(Text(Item(0).name), "Subject");
  EXPECT_EQ(Item(0).output_name, nullptr);
  EXPECT_EQ(Text(Item(1).name), "Body");
  EXPECT_EQ(Text(Item(1).chunk_definition), "Table 1");
  EXPECT_EQ(Text(Item(1).property), "Row");
  // The four bits make 0x1B. The mask keeps higher flag bits out of the comparison, so this line
  // says nothing about them.
  EXPECT_EQ(Item(1).flags & 0xFF, 0x1u | 0x2u | 0x8u | 0x10u);
  EXPECT_EQ(Text(Item(2).name), "Formula3");
  EXPECT_EQ(Text(Item(2).output_name), "Short");
  EXPECT_NE(Item(2).compute, 0u);
  EXPECT_EQ(Item(2).flags & kItemTrimmed, kItemTrimmed);
  EXPECT_EQ(Item(2).max_length, 10u);
  // Options count when they stand before the '='. Written after the output name, {T10} neither
  // joins the name nor sets the trim flag.
  ASSERT_EQ(Parse("@Left(Subject;5)=Short{T10}"), 0);
  EXPECT_EQ(Text(Item(0).output_name), "Short");
  EXPECT_EQ(Item(0).flags & kItemTrimmed, 0u);
}

// Rows with a non-zero status are compared by status only; their count and first_output columns
// are placeholders.
TEST_F(ItemLists, CasesOfTheListText) {
  struct list_case {
    const char* text;
    uint16_t format;
    uint16_t status;
    int count;
    const char* first_output;  // output name of the first entry, or the name when none
  };
  // An empty entry between commas counts, so "a,,b" gives 3, but a trailing comma adds none, so
  // "a,b," gives 2. XML names that start with a digit or with "xml" get their first character
  // replaced by M: 1st becomes Mst. JSON puts an underscore before a reserved word in its exact
  // case only. In "A=x/y,B=x" the path x/y already uses x, so the second x is refused. Property
  // names after the first need their '%' or '$' sign, which is why "%Count;Width" fails.
  const list_case cases[] = {
      {"a,,b", kExportCSV, 0, 3, "a"},
      {"a,b,", kExportCSV, 0, 2, "a"},
      {"Subject = Title", kExportCSV, kStatusBadInput, 0, ""},
      {"Subject=Title", kExportCSV, 0, 1, "Title"},
      {"#DBName[x],Subject", kExportCSV, 0, 2, "$DBName"},
      {"Subject=xmlData", kExportXML, 0, 1, "MmlData"},
      {"1st", kExportXML, 0, 1, "Mst"},
      {"Subject=class", kExportJSON, 0, 1, "_class"},
      {"Subject=Class", kExportJSON, 0, 1, "Class"},
      {"A=x/y,B=x", kExportJSON, kStatusBadInput, 0, ""},
      {"", kExportCSV, kStatusBadArgument, 0, ""},
      {"Body[>From]", kExportCSV, 0, 1, "Body"},
      {"Body[Table 1<]", kExportCSV, 0, 1, "Body"},
      {"Body[%Count;%Width;$Text]", kExportCSV, 0, 1, "Body"},
      {"Body[%Count;Width]", kExportCSV, kStatusBadInput, 0, ""},
      {"@ChunkStr(Text)", kExportCSV, 0, 1, "Formula1"},
  };
  for (const list_case& c : cases) {
    const uint16_t status = Parse(c.text, c.format);
    EXPECT_EQ(status, c.status) << c.text;
    // A refused list has no entries to look at, so Item(0) is not touched for it.
    if (status) continue;
    EXPECT_EQ(lists_->Main.count, c.count) << c.text;
    EXPECT_EQ(std::string(ItemOutputName(Item(0))), c.first_output) << c.text;
  }
  // Parsed again because a later row of the table also fails, and the session's scratch text would
  // hold that row's message instead.
  Parse("A=x/y,B=x", kExportJSON);
  EXPECT_STREQ(S()->ScratchText2, "Identifer 'x' may not be used twice in item list.");
  // A listed name that starts with '$' is enough to turn the system_fields flag on.
  ASSERT_EQ(Parse("$Sys,Other"), 0);
  EXPECT_EQ(lists_->system_fields, 1);
  // A formula with chunk calls is flagged and left without a compute handle, unlike the @Left
  // entry above. Its calls must first be replaced by a chunk's values, which is the work of
  // ReplaceChunkFunctions.
  ASSERT_EQ(Parse("@ChunkNum(Count)>2"), 0);
  EXPECT_EQ(Item(0).flags & kItemChunkFormula, kItemChunkFormula);
  EXPECT_EQ(Item(0).compute, 0u);
}

// A list that fails gives back every text its entries took, the failing
// entry's too.
TEST_F(ItemLists, AFailedListKeepsNoMemory) {
  // Counts the blocks in use in the session's pool, not their bytes; one text left behind raises
  // the count by one.
  auto in_use = [&] {
    size_t n = 0;
    for (MemoryBlock* b : PoolBlocks(S())) n += BlockInUse(b) ? 1 : 0;
    return n;
  };
  // Each list fails after a good start: in the second entry's properties, in a third property of
  // an entry that also has an output name, and on S and s, which clash because names are compared
  // without regard to case.
  for (const char* text : {"Subject,Body[Table 1%Count;Width]", "Subject,Body[%Count;$Text;Width]=Named",
                           "Subject=S,Other=s"}) {
    // Measured while the list is empty: the first pass starts from the zeroed struct, and each
    // later one follows a parse that gave everything back. Texts of an earlier list would be freed
    // inside Parse and upset the comparison.
    const size_t before = in_use();
    EXPECT_NE(Parse(text, kExportJSON), 0) << text;
    EXPECT_EQ(in_use(), before) << text;
  }
}

// Every text of an entry, as a comparable row.
std::vector<std::string> EntryTexts(const iter_itemlist& list) {
  // One row per entry, with the texts in a fixed order. Flags, lengths, limits and compute handles
  // are not part of a row, so a difference in those goes unnoticed here.
  std::vector<std::string> rows;
  for (uint16_t i = 0; i < list.count; ++i) {
    const iter_item& e = list.items[i];
    std::string row;
    for (const char* text : {e.name, e.output_name, e.chunk_definition, e.property, e.argument, e.end_marker,
                             e.start_marker, e.group})
      row += Text(text) + "|";
    // Unused slots are written as "(null)" too, so a property that was lost changes the row
    // instead of shortening it.
    for (const char* text : e.more_properties) row += Text(text) + "|";
    rows.push_back(row);
  }
  return rows;
}

// Whichever copy of a list's texts cannot be had, the list fails with 263
// instead of holding an entry that lost its name, its property or the name
// it is written under.
TEST_F(ItemLists, AShortageFailsTheListInsteadOfDroppingATextOfAnEntry) {
  // The entries are picked to take many kinds of copy in one parse: output names, a chunk
  // definition with two properties, a group path, a special name, a compiled formula, an argument
  // and a start marker.
  const char* text = "Subject=Title,Body[Table 1%Width;$Text]=rt/Cells,#DBName=Db,@Left(Subject;5)=Short,"
                     "Body[1:arg]=Arg,Body[>From>]=Start";
  ASSERT_EQ(Parse(text, kExportJSON), 0);
  // The parse without failures supplies the expected rows, so nothing has to be spelled out by
  // hand. The copy is needed because the next parse frees these texts.
  const std::vector<std::string> whole = EntryTexts(lists_->Main);
  testsupport::TestDatabase db("definition.nsf");
  testsupport::OpenNote note(db.handle(),
                             db.AddDocument({testsupport::TextItem("Main1Name", "Lit"),
                                             testsupport::TextItem("Main1Type", "Literal"),
                                             testsupport::TextItem("Main1Formula", "hello"),
                                             testsupport::TextItem("Main2Name", "DB"),
                                             testsupport::TextItem("Main2Formula", "#DBName"),
                                             testsupport::TextItem("Main3Name", "From"),
                                             testsupport::TextItem("Main3Formula", "Body[Table 1$Text!%Width]")}));
  // Does for a definition note what Parse does for a text: frees the old entries and clears the
  // count, so the two readers can be swapped in the loop below.
  auto from_note = [&] {
    (void)FreeItemLists(lists_.get());
    lists_->Main.count = 0;
    return ParseItemListFromNote(S(), note.handle(), "Main", 1, 20, kExportXML, &lists_->Main.count,
                                 lists_->Main.items);
  };
  ASSERT_EQ(from_note(), 0);
  const std::vector<std::string> whole_note = EntryTexts(lists_->Main);
  // The expected rows are held by reference; both vectors are locals declared earlier and outlive
  // the table.
  const struct {
    const char* label;
    std::function<uint16_t()> parse;
    const std::vector<std::string>& expected;
  } kReaders[] = {{"text list", [&] { return Parse(text, kExportJSON); }, whole},
                  {"definition note", from_note, whole_note}};
  for (const auto& reader : kReaders) {
    // One clean parse counts the allocations, and the loops then fail each of them by its index.
    // With 10 allocations that is 20 parses: every index once alone and once together with all
    // that follow it.
    plat::CountAllocations();
    ASSERT_EQ(reader.parse(), 0) << reader.label;
    const uint64_t count = plat::AllocationsSeen();
    // The one allocation fails alone, or with every later one.
    for (const uint64_t failures : {uint64_t{1}, UINT64_MAX})
      for (uint64_t n = 0; n < count; ++n) {
        // Armed directly before the parse and disarmed directly after it, so the failure cannot
        // hit the building of the message text or the test's own checks.
        plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, failures);
        const uint16_t status = reader.parse();
        plat::DisarmAllocFailure();
        const std::string where = std::string(reader.label) + ": allocation " + std::to_string(n) + " of " +
                                  std::to_string(count) + (failures == 1 ? " alone" : " on");
        // A parse may still succeed when the failed allocation was not essential, but then no text
        // may differ from the clean run. A success with a missing name or property is the very
        // thing looked for.
        if (status == 0) {
          EXPECT_EQ(EntryTexts(lists_->Main), reader.expected) << where;
        } else {
          EXPECT_EQ(status, kStatusOutOfMemory) << where;
        }
        // Clears the count after a failure, so the FreeItemLists that opens the next parse starts
        // from an empty list.
        if (status) lists_->Main.count = 0;
      }
    plat::DisarmAllocFailure();
  }
}

TEST_F(ItemLists, OptionLettersStoreTheirValues) {
  struct option_case {
    const char* text;
    double minimum, maximum;
    uint32_t max_length;
    uint32_t flags;
  };
  // Limits may come in either order: {N5;1} is stored as 1 to 5. A bare N sets the minimum to 0
  // and leaves the maximum open. A length above the cap is lowered, 70000 to 65341. S sets the
  // trim flag along with its own. P alone means keep, but in {MP} it follows M and sets nothing.
  const option_case cases[] = {
      {"A{N5;1}", 1, 5, 0, kItemNumber},
      {"A{N}", 0, kNoMaximum, 0, kItemNumber},
      {"A{T70000}", kNoMinimum, kNoMaximum, 65341, kItemTrimmed},
      {"A{S20}", kNoMinimum, kNoMaximum, 20, kItemTrimmed | kItemOptionS},
      {"A{BC}", kNoMinimum, kNoMaximum, 0, kItemBoolean | kItemOptionC},
      {"A{MP}", kNoMinimum, kNoMaximum, 0, kItemOptionM},
      {"A{P}", kNoMinimum, kNoMaximum, 0, kItemKeep},
      {"A{XAOR}", kNoMinimum, kNoMaximum, 0, kItemOptionX | kItemArray | kItemObject},
  };
  for (const option_case& c : cases) {
    ASSERT_EQ(Parse(c.text), 0) << c.text;
    EXPECT_DOUBLE_EQ(Item(0).min_value, c.minimum) << c.text;
    EXPECT_DOUBLE_EQ(Item(0).max_value, c.maximum) << c.text;
    EXPECT_EQ(Item(0).max_length, c.max_length) << c.text;
    // kItemListed is masked out because it comes from being in a list, not from an option letter.
    EXPECT_EQ(Item(0).flags & ~kItemListed, c.flags) << c.text;
  }
}

// A definition note numbers its entries Main1..; each row is one note of
// entries and what its first entry (or the count) comes to.
TEST_F(ItemLists, DefinitionNoteEntriesAreClassifiedWholeByTheirText) {
  // One note's items and the expected first entry. Empty output and start_marker strings stand for
  // null pointers, which Text() shows as "(null)".
  struct note_case {
    std::vector<std::pair<std::string, std::string>> items;  // without the "Main1" prefix
    uint16_t count;
    const char* name;
    const char* output;  // "" when the entry keeps its name
    uint32_t flags;      // besides kItemListed
    const char* start_marker;
    uint32_t max_length;
  };
  // A formula that does not compile drops its entry while the status stays 0, hence the count of
  // 0. A "$$" name sets the keep flag and is not used as an output name. The Type value is matched
  // in any case: "literal" here, "Literal" in other tests. Without a Len, or with one that is too
  // large such as 70000, the length is kItemValueMax; 12 is taken as it is.
  const note_case cases[] = {
      {{{"Name", "Subject"}}, 1, "Subject", "", 0, "", kItemValueMax},
      {{{"Name", "Short"}, {"Formula", "@Left(Subject;5)"}, {"Len", "12"}}, 1, "Short", "", 0, "", 12},
      // Characters of formulas inside the brackets do not make a formula.
      {{{"Name", "From"}, {"Formula", "Body[>Re-Sent:>]"}}, 1, "From", "Body", 0, "Re-Sent:", kItemValueMax},
      {{{"Name", "Bad"}, {"Formula", "@Left(Subject"}}, 0, "", "", 0, "", 0},
      {{{"Name", "Due-Date"}}, 1, "Due-Date", "Due_Date", 0, "", kItemValueMax},  // a subtraction
      {{{"Name", "Lit"}, {"Type", "literal"}, {"Formula", "hello"}}, 1, "Lit", "", kItemLiteral, "", kItemValueMax},
      {{{"Name", "DB"}, {"Formula", "#DBName"}}, 1, "#DBName", "DB", kItemSpecial, "", kItemValueMax},
      {{{"Name", "$$Keep"}, {"Formula", "Subject"}, {"Len", "70000"}}, 1, "Subject", "", kItemKeep, "", kItemValueMax},
      {{{"Name", "Price"}, {"Type", "PM"}}, 1, "Price", "", kItemOptionM, "", kItemValueMax},
  };
  testsupport::TestDatabase db("definition.nsf");
  for (const note_case& c : cases) {
    std::vector<testsupport::ItemSpec> items;
    for (const auto& [field, value] : c.items) items.push_back(testsupport::TextItem("Main1" + field, value));
    testsupport::OpenNote note(db.handle(), db.AddDocument(items));
    (void)FreeItemLists(lists_.get());
    // A count that cannot be right: if the reader did not set it for the note without a valid
    // entry, 99 would remain and the comparison below would fail.
    lists_->Main.count = 99;
    ASSERT_EQ(ParseItemListFromNote(S(), note.handle(), "Main", 1, 20, kExportCSV, &lists_->Main.count,
                                    lists_->Main.items), 0);
    // The value of the note's last item names the row in a failure message.
    const std::string label = c.items.back().second;
    ASSERT_EQ(lists_->Main.count, c.count) << label;
    if (c.count == 0) {
      lists_->Main.count = 0;
      continue;
    }
    EXPECT_EQ(Text(Item(0).name), c.name) << label;
    EXPECT_EQ(Text(Item(0).output_name), c.output[0] ? c.output : "(null)") << label;
    // The trim flag is masked as well, so these rows do not tell whether a Len sets it.
    EXPECT_EQ(Item(0).flags & ~(kItemListed | kItemTrimmed), c.flags) << label;
    EXPECT_EQ(Text(Item(0).start_marker), c.start_marker[0] ? c.start_marker : "(null)") << label;
    EXPECT_EQ(Item(0).max_length, c.max_length) << label;
  }
  // JSON names are made safe as in a text list, reserved words too.
  testsupport::OpenNote reserved(db.handle(), db.AddDocument({testsupport::TextItem("Main1Name", "class"),
                                                              testsupport::TextItem("Main2Name", "a b")}));
  (void)FreeItemLists(lists_.get());
  // Two names JSON cannot take as they are: the reserved word gets a leading underscore, and the
  // space turns into one.
  ASSERT_EQ(ParseItemListFromNote(S(), reserved.handle(), "Main", 1, 20, kExportJSON, &lists_->Main.count,
                                  lists_->Main.items), 0);
  ASSERT_EQ(lists_->Main.count, 2);
  EXPECT_EQ(Text(Item(0).output_name), "_class");
  EXPECT_EQ(Text(Item(1).output_name), "a_b");
}

// A definition note's literal (or formula) is read whole, however long.
TEST_F(ItemLists, ADefinitionNotesLiteralIsReadWhole) {
  testsupport::TestDatabase db("longdefinition.nsf");
  // 3,004 characters with a distinct tail, so a read that stops early loses " end" and shows.
  const std::string literal = std::string(3000, 'x') + " end";
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::TextItem("Main1Name", "Lit"),
                                                          testsupport::TextItem("Main1Type", "Literal"),
                                                          testsupport::TextItem("Main1Formula", literal)}));
  ASSERT_EQ(ParseItemListFromNote(S(), note.handle(), "Main", 1, 20, kExportCSV, &lists_->Main.count,
                                  lists_->Main.items), 0);
  ASSERT_EQ(lists_->Main.count, 1);
  EXPECT_EQ(Text(Item(0).argument), literal);
}

// "subject" is dropped because it equals "Subject" apart from case, and the spelling that came
// first stays. "$Flags" is left out while system_fields is 0. In the order, a name that begins
// another comes after it: Subject, then Sub.
TEST_F(ItemLists, GatheredNamesStaySortedAndUnique) {
  for (const char* name : {"Subject", "Body", "subject", "Sub", "$Flags", "alpha"}) {
    plat::ItemRef ref{};
    ref.type = plat::TYPE_TEXT;
    ref.length = 10;
    // The name goes in with its length, so the scan does not depend on a terminator.
    ASSERT_EQ(ItemScanCollectNames(lists_.get(), name, static_cast<uint16_t>(std::strlen(name)), ref), 0);
  }
  std::vector<std::string> names;
  for (uint16_t i = 0; i < lists_->Main.count; ++i) names.push_back(Item(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Body", "Subject", "Sub"}));
}

// An item whose name is empty as a text (its first byte a NUL) is no name
// to gather: it is left out, for XML too, and the session's empty text,
// which a copy of such a name would be, is not written into.
TEST_F(ItemLists, NamesEmptyAsTextAreNotGathered) {
  lists_->format = kExportXML;
  // System names are let in here, so that rule cannot be what leaves an entry out.
  lists_->system_fields = 1;
  // The explicit lengths matter: built from the literal alone, both strings would end at the NUL
  // and be empty, and the scan would be given length 0 instead of 1 and 3.
  const std::string names[] = {std::string("\0", 1), std::string("\0ab", 3), "Subject"};
  for (const std::string& name : names) {
    plat::ItemRef ref{};
    ref.type = plat::TYPE_TEXT;
    ref.length = 10;
    ASSERT_EQ(ItemScanCollectNames(lists_.get(), name.data(), static_cast<uint16_t>(name.size()), ref), 0);
  }
  ASSERT_EQ(lists_->Main.count, 1);
  EXPECT_EQ(Text(Item(0).name), "Subject");
  // Asks the session for an empty text afterwards. Had the XML name change put its replacement
  // letter into the shared empty text, the letter would be read back here.
  char* empty = KavelAllocateString(S(), __LINE__, __FILE__, "", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  TARNO_FREE(S(), empty);
}

// An empty corpus is a failure, since the loop would otherwise have no real list to start from.
// The last argument is an alphabet of the list syntax: brackets, braces, separators, quotes and
// some option letters.
TEST(ItemListFuzz, CorpusAndSeededInputs) {
  const std::vector<std::string> corpus = testsupport::Corpus("item_list");
  ASSERT_FALSE(corpus.empty());
  testsupport::RunSeeded(ItemListFuzzOne, corpus, 0x17e5, 300, "abcSUBJ$#!@[](){}<>:;%=,/\" *+-.1350NTB\n");
}

// The option decisions of a run.
class RunOptions : public CollectionFixture {
 protected:
  // Takes an option text through the steps that decide a run's settings, without writing any
  // output. Each call replaces the run, so a reference returned earlier dangles after the next
  // call.
  iter_run& Run(const char* options, uint16_t format = kExportCSV) {
    run_ = std::make_unique<iter_run>();
    // The run points into this copy and not into the argument, which may come from a temporary
    // string that is gone by the next statement.
    text_ = options;
    run_->collection = C();
    run_->session = S();
    run_->format = format;
    run_->properties = text_.c_str();
    // The pairs are split first because the two readers below look the options up in them. Pairs
    // beyond kIterPairMax are not stored and so have no effect.
    run_->pairs = SplitOptions(text_.c_str(), run_->names, run_->lengths, kIterPairMax);
    ReadRunSwitches(*run_);
    ReadRelatedAndEvents(*run_);
    return *run_;
  }
  std::unique_ptr<iter_run> run_;
  std::string text_;
};

// Each line builds a fresh run, so no setting carries over from the line before.
TEST_F(RunOptions, DecisionsTable) {
  // A block size below the floor is raised to it: 100 becomes 2048.
  EXPECT_EQ(Run("OutputToEvent=100").block_size, 2048u);
  EXPECT_TRUE(Run("OutputToEvent=100").event_output);
  EXPECT_FALSE(Run("OutputToEvent=0").event_output);
  // 70000 - 65536 = 4464, which is above the floor and therefore stays.
  EXPECT_EQ(Run("OutputToEvent=70000").block_size, 4464u);  // taken modulo 65,536
  EXPECT_EQ(Run("OutputToEvent=Yes").block_size, 0u);
  // The repeat count is held between 1 and 20: 50 comes down to 20, and 0 goes up to 1.
  EXPECT_EQ(RepeatItemCount(Run("RepeatItems=50")), 20);
  EXPECT_EQ(RepeatItemCount(Run("RepeatItems=0")), 1);
  // A word that is not a known separator name is used as the separator itself, cut to 11
  // characters. Only the whole word is matched, so "semicolon-and-more" does not mean ";".
  EXPECT_STREQ(Run("Separator=semicolon-and-more").separator, "semicolon-a");
  EXPECT_STREQ(Run("Separator=caret").separator, "^");
  EXPECT_STREQ(Run("Separator=tab").separator, "\t");
  // The default depends on the format: without the option, CSV takes all items and JSON does not.
  EXPECT_FALSE(Run("AllItems=No").all_items);
  EXPECT_TRUE(Run("").all_items);
  EXPECT_FALSE(Run("", kExportJSON).all_items);
  EXPECT_EQ(Run("JSONFormat=DominoData", kExportJSON).flavour, json_flavour::domino);
  EXPECT_EQ(Run("JSONFormat=Notes", kExportJSON).flavour, json_flavour::domino);
  // The value contains both Cloudant and Domino, and Cloudant wins. Changing the order of those
  // two tests would turn this run into a Domino one.
  EXPECT_EQ(Run("JSONFormat=CloudantDomino", kExportJSON).flavour, json_flavour::cloudant);
  // A flavour named by JSONFormat outranks the separate Domino switch.
  EXPECT_EQ(Run("JSONFormat=mongo Domino=Yes", kExportJSON).flavour, json_flavour::mongodb);
  EXPECT_EQ(Run("Watson=Yes", kExportJSON).flavour, json_flavour::watson);
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += "K" + std::to_string(i) + "=v ";
  EXPECT_STREQ(Run((forty + "Separator=caret").c_str()).separator, ",");  // the 41st pair is not seen
  // Cutting the last 6 characters removes "K40=v ", so Separator becomes the 40th pair and is seen
  // again.
  EXPECT_STREQ(Run((forty.substr(0, forty.size() - 6) + "Separator=caret").c_str()).separator, "^");
}

// Fills the attachment folder to its last usable byte, then checks that the folder arrives uncut
// each time it is used and that the text after it is complete too.
TEST_F(RunOptions, GenerationTextHoldsLongFoldersWhole) {
  iter_run& run = Run("CSV=Yes");
  run.has_path = true;
  // kIterFolderSize - 2 letters and a backslash leave exactly one byte, the terminator of the
  // zeroed array.
  std::memset(run.attachment_folder, 'a', kIterFolderSize - 2);
  run.attachment_folder[kIterFolderSize - 2] = '\\';
  ASSERT_TRUE(BuildGenerationText(run));
  const std::string text = run.generation;
  EXPECT_NE(text.find(std::string(kIterFolderSize - 2, 'a') + "\\' ImageDirectory='"), std::string::npos);
  // The URL form of the folder ends in '/' where the file form ends in a backslash.
  EXPECT_NE(text.find("DefaultURLDirectory='" + std::string(kIterFolderSize - 2, 'a') + "/'"), std::string::npos);
  // The closing text is 39 characters long, 22 for Generation and 17 for AddNewlines. Finding it
  // at size - 39 proves that it is the very end and that nothing was cut.
  EXPECT_EQ(text.rfind(" Generation='Fragment' AddNewlines='No'"), text.size() - 39);
  // The generation text comes from the session, and whoever had it built gives it back.
  TARNO_FREE(S(), run.generation);
}

// The CSV field writer over one value.
class CSVFields : public RunOptions {
 protected:
  // Writes one value into a fresh run and returns the bytes written. With missing set, type and
  // text are ignored, because WriteCSVMissing is given the entry alone.
  std::string Field(const char* separator, uint32_t flags, uint16_t type, const std::string& text, bool missing = false) {
    iter_run& run = Run("");
    std::strcpy(run.separator, separator);
    buffer_.assign(kIterBufferSize, '\0');
    // The writer fills the fixture's buffer, which is reassigned for each field so that no bytes
    // of an earlier one remain.
    run.buffer = buffer_.data();
    iter_item item{};
    item.flags = flags | kItemListed;
    item_value value;
    value.type = type;
    // Text and length are passed as they are, without a copy, so a NUL inside the value reaches
    // the writer.
    value.text = text.data();
    value.length = static_cast<uint32_t>(text.size());
    if (missing) WriteCSVMissing(run, item);
    else WriteCSVField(run, item, value, false);
    // Built from the used length instead of up to a terminator, so a NUL in the output would show
    // in the comparison.
    return std::string(run.buffer, run.used);
  }
  std::vector<char> buffer_;
};

TEST_F(CSVFields, Table) {
  const uint16_t text = plat::TYPE_TEXT, number = plat::TYPE_NUMBER, list = plat::TYPE_NUMBER_RANGE;
  // With a comma a field is quoted for what it holds: a,b is, ab is not. With the caret even plain
  // ab gets quotes.
  EXPECT_EQ(Field(",", 0, text, "a,b"), "\"a,b\"");
  EXPECT_EQ(Field(",", 0, text, "ab"), "ab");
  EXPECT_EQ(Field("^", 0, text, "ab"), "\"ab\"");
  // A quote inside a value is doubled, and its presence makes the whole field quoted.
  EXPECT_EQ(Field(",", 0, 0, "say \"x\""), "\"say \"\"x\"\"\"");
  // A boolean that has a value stays bare even with the caret, while a missing one becomes a
  // quoted "false" there and nothing at all with a comma.
  EXPECT_EQ(Field("^", kItemBoolean, 0, "true"), "true");
  EXPECT_EQ(Field(",", kItemBoolean, 0, "", true), "");
  EXPECT_EQ(Field("^", kItemBoolean, 0, "", true), "\"false\"");
  // A missing number is a bare 0 with either separator.
  EXPECT_EQ(Field(",", kItemNumber, 0, "", true), "0");
  EXPECT_EQ(Field("^", kItemNumber, 0, "", true), "0");
  EXPECT_EQ(Field(",", 0, text, ""), "");
  EXPECT_EQ(Field("^", 0, text, ""), "\"\"");
  EXPECT_EQ(Field("^", 0, text, "", true), "\"\"");
  EXPECT_EQ(Field(",", 0, number, "7"), "7");
  // The trim flag on the entry makes a number come out quoted, as the caret does in the next case.
  EXPECT_EQ(Field(",", kItemTrimmed, number, "7"), "\"7\"");
  EXPECT_EQ(Field("^", 0, number, "7"), "\"7\"");
  EXPECT_EQ(Field(",", 0, list, "1,2.5,3"), "\"1,2.5,3\"");  // quoted: the list holds the separator
  // A literal is copied whole: it is the list's own text for the output.
  EXPECT_EQ(Field(",", kItemLiteral, 0, "x,y"), "x,y");
  EXPECT_EQ(Field("^", kItemLiteral, 0, "\"a\"^b"), "\"a\"^b");
  // The length of 5 carries the NUL into the value. It is written as a carriage return, the line
  // feed stays as it is, and the field is quoted.
  EXPECT_EQ(Field(",", 0, 0, std::string("a\0b\nc", 5)), "\"a\\rb\nc\"");
}

TEST(ExportText, EscapeXMLAndUNIDLists) {
  char text[64] = "a<b & \"c\"";
  EXPECT_EQ(EscapeXMLString(text, 64), 0);
  EXPECT_STREQ(text, "a&lt;b &amp; &quot;c&quot;");
  char short_text[64] = "a<b & \"c\"";
  // Escaping works in place and stops early. Both short cases agree with six bytes held back, the
  // length of "&quot;": a size of 12 leaves room for the 6 characters of "a&lt;b", and a size of 6
  // leaves none, so even "abc" comes out empty.
  EXPECT_EQ(EscapeXMLString(short_text, 12), 0);
  EXPECT_STREQ(short_text, "a&lt;b");
  char tiny[8] = "abc";
  EXPECT_EQ(EscapeXMLString(tiny, 6), 0);
  EXPECT_STREQ(tiny, "");

  // Without its work block the text is not escaped: it must not stay as it
  // was, to be written into XML with its markup characters.
  char unescaped[64] = "a<b";
  plat::ArmAllocFailure(0, plat::AllocFailMode::kFail);
  EXPECT_EQ(EscapeXMLString(unescaped, 64), kStatusOutOfMemory);
  plat::DisarmAllocFailure();
  EXPECT_EQ(std::strchr(unescaped, '<'), nullptr) << unescaped;

  // A two-byte count followed by two IDs of 16 bytes each. An ID is printed as two halves of 8
  // bytes, each from its last byte to its first, so bytes 00 to 07 read 0706050403020100. The
  // total is 32 + 1 + 32 = 65 characters.
  uint8_t list[2 + 32] = {2, 0};
  for (int i = 0; i < 32; ++i) list[2 + i] = static_cast<uint8_t>(i);
  char out[128];
  boundedtext_info ids = BoundedText(out, sizeof out, 0);
  EXPECT_EQ(FormatUNIDList(list, &ids, ";"), 65u);
  EXPECT_STREQ(out, "07060504030201000F0E0D0C0B0A0908;17161514131211101F1E1D1C1B1A1918");
  // A count of zero gives length 0 and an empty text, with a null separator as well.
  uint8_t empty[2] = {0, 0};
  ids = BoundedText(out, sizeof out, 0);
  EXPECT_EQ(FormatUNIDList(empty, &ids, nullptr), 0u);
  EXPECT_STREQ(out, "");
}

// Global because the event takes a plain function, which cannot capture the test's locals. It
// keeps its contents between tests, so each use clears it first.
std::vector<std::string> g_cache_blocks;
// The length parameter has 16 bits, so one call carries at most 65,535 bytes. That limit is why a
// larger segment has to arrive in several blocks.
uint16_t KeepCacheBlock(void*, char* text, uint16_t length) {
  g_cache_blocks.emplace_back(text, length);
  return 0;
}

// A cache segment whose used length the host set past its buffer hands the
// event its buffer only; no cache raises nothing and leaves the flag alone.
TEST_F(RunOptions, ACacheSegmentReachesTheEventWholeAndNoFurther) {
  g_cache_blocks.clear();
  C()->SetActOnText(&KeepCacheBlock);
  // A value the sender would not write, so an untouched flag can be told from one set to 0 or 1.
  int sent = 7;
  EXPECT_EQ(SendCacheToActOnText(C(), "NoSuchCache", &sent), 0);
  EXPECT_EQ(sent, 7);
  EXPECT_TRUE(g_cache_blocks.empty());
  cachedstuff_info* segment = S()->CreateCachedStuff(64, "Blocks");
  ASSERT_NE(segment, nullptr);
  char* const buffer = segment->buffer;  // copies: the record is packed
  ASSERT_NE(buffer, nullptr);
  // The capacity is read back instead of assuming the 64 asked for, since the expected block is
  // the whole buffer.
  const uint32_t capacity = segment->capacity;
  std::memset(buffer, 'x', capacity);
  segment->used = capacity + 1000;
  EXPECT_EQ(SendCacheToActOnText(C(), "Blocks", &sent), 0);
  EXPECT_EQ(sent, 1);
  ASSERT_EQ(g_cache_blocks.size(), 1u);
  EXPECT_EQ(g_cache_blocks[0], std::string(capacity, 'x'));
  S()->CleanUpCachedStuff("Blocks");
  // A segment larger than one event takes goes in blocks, none left out.
  g_cache_blocks.clear();
  cachedstuff_info* large = S()->CreateCachedStuff(70000, "Large");
  ASSERT_NE(large, nullptr);
  char* const bytes = large->buffer;
  ASSERT_NE(bytes, nullptr);
  const uint32_t size = large->capacity;
  // Confirms that the segment really exceeds one event's limit; otherwise a single block would
  // satisfy the sum below.
  ASSERT_GT(size, 0xFFFFu);
  std::memset(bytes, 'y', size);
  large->used = size;
  // The sent flag is optional: null is passed here and the blocks still go out.
  EXPECT_EQ(SendCacheToActOnText(C(), "Large", nullptr), 0);
  size_t total = 0;
  for (const std::string& b : g_cache_blocks) total += b.size();
  EXPECT_EQ(total, size);
  C()->SetActOnText(nullptr);
  S()->CleanUpCachedStuff("Large");
}

// A list of `count` IDs, each of 16 bytes of its index.
std::vector<uint8_t> UNIDList(uint16_t count) {
  // The size is worked out for the whole list, 2 + 16 x 2000 = 32,002 bytes for the longest one
  // used here. IDs repeat after 256, which does no harm because only the lengths and cuts are
  // checked.
  std::vector<uint8_t> list(2 + 16u * count);
  std::memcpy(list.data(), &count, 2);
  for (uint32_t i = 0; i < count; ++i) std::memset(list.data() + 2 + 16 * i, static_cast<int>(i & 0xFF), 16);
  return list;
}

// Writers into the return area keep to it: a list of IDs ends at the last
// whole ID that fits with its separator, at the room's size and past it.
TEST_F(RunOptions, ListsOfIDsStopAtTheLastWholeIDThatFits) {
  struct room_case {
    const char* separator;
    uint32_t room;      // bytes the writer may fill, its terminator not counted
    uint16_t count;
    uint32_t expected;  // bytes written
  };
  // n IDs take 32n characters plus n - 1 separators. With ";" 1,980 IDs come to 1980 x 33 - 1 =
  // 65,339; with "];[" 1,866 IDs come to 1866 x 35 - 3 = 65,307. One ID more would need 65,372 or
  // 65,342.
  const room_case cases[] = {
      {";", 65, 2, 65},                  // exactly at the room's size
      {";", 64, 2, 32},                  // one byte short: the second ID is left out whole
      {"];[", 67, 2, 67},
      {"];[", 66, 2, 32},
      {nullptr, 65, 3, 65},              // "," by default
      {";", kItemValueMax, 1980, 65339},  // 1,980 IDs fill the value slot
      {";", kItemValueMax, 1981, 65339},  // one more does not fit
      {";", kItemValueMax, 2000, 65339},
      {"];[", kItemValueMax, 1866, 65307},
      {"];[", kItemValueMax, 1867, 65307},
      {"];[", kItemValueMax, 2000, 65307},
      {",", kItemValueMax, 2000, 65339},
      {";", kReturnAreaSize + 100, 2000, 65339},  // never past the area, whatever the caller asks
  };
  for (const room_case& c : cases) {
    SCOPED_TRACE(std::string(c.separator ? c.separator : "null") + " " + std::to_string(c.room) + " " +
                 std::to_string(c.count));
    // Marks the message text before the writer runs; a write that strays into it changes the
    // marks, which are checked at the end of the pass.
    std::memset(S()->MessageText, 'm', 8);
    S()->MessageText[8] = '\0';
    const std::vector<uint8_t> list = UNIDList(c.count);
    boundedtext_info out = ReturnAreaText(S(), c.room);
    EXPECT_EQ(FormatUNIDList(list.data(), &out, c.separator), c.expected);
    const std::string text = S()->ReturnArea;
    EXPECT_EQ(text.size(), c.expected);
    // A null separator counts as one character, the default comma.
    const size_t separator = c.separator ? std::strlen(c.separator) : 1;
    // With one separator added, a text of whole IDs divides evenly: 65 + 1 = 66 = 2 x 33. A text
    // cut inside an ID, or one ending in a separator, leaves a remainder.
    EXPECT_EQ((text.size() + separator) % (32 + separator), 0u) << "cut inside an ID";
    EXPECT_STREQ(S()->MessageText, "mmmmmmmm");
  }
  // Six characters offered to a room of four: the answer is the number kept, and the text is
  // terminated there.
  EXPECT_EQ(PutReturnText(S(), "abcdef", 6, 4), 4u);
  EXPECT_STREQ(S()->ReturnArea, "abcd");
}

TEST(ExportText, ReservedWordsAreCaseExact) {
  EXPECT_TRUE(IsJavaScriptReservedWord("class"));
  EXPECT_FALSE(IsJavaScriptReservedWord("Class"));
  EXPECT_TRUE(IsJavaScriptReservedWord("yield"));
  EXPECT_TRUE(IsJavaScriptReservedWord("Infinity"));
  EXPECT_FALSE(IsJavaScriptReservedWord("zebra"));
}

// Compiles a formula and starts a computation on it, freeing the compiled block before returning.
// The start's status is dropped because compute stays 0 unless it is set, so 0 means failure of
// either step and callers test for it. The caller ends a started computation with
// FormulaComputeEnd.
plat::FORMULAHANDLE Started(const char* formula) {
  plat::DHANDLE compiled = 0;
  uint32_t length = 0;
  if (plat::FormulaCompile(formula, static_cast<uint32_t>(std::strlen(formula)), &compiled, &length)) return 0;
  plat::FORMULAHANDLE compute = 0;
  (void)plat::FormulaComputeStart(plat::MemLock(compiled), length, &compute);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  return compute;
}

TEST_F(ItemLists, SelectionResultsReadNumbersOnly) {
  testsupport::TestDatabase db("sel.nsf");
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::TextItem("Subject", "x")}));
  struct selection_case { const char* formula; int truth; };
  // A text is not true, however full. 0.5 is true, so the number is not cut to an integer first. A
  // list goes by its first element: 1:0 is true and 0:1 is false.
  for (const selection_case& c : {selection_case{"\"abc\"", 0}, {"0.5", 1}, {"0", 0}, {"1:0", 1}, {"0:1", 0}}) {
    plat::FORMULAHANDLE compute = Started(c.formula);
    ASSERT_NE(compute, 0u) << c.formula;
    EXPECT_EQ(EvaluateCompiledSelection(S(), note.handle(), compute), c.truth) << c.formula;
    plat::FormulaComputeEnd(compute);
  }
  // A zero compute handle answers 0, meaning not selected, instead of failing.
  EXPECT_EQ(EvaluateCompiledSelection(S(), note.handle(), 0), 0);
}

TEST_F(ItemLists, ItemReferencesTakeTheKeptValueFirst) {
  testsupport::TestDatabase db("refs.nsf");
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::TextItem("$$Total", "12"),
                                                          testsupport::TextListItem("Parts", {"a", "b/c"})}));
  // $$Total finds an item of that very name. No item is called $$Parts, so Parts is used, its
  // values joined with ';' and the '/' in b/c escaped. The last "$$" has no name after it and
  // stays in the text.
  char text[128] = "Sum $$Total of $$Parts and $$ alone";
  const uint16_t length = ReplaceItemReferences(S(), note.handle(), text, sizeof text, kExportCSV, 0);
  EXPECT_STREQ(text, "Sum 12 of a;b\\/c and $$ alone");
  EXPECT_EQ(length, std::strlen(text));
  // Without a chunk the call keeps its 11 characters; only the returned length is checked here,
  // not the text.
  char chunkless[32] = "@ChunkStr()";
  EXPECT_EQ(ReplaceChunkFunctions(S(), nullptr, note.handle(), chunkless, sizeof chunkless, 0, 0), 11);
}

// A value cut to the room left in the text is cut between two escapes,
// two characters, and outside an entity or a tag, so that what follows it
// in the text keeps its meaning.
TEST_F(ItemLists, ItemReferencesCutBetweenWholePieces) {
  testsupport::TestDatabase db("refcuts.nsf");
  const std::string cyrillic = plat::Utf8ToLmbcs("\xD0\x96\xD0\x96");
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::TextItem("P", "a/b/c/d"),
                                                          testsupport::TextItem("$$Amp", "x &amp; y"),
                                                          testsupport::TextItem("$$Tag", "<b class=x>bold</b>"),
                                                          testsupport::TextItem("Cy", cyrillic)}));
  // The capacity includes the terminator, so 8 allows 7 characters. In "X$$P!" the X and the !
  // leave 5 for the value. Five characters of a\/b\/c\/d would end on a lone backslash, so 4 are
  // taken. In the same room "x &amp; y" stops before its entity, and the tag, which does not fit,
  // goes entirely.
  struct cut_case {
    const char* text;
    uint16_t capacity;
    std::string result;
  } const cases[] = {
      {"X$$P!", 8, "Xa\\/b!"},
      {"[$$Amp]", 8, "[x ]"},
      {"[$$Tag]", 8, "[]"},
      {"$$Cy", 64, cyrillic},
  };
  for (const cut_case& c : cases) {
    std::vector<char> text(c.capacity, '\0');
    // Copying one byte less than the capacity into a zeroed vector guarantees a terminator, which
    // strncpy alone does not.
    std::strncpy(text.data(), c.text, c.capacity - 1);
    const uint16_t length = ReplaceItemReferences(S(), note.handle(), text.data(), c.capacity, kExportCSV, 0);
    EXPECT_EQ(std::string(text.data()), c.result) << c.text;
    EXPECT_EQ(length, std::strlen(text.data())) << c.text;
  }
}

// Chunk calls take the chunk's values: numbers as they print, texts quoted
// and escaped for a formula unless the export writes plain or HTML text;
// the text never reaches its capacity.
TEST_F(ItemLists, ChunkCallsTakeTheChunksValues) {
  testsupport::TestDatabase db("chunkcalls.nsf");
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::CompositeItem(
                                              "Body", testsupport::CdStream::TextParagraphs({"Say \"hi\"/now\tend"}))}));
  KavelRTItem item(S());
  ASSERT_EQ(item.ConnectBackend(note.handle(), "Body", 0), 0);
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  char number[32];
  // The expected count is taken from the chunk itself, so the case does not depend on how
  // paragraphs and breaks are counted. The check below rules out 0, with which a lost property
  // could pass.
  std::snprintf(number, sizeof number, "%g>0", chunk->GetPropertyNumber("Chars", nullptr));
  const std::string count = number;
  ASSERT_NE(count, "0>0");
  // The call is recognised in lower case too. An unknown property gives an empty quoted text
  // through ChunkStr and nothing at all through ChunkNum. The format with the 4 bit set keeps the
  // outer quotes but leaves the inner characters unescaped. At capacity 20 the result has 17
  // characters: the tab's escape takes 3 more, which would make 20 and leave no byte for the
  // terminator.
  struct call_case {
    const char* text;
    uint16_t capacity;
    uint16_t format;
    int plain_text;
    const char* result;
  } const cases[] = {
      {"@ChunkNum(Chars)>0", 64, kExportCSV, 0, count.c_str()},
      {"x:=@chunkstr(Text);x", 64, kExportCSV, 0, "x:=\"Say \\\"hi\\\"\\/now\\\\tend\";x"},
      {"@ChunkStr(Text)", 64, kExportCSV | 4, 0, "\"Say \"hi\"/now\tend\""},
      {"@ChunkStr(Text)", 20, kExportCSV, 0, "\"Say \\\"hi\\\"\\/now\""},  // cut between escapes, quotes kept
      {"@ChunkStr(NoSuchProperty)", 64, kExportCSV, 0, "\"\""},
      {"@ChunkNum(NoSuchProperty)>0", 64, kExportCSV, 0, ">0"},
  };
  for (const call_case& c : cases) {
    std::vector<char> text(c.capacity, '\0');
    std::strncpy(text.data(), c.text, c.capacity - 1);
    const uint16_t length = ReplaceChunkFunctions(S(), chunk, note.handle(), text.data(), c.capacity, c.format,
                                                  c.plain_text);
    EXPECT_EQ(std::string(text.data()), c.result) << c.text;
    EXPECT_EQ(length, std::strlen(text.data())) << c.text;
    EXPECT_LT(length, c.capacity) << c.text;
  }
}

// A chunk's text property goes into the formula whole when it fits the
// text, however long: it is not read into a small slot first.
TEST_F(ItemLists, AChunksLongTextReachesTheFormulaWhole) {
  testsupport::TestDatabase db("longchunk.nsf");
  // 604 characters with a distinct tail; with the two quotes the result is 606, well inside the
  // 1,024 bytes of the text.
  const std::string words = std::string(600, 'w') + " end";
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::CompositeItem(
                                              "Body", testsupport::CdStream::TextParagraphs({words}))}));
  KavelRTItem item(S());
  ASSERT_EQ(item.ConnectBackend(note.handle(), "Body", 0), 0);
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  std::vector<char> text(1024, '\0');
  std::strcpy(text.data(), "@ChunkStr(Text)");
  const uint16_t length = ReplaceChunkFunctions(S(), chunk, note.handle(), text.data(), uint16_t(text.size()), kExportCSV, 0);
  EXPECT_EQ(std::string(text.data()), "\"" + words + "\"");
  EXPECT_EQ(length, words.size() + 2);
}

TEST_F(ItemLists, ViewFormulaAnswersByViewAndBufferSize) {
  testsupport::TestDatabase db("viewformula.nsf");
  test_views::ViewSpec all;
  all.name = "All";
  all.columns = {test_views::ColumnSpec("Subject")};
  (void)test_views::AddView(db.handle(), all);
  // Both forms are tried with a size of 2, which is too small, and with one that is large enough.
  // A missing view and an empty name give the same status.
  struct formula_case { const char* view; uint16_t size; int as_text; plat::STATUS status; };
  for (const formula_case& c : {formula_case{"Missing", 256, 0, kStatusBadInput}, {"", 256, 0, kStatusBadInput},
                                {"All", 2, 0, kStatusValueTooLarge}, {"All", 2, 1, kStatusValueTooLarge},
                                {"All", 256, 0, 0}, {"All", 256, 1, 0}}) {
    char buffer[256] = "untouched";
    EXPECT_EQ(GetViewFormula(S(), db.handle(), c.view, buffer, c.size, c.as_text), c.status) << c.view << c.size;
    // A refused call must leave the caller's buffer as it was, so a partly copied formula cannot
    // be mistaken for a result.
    if (c.status != 0) {
      EXPECT_STREQ(buffer, "untouched") << c.view << c.size;
    }
    // Only the text form can be searched for "@All"; for the other form the status is all that is
    // checked.
    if (c.status == 0 && c.as_text) {
      EXPECT_NE(std::string(buffer).find("@All"), std::string::npos) << buffer;
    }
  }
  // A look-up that fails answers its own status; only a view not found is 257.
  char buffer[256] = "untouched";
  constexpr plat::DBHANDLE kNoDatabase = 0x7FF0;
  EXPECT_EQ(GetViewFormula(S(), kNoDatabase, "All", buffer, sizeof buffer, 0), plat::ERR_INVALID_HANDLE);
  EXPECT_STREQ(buffer, "untouched");
}

}  // namespace
