// Formulas on notes of a database: reading fields of every stored type,
// writing fields, note and database functions, and formula search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/attach.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "tests/platform/formula_test_util.h"
#include "tests/platform/scoped_env.h"
#include "tests/platform/store_test_support.h"

using formula_test::Evaluate;
using formula_test::EvaluateOn;

namespace {

// Builds the body of a number list as an item stores it after the type word: a 16-bit count of
// singles, a 16-bit count of ranges, then 8 bytes per number. `ranges` is flat, low end then high
// end, hence the division by two. RangeList({5}, {10, 20}) gives counts 1 and 1 and the numbers 5,
// 10, 20: 4 + 24 = 28 bytes.
std::string RangeList(const std::vector<double>& singles, const std::vector<double>& ranges) {
  std::string v;
  const uint16_t counts[2] = {static_cast<uint16_t>(singles.size()),
                              static_cast<uint16_t>(ranges.size() / 2)};
  v.append(reinterpret_cast<const char*>(counts), 4);
  for (double d : singles) v.append(reinterpret_cast<const char*>(&d), 8);
  for (double d : ranges) v.append(reinterpret_cast<const char*>(&d), 8);
  return v;
}

// Same layout as RangeList, with 8-byte TIMEDATEs and a range count fixed at 0. Two dates take 4 +
// 16 = 20 bytes.
std::string TimeList(const std::vector<plat::TIMEDATE>& times) {
  std::string v;
  const uint16_t counts[2] = {static_cast<uint16_t>(times.size()), 0};
  v.append(reinterpret_cast<const char*>(counts), 4);
  for (const auto& td : times) v.append(reinterpret_cast<const char*>(&td), 8);
  return v;
}

// The check is EXPECT because gtest's ASSERT macros need a function returning void. A failed
// conversion marks the test failed but still returns `td` to the caller.
plat::TIMEDATE Utc(int year, int month, int day, int hour = 0, int minute = 0) {
  plat::TimeFields f;
  f.year = year;
  f.month = month;
  f.day = day;
  f.hour = hour;
  f.minute = minute;
  plat::TIMEDATE td{};
  EXPECT_EQ(plat::TimeFromFields(&f, &td), 0);
  return td;
}

// `value` goes in without its type word, while StoredValue returns it with the word in front. The
// ASSERT leaves this helper alone on failure; the calling test runs on.
void Append(plat::NOTEHANDLE note, const char* name, uint16_t type, const std::string& value,
            uint16_t flags = plat::ITEM_SUMMARY) {
  ASSERT_EQ(store_test::Append(note, name, type, value, flags), 0);
}

// The stored value of the first item of a name, type word first.
std::string StoredValue(plat::NOTEHANDLE note, const char* name) {
  plat::ItemRef ref{};
  // A missing item gives "". A stored item has at least its two-byte type word, so the tests can
  // take "" to mean that no such item exists.
  if (plat::ItemFind(note, name, static_cast<uint16_t>(std::strlen(name)), &ref) != 0) return "";
  // The string copies the bytes while the block is locked; the pointer must not be used after
  // UnlockBlock.
  const void* p = plat::LockBlock(ref.value);
  std::string out(static_cast<const char*>(p), ref.length);
  plat::UnlockBlock(ref.value);
  return out;
}

// Gives each test its own database in `db_` and a slot, `note_`, for the note under test. Zero in
// `note_` means no note is open. TearDown closes what the slot holds, so a test that closes
// `note_` itself must zero it or open another note into it, or the handle is closed twice.
class FormulaNote : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db_ = CreateDb("formulas.nsf", "Formula Tests");
  }
  void TearDown() override {
    // The note is closed before the base class takes down the store it lives in.
    if (note_) plat::NoteClose(note_);
    StoreTest::TearDown();
  }

  // A note with one field of every stored type.
  void MakeRichNote() {
    // The tests of this fixture expect these exact values, so changing a field here changes the
    // expected strings below. A failed ASSERT ends this helper, not the test that called it.
    ASSERT_EQ(plat::NoteCreate(db_, &note_), 0);
    ASSERT_EQ(plat::ItemSetText(note_, "Subject", "Hello World", 11), 0);
    ASSERT_EQ(plat::ItemSetText(note_, "Form", "Memo", 4), 0);
    ASSERT_EQ(plat::ItemCreateTextList(note_, "Tags", "a", 1), 0);
    ASSERT_EQ(plat::ItemAppendTextListEntry(note_, "Tags", "b", 1), 0);
    ASSERT_EQ(plat::ItemAppendTextListEntry(note_, "Tags", "c", 1), 0);
    ASSERT_EQ(plat::ItemSetNumber(note_, "Count", 42), 0);
    Append(note_, "Scores", plat::TYPE_NUMBER_RANGE, RangeList({1, 2, 3}, {}));
    // One single and one range. Read as a field it becomes a flat list, 5 : 10 : 20, with the
    // range giving its two ends.
    Append(note_, "Span", plat::TYPE_NUMBER_RANGE, RangeList({5}, {10, 20}));
    const plat::TIMEDATE when = Utc(2026, 12, 12, 16, 46);
    ASSERT_EQ(plat::ItemSetTime(note_, "When", &when), 0);
    Append(note_, "Dates", plat::TYPE_TIME_RANGE, TimeList({Utc(2026, 1, 1), Utc(2026, 1, 2)}));
    // Passing flags replaces the default, so ITEM_SUMMARY is named again beside the flag that
    // marks this as an author field; @Author is expected to return its text.
    Append(note_, "DocAuthors", plat::TYPE_TEXT, "CN=Ann Lee/O=Acme",
           plat::ITEM_SUMMARY | plat::ITEM_READWRITERS);
    // Deliberately cut short: the count word says five entries, but a single byte follows, not
    // even one whole length word. The explicit size 3 keeps the zero byte in the string. Reading
    // the field must give an error value that @IsError can catch.
    Append(note_, "Broken", plat::TYPE_TEXT_LIST, std::string("\x05\x00\x01", 3));
    // Storing the note is what makes @IsNewDoc answer 0 for it later.
    ASSERT_EQ(plat::NoteUpdate(note_, 0), 0);
  }

  plat::DBHANDLE db_ = 0;
  plat::NOTEHANDLE note_ = 0;
};

