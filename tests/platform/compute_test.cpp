// Computing a note with a form, and compound text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/composite.h"
#include "platform/compound_text.h"
#include "platform/compute.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "tests/platform/form_records.h"
#include "tests/platform/store_test_support.h"

namespace {

using namespace plat;
using form_test::FieldSpec;

// Gives each test a database and a new, not yet stored note in it. Tests add forms to the same
// database, so a form can be found by name as well as passed by handle.
class FormTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    // The base goes first, because CreateDb relies on what it sets up; TearDown runs in the
    // reverse order.
    StoreTest::SetUp();
    db_ = CreateDb();
    ASSERT_EQ(NoteCreate(db_, &note_), NOERROR);
  }
  void TearDown() override {
    NoteClose(note_);
    StoreTest::TearDown();
  }

  // A failed open marks the test as failed and returns 0. The caller closes the handle.
  NOTEHANDLE OpenForm(NOTEID id) {
    NOTEHANDLE form = 0;
    EXPECT_EQ(NoteOpen(db_, id, OPEN_DEFAULT, &form), NOERROR);
    return form;
  }

  std::string Text(const char* name) {
    // The zeroed buffer makes a missing item read as an empty string. Values compared through this
    // helper have to fit in 255 characters.
    char text[256] = {};
    ItemGetText(note_, name, text, sizeof text);
    return text;
  }

  DBHANDLE db_ = 0;
  NOTEHANDLE note_ = 0;
};

// Builds a form body with one paragraph definition, numbered 1, one paragraph that uses it, and
// the fields in the given order. The order matters to tests that stop at a failing field.
std::string Body(const std::vector<FieldSpec>& fields) {
  std::string body = form_test::PabDefinition(1) + form_test::Paragraph(1);
  for (const auto& f : fields) body += form_test::FieldRecord(f);
  return body;
}

TEST_F(FormTest, DefaultComputedAndTranslationFormulasFollowTheFieldKinds) {
  // These three items exist before the compute, so they show what happens to a value already
  // there: a default leaves it alone, a translation rewrites it, and a display-only formula does
  // not touch it.
  EXPECT_EQ(ItemSetText(note_, "Kept", "mine", 4), 0);
  EXPECT_EQ(ItemSetText(note_, "Code", "  ab ", 5), 0);
  EXPECT_EQ(ItemSetText(note_, "Display", "old", 3), 0);
  FieldSpec kept{"Kept"};
  kept.default_formula = "\"default\"";
  FieldSpec missing{"Missing"};
  missing.default_formula = "\"filled\"";
  FieldSpec code{"Code"};
  // The formula reads the field's own value: "  ab " becomes "  AB " and then "AB".
  code.translation = "@Trim(@UpperCase(Code))";
  FieldSpec computed{"Total", form_test::kComputed};
  computed.default_formula = "1 + 2";
  FieldSpec display{"Display", form_test::kComputedForDisplay};
  display.default_formula = "\"shown only\"";
  FieldSpec composed{"Composed", form_test::kWhenComposed};
  composed.default_formula = "\"at compose\"";
  FieldSpec rich{"Body"};
  // Marks the field as rich text, for which the default formula is expected to create no item.
  rich.data_type = 0x0001;
  rich.default_formula = "\"not for rich text\"";
  FieldSpec foreign{"Foreign"};
  // The explicit size of 4 keeps the zero byte in the string. A field with this raw formula must
  // neither fail the compute nor create an item.
  foreign.raw_default = std::string("\x07\x00\x99\x01", 4);
  const NOTEID form = form_test::AddForm(
      db_, "Memo", Body({kept, missing, code, computed, display, composed, rich, foreign}));
  const NOTEHANDLE form_note = OpenForm(form);
  ASSERT_EQ(NoteComputeWithForm(note_, form_note, 0, nullptr, nullptr), NOERROR);
  EXPECT_EQ(Text("Kept"), "mine");
  EXPECT_EQ(Text("Missing"), "filled");
  EXPECT_EQ(Text("Code"), "AB");
  // The result of 1 + 2 is stored as a number, so it is read with ItemGetNumber and not as text.
  double total = 0;
  ASSERT_TRUE(ItemGetNumber(note_, "Total", &total));
  EXPECT_EQ(total, 3);
  // The display formula gives "shown only", but the stored item keeps its old text.
  EXPECT_EQ(Text("Display"), "old");
  EXPECT_EQ(Text("Composed"), "at compose");
  EXPECT_FALSE(ItemIsPresent(note_, "Body", 4));
  EXPECT_FALSE(ItemIsPresent(note_, "Foreign", 7));
  // Once stored, the note is no new note: composed fields stay as they are.
  EXPECT_EQ(ItemDelete(note_, "Composed", 8), 0);
  ASSERT_EQ(NoteUpdate(note_, 0), NOERROR);
  ASSERT_EQ(NoteComputeWithForm(note_, form_note, 0, nullptr, nullptr), NOERROR);
  EXPECT_FALSE(ItemIsPresent(note_, "Composed", 8));
  NoteClose(form_note);
}

