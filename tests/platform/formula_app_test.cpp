// Formulas of the kinds real applications write (window titles, hide-whens,
// view selections and columns, field defaults, translations and
// validations, actions), each written here from the language's documented
// behaviour: it compiles, its normal form is a fixed point of a round trip,
// and both evaluate to the stated value on notes of the store.
#include <gtest/gtest.h>

#include <string>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/timedate.h"
#include "platform/view.h"
#include "tests/platform/formula_test_util.h"
#include "tests/platform/scoped_env.h"
#include "tests/platform/store_test_support.h"
#include "tests/support/view_notes.h"

using formula_test::EvaluateOn;
using formula_test::Normal;

namespace {

// Selects the fixture note a row is evaluated on; Note() maps it to a handle. Memo and Reply are
// saved in SetUp, while Fresh is created but not updated, which is the state the @IsNewDoc rows
// depend on.
enum class On { Memo, Reply, Fresh };
// Any leaves the should_select flag unchecked. The rows that begin with SELECT state Yes or No,
// because the flag is a result separate from the formula's value.
enum class Select { Any, Yes, No };

// select comes last and has a default, so rows that are not selections can leave it out. The first
// test passes expected through Expand; the second compares it as written.
struct AppCase {
  const char* formula;
  On on;
  const char* expected;  // "{unid}" stands for the memo's UNID, "{path}" for its database's path
  Select select = Select::Any;
};

// Failure is reported with EXPECT because the function returns a value, and a fatal ASSERT
// compiles only in a function returning void. td is zeroed first, so a failed conversion still
// returns a defined value.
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

// Holds one database with a memo, a reply to it and an unsaved memo. GoogleTest builds a new
// fixture object for each test, but the rows within one test share these three notes.
class FormulaApplications : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The blank in the file name is deliberate input for the @WebDbName row, whose expected link
    // shows it as a plus sign: /apps/sales+memos.nsf.
    db_ = CreateDb("apps/sales memos.nsf", "Sales Memos");
    ASSERT_EQ(plat::NoteCreate(db_, &memo_), 0);
    SetText(memo_, "Form", "Memo");
    SetText(memo_, "Subject", "Quarterly report");
    SetText(memo_, "From", "CN=Ann Lee/OU=Sales/O=Acme");
    SetText(memo_, "Status", "Draft");
    // The text list is started with its first entry and then extended. Both entries are 7
    // characters long, which gives the @For row its total of 14, and their order decides that
    // Categories[1] is Finance.
    ASSERT_EQ(plat::ItemCreateTextList(memo_, "Categories", "Finance", 7), 0);
    ASSERT_EQ(plat::ItemAppendTextListEntry(memo_, "Categories", "Reports", 7), 0);
    ASSERT_EQ(plat::ItemSetNumber(memo_, "Amount", 1234.5), 0);
    const plat::TIMEDATE due = Utc(2026, 12, 24), created = Utc(2026, 3, 4, 10, 0);
    ASSERT_EQ(plat::ItemSetTime(memo_, "DueDate", &due), 0);
    // The creation time is set explicitly so that the @Created columns print 2026-03-04 10:00
    // whenever the test is run.
    ASSERT_EQ(plat::NoteSetHeader(memo_, plat::NOTE_CREATED, &created), 0);
    ASSERT_EQ(plat::AttachBytes(memo_, "q3", 2, "q3.xlsx", 0), 0);
    // The body is stored as composite records rather than plain text, so the @Abstract row has to
    // extract its text from rich text.
    ASSERT_EQ(store_test::Append(memo_, "Body", plat::TYPE_COMPOSITE, BodyRecords(), 0), 0);
    ASSERT_EQ(plat::NoteUpdate(memo_, 0), 0);

    ASSERT_EQ(plat::NoteCreate(db_, &reply_), 0);
    SetText(reply_, "Form", "Response");
    SetText(reply_, "Subject", "Looks good");
    plat::ORIGINATORID oid{};
    EXPECT_EQ(plat::NoteGetHeader(memo_, plat::NOTE_OID, &oid), 0);
    // The explicit length of 2 keeps the zero byte, which construction from a C string would drop.
    // The 16 bytes appended next are the File and Note parts of the memo's OID, the same parts
    // Expand prints as the UNID, so @InheritedDocumentUniqueID on the reply can be compared with
    // it.
    std::string ref("\x01\x00", 2);
    ref.append(reinterpret_cast<const char*>(&oid), 16);
    ASSERT_EQ(store_test::Append(reply_, "$Ref", plat::TYPE_NOTEREF_LIST, ref, plat::ITEM_SUMMARY), 0);
    ASSERT_EQ(plat::NoteUpdate(reply_, 0), 0);