// One table row: a formula and the text Evaluate must return for it. Texts come back quoted, list
// entries joined by " : ", and failures as "error: " with the message.
struct Case {
  const char* formula;
  const char* expected;
};

TEST_F(FormulaNote, ReadsFieldsOfEveryType) {
  // Pins the local zone so that `When`, built as 16:46, also reads back as hour 16 and minute 46
  // on a machine set to another zone.
  plat_test::ScopedEnv tz("TZ", "UTC0");
  MakeRichNote();
  const Case cases[] = {
      {"Subject", "\"Hello World\""},
      {"sUBJECT + \"!\"", "\"Hello World!\""},
      {"Tags", "\"a\" : \"b\" : \"c\""},
      {"Tags + \"1\"", "\"a1\" : \"b1\" : \"c1\""},
      {"Count + 1", "43"},
      {"Scores * 2", "2 : 4 : 6"},
      {"Span", "5 : 10 : 20"},
      {"@Year(When) : @Month(When) : @Day(When) : @Hour(When) : @Minute(When)",
       "2026 : 12 : 12 : 16 : 46"},
      {"@Day(Dates)", "1 : 2"},
      {"Dates = [2026-01-02 00:00:00 +00:00]", "1"},
      {"Missing", "\"\""},
      {"Missing + Subject", "\"Hello World\""},
      {"@Elements(Tags) : @Elements(Missing)", "3 : 0"},
      {"@IsMember(\"b\"; Tags) : @IsMember(\"z\"; Tags)", "1 : 0"},
      {"Subject = \"hello world\"", "1"},
      {"@Contains(Subject; \"World\") & Count > 40", "1"},
      {"@IsAvailable(Subject) : @IsAvailable(\"Tags\") : @IsUnavailable(Nope)", "1 : 1 : 1"},
      {"@GetField(\"Count\")", "42"},
      {"@Author", "\"CN=Ann Lee/O=Acme\""},
      {"Broken", "error: Field Broken holds a value that cannot be read"},
      {"@IsError(Broken)", "1"},
      {"DEFAULT Count := 0; DEFAULT Other := 7; Count : Other", "42 : 7"},
      {"SELECT Form = \"Memo\" & @IsMember(\"c\"; Tags); \"\"", "\"\""},
      {"@DbTitle", "\"Formula Tests\""},
  };
  // Some rows pin rules that are easy to miss. Field names ignore case. A missing field reads as
  // "" yet has 0 elements. A list equals a single value as soon as one entry matches, as `Dates`
  // does with its second date. DEFAULT leaves the stored Count at 42 and supplies 7 for the absent
  // Other.
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.formula, note_), c.expected) << c.formula;
  // The formula's value is "" whether or not the note is selected; the outcome of SELECT shows in
  // the flags, so EvaluateOn is needed here.
  EXPECT_TRUE(EvaluateOn("SELECT Form = \"Memo\" & @IsMember(\"c\"; Tags); \"\"", note_).flags.should_select);
  EXPECT_FALSE(EvaluateOn("SELECT Form = \"Reply\"", note_).flags.should_select);
}

