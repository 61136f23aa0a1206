// Field values through the chunk's gateway: fields rendered as their values
// for a copy of a document, and the two field switches.
#include <string>
#include <vector>

#include "platform/alloc_hook.h"
#include "platform/item.h"
#include "platform/note.h"
#include "tests/platform/store_test_support.h"
#include "tests/richtext/engine/values2_util.h"
#include "tests/support/font_faces.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr uint16_t kRenderedNote = 2829;

// A test sets up a form with UseForm, calls Render and reads the result back with StoredRecords.
// Because one note plays both parts, the values for the fields in "Body" come from the other items
// of that same note. The font merging test needs two separate notes and sets lookup_note itself.
class FieldValues : public ValuesTest {
 protected:
  // The form's body and the document's items on one note, which is also
  // the rendered note.
  void UseForm(const CdStream& body, std::vector<ItemSpec> items) {
    items.insert(items.begin(), CompositeItem("Body", body));
    UseItems(items);
    // Set after UseItems, so that it takes the handle note_ holds once the items are in place.
    session_.Globals->lookup_note = note_;
  }
  // Returns the request's status, 0 for success; the rendered records are found in the item, not
  // in the answer.
  uint16_t Render() { return Ask("Everything", kActionRenderNote, kRenderedNote); }
};

TEST_F(FieldValues, ATextFieldRendersAsItsValueInItsFont) {
  FieldSpec f;
  f.font = 0x0C020003;
  UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(f), FieldExtension(0, 0), EndRecord(0xFF8A)}),
          {TextItem("Title", "abc")});
  ASSERT_EQ(Render(), 0);
  const std::vector<Bytes> records = StoredRecords();
  std::vector<uint16_t> sigs;
  for (const Bytes& r : records) sigs.push_back(SigOf(r));
  // The four records of the field's group give way to a BEGIN, the value's run, a 0xFF7A record
  // and an END, between the text runs that surround the field.
  EXPECT_EQ(sigs, (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 221, 0xFF85, 0xFF7A, 222, 0xFF85}));
  const Bytes& value = records[4];
  // A text run keeps its font in the four bytes at offset 4 and its characters from offset 8,
  // without a terminator.
  EXPECT_EQ(std::string(value.begin() + 8, value.end()), "abc");
  EXPECT_EQ(DwordAt(value, 4), 0x0C020003u);
  const Bytes& attributes = records[5];
  // The lengths stand ahead of the strings: 12 for "domino-field" here and 5 for "Title" at offset
  // 14. The strings follow each other without a gap from offset 26, so they end at 26 + 12 + 5 =
  // 43.
  EXPECT_EQ(WordAt(attributes, 6), 12);
  EXPECT_EQ(WordAt(attributes, 14), 5);
  EXPECT_EQ(std::string(attributes.begin() + 26, attributes.begin() + 43), "domino-fieldTitle");
  EXPECT_EQ(WordAt(records[3], 4), 0xFF85);
}

// The field's group runs to the END that closes it, whatever records stand
// inside: the rendering takes it whole, so no END of it stays behind.
TEST_F(FieldValues, AFieldGroupIsRenderedWholeWithWhatStandsInside) {
  // 0xFF7A is also a kind the rendering itself writes, so that case shows that the inner record is
  // dropped and not taken for the rendering's own.
  for (uint16_t inside : {uint16_t(0x62), uint16_t(0xFF7A), uint16_t(0xFFE9)}) {
    SCOPED_TRACE(inside);
    UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(FieldSpec{}), FieldExtension(0, 0), PlainRecord(inside, 8),
                    EndRecord(0xFF8A)}),
            {TextItem("Title", "abc")});
    ASSERT_EQ(Render(), 0);
    std::vector<uint16_t> sigs;
    for (const Bytes& r : StoredRecords()) sigs.push_back(SigOf(r));
    // The same list as for a field with nothing extra inside: one 0xFF7A and one END, so neither
    // the inner record nor a second END survives.
    EXPECT_EQ(sigs, (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 221, 0xFF85, 0xFF7A, 222, 0xFF85}));
  }
}