    // This note is not passed to NoteUpdate, so it stays new. It also has no Subject, which makes
    // the validation row return its failure text here and 1 on the memo.
    ASSERT_EQ(plat::NoteCreate(db_, &fresh_), 0);
    SetText(fresh_, "Form", "Memo");
  }
  void TearDown() override {
    // A handle is still 0 if SetUp stopped at a failed ASSERT before creating that note, so it is
    // skipped. The notes are closed before the base class tears down the store they belong to.
    for (plat::NOTEHANDLE n : {memo_, reply_, fresh_})
      if (n) plat::NoteClose(n);
    StoreTest::TearDown();
  }

  // A failed ASSERT returns from this helper, not from its caller, so SetUp records the failure
  // and continues. The length is narrowed to 16 bits, so values must stay below 65536 bytes.
  static void SetText(plat::NOTEHANDLE note, const char* name, const std::string& value) {
    ASSERT_EQ(plat::ItemSetText(note, name, value.data(), static_cast<uint16_t>(value.size())), 0);
  }

  // Two paragraphs of rich text.
  static std::string BodyRecords() {
    std::string v;
    // The repeated blanks and the empty middle text give [TrimWhite] and [NoBlankLines] something
    // to remove in the @Abstract row.
    for (std::string text : {"Sales  rose   in the third quarter.", "", "Details follow."}) {
      v += std::string("\x81\x02", 2);
      // The length counts the 8 bytes before the text (2 + 2 + 4) but not the padding. The first
      // text has 35 characters, so len is 43 and one zero byte follows to bring the next record to
      // an even offset; the empty text gives 8 and needs none.
      const uint16_t len = static_cast<uint16_t>(8 + text.size());
      v += std::string("\x85\xFF", 2);
      v.append(reinterpret_cast<const char*>(&len), 2);
      v += std::string(4, '\0') + text;
      if (len % 2) v.push_back('\0');
    }
    return v;
  }

  plat::NOTEHANDLE Note(On on) const { return on == On::Memo ? memo_ : on == On::Reply ? reply_ : fresh_; }

  // Puts the memo's UNID into an expected value, since it is known only once the note exists. The
  // higher-indexed word of each pair is printed first. The loop ends because the 32 hex digits
  // inserted cannot contain the placeholder again.
  std::string Expand(std::string text) const {
    plat::ORIGINATORID oid{};
    EXPECT_EQ(plat::NoteGetHeader(memo_, plat::NOTE_OID, &oid), 0);
    char unid[40];
    std::snprintf(unid, sizeof unid, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                  oid.Note.Innards[1], oid.Note.Innards[0]);
    for (size_t at; (at = text.find("{unid}")) != std::string::npos;) text.replace(at, 6, unid);
    return text;
  }

  plat::DBHANDLE db_ = 0;
  plat::NOTEHANDLE memo_ = 0, reply_ = 0, fresh_ = 0;
};