// What the error callback saw, with fields and phases in parallel: entry i of one belongs to entry
// i of the other.
struct Reported {
  std::vector<std::string> fields;
  std::vector<uint16_t> phases;
  // The status Collect gives back. NOERROR leaves the decision to the compute flags; anything else
  // ends the compute.
  STATUS answer = NOERROR;
};

[[nodiscard]] STATUS Collect(void* ctx, const char* field, uint16_t phase, STATUS error, const char*) {
  auto* r = static_cast<Reported*>(ctx);
  EXPECT_EQ(error, ERR_FORMULA_EVAL);
  r->fields.push_back(field);
  r->phases.push_back(phase);
  return r->answer;
}

TEST_F(FormTest, ErrorsAreReportedAndStopUnlessAskedToGoOn) {
  // Bad fails while its default is computed, Checked gets a value that its validation then
  // rejects, and After shows whether the compute went on past them.
  FieldSpec bad{"Bad"};
  bad.default_formula = "@Error";
  FieldSpec checked{"Checked"};
  checked.default_formula = "\"x\"";
  checked.validation = "@If(Checked = \"x\"; @Error; 1)";
  FieldSpec after{"After"};
  after.default_formula = "\"reached\"";
  const NOTEHANDLE form = OpenForm(form_test::AddForm(db_, "F", Body({bad, checked, after})));
  Reported stop;
  // Without the flag the first error ends the compute with that error, even though the callback
  // answered NOERROR.
  EXPECT_EQ(NoteComputeWithForm(note_, form, 0, Collect, &stop), ERR_FORMULA_EVAL);
  EXPECT_EQ(stop.fields, (std::vector<std::string>{"Bad"}));
  EXPECT_FALSE(ItemIsPresent(note_, "After", 5));
  Reported go_on;
  // With the flag both errors are reported and the call still succeeds, so the callback is the way
  // to learn of them.
  ASSERT_EQ(NoteComputeWithForm(note_, form, CWF_CONTINUE_ON_ERROR, Collect, &go_on), NOERROR);
  EXPECT_EQ(go_on.fields, (std::vector<std::string>{"Bad", "Checked"}));
  EXPECT_EQ(go_on.phases, (std::vector<uint16_t>{CWF_PHASE_DEFAULT, CWF_PHASE_VALIDATION}));
  EXPECT_EQ(Text("After"), "reached");
  // A failed default leaves no item behind.
  EXPECT_FALSE(ItemIsPresent(note_, "Bad", 3));
  Reported refuse;
  refuse.answer = ERR_BAD_ARGUMENT;
  // The callback's status wins over the flag and is returned in place of the formula error.
  EXPECT_EQ(NoteComputeWithForm(note_, form, CWF_CONTINUE_ON_ERROR, Collect, &refuse), ERR_BAD_ARGUMENT);
  NoteClose(form);
}