TEST_F(FormulaNote, NoteFunctionsReadTheHeader) {
  MakeRichNote();
  plat::NOTEID id = 0;
  plat::ORIGINATORID oid{};
  plat::TIMEDATE created{};
  ASSERT_EQ(plat::NoteGetHeader(note_, plat::NOTE_ID, &id), 0);
  ASSERT_EQ(plat::NoteGetHeader(note_, plat::NOTE_OID, &oid), 0);
  ASSERT_EQ(plat::NoteGetHeader(note_, plat::NOTE_CREATED, &created), 0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "\"NT%08X\"", id);
  EXPECT_EQ(Evaluate("@NoteID", note_), buf);
  // The unique ID is 32 hex digits: the File half, then the Note half, with the word at index 1
  // before the word at index 0 in both.
  std::snprintf(buf, sizeof buf, "\"%08X%08X%08X%08X\"", oid.File.Innards[1], oid.File.Innards[0],
                oid.Note.Innards[1], oid.Note.Innards[0]);
  EXPECT_EQ(Evaluate("@DocumentUniqueID", note_), buf);
  EXPECT_EQ(Evaluate("@Created", note_), formula_test::Time(&created));
  // The clock moves between storing and evaluating, so the order of the times is checked here, not
  // their exact values.
  EXPECT_EQ(Evaluate("@Modified <= @Now & @Created <= @Modified", note_), "1");
  char path[512];
  ASSERT_EQ(plat::DbGetPath(db_, path, sizeof path), 0);
  // @DbName is a list of two entries, an empty text followed by the database path.
  EXPECT_EQ(Evaluate("@DbName", note_), "\"\" : \"" + std::string(path) + "\"");
  EXPECT_EQ(Evaluate("@IsNewDoc", note_), "0");
  // Created but not stored, so it still counts as new. It is closed by hand because TearDown knows
  // only `note_`.
  plat::NOTEHANDLE fresh = 0;
  ASSERT_EQ(plat::NoteCreate(db_, &fresh), 0);
  EXPECT_EQ(Evaluate("@IsNewDoc", fresh), "1");
  plat::NoteClose(fresh);
}

TEST_F(FormulaNote, WritesFieldsAsItemsStoreThem) {
  MakeRichNote();
  // The error of the last statement ends the evaluation; what was written
  // before it stays written.
  auto e = EvaluateOn(
      "FIELD Total := Count * 2; FIELD Many := 1 : 2.5; FIELD Words := \"x\" : \"yz\"; "
      "FIELD Stamp := [2026-12-12]; @SetField(\"Flag\"; \"yes\"); FIELD Bad := 1 / 0; Total",
      note_);
  // The division fails before the closing `Total` is reached, so the result is the error and not
  // 84. The flags report both facts: the evaluation failed, and the earlier statements changed the
  // note.
  EXPECT_EQ(e.value, "error: Division by zero");
  EXPECT_TRUE(e.flags.is_error);
  EXPECT_TRUE(e.flags.note_modified);
  EXPECT_EQ(formula_test::Describe(StoredValue(note_, "Total"), false), "84");
  EXPECT_EQ(StoredValue(note_, "Total").substr(0, 2), std::string("\x00\x03", 2));  // 768
  EXPECT_EQ(formula_test::Describe(StoredValue(note_, "Many"), false), "1 : 2.5");
  // Type word 2, counts 4, two numbers of 8 bytes: 22 in all.
  EXPECT_EQ(StoredValue(note_, "Many").size(), 2u + 4 + 16);
  EXPECT_EQ(formula_test::Describe(StoredValue(note_, "Words"), false), "\"x\" : \"yz\"");
  // Byte by byte: type word 01 05, entry count 2, lengths 1 and 2, then the texts run together as
  // xyz with no separator. The size 11 is given because the literal holds zero bytes.
  EXPECT_EQ(StoredValue(note_, "Words"), std::string("\x01\x05\x02\x00\x01\x00\x02\x00xyz", 11));
  EXPECT_EQ(StoredValue(note_, "Stamp").substr(0, 2), std::string("\x00\x04", 2));  // 1024
  EXPECT_EQ(StoredValue(note_, "Flag"), std::string("\x00\x05yes", 5));
  // The failing assignment leaves no item at all, not an empty one.
  EXPECT_EQ(StoredValue(note_, "Bad"), "");
  // The flag belongs to one evaluation: a formula that only reads reports false, although the note
  // was changed by the one before.
  EXPECT_FALSE(EvaluateOn("Count + 1", note_).flags.note_modified);
  // A field written earlier in the formula reads back later in it.
  EXPECT_EQ(Evaluate("FIELD Subject := \"new\"; Subject", note_), "\"new\"");
}