TEST_F(FormulaApplications, CompileRoundTripAndEvaluate) {
  // The time zone and user name are fixed because rows print them. The nullptr entries keep
  // settings of the machine running the test from changing what @ClientType and @UserRoles answer.
  plat_test::ScopedEnv tz("TZ", "UTC0"), user("UserName", "CN=Bo Chen/O=Acme"), roles("UserRoles", nullptr),
      client("ClientType", nullptr), kit("KitType", nullptr);
  // Raw strings take the f delimiter where the formula contains a parenthesis followed by a quote,
  // which would otherwise end the literal early. Two values worth tracing: 1234.5 * 1.2 is 1481.4,
  // printed as $1,481.40, and the abstract's limit of 40 is used up exactly by 32 characters of
  // the first sentence, a newline and the 7 of "Details".
  const AppCase cases[] = {
      // Window titles
      {R"(@If(@IsNewDoc; "New Memo"; "Memo: " + Subject))", On::Memo, R"("Memo: Quarterly report")"},
      {R"(@If(@IsNewDoc; "New Memo"; "Memo: " + Subject))", On::Fresh, R"("New Memo")"},
      {R"f(@If(@IsResponseDoc; "Re: "; "") + @If(Subject = ""; "(no subject)"; Subject))f", On::Reply,
       R"("Re: Looks good")"},
      {R"(@If(@IsNewDoc; "New " + Form; Form + " - " + @Name([CN]; From)))", On::Memo, R"("Memo - Ann Lee")"},
      // Hide-when formulas
      {R"(@ClientType = "Web" | @IsNewDoc)", On::Memo, "0"},
      {R"(!@IsMember("[Admin]"; @UserRoles))", On::Memo, "1"},
      {R"(@IsResponseDoc)", On::Reply, "1"},
      {R"(!@IsDocBeingEdited | @IsNewDoc)", On::Memo, "1"},
      {R"(@IsNotMember(@UserNamesList; @Name([Canonicalize]; From)) & Status != "Draft")", On::Memo, "0"},
      {R"(@Attachments = 0)", On::Memo, "0"},
      // View selections
      {R"(SELECT Form = "Memo" | @IsResponseDoc)", On::Reply, "1", Select::Yes},
      {R"(SELECT Form = "Memo" & !@IsResponseDoc)", On::Reply, "0", Select::No},
      {R"(SELECT @IsMember("Finance"; Categories) & DueDate >= @Date(2026; 12; 1))", On::Memo, "1", Select::Yes},
      // View columns
      {R"(@Text(@Created; "D2S0"))", On::Memo, R"("03-04")"},
      {R"(@Text(@Created; "D0T1"))", On::Memo, R"("2026-03-04 10:00")"},
      {R"(@If(@IsResponseDoc; "> "; "") + @Name([CN]; From))", On::Memo, R"("Ann Lee")"},
      {R"(@Text(Amount; ",F2"))", On::Memo, R"("1,234.50")"},
      {R"(@Text(Amount * 1.2; "C,2"))", On::Memo, R"("$1,481.40")"},
      {R"(@Implode(@Sort(Categories; [Descending]); "/"))", On::Memo, R"("Reports/Finance")"},
      {R"f(@If(@Attachments > 0; "Has " + @Text(@Attachments) + " file(s)"; ""))f", On::Memo,
       R"f("Has 1 file(s)")f"},
      {R"(Categories[1] + ": " + Subject)", On::Memo, R"("Finance: Quarterly report")"},
      {R"(@Transform(Categories; "c"; @UpperCase(@Left(c; 1))))", On::Memo, R"("F" : "R")"},
      // Field defaults, translations and validations
      {R"(@If(@IsNewDoc; @UserName; From))", On::Fresh, R"("CN=Bo Chen/O=Acme")"},
      {R"(@Name([Abbreviate]; @UserName))", On::Fresh, R"("Bo Chen/Acme")"},
      {R"(@Unique(@Trim(@Name([Abbreviate]; From : @UserName))))", On::Memo,
       R"("Ann Lee/Sales/Acme" : "Bo Chen/Acme")"},
      {R"(@ProperCase(@Trim("  quarterly   REPORT ")))", On::Memo, R"("Quarterly Report")"},
      {R"(@If(@Trim(Subject) = ""; @Failure("Enter a subject"); @Success))", On::Memo, "1"},
      {R"(@If(@Trim(Subject) = ""; @Failure("Enter a subject"); @Success))", On::Fresh, R"("Enter a subject")"},
      {R"(@IfError(@TextToNumber(Status); 0))", On::Memo, "0"},
      {R"(@Text(@Adjust(DueDate; 0; 1; 0; 0; 0; 0); "D0S0"))", On::Memo, R"("2027-01-24")"},
      {R"(@Abstract([TrimWhite] : [NoBlankLines]; 40; ""; "Body"))", On::Memo,
       "\"Sales rose in the third quarter.\nDetails\""},
      {R"(n := 0; @For(i := 1; i <= @Elements(Categories); i := i + 1; n := n + @Length(Categories[i])); n)",
       On::Memo, "14"},
      {R"(@Contains(@Implode(Categories *+ "/2026"; ","); "Reports/2026"))", On::Memo, "1"},
      {R"(@Name([HierarchyOnly]; From))", On::Memo, R"("OU=Sales/O=Acme")"},
      {R"(@Eval("Amount * 2"))", On::Memo, "2469"},
      // Actions and web events
      {R"(@Prompt([OkCancelEdit]; "Subject"; "Enter a subject"; Subject))", On::Memo, R"("Quarterly report")"},
      {R"(@Command([FileSave]); @Command([FileCloseWindow]))", On::Memo, "1"},
      {R"(@SetField("Status"; "Sent"); Status)", On::Memo, R"("Sent")"},
      {R"(FIELD Status := @If(Status = "Draft"; "Sent"; Status); @StatusBar("Sent: " + Subject))", On::Memo, "1"},
      {R"(ENVIRONMENT LastMemo := Subject; @Environment("LastMemo"))", On::Memo, R"("Quarterly report")"},
      {R"("<a href=\"/" + @WebDbName + "/0/" + @DocumentUniqueID + "?OpenDocument\">" + Subject + "</a>")",
       On::Memo, R"("<a href="/apps/sales+memos.nsf/0/{unid}?OpenDocument">Quarterly report</a>")"},
      {R"(@If(@ClientType = "Web"; "<b>" + Subject + "</b>"; Subject))", On::Memo, R"("Quarterly report")"},
      {R"(@InheritedDocumentUniqueID)", On::Reply, R"("{unid}")"},
  };
  for (const auto& c : cases) {
    const std::string once = Normal(c.formula);
    // Stops the test at the first formula that does not compile, since the checks below would then
    // be working on an error message instead of a normal form.
    ASSERT_EQ(once.find("compile error"), std::string::npos) << c.formula << " -> " << once;
    EXPECT_EQ(Normal(once), once) << c.formula;
    const std::string expected = Expand(c.expected);
    // Running both texts catches a normal form that is stable but means something else. The
    // explicit std::string gives both elements one type, without which the braced list could not
    // be deduced.
    for (const std::string& text : {std::string(c.formula), once}) {
      const auto e = EvaluateOn(text, Note(c.on));
      EXPECT_EQ(e.value, expected) << text;
      if (c.select != Select::Any) {
        EXPECT_EQ(e.flags.should_select, c.select == Select::Yes) << text;
      }
    }
  }
}