TEST_F(FormTest, TheNotesOwnFormOrTheDefaultFormIsUsed) {
  FieldSpec a{"A"};
  a.default_formula = "\"from memo\"";
  FieldSpec b{"B"};
  b.default_formula = "\"from default\"";
  form_test::AddForm(db_, "Memo", Body({a}));
  // The note has no Form item and the database no default form yet. That "Memo" exists does not
  // help, because nothing names it.
  EXPECT_EQ(NoteComputeWithForm(note_, 0, 0, nullptr, nullptr), ERR_NOTE_NOT_FOUND);
  ASSERT_EQ(DbSetSpecialNoteID(db_, NOTE_CLASS_DEFAULT | NOTE_CLASS_FORM, form_test::AddForm(db_, "Plain", Body({b}))),
            NOERROR);
  ASSERT_EQ(NoteComputeWithForm(note_, 0, 0, nullptr, nullptr), NOERROR);
  EXPECT_EQ(Text("B"), "from default");
  // The name differs in case from "Memo" and still finds it. The note's own form now takes
  // precedence over the default one.
  EXPECT_EQ(ItemSetText(note_, "Form", "memo", 4), 0);
  ASSERT_EQ(NoteComputeWithForm(note_, 0, 0, nullptr, nullptr), NOERROR);
  EXPECT_EQ(Text("A"), "from memo");
  // A body that does not parse cannot be computed; a form without one has
  // no fields.
  const NOTEHANDLE broken = OpenForm(form_test::AddForm(db_, "Broken", std::string("\x8A\xFF\x40\x00", 4)));
  // The body is a lone header that claims 0x40, or 64 bytes, where only 4 exist.
  EXPECT_EQ(NoteComputeWithForm(note_, broken, 0, nullptr, nullptr), ERR_NOT_RENDERABLE);
  NoteClose(broken);
  const NOTEHANDLE empty = OpenForm(form_test::AddForm(db_, "Empty", ""));
  EXPECT_EQ(NoteComputeWithForm(note_, empty, 0, nullptr, nullptr), NOERROR);
  NoteClose(empty);
}

// ---- compound text

struct Record {
  uint16_t signature;
  // The whole record with its header, which is why the readers below use offsets counted from the
  // record's start.
  std::string bytes;
};

// Collects the records of all items of the name as one list, then goes over the items a second
// time to count them. The count is stored only when the caller passes a place for it.
std::vector<Record> Records(NOTEHANDLE note, const char* name, size_t* items = nullptr) {
  std::vector<Record> out;
  size_t count = 0;
  // The bytes are copied, so the records stay usable after the walk. The lambda captures nothing
  // because the callback gets its state through ctx.
  EXPECT_EQ(CompositeEnumerateItems(note, name, [](void* ctx, const char* r, uint16_t sig, uint32_t len) -> STATUS {
    static_cast<std::vector<Record>*>(ctx)->push_back({sig, std::string(r, len)});
    return NOERROR;
  }, &out), 0);
  ItemRef ref{};
  for (STATUS s = ItemFind(note, name, static_cast<uint16_t>(std::strlen(name)), &ref); s == NOERROR;
       s = ItemFindNext(note, ref.item, name, static_cast<uint16_t>(std::strlen(name)), &ref))
    ++count;
  if (items) *items = count;
  return out;
}

// Joins the text of all text records and marks where paragraphs start. The mark is left out while
// there is no text yet, so the first paragraph adds none, while an empty paragraph in the middle
// shows as two marks in a row.
std::string AllText(const std::vector<Record>& records, char paragraph = '|') {
  std::string text;
  for (const Record& r : records) {
    if (r.signature == 129 && !text.empty()) text += paragraph;
    // A text record has a 4-byte header and a 4-byte font before its characters, so the text
    // starts at 8.
    if (r.signature == 0xFF85) text += r.bytes.substr(8);
  }
  return text;
}

// Reads a little-endian 16-bit number, so 02 00 gives 2. The casts to uint8_t stop a byte of 0x80
// or more from being sign-extended into the high half. Both bytes must lie inside the record.
uint16_t IdAt(const Record& r, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(r.bytes[at]) | static_cast<uint8_t>(r.bytes[at + 1]) << 8);
}