// Takes a formula from text to compiled bytes, into an item, through the store, and back to text,
// and checks that the result still evaluates as the original should.
TEST_F(FormulaNote, CompiledFormulaSurvivesAFormulaItem) {
  MakeRichNote();
  const char* text = "SELECT Form = \"Memo\" & Count > 40; @Implode(Tags; \",\")";
  auto c = formula_test::Compile(text);
  ASSERT_EQ(c.status, 0);
  Append(note_, "$Formula", plat::TYPE_FORMULA, c.bytes);
  ASSERT_EQ(plat::NoteUpdate(note_, 0), 0);
  plat::NOTEID id = 0;
  EXPECT_EQ(plat::NoteGetHeader(note_, plat::NOTE_ID, &id), 0);
  // Closing and reopening makes the bytes come from the stored note, not from the handle they were
  // appended to. The ID has to be read before the close, and the new handle goes into `note_` so
  // that TearDown closes it.
  plat::NoteClose(note_);
  ASSERT_EQ(plat::NoteOpen(db_, id, 0, &note_), 0);
  const std::string stored = StoredValue(note_, "$Formula");
  // substr(2) drops the type word that Append put in front of the compiled bytes.
  ASSERT_EQ(stored.substr(2), c.bytes);
  std::string back;
  ASSERT_EQ(formula_test::Decompile(stored.substr(2), &back), 0);
  EXPECT_EQ(back, text);
  // Count is 42 and Form is Memo, so the note is selected, and the three tags are joined to a,b,c.
  auto e = EvaluateOn(back, note_);
  EXPECT_EQ(e.value, "\"a,b,c\"");
  EXPECT_TRUE(e.flags.should_select);
}

TEST_F(FormulaNote, AStaleNoteHandleReadsNothing) {
  MakeRichNote();
  plat::NoteClose(note_);
  // Keeps the closed handle's number for the test and zeroes `note_`, so that TearDown does not
  // close it a second time.
  const plat::NOTEHANDLE stale = note_;
  note_ = 0;
  // With no note behind the handle, a field name reads as empty, just like a missing field, and
  // the note ID prints as zero; neither is an error.
  EXPECT_EQ(Evaluate("Subject", stale), "\"\"");
  EXPECT_EQ(Evaluate("@NoteID", stale), "\"NT00000000\"");
}

// A rich text value: paragraphs of text records, as a stored item holds it.
std::string RichText(const std::vector<std::string>& paragraphs) {
  std::string v;
  for (const auto& text : paragraphs) {
    v += std::string("\x81\x02", 2);  // paragraph
    // The length covers the whole record: 2 bytes of signature, 2 of length, 4 of font, then the
    // text. "Third" gives 8 + 5 = 13.
    const uint16_t len = static_cast<uint16_t>(8 + text.size());
    v += std::string("\x85\xFF", 2);  // text, word-form header
    v.append(reinterpret_cast<const char*>(&len), 2);
    v += std::string(4, '\0');  // font
    v += text;
    // Records start at even offsets. The filler byte is not part of the length, so a reader has to
    // round up: a record of 13 bytes occupies 14.
    if (len % 2) v.push_back('\0');
  }
  return v;
}

// Prints the ID in the same digit order as @DocumentUniqueID, so the two can be compared as text.
std::string UnidOf(plat::NOTEHANDLE note) {
  plat::ORIGINATORID oid{};
  EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_OID, &oid), 0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                oid.Note.Innards[1], oid.Note.Innards[0]);
  return buf;
}

// Makes `response` a response to `parent`: "$Ref" names the parent's UNID.
void MakeResponse(plat::NOTEHANDLE response, plat::NOTEHANDLE parent) {
  plat::ORIGINATORID oid{};
  EXPECT_EQ(plat::NoteGetHeader(parent, plat::NOTE_OID, &oid), 0);
  // A list count of one, then the first 16 bytes of the originator ID, which are its File and Note
  // parts; the rest of the structure is left out. The caller still has to store the response with
  // NoteUpdate.
  std::string ref("\x01\x00", 2);
  ref.append(reinterpret_cast<const char*>(&oid), 16);
  Append(response, "$Ref", plat::TYPE_NOTEREF_LIST, ref);
}