// Field defaults that read a profile and look up a view of the database,
// and the selection and column formulas of views over the memo and its reply.
TEST_F(FormulaApplications, ProfilesLookUpsAndViewPlaces) {
  plat_test::ScopedEnv tz("TZ", "UTC0");
  plat::NOTEHANDLE profile = 0;
  // The profile is saved and closed before a formula runs, so @GetProfileField has to find it
  // through the database. It is closed here because TearDown knows only the fixture's three notes.
  ASSERT_EQ(plat::ProfileOpen(db_, "Settings", 8, nullptr, 0, true, &profile), 0);
  SetText(profile, "Approver", "CN=Dee Ray/O=Acme");
  ASSERT_EQ(plat::NoteUpdate(profile, 0), 0);
  plat::NoteClose(profile);
  // The rows address this view both as "(Lookup)" and by its alias "lkp". Subject comes first as
  // the lookup key, and Status is the column number 2 that the "Missing" row asks for.
  test_views::AddView(db_, test_views::ViewSpec{"(Lookup)|lkp", "SELECT @All", false,
                                                {test_views::ColumnSpec{"Subject", "", true},
                                                 test_views::ColumnSpec{"Status"}}});
  // The "Amount" row names a field that is not a column of the view, so its value must come from
  // the note: 1234.5 * 2 is 2469. Its key "quarterly" matches "Quarterly report" by prefix and
  // regardless of case.
  const AppCase cases[] = {
      {R"f(@If(@IsNewDoc; @GetProfileField("Settings"; "Approver"); Approver))f", On::Fresh,
       R"f("CN=Dee Ray/O=Acme")f"},
      {R"f(@Name([Abbreviate]; @GetProfileField("Settings"; "Approver")))f", On::Memo, R"f("Dee Ray/Acme")f"},
      {R"f(@DbLookup(""; ""; "(Lookup)"; Subject; "Status"))f", On::Memo, R"f("Draft")f"},
      {R"f(@IfError(@DbLookup("" : "NoCache"; ""; "lkp"; "Missing"; 2); "n/a"))f", On::Memo, R"f("n/a")f"},
      {R"f(@DbLookup(""; @DbName; "lkp"; "quarterly"; "Amount"; [PartialMatch]) * 2)f", On::Memo, "2469"},
      {R"f(@Unique(@DbColumn(""; ""; "(Lookup)"; 1)))f", On::Reply, R"f("Quarterly report" : "Looks good")f"},
  };
  for (const auto& c : cases) {
    const std::string once = Normal(c.formula);
    ASSERT_EQ(once.find("compile error"), std::string::npos) << c.formula << " -> " << once;
    EXPECT_EQ(Normal(once), once) << c.formula;
    for (const std::string& text : {std::string(c.formula), once})
      EXPECT_EQ(EvaluateOn(text, Note(c.on)).value, c.expected) << text;
  }

  struct ViewCase {
    const char* selection;
    const char* column;
    std::vector<std::string> shown;  // the column on every entry, in view order
  };
  // The reply is numbered 1.1 because it sits below the memo. SELECT @All expects just two
  // entries, so neither the profile nor the unsaved note shows up. The last row expects an empty
  // view, although @IsResponseDoc is 1 on the reply when evaluated on the note itself.
  const ViewCase views[] = {
      {R"f(SELECT Form = "Memo" | @AllDescendants)f", R"f(@DocNumber + " " + Subject)f",
       {"1 Quarterly report", "1.1 Looks good"}},
      {R"f(SELECT Form = "Memo")f", R"f(@DocNumber + " " + Subject)f", {"1 Quarterly report"}},
      {R"f(SELECT Form = "Memo" | @IsResponseDoc)f",
       R"f(@If(@IsResponseDoc; "  "; "") + Subject + " (" + @DocChildren("no replies"; "1 reply"; "% replies") + ")")f",
       {"Quarterly report (1 reply)", "  Looks good (no replies)"}},
      {R"f(SELECT @All)f", R"f(@Text(@DocLevel) + ":" + Form)f", {"1:Memo", "2:Response"}},
      {R"f(SELECT @IsResponseDoc | @AllDescendants)f", R"f(Subject)f", {}},
  };
  int n = 0;
  for (const ViewCase& v : views) {
    test_views::ColumnSpec shown{"Shown"};
    shown.formula = v.column;
    const plat::NOTEID view = test_views::AddView(
        db_, test_views::ViewSpec{"V" + std::to_string(n++), v.selection, false,
                                  {test_views::ColumnSpec{"Subject", "", true}, shown}});
    std::vector<std::string> got;
    plat::HCOLLECTION c = 0;
    ASSERT_EQ(plat::ViewOpen(db_, view, 0, &c), 0);
    plat::COLLECTIONPOSITION pos;
    plat::ViewPositionFirst(&pos);
    // Reads the column at the current position, then steps to the next entry. returned starts at 1
    // to enter the loop and is reset on each pass, so a failed read ends it. In an empty view the
    // first column read must yield nothing for got to stay empty.
    for (uint32_t returned = 1; returned == 1;) {
      returned = 0;
      plat::DHANDLE value = 0;
      uint32_t length = 0;
      // Column index 1 is the second column, "Shown", as counting starts at 0. The value arrives
      // in a memory handle owned by this code, so it is copied while locked, then unlocked and
      // freed.
      if (plat::ViewColumnValue(c, &pos, 1, &value, &length) == 0 && value) {
        const std::string bytes(static_cast<const char*>(plat::MemLock(value)), length);
        plat::MemUnlock(value);
        plat::MemFree(value);
        // The text starts after two leading bytes. substr throws if the value is shorter than
        // that.
        got.push_back(bytes.substr(2));
      }
      plat::DHANDLE buffer = 0;
      // Skips one entry forward and reads one. Only the updated position and the count matter
      // here; the returned buffer is freed unread.
      EXPECT_EQ(plat::ViewReadEntries(c, &pos, plat::NAVIGATE_NEXT, 1, plat::NAVIGATE_CURRENT, 1, plat::READ_MASK_NOTEID,
                            &buffer, nullptr, nullptr, &returned, nullptr), 0);
      if (buffer) plat::MemFree(buffer);
    }
    plat::ViewClose(c);
    EXPECT_EQ(got, v.shown) << v.selection << " / " << v.column;
  }
}

}  // namespace