TEST_F(FormTest, CompoundTextSplitsAtLineBreaksIntoParagraphs) {
  EXPECT_EQ(ItemSetText(note_, "Body", "old", 3), 0);
  HCOMPOUNDTEXT text = 0;
  ASSERT_EQ(CompoundTextCreate(note_, "Body", &text), NOERROR);
  // The 14 bytes hold three lines. The pair \r\n counts as one break, or an empty paragraph would
  // show up between "one" and "two".
  ASSERT_EQ(CompoundTextAddText(text, "one\r\ntwo\nthree", 14, 0), NOERROR);
  // Ends the paragraph of "three", so that "four" starts its own.
  ASSERT_EQ(CompoundTextAddParagraph(text), NOERROR);
  ASSERT_EQ(CompoundTextAddText(text, "four", 4, 0x0C010001), NOERROR);
  ASSERT_EQ(CompoundTextClose(text), NOERROR);
  EXPECT_EQ(CompoundTextDiscard(text), ERR_INVALID_HANDLE);  // closed
  const std::vector<Record> records = Records(note_, "Body");
  std::vector<uint16_t> signatures;
  for (const Record& r : records) signatures.push_back(r.signature);
  // One paragraph definition serves all the text. After it come four groups of paragraph start,
  // reference to the definition, and text.
  EXPECT_EQ(signatures, (std::vector<uint16_t>{0xFF82, 129, 131, 0xFF85, 129, 131, 0xFF85, 129, 131, 0xFF85,
                                               129, 131, 0xFF85}));
  EXPECT_EQ(AllText(records), "one|two|three|four");
  // The font 0x0C010001 is stored low byte first, which gives 01 00 01 0C.
  EXPECT_EQ(records.back().bytes.substr(4, 4), std::string("\x01\x00\x01\x0C", 4));
  ItemRef ref{};
  ASSERT_EQ(ItemFind(note_, "Body", 4, &ref), NOERROR);
  EXPECT_EQ(ref.type, TYPE_COMPOSITE);  // the text item was replaced
}

TEST_F(FormTest, LongTextGoesIntoWholeRecordsAndItems) {
  std::string long_text(100000, 'x');
  // Every seventh character steps through the 26 letters and the pattern repeats only after 182
  // characters, so a piece lost or moved at a record border would almost surely break the
  // comparison.
  for (size_t i = 0; i < long_text.size(); i += 7) long_text[i] = 'a' + static_cast<char>(i % 26);
  HCOMPOUNDTEXT text = 0;
  ASSERT_EQ(CompoundTextCreate(note_, "Body", &text), NOERROR);
  ASSERT_EQ(CompoundTextAddText(text, long_text.data(), static_cast<uint32_t>(long_text.size()), 0), NOERROR);
  ASSERT_EQ(CompoundTextClose(text), NOERROR);
  size_t items = 0;
  const std::vector<Record> records = Records(note_, "Body", &items);
  // The text alone needs three items: two of at most 40002 bytes hold 80004, less than 100000.
  EXPECT_GE(items, 3u);
  // With 8 bytes for header and font, this leaves at most 16000 characters of text in one record.
  for (const Record& r : records) EXPECT_LE(r.bytes.size(), 16008u);
  EXPECT_EQ(AllText(records), long_text);
  ItemRef ref{};
  for (STATUS s = ItemFind(note_, "Body", 4, &ref); s == NOERROR; s = ItemFindNext(note_, ref.item, "Body", 4, &ref))
    EXPECT_LE(ref.length, 40002u);
}