TEST_F(FormulaNote, NoteReadingFunctions) {
  MakeRichNote();
  Append(note_, "Body", plat::TYPE_COMPOSITE,
         RichText({"First   line  of the   body", "", "  Second line ", "Third"}));
  // Two entries of length 1, "x" and "y"; the @Abstract row that names Summary expects them joined
  // as "x, y".
  Append(note_, "Summary", plat::TYPE_TEXT_LIST, std::string("\x02\x00\x01\x00\x01\x00xy", 8));
  const std::string file = "report contents";
  ASSERT_EQ(plat::AttachBytes(note_, file.data(), static_cast<uint32_t>(file.size()), "report.txt", 0), 0);
  ASSERT_EQ(plat::AttachBytes(note_, "ab", 2, "b.bin", 0), 0);
  ASSERT_EQ(plat::NoteUpdate(note_, 0), 0);

  // A second stored note that refers to the first, so the response functions can be checked from
  // both ends.
  plat::NOTEHANDLE reply = 0;
  ASSERT_EQ(plat::NoteCreate(db_, &reply), 0);
  ASSERT_EQ(plat::ItemSetText(reply, "Subject", "Re", 2), 0);
  MakeResponse(reply, note_);
  ASSERT_EQ(plat::NoteUpdate(reply, 0), 0);

  const Case on_main[] = {
      {"@IsResponseDoc : @Attachments", "0 : 2"},
      {"@InheritedDocumentUniqueID", "\"\""},
      {"@AttachmentNames", "\"report.txt\" : \"b.bin\""},
      {"@AttachmentLengths", "15 : 2"},
      {"@Accessed = @Modified", "1"},
      {"@Abstract(\"\"; 100; \"\"; \"Body\")", "\"First   line  of the   body\n\n  Second line \nThird\""},
      {"@Abstract([TrimWhite] : [NoBlankLines]; 100; \"> \"; \"Body\")", "\"> First line of the body\nSecond line\nThird\""},
      {"@Abstract([TrimWhite]; 10; \"\"; \"Body\")", "\"First line\""},
      {"@Abstract([DropVowels] : [TrimWhite]; 100; \"\"; \"Subject\" : \"Count\")", "\"Hll Wrld\n42\""},
      {"@Abstract([Abbrev] : [UseDictionary] : [TextOnly]; 100; \"\"; \"Summary\" : \"Missing\")", "\"x, y\""},
      {"@Abstract([Shout]; 100; \"\"; \"Body\")", "error: Invalid argument for @Abstract: unknown keyword"},
  };
  // Without keywords @Abstract keeps the text as it is, including the empty paragraph, and parts
  // paragraphs with a newline. TrimWhite shrinks runs of spaces, and NoBlankLines drops the empty
  // paragraph. The "> " prefix appears once, at the very start. A limit of 10 cuts the trimmed
  // text to "First line", exactly 10 characters. Several fields are joined by a newline, as in
  // "Hll Wrld" and 42, and a missing field adds nothing.
  for (const auto& c : on_main) EXPECT_EQ(Evaluate(c.formula, note_), c.expected) << c.formula;
  // A note without attachments gives a single length of 0, not an empty list.
  EXPECT_EQ(Evaluate("@IsResponseDoc : @Attachments : @AttachmentLengths", reply), "1 : 0 : 0");
  EXPECT_EQ(Evaluate("@InheritedDocumentUniqueID", reply), "\"" + UnidOf(note_) + "\"");
  EXPECT_EQ(Evaluate("@InheritedDocumentUniqueID = @DocumentUniqueID", reply), "0");

  // @DocLength counts the bytes of the items: a new item of 10 bytes named
  // "Added" adds 5 + 2 + 10 (name, type word, value).
  const std::string before = Evaluate("@DocLength", note_);
  ASSERT_EQ(plat::ItemSetText(note_, "Added", "0123456789", 10), 0);
  EXPECT_EQ(Evaluate("@DocLength", note_), formula_test::Number(std::stod(before) + 17));
  plat::NoteClose(reply);
}