// Each allocation of a rendering whose document adds a face to the item's
// font table may fail in turn: the rendering answers success only with the
// document's face in the item's table, and a failed one leaves the item's
// records as they were.
TEST_F(FieldValues, ARenderingSucceedsOnlyWithTheDocumentsFacesMerged) {
  const CdStream body = Around({BeginRecord(0xFF8A), FieldRecordOf(FieldSpec{}), FieldExtension(0, 0), EndRecord(0xFF8A)});
  const std::vector<ItemSpec> form = {CompositeItem("Body", body),
                                      {"$Fonts", plat::TYPE_COMPOSITE, 0, FontFaceTable{{5, "Form Face"}}.Record()}};
  // Both tables use ID 5 for different faces, so the document's face cannot keep its number in the
  // item's table; the check below expects it under 6.
  const std::vector<ItemSpec> document = {
      TextItem("Title", "abc"), {"$Fonts", plat::TYPE_COMPOSITE, 0, FontFaceTable{{5, "Document Face"}}.Record()}};
  // One complete trial. It sets up the form and a new document each time, so a failed trial leaves
  // nothing for the next. With count set it counts allocations and fails none; otherwise the given
  // number succeed before one fails. It returns the rendering's status and the allocations seen.
  const auto run = [&](uint64_t successes, bool count) {
    UseItems(form);
    plat::NOTEHANDLE note = 0;
    CheckStatus(plat::NoteOpen(db_.handle(), db_.AddDocument(document), 0, &note), "open document");
    session_.Globals->lookup_note = note;
    // Taken before the hook is set, so the allocations of this snapshot are neither counted nor
    // made to fail.
    const std::vector<Bytes> before = StoredRecords();
    if (count) plat::CountAllocations();
    else plat::ArmAllocFailure(successes, plat::AllocFailMode::kFail, 1);
    const uint16_t status = Render();
    // The count is read and the hook disarmed before the checks, because those allocate as well
    // and would otherwise disturb the figure or fail themselves.
    const uint64_t seen = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
    if (status) {
      EXPECT_EQ(StoredRecords(), before);
    } else {
      // A new item connected to the note reads the font table from there, so a face merged only
      // into the session's loaded item would not pass.
      KavelRTItem reread(&session_);
      EXPECT_EQ(reread.ConnectBackend(note_, "Body", 0), 0);
      char name[64] = {};
      EXPECT_EQ(reread.FindFaceByID(6, name), 1u);
      EXPECT_STREQ(name, "Document Face");
    }
    plat::NoteClose(note);
    return std::pair{status, seen};
  };
  // The undisturbed trial has to succeed first; its count sets the range of the loop. With a count
  // of 3, the trials let 0, 1 and 2 allocations through before the failure.
  const auto [status, count] = run(0, true);
  ASSERT_EQ(status, 0);
  int failures = 0;
  for (uint64_t n = 0; n < count; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(count));
    failures += run(n, false).first != 0;
  }
  // A trial may still succeed despite its failed allocation, as long as the face was merged. If no
  // trial failed at all, the hook would not have reached the rendering and the loop would prove
  // nothing.
  EXPECT_GT(failures, 0);
}

TEST_F(FieldValues, CheckBoxChoicesAreMarkedByTheValue) {
  FieldSpec f;
  f.flags = 0x200 | 0x4000;
  f.type = 1281;
  f.name = "Colour";
  // Each choice is a label and, after the bar, the value it stands for. The blanks around the
  // second value are deliberate input: the document's "g" still has to match it.
  f.choices = ChoiceList({"Red|r", "Green | g "});
  UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(f), FieldExtension(0, 0), EndRecord(0xFF8A)}),
          {TextItem("Colour", "g")});
  ASSERT_EQ(Render(), 0);
  const std::vector<Bytes> keywords = OfSignature(StoredRecords(), 0xFF8F);
  ASSERT_EQ(keywords.size(), 1u);
  // The keyword record holds the number of choices at offset 8 and, from offset 12, one character
  // per choice in the order of the list. Here "01" means that Red is off and Green is on.
  EXPECT_EQ(WordAt(keywords[0], 8), 2);
  EXPECT_EQ(std::string(keywords[0].begin() + 12, keywords[0].begin() + 14), "01");
}