TEST_F(FormTest, ANoteRenderedThroughItsFormShowsItsValues) {
  // The note: a text field, a list, and rich text of its own.
  EXPECT_EQ(ItemSetText(note_, "Name", "Ann", 3), 0);
  EXPECT_EQ(ItemCreateTextList(note_, "Tags", "red", 3), 0);
  EXPECT_EQ(ItemAppendTextListEntry(note_, "Tags", "blue", 4), 0);
  // This rich text numbers its paragraph definition 1, just as the form does, so the two clash
  // unless one is renumbered when they are merged.
  const std::string rich = form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord("hello");
  EXPECT_EQ(ItemAppend(note_, 0, "Details", 7, TYPE_COMPOSITE, rich.data(), static_cast<uint32_t>(rich.size())), 0);
  FieldSpec name{"Name"};
  name.font_id = 0x0C010001;
  FieldSpec tags{"Tags"};
  // With this setting the two list entries come out as "red,blue".
  tags.list_delimiters = 0x2000;
  FieldSpec details{"Details"};
  details.data_type = 0x0001;
  // A hand-made record of 20 bytes: signature 0xFFB0 in the first word, its length in the second,
  // zeros after that. It follows the Name field and must not reach the rendered text.
  std::string ext_field(20, '\0');
  form_test::Word(&ext_field, 0, 0xFFB0);
  form_test::Word(&ext_field, 2, 20);
  const std::string body = form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord("Name: ") +
                           form_test::FieldRecord(name) + ext_field + form_test::Paragraph(1) +
                           form_test::FieldRecord(tags) + form_test::Paragraph(1) + form_test::FieldRecord(details);
  EXPECT_EQ(ItemSetText(note_, "Form", "Card", 4), 0);
  form_test::AddForm(db_, "Card", body);
  HCOMPOUNDTEXT text = 0;
  ASSERT_EQ(CompoundTextCreate(note_, "Rendered", &text), NOERROR);
  ASSERT_EQ(CompoundTextAddText(text, "Intro", 5, 0), NOERROR);
  // With a form handle of 0 the note's own Form item, "Card", decides which form is used.
  ASSERT_EQ(CompoundTextAddRenderedNote(text, note_, 0, 0), NOERROR);
  // The leading line break starts a new paragraph; without it the text could join the last one of
  // the rendered note.
  ASSERT_EQ(CompoundTextAddText(text, "\nOutro", 6, 0), NOERROR);
  ASSERT_EQ(CompoundTextClose(text), NOERROR);
  const std::vector<Record> records = Records(note_, "Rendered");
  // The form's paragraph before the rich text field, then the field's own.
  EXPECT_EQ(AllText(records), "Intro|Name: Ann|red,blue||hello|Outro");
  std::vector<uint16_t> definitions, references;
  for (const Record& r : records) {
    // Field records are replaced by the values of their items, so neither they nor the record
    // attached to one may remain.
    EXPECT_NE(r.signature, 0xFF8A);
    EXPECT_NE(r.signature, 0xFFB0);
    // The number stands right after the header: at 4 in a definition with its word-form header, at
    // 2 in a reference with its byte-form header.
    if (r.signature == 0xFF82) definitions.push_back(IdAt(r, 4));
    if (r.signature == 131) references.push_back(IdAt(r, 2));
    // The item is plain text, so its font has to come from the field.
    if (r.signature == 0xFF85 && r.bytes.substr(8) == "Ann") {
      EXPECT_EQ(r.bytes.substr(4, 4), std::string("\x01\x00\x01\x0C", 4));
    }
  }
  // Added text uses 1; the form's 1 became 2; the rich text field's 1 became 3.
  EXPECT_EQ(definitions, (std::vector<uint16_t>{1, 2, 3}));
  // In order: "Intro" uses 1, the form's three paragraphs use 2, the rich text uses 3, and "Outro"
  // goes back to 1.
  EXPECT_EQ(references, (std::vector<uint16_t>{1, 2, 2, 2, 3, 1}));
}

TEST_F(FormTest, AnUnrenderableFormGivesAStatusAndDiscardLeavesTheNote) {
  form_test::AddForm(db_, "Bare", "");
  EXPECT_EQ(ItemSetText(note_, "Form", "Bare", 4), 0);
  EXPECT_EQ(ItemSetText(note_, "Body", "kept", 4), 0);
  HCOMPOUNDTEXT text = 0;
  ASSERT_EQ(CompoundTextCreate(note_, "Body", &text), NOERROR);
  // A form with an empty body can be computed, since it has no fields, but it gives nothing to
  // render.
  EXPECT_EQ(CompoundTextAddRenderedNote(text, note_, 0, 0), ERR_NOT_RENDERABLE);
  // The header claims length 2, less than the 4 bytes it takes itself.
  const NOTEHANDLE broken = OpenForm(form_test::AddForm(db_, "Broken", std::string("\x85\xFF\x02\x00", 4)));
  EXPECT_EQ(CompoundTextAddRenderedNote(text, note_, broken, 0), ERR_NOT_RENDERABLE);
  NoteClose(broken);
  EXPECT_EQ(ItemSetText(note_, "Form", "Nowhere", 7), 0);
  // The named form does not exist and this test sets no default form to fall back on.
  EXPECT_EQ(CompoundTextAddRenderedNote(text, note_, 0, 0), ERR_NOTE_NOT_FOUND);
  // The failed calls above left the handle open, so it still has to be discarded. The item was
  // never touched, because only closing writes it.
  ASSERT_EQ(CompoundTextDiscard(text), NOERROR);
  EXPECT_EQ(Text("Body"), "kept");
  EXPECT_EQ(CompoundTextAddText(text, "x", 1, 0), ERR_INVALID_HANDLE);
  EXPECT_EQ(CompoundTextCreate(note_, "", &text), ERR_BAD_ARGUMENT);
}