TEST_F(FormulaNote, ANoteNotYetStoredWasCreatedAndModifiedNow) {
  ASSERT_EQ(plat::NoteCreate(db_, &note_), 0);
  // Subtracting two times gives seconds, so each pair may lie up to a minute apart. The exact
  // comparison has to wait until NoteUpdate has put a modified time in the header.
  const char* fresh = "@IsNewDoc & @IsTime(@Created) & @IsTime(@Modified) & @IsTime(@Accessed) & "
                      "@Now - @Modified < 60 & @Modified - @Created < 60 & @Now - @Accessed < 60";
  EXPECT_EQ(Evaluate(fresh, note_), "1");
  ASSERT_EQ(plat::NoteUpdate(note_, 0), 0);
  plat::TIMEDATE stored{};
  ASSERT_EQ(plat::NoteGetHeader(note_, plat::NOTE_MODIFIED, &stored), 0);
  EXPECT_EQ(Evaluate("@Modified", note_), formula_test::Time(&stored));
}

TEST_F(FormulaNote, DeleteFieldAndUnavailableRemoveTheField) {
  MakeRichNote();
  // Both spellings remove the item: @DeleteField assigned through FIELD, and @Unavailable passed
  // to @SetField. The same formula already sees the two fields as gone, while Form stays
  // available.
  auto e = EvaluateOn("FIELD Subject := @DeleteField; @SetField(\"Count\"; @Unavailable); "
                      "@IsAvailable(Subject) : @IsAvailable(Count) : @IsAvailable(Form)", note_);
  EXPECT_EQ(e.value, "0 : 0 : 1");
  EXPECT_TRUE(e.flags.note_modified);
  EXPECT_EQ(StoredValue(note_, "Subject"), "");
  EXPECT_EQ(StoredValue(note_, "Count"), "");
  // Deleting a field that is not there, or assigning @DeleteField to the plain variable `x`,
  // touches no item. `x` then reads as "", and the note is not reported as modified.
  auto nothing = EvaluateOn("FIELD Nope := @DeleteField; x := @DeleteField; x = \"\"", note_);
  EXPECT_EQ(nothing.value, "1");
  EXPECT_FALSE(nothing.flags.note_modified);
}

TEST_F(FormulaNote, WebDbNameEncodesThePath) {
  plat::DBHANDLE db = CreateDb("apps/My Db+1.nsf", "Web");
  // The note lives in the second database, not in `db_`, so @WebDbName must encode that path: the
  // space becomes +, the plus sign becomes %2B, and the slash stays.
  ASSERT_EQ(plat::NoteCreate(db, &note_), 0);
  EXPECT_EQ(Evaluate("@WebDbName", note_), "\"apps/My+Db%2B1.nsf\"");
}

// Returns the whole file, or "" if it cannot be opened. Binary mode keeps line ends as written,
// which the searches for "\n" depend on.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Formulas write settings only as "$name" lines of the settings file in the
// data directory, never the platform's own settings and never another file.
TEST_F(FormulaNote, FormulasWriteOnlyTheirOwnSettings) {
  // Keeps a UserName in the surrounding environment from reaching the @UserName row, which expects
  // "Anonymous".
  plat_test::ScopedEnv user("UserName", nullptr);
  const std::string ini = data_dir_ + "/notes.ini";
  const Case cases[] = {
      {"ENVIRONMENT LastView := \"By Date\"; @Environment(\"LastView\")", "\"By Date\""},
      {"@SetEnvironment(\"Counter\"; @Text(41 + 1)) + @Environment(\"Counter\")", "\"4242\""},
      {"@Environment(\"Zone\"; 5); @Environment(\"Zone\" : \"Counter\" : \"Absent\")", "\"5\" : \"42\" : \"\""},
      {"ENVIRONMENT Many := \"a\" : \"b\"; @Environment(\"Many\")", "\"a\""},
      {"@SetEnvironment(\"UserName\"; \"Mallory\"); @UserName", "\"Anonymous\""},
      {"@SetEnvironment(\"../../outside\"; \"x\"); @Environment(\"../../outside\")", "\"x\""},
      {"@SetEnvironment(\"a=b\"; \"x\")", "error: Setting $a=b cannot hold this name or value"},
      {"@SetEnvironment(\"Line\"; \"one\" + @NewLine + \"two\")", "error: Setting $Line cannot hold this name or value"},
      {"@SetEnvironment(\"\"; \"x\")", "error: Setting name $ is not allowed"},
      {"ENVIRONMENT Bad := 1 / 0; 2", "error: Division by zero"},
  };
  // The rows share one settings file, so their order matters: the third row reads the Counter
  // written by the second. "4242" is the value returned by @SetEnvironment, 42, joined to the same
  // value read back. @Environment with a second argument writes, as Zone shows; an absent setting
  // reads as "", and a list is stored as its first entry.
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.formula), c.expected) << c.formula;
  const std::string text = ReadFile(ini);
  for (const char* line : {"$LastView=By Date\n", "$Counter=42\n", "$Zone=5\n", "$Many=a\n",
                           "$UserName=Mallory\n", "$../../outside=x\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  // The leading newline matters: without it the search would also find the permitted line
  // "$UserName=Mallory".
  EXPECT_EQ(text.find("\nUserName="), std::string::npos);
  // Refused names and values, and a value that is itself an error, must leave no trace in the
  // file, not even part of a line.
  EXPECT_EQ(text.find("$Line"), std::string::npos);
  EXPECT_EQ(text.find("$a=b"), std::string::npos);
  EXPECT_EQ(text.find("$Bad"), std::string::npos);
  // Nothing but the settings file and the databases was written.
  size_t files = 0;
  // Walks the whole test root, not just the data directory, so a file created through the name
  // "../../outside" and landing elsewhere under the root would fail the name check below.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "notes.ini" || name.ends_with(".nsf") || name.find(".nsf-") != std::string::npos ||
                name == "log.txt")
        << entry.path();
  }
  // Without this, a walk that met no files would pass having checked nothing.
  EXPECT_GE(files, 1u);
}