// A value of several entries is joined by the field's own separator (a
// semicolon unless the field names another): each entry marks its choice.
TEST_F(FieldValues, EveryEntryOfAListValueMarksItsChoice) {
  struct Case {
    uint16_t delimiters;
    const char* marks;
  } cases[] = {{0, "101"}, {0x1000, "101"}, {0x2000, "101"}, {0x3000, "101"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.delimiters);
    FieldSpec f;
    f.flags = 0x200 | 0x4000;
    f.type = 1281;
    f.name = "Colour";
    f.choices = ChoiceList({"Red|r", "Green|g", "Blue|b"});
    Bytes field = FieldRecordOf(f);
    // Writes the separator bits straight into the built record, as a word at offset 8 with its low
    // byte first: 0x2000 becomes 0x00 and 0x20.
    field[8] = uint8_t(k.delimiters);
    field[9] = uint8_t(k.delimiters >> 8);
    UseForm(Around({BeginRecord(0xFF8A), field, FieldExtension(0, 0), EndRecord(0xFF8A)}),
            {testsupport::TextListItem("Colour", {"r", "b"})});
    ASSERT_EQ(Render(), 0);
    const std::vector<Bytes> keywords = OfSignature(StoredRecords(), 0xFF8F);
    ASSERT_EQ(keywords.size(), 1u);
    // The value holds "r" and "b", the first and third choices. Were the joined text compared as
    // one entry, no choice would match.
    EXPECT_EQ(std::string(keywords[0].begin() + 12, keywords[0].begin() + 15), k.marks);
  }
}

TEST_F(FieldValues, AFramedKeywordFieldRendersInsideAControlFrame) {
  // Radio buttons shown as a control: the extension's top bits ask for the
  // frame, its other style bits go to the keyword record's style word.
  FieldSpec f;
  f.flags = 0x200 | 0x8000;
  f.type = 1281;
  f.name = "Colour";
  f.font = 0x0B000002;
  f.choices = ChoiceList({"Red", "Green"});
  ByteWriter control_body;
  // The record carries 2000 and 500 after six zero bytes. The frame expected below repeats the
  // 2000 and holds 560, which is 60 more than the 500.
  control_body.Zeros(6).U16(2000).U16(500).Zeros(22);
  const Bytes control = testsupport::Record(0xFFF7, control_body.Take());
  UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(f), FieldExtension(0x56000000, 0), control,
                  EndRecord(0xFF8A)}),
          {TextItem("Colour", "Green")});
  ASSERT_EQ(Render(), 0);
  const std::vector<Bytes> records = StoredRecords();
  std::vector<uint16_t> sigs;
  for (const Bytes& r : records) sigs.push_back(SigOf(r));
  // The hotspot from 0xFFAD to 174 wraps the choices, the frame and the control inside one BEGIN
  // and END pair. The usual group for the value follows as a second pair.
  EXPECT_EQ(sigs, (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 221, 0xFFAD, 0xFF8F, 0xFFEA, 0xFFF7, 174, 222, 221,
                                         0xFF85, 0xFF7A, 222, 0xFF85}));
  ASSERT_EQ(sigs.size(), records.size());
  EXPECT_EQ(WordAt(records[3], 4), 0xFFAD);
  ByteWriter hotspot;
  hotspot.U16(28).U32(8).U16(0);
  EXPECT_EQ(records[4], testsupport::Record(0xFFAD, hotspot.Take()));

  const Bytes& keywords = records[5];
  EXPECT_EQ(DwordAt(keywords, 4), 0x0B000002u);
  EXPECT_EQ(WordAt(keywords, 8), 2);
  // The 6 matches the low part of the extension's top byte, 0x56 = 0x50 + 6; the whole word comes
  // to 23.
  EXPECT_EQ(WordAt(keywords, 10), 1 | 16 | 6);
  // These choices have no bar, so the value is compared with the label itself: "Green" marks the
  // second.
  EXPECT_EQ(std::string(keywords.begin() + 12, keywords.begin() + 14), "01");

  ByteWriter frame;
  frame.U16(28).U32(17418).U16(2000).U16(560).U32(0x0A000001).Zeros(8).U32(0x0A000001).U32(0x0A000001);
  frame.Zeros(2).U16(9).U8(255).U8(255).U8(255).U8(0).U16(1).Zeros(18);
  // Whole records are compared here and for the control below, so a change in any field or in the
  // length shows up.
  EXPECT_EQ(records[6], testsupport::Record(0xFFEA, frame.Take()));
  ByteWriter embedded;
  // The control's body is still 32 bytes long, but the 2000 and 500 it came with are not in it;
  // the frame holds the size words instead.
  embedded.Zeros(12).U16(1).Zeros(4).U16(100).Zeros(12);
  EXPECT_EQ(records[7], testsupport::Record(0xFFF7, embedded.Take()));
  // The pair is not symmetrical: its BEGIN names 0xFFAD, the hotspot's start, while its END names
  // 174, the hotspot's end.
  EXPECT_EQ(WordAt(records[9], 4), 174);
  // The value went into the marks: no text is left for the value run.
  EXPECT_EQ(records[11].size(), 8u);
}