// Rich text that holds a field naming an item already being inserted (itself,
// or one further out) is not inserted again inside itself.
TEST_F(FormTest, RichTextThatNamesItselfIsInsertedOnce) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> items;  // name, field it holds
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"an item naming itself", {{"Body", "Body"}}, "Body"},
      {"the name in another case", {{"Body", "BODY"}}, "Body"},
      {"two items naming each other", {{"Body", "Other"}, {"Other", "body"}}, "Body|Other"},
  };
  FieldSpec body{"Body"};
  body.data_type = 0x0001;
  // The form only pulls in "Body"; everything after that comes from fields inside the items.
  form_test::AddForm(db_, "Loop", form_test::PabDefinition(1) + form_test::FieldRecord(body));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own note, so items of one case cannot be found by the next.
    NOTEHANDLE doc = 0;
    ASSERT_EQ(NoteCreate(db_, &doc), NOERROR);
    EXPECT_EQ(ItemSetText(doc, "Form", "Loop", 4), 0);
    for (const auto& [name, field] : c.items) {
      FieldSpec inner{field};
      inner.data_type = 0x0001;
      // Each item shows its own name and then a field, so the output lists which items were
      // inserted and in what order. In the last case Body brings in Other, whose field "body"
      // names an item still being inserted and is dropped, which gives "Body|Other".
      const std::string rich = form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord(name) +
                               form_test::FieldRecord(inner);
      EXPECT_EQ(ItemAppend(doc, 0, name.c_str(), static_cast<uint16_t>(name.size()), TYPE_COMPOSITE, rich.data(),
                           static_cast<uint32_t>(rich.size())),
                0);
    }
    HCOMPOUNDTEXT text = 0;
    ASSERT_EQ(CompoundTextCreate(doc, "Rendered", &text), NOERROR);
    EXPECT_EQ(CompoundTextAddRenderedNote(text, doc, 0, 0), NOERROR);
    ASSERT_EQ(CompoundTextClose(text), NOERROR);
    EXPECT_EQ(AllText(Records(doc, "Rendered")), c.expected);
    NoteClose(doc);
  }
}

// A long chain of rich text fields, each naming the next, stops at a bounded
// depth instead of going on as deep as the chain.
TEST_F(FormTest, NestedRichTextFieldsStopAtABoundedDepth) {
  constexpr int kChain = 200;
  FieldSpec first{"F0"};
  first.data_type = 0x0001;
  form_test::AddForm(db_, "Chain", form_test::PabDefinition(1) + form_test::FieldRecord(first));
  EXPECT_EQ(ItemSetText(note_, "Form", "Chain", 5), 0);
  for (int i = 0; i < kChain; ++i) {
    const std::string name = "F" + std::to_string(i);
    // F0 names F1 and so on up to F199, which names an item that does not exist. No item repeats,
    // so the guard against self-insertion never applies and only a depth limit can stop the chain.
    FieldSpec next{"F" + std::to_string(i + 1)};
    next.data_type = 0x0001;
    const std::string rich = form_test::Paragraph(1) + form_test::TextRecord("x") + form_test::FieldRecord(next);
    EXPECT_EQ(ItemAppend(note_, 0, name.c_str(), static_cast<uint16_t>(name.size()), TYPE_COMPOSITE, rich.data(),
                         static_cast<uint32_t>(rich.size())),
              0);
  }
  HCOMPOUNDTEXT text = 0;
  ASSERT_EQ(CompoundTextCreate(note_, "Rendered", &text), NOERROR);
  EXPECT_EQ(CompoundTextAddRenderedNote(text, note_, 0, 0), NOERROR);
  ASSERT_EQ(CompoundTextClose(text), NOERROR);
  const std::string all = AllText(Records(note_, "Rendered"));
  // Each inserted level adds exactly one x, so counting them gives the depth reached.
  const size_t depth = static_cast<size_t>(std::count(all.begin(), all.end(), 'x'));
  // The range leaves the exact limit open: some nesting must work, but all 200 levels must not be
  // followed.
  EXPECT_GE(depth, 4u);
  EXPECT_LT(depth, 64u);
}

}  // namespace