// What the search callback gathers. `ids` and `flags` run in parallel, one entry per call; a
// negative `stop_after` lets the search run to its end.
struct Found {
  std::vector<plat::NOTEID> ids;
  std::vector<uint16_t> flags;
  bool oids_match = true;
  int stop_after = -1;
};

// Search callback; `ctx` is the Found to fill. It reads the header through `m.note`, so the note
// must be open during the call, and compares the ID found there with the one in the match. The
// stop check comes after the entry is recorded, so `stop_after` = 2 leaves exactly two. Any
// nonzero return ends the search.
[[nodiscard]] plat::STATUS Collect(void* ctx, const plat::FormulaSearchMatch& m) {
  auto* f = static_cast<Found*>(ctx);
  f->ids.push_back(m.note_id);
  f->flags.push_back(m.match_flags);
  plat::ORIGINATORID oid{};
  EXPECT_EQ(plat::NoteGetHeader(m.note, plat::NOTE_OID, &oid), 0);
  f->oids_match = f->oids_match && std::memcmp(&oid, &m.oid, sizeof oid) == 0;
  if (f->stop_after >= 0 && static_cast<int>(f->ids.size()) >= f->stop_after) return 4321;
  return 0;
}

TEST_F(FormulaNote, SearchCallsBackForMatchesOfTheClass) {
  std::vector<plat::NOTEID> memos;
  for (int i = 0; i < 12; ++i) {
    plat::NOTEHANDLE n = 0;
    ASSERT_EQ(plat::NoteCreate(db_, &n), 0);
    const char* form = i % 3 == 0 ? "Memo" : "Reply";
    ASSERT_EQ(plat::ItemSetText(n, "Form", form, static_cast<uint16_t>(std::strlen(form))), 0);
    ASSERT_EQ(plat::NoteUpdate(n, 0), 0);
    plat::NOTEID id = 0;
    EXPECT_EQ(plat::NoteGetHeader(n, plat::NOTE_ID, &id), 0);
    // i = 0, 3, 6 and 9 are memos, four of twelve. Their IDs are kept in creation order.
    if (i % 3 == 0) memos.push_back(id);
    plat::NoteClose(n);
  }
  // A design note with the same field is not a document.
  plat::NOTEHANDLE design = 0;
  ASSERT_EQ(plat::NoteCreate(db_, &design), 0);
  const uint16_t form_class = plat::NOTE_CLASS_FORM;
  // The class is set before the first NoteUpdate, so the note is stored as a form from the start.
  // Its Form field matches the formula, which leaves the class as the sole reason to pass it over.
  ASSERT_EQ(plat::NoteSetHeader(design, plat::NOTE_CLASS, &form_class), 0);
  ASSERT_EQ(plat::ItemSetText(design, "Form", "Memo", 4), 0);
  ASSERT_EQ(plat::NoteUpdate(design, 0), 0);
  plat::NoteClose(design);

  auto c = formula_test::Compile("SELECT Form = \"Memo\"; \"\"");
  ASSERT_EQ(c.status, 0);
  const auto len = static_cast<uint32_t>(c.bytes.size());
  Found found;
  ASSERT_EQ(plat::FormulaSearch(db_, c.bytes.data(), len, plat::NOTE_CLASS_DOCUMENT, 0, Collect, &found), 0);
  // Comparing vectors also checks the order: matches must arrive in the order the notes were
  // created.
  EXPECT_EQ(found.ids, memos);
  EXPECT_TRUE(found.oids_match);
  for (uint16_t f : found.flags) EXPECT_EQ(f, plat::SEARCH_MATCH);

  Found all;
  ASSERT_EQ(plat::FormulaSearch(db_, c.bytes.data(), len, plat::NOTE_CLASS_DOCUMENT,
                                plat::SEARCH_ALL_NOTES, Collect, &all),
            0);
  // SEARCH_ALL_NOTES also reports documents that do not match, and the flags tell them apart. The
  // class filter still holds: 12 calls, not 13 with the form note.
  ASSERT_EQ(all.ids.size(), 12u);
  EXPECT_EQ(std::count(all.flags.begin(), all.flags.end(), plat::SEARCH_MATCH), 4);

  Found stopped;
  stopped.stop_after = 2;
  // The callback's own status comes back unchanged as the result of the search.
  EXPECT_EQ(plat::FormulaSearch(db_, c.bytes.data(), len, plat::NOTE_CLASS_DOCUMENT, 0, Collect, &stopped),
            4321);
  EXPECT_EQ(stopped.ids.size(), 2u);

  Found none;
  const std::string foreign(24, '\x07');
  // Bytes that are no formula compiled here are refused before the callback is called even once.
  EXPECT_EQ(plat::FormulaSearch(db_, foreign.data(), 24, plat::NOTE_CLASS_DOCUMENT, 0, Collect, &none),
            plat::ERR_FORMULA_FOREIGN);
  EXPECT_TRUE(none.ids.empty());
}