TEST_F(FieldValues, ComputedChoicesAreMarkedByTheValue) {
  FieldSpec f;
  f.flags = 0x200 | 0x4000;
  f.type = 1281;
  f.name = "Size";
  // Computed choices are two zero bytes followed by the compiled formula, where the other tests
  // pass a list of texts. The formula gives three entries, and "medium" is the second, hence "010"
  // below.
  f.choices = std::string(2, '\0') + CompiledFormula("\"small\":\"medium\":\"large\"");
  UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(f), FieldExtension(0, 0), EndRecord(0xFF8A)}),
          {TextItem("Size", "medium")});
  ASSERT_EQ(Render(), 0);
  const std::vector<Bytes> keywords = OfSignature(StoredRecords(), 0xFF8F);
  ASSERT_EQ(keywords.size(), 1u);
  EXPECT_EQ(WordAt(keywords[0], 8), 3);
  EXPECT_EQ(std::string(keywords[0].begin() + 12, keywords[0].begin() + 15), "010");
}

TEST_F(FieldValues, ComputedChoicesTooLongForOneRecordFailAndLeaveTheBody) {
  FieldSpec f;
  f.flags = 0x200 | 0x4000;
  f.type = 1281;
  f.name = "Size";
  // Each of the 13 turns doubles the list, so it ends with 2^13 = 8192 entries of ten characters.
  // That makes 81920 characters, more than the 65535 a 16-bit length can express.
  f.choices = std::string(2, '\0') + CompiledFormula("x := \"abcdefghij\"; @For(n := 1; n <= 13; n := n + 1; x := x : x); x");
  UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(f), FieldExtension(0, 0), EndRecord(0xFF8A)}),
          {TextItem("Size", "abcdefghij")});
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_EQ(Render(), kStatusBufferTooSmall);
  EXPECT_EQ(StoredRecords(), before);
}

// The last rendered field's value text is what the request leaves in the
// return area: a plain field's value stays, one that went into choice marks
// or a control is cleared, and a keyword record that cannot be built leaves
// the value with the failure.
TEST_F(FieldValues, TheLastFieldsValueTextIsLeftInTheReturnArea) {
  struct Case {
    const char* what;
    uint16_t flags;
    std::string choices;
    // Goes into the field extension's second value; 0x100000 is what sets the colour control case
    // apart from the plain one.
    uint32_t extension2;
    uint16_t status;
    const char* left;
  };
  const std::string too_many =
      std::string(2, '\0') + CompiledFormula("x := \"abcdefghij\"; @For(n := 1; n <= 13; n := n + 1; x := x : x); x");
  const Case cases[] = {
      {"plain", 0, "", 0, 0, "abcdefghij"},
      {"check boxes", 0x200 | 0x4000, ChoiceList({"abcdefghij", "b"}), 0, 0, ""},
      {"colour control", 0, "", 0x100000, 0, ""},
      {"choices too long", 0x200 | 0x4000, too_many, 0, kStatusBufferTooSmall, "abcdefghij"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FieldSpec f;
    f.flags = k.flags;
    f.name = "Size";
    f.choices = k.choices;
    UseForm(Around({BeginRecord(0xFF8A), FieldRecordOf(f), FieldExtension(0, k.extension2), EndRecord(0xFF8A)}),
            {TextItem("Size", "abcdefghij")});
    EXPECT_EQ(Render(), k.status);
    EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), k.left);
    // ReturnLength does not count the terminator, which must be there even when the length is 0.
    EXPECT_EQ(session_.ReturnArea[session_.ReturnLength], '\0');
    // The field's name is left behind in all the cases, the failing one included.
    EXPECT_EQ(Scratch3(), "Size");
  }
}