TEST(FormulaTime, TimeFunctionsAndConstants) {
  // The constants mostly name no zone, so the local zone is fixed to keep the results the same on
  // every machine.
  plat_test::ScopedEnv tz("TZ", "UTC0");
  const Case cases[] = {
      {"@Year([12/12/2026]) : @Month([12/12/2026]) : @Day([12/12/2026])", "2026 : 12 : 12"},
      {"@Hour([2026-12-12 16:46:12]) : @Minute([2026-12-12 16:46:12]) : @Second([2026-12-12 16:46:12])",
       "16 : 46 : 12"},
      {"@Hour([12/12/2026]) : @Year([10:30])", "-1 : -1"},
      {"@Hour([10:30]) : @Minute([10:30])", "10 : 30"},
      {"@Date(2026; 12; 12) = [12/12/2026]", "1"},
      {"@Text(@Date(2026; 2; 3))", "\"2026-02-03\""},
      {"@Date(2026; 13; 1)", "error: Invalid argument for @Date: the date is out of range"},
      {"@Date(2026; 1)", "error: Invalid argument for @Date: give 1, 3 or 6 arguments"},
      {"@Day(@Adjust([2026-01-31]; 0; 1; 0; 0; 0; 0))", "28"},
      {"@Year(@Adjust([2026-01-31] : [2027-03-01]; 1; 0; 0; 0; 0; 0))", "2027 : 2028"},
      {"@Minute([2026-12-12 10:00:00] + 90)", "1"},
      {"@Hour([2026-12-12 10:00:00] - 3600)", "9"},
      {"[2026-12-13] - [2026-12-12]", "86400"},
      {"([2026-12-12] < [2026-12-13]) : ([2026-12-12] = [12/12/2026])", "1 : 1"},
      {"@Date([2026-12-12 16:46:12]) = [2026-12-12]", "1"},
      {"@Today = @Date(@Now)", "1"},
      {"@Year(@Now) > 2000", "1"},
      {"[2026-99-99]", "error: Invalid time-date constant [2026-99-99]"},
      {"@Year(1)", "error: Incorrect data type for operator or @Function: Time/Date expected"},
      {"[2026-12-12] + \"a\"", "error: Incorrect data type for operator or @Function: Time/Date expected"},
      {"[2026-12-12] : 1", "error: Incorrect data type for operator or @Function: Time/Date expected"},
      {"[CN] + [Compose]", "\"CNCompose\""},
  };
  // A part that a value lacks reads as -1: the hour of a bare date, the year of a bare time.
  // @Adjust by one month from 31 January stops at 28 February. Plain numbers added to a time are
  // seconds, so 90 moves 10:00:00 to minute 1, and two midnights a day apart differ by 86400.
  // Brackets around a word such as [CN] make a keyword that behaves as text, while [2026-99-99] is
  // an error.
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.formula), c.expected) << c.formula;
}

}  // namespace