TEST_F(FieldValues, RichTextFieldsAndFieldsAfterASectionStay) {
  FieldSpec rich;
  rich.type = 1;
  rich.name = "Body2";
  // Keeps the defaults, under which it is named Title and would take the value "abc". The END
  // naming 0xFFAC ahead of it is what holds the rendering back.
  FieldSpec text;
  const CdStream body = Around({BeginRecord(0xFF8A), FieldRecordOf(rich), FieldExtension(0, 0), EndRecord(0xFF8A),
                                TextRecord("gap"), EndRecord(0xFFAC), BeginRecord(0xFF8A), FieldRecordOf(text),
                                FieldExtension(0, 0), EndRecord(0xFF8A)});
  UseForm(body, {TextItem("Title", "abc")});
  const std::vector<Bytes> before = StoredRecords();
  // Passing over fields is no failure: the request still answers 0.
  ASSERT_EQ(Render(), 0);
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(FieldValues, NotSaveAsMIMEMatchesNamesInAnyCase) {
  FieldSpec mime;
  mime.type = 25;
  mime.name = "Body";
  FieldSpec other = mime;
  other.name = "Other";
  FieldSpec text;
  text.name = "BODY";
  // The three fields cover the two conditions: the first has the name and type 25, the second only
  // the type, the third only the name.
  UseRecords(Around({FieldRecordOf(mime), TextRecord("x"), FieldRecordOf(other), TextRecord("y"), FieldRecordOf(text)}));
  ASSERT_EQ(Set("Everything", kActionSwitchRTFieldToNotSaveAsMIME, "bOdY", 4), 0);
  const std::vector<Bytes> fields = OfSignature(StoredRecords(), 0xFF8A);
  ASSERT_EQ(fields.size(), 3u);
  // The type stands at offset 6. Only the field that meets both conditions goes from 25 to 1; the
  // others keep 25 and 1280.
  EXPECT_EQ(WordAt(fields[0], 6), 1);
  EXPECT_EQ(WordAt(fields[1], 6), 25);
  EXPECT_EQ(WordAt(fields[2], 6), 1280);
}

TEST_F(FieldValues, HTMLEditorSwitchRenamesTheMarkedFieldAndSetsTheEditorUp) {
  FieldSpec marked;
  marked.type = 1;
  marked.name = "Body";
  FieldSpec plain = marked;
  plain.name = "Notes";
  // An extension stands ahead of the field it belongs to here, so 0x10040 marks "Body" and the
  // zero extension leaves "Notes" unmarked.
  UseForm(Around({FieldExtension(0, 0x10040), FieldRecordOf(marked), TextRecord("x"), FieldExtension(0, 0),
                  FieldRecordOf(plain)}),
          {TextListItem("$Fields", {"Body", "Notes"})});
  EXPECT_EQ(Ask("Everything", kActionSwitchRTFieldsToHTMLEditor, 1), 0);
  const std::vector<Bytes> fields = OfSignature(StoredRecords(), 0xFF8A);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_NE(std::string(fields[0].begin(), fields[0].end()).find("Body_EF"), std::string::npos);
  EXPECT_EQ(std::string(fields[1].begin(), fields[1].end()).find("_EF"), std::string::npos);
  // The list grows from two entries to three, so the switch adds an entry and does not just
  // replace one.
  EXPECT_EQ(plat::ItemTextListCount(note_, "$Fields"), 3);
  // The last argument is the name's length without a terminator: 9 here and 12 on the next line.
  EXPECT_TRUE(plat::ItemIsPresent(note_, "$HTMLCode", 9));
  EXPECT_TRUE(plat::ItemIsPresent(note_, "$HTMLHeadTag", 12));
}

TEST_F(FieldValues, HTMLEditorSwitchIsRefusedForANameThatCannotStandInTheScript) {
  // The editor cannot be set up for the name: the switch answers 1028 and
  // leaves the note as it was, the body's fields and "$Fields" alike.
  FieldSpec marked;
  marked.type = 1;
  // The apostrophe is all that sets this name apart from the "Body" accepted in the test above.
  marked.name = "Bo'dy";
  UseForm(Around({FieldExtension(0, 0x10040), FieldRecordOf(marked), TextRecord("x")}),
          {TextListItem("$Fields", {"Bo'dy"})});
  const std::vector<Bytes> before = StoredRecords();
  // Describes the note's items as well as the body's records, so an editor item left behind by the
  // refused switch would be noticed.
  const std::vector<std::string> items = store_test::DescribeItems(note_);
  EXPECT_EQ(Ask("Everything", kActionSwitchRTFieldsToHTMLEditor, 1), kStatusBadArgument);
  EXPECT_EQ(StoredRecords(), before);
  EXPECT_EQ(store_test::DescribeItems(note_), items);
  EXPECT_EQ(plat::ItemTextListCount(note_, "$Fields"), 1);
}

}  // namespace
}  // namespace enginetest
