// Form utilities of the item: flattening subforms, removing a stored form,
// the browser editor's events and head formula, and rendering a document
// through its form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "format/statuses.h"
#include "platform/database.h"
#include "platform/formula.h"
#include "render/option_flags.h"
#include "copy/stored_form.h"
#include "richtext/construct/colour_spec.h"
#include "tests/platform/form_records.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/stored_records.h"

namespace {

using itemtest::ItemTest;
using testsupport::CdStream;
using testsupport::ItemSpec;
using testsupport::CompositeItem;
using testsupport::TextItem;
using testsupport::TextListItem;

// The text of every text record of the note's items of that name.
std::string TextOf(plat::NOTEHANDLE note, const std::string& name) {
  // Texts are joined with nothing between them, not even at paragraph ends. Expected strings
  // therefore rely on the spaces inside the records, as in "Top content Middle ".
  std::string text;
  for (const testsupport::StoredRecord& r : testsupport::SplitRecords(testsupport::StoredRecords(note, name)))
    text += r.Text();
  return text;
}

CdStream Paragraphs(const std::vector<std::string>& texts) { return CdStream::TextParagraphs(texts); }

class Forms : public ItemTest {
 protected:
  // Connects a new item to a note and checks the status on the way. Pass 0 for `create` when the
  // named item is already in the note.
  std::unique_ptr<KavelRTItem> Connected(plat::NOTEHANDLE note, const char* name, int create = 1) {
    auto item = std::make_unique<KavelRTItem>(&session_);
    EXPECT_EQ(item->ConnectBackend(note, name, create), 0);
    EXPECT_TRUE(item->IsConnected);
    return item;
  }
  // Looks only at the name, not at type or value, so an item that is present but empty still
  // counts as there.
  bool Has(plat::NOTEHANDLE note, const char* name) {
    return plat::ItemIsPresent(note, name, uint16_t(std::strlen(name)));
  }
};

// ---- FormulaTrue

TEST(FormulaTrueMask, WordsGiveTheirBits) {
  struct Case {
    const char* value;
    uint32_t mask;
  };
  // Words are taken without regard to case and may be separated by commas or spaces. Each non-null
  // value here has bit 0x01 set, and "none" gives just that bit, while a null pointer gives 0.
  for (const Case& k : {Case{nullptr, 0}, Case{"all", 0xBF}, Case{"ALL", 0xBF}, Case{"none", 0x01},
                        Case{"edit", 0x31}, Case{"new,save", 0x23}, Case{"Load Computed", 0x0D},
                        Case{"mail this", 0x91}}) {
    SCOPED_TRACE(k.value ? k.value : "(none)");
    EXPECT_EQ(genopt::FormulaTrueMask(k.value), k.mask);
  }
}

// ---- the alternate editor

TEST_F(Forms, AlternateEditorWritesTheEventsAndTheHeadFormula) {
  plat::NOTEHANDLE form = OpenNewNote({TextItem("$TITLE", "Memo")});
  auto item = Connected(form, "$Body");
  // The 4 is the length of "Body". A null toolbar name selects the default set, which the head
  // formula is checked for below.
  ASSERT_EQ(item->SetupAlternateEditor("CKeditor", "Body", 4, nullptr), 0);
  const std::vector<testsupport::Bytes> code = testsupport::StoredValues(form, "$HTMLCode");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(code[0].size(), 174u);
  const std::vector<testsupport::StoredRecord> records =
      testsupport::SplitRecords(testsupport::Bytes(code[0].begin() + 2, code[0].end()));
  std::vector<uint16_t> signatures;
  for (const auto& r : records) signatures.push_back(r.signature);
  // Each event is a pair of 0xFFF9 and 0xFFDC records, one pair for loading and one for
  // submitting. The two 0xFF5F records close the list.
  EXPECT_EQ(signatures, (std::vector<uint16_t>{0xFFF9, 0xFFDC, 0xFFF9, 0xFFDC, 0xFF5F, 0xFF5F}));
  EXPECT_EQ(std::string(records[1].bytes.begin() + 18, records[1].bytes.end()), "doLoadAlternateEditor() ; ");
  // The script text starts after 18 bytes of the record. "doSubmit() ; " has 13 characters and is
  // followed by a zero to make it even, whereas the load script above has 26 and needs none.
  EXPECT_EQ(std::string(records[3].bytes.begin() + 18, records[3].bytes.end()), std::string("doSubmit() ; \0", 14));
  char head[kReturnAreaSize];
  ASSERT_GT(item->GetFormulaItem("$HTMLHeadTag", head), 0);
  EXPECT_NE(std::strstr(head, "CKeditor( 'Body' )"), nullptr) << head;
  EXPECT_NE(std::strstr(head, "ToolbarSet  = 'RavelmontDefault'"), nullptr) << head;
  // A second set-up replaces the events rather than adding to them.
  ASSERT_EQ(item->SetupAlternateEditor("CKeditor", "Body", 4, "Basic"), 0);
  EXPECT_EQ(testsupport::StoredValues(form, "$HTMLCode").size(), 1u);
}

// A length that runs past the name's terminator takes the name up to it.
TEST_F(Forms, AlternateEditorTakesTheNameUpToItsTerminator) {
  plat::NOTEHANDLE form = OpenNewNote({TextItem("$TITLE", "Memo")});
  auto item = Connected(form, "$Body");
  // The length passed is 7: "Body", the terminator and two more bytes. The last is an apostrophe,
  // which the method refuses in a name, so reading beyond the terminator would turn success into a
  // failure.
  const char name[] = "Body\0\x01'";  // after the terminator: bytes the name does not hold
  ASSERT_EQ(item->SetupAlternateEditor("CKeditor", name, uint16_t(sizeof name - 1), nullptr), 0);
  char head[kReturnAreaSize];
  ASSERT_GT(item->GetFormulaItem("$HTMLHeadTag", head), 0);
  EXPECT_NE(std::strstr(head, "CKeditor( 'Body' )"), nullptr) << head;
}

TEST_F(Forms, AlternateEditorRefusesNamesThatWouldLeaveTheScriptText) {
  plat::NOTEHANDLE form = OpenNewNote({TextItem("$TITLE", "Memo")});
  auto item = Connected(form, "$Body");
  struct Case {
    const char* field;
    const char* toolbar;
  };
  // A toolbar set name too long for the head formula: refused before the
  // events are written, so a refused set-up leaves the form as it was.
  const std::string long_toolbar(kReturnAreaSize, 'a');
  // The names end up between quotes in script text, as in CKeditor( 'Body' ). A quote would end
  // that string early and </script> would end the script, so such names are refused, as are an
  // empty field name and an overlong toolbar name.
  for (const Case& k : {Case{"Bo'dy", nullptr}, Case{"Bo\"dy", nullptr}, Case{"Body", "x' ; alert(1) ; '"},
                        Case{"", nullptr}, Case{"Body</script>", nullptr}, Case{"Body", long_toolbar.c_str()}}) {
    SCOPED_TRACE(k.field);
    EXPECT_EQ(item->SetupAlternateEditor("CKeditor", k.field, uint16_t(std::strlen(k.field)), k.toolbar),
              kStatusBadArgument);
  }
  // Checked once after all the refusals: no case may have written either item, not even the events
  // that are stored before the head formula.
  EXPECT_FALSE(Has(form, "$HTMLCode"));
  EXPECT_FALSE(Has(form, "$HTMLHeadTag"));
}

// ---- stored forms

std::vector<ItemSpec> StoredFormDocument() {
  return {TextItem("Form", "Memo"),
          TextItem("Subject", "hello"),
          TextItem("$Subject_O", "x"),
          TextItem("Extra", "kept"),
          TextListItem("$Fields", {"Subject"}),
          TextListItem("$Fields_StoredForm", {"Extra"}),
          CompositeItem("$Body", Paragraphs({"form"})),
          CompositeItem("$Body_StoredSubform1", Paragraphs({"one"})),
          CompositeItem("$Body_StoredSubform3", Paragraphs({"three"})),
          TextItem("$Info", "i"),
          TextItem("$Info_StoredForm", "i"),
          TextItem("$Comment_StoredForm", "c"),
          TextItem("$HTMLCode_StoredSubform1", "h"),
          TextItem("$HTMLCode", "kept base"),
          TextItem("$TITLE", "Memo"),
          TextItem("$Flags", ""),
          TextItem("$StoredFormCRC", "1")};
}

TEST_F(Forms, UnstoreFormRemovesTheStoredFormButKeepsTheFields) {
  plat::NOTEHANDLE doc = OpenNewNote(StoredFormDocument());
  auto item = Connected(doc, "Body");
  // With no options the fields survive, both those listed in "$Fields" and the one in
  // "$Fields_StoredForm". The list items that name them go away with the form.
  EXPECT_EQ(item->UnstoreForm(""), 0);
  for (const char* gone : {"$Body", "$Body_StoredSubform1", "$Info", "$Info_StoredForm", "$Comment_StoredForm",
                           "$HTMLCode_StoredSubform1", "$TITLE", "$Flags", "$Fields", "$StoredFormCRC"})
    EXPECT_FALSE(Has(doc, gone)) << gone;
  // "$HTMLCode" stays although its "_StoredSubform1" companion is removed, unlike "$Body" and
  // "$Info", whose plain items go as well.
  for (const char* kept : {"Form", "Subject", "$Subject_O", "Extra", "$HTMLCode", "$Body_StoredSubform3"})
    EXPECT_TRUE(Has(doc, kept)) << kept << " (the numbered series stops at the first gap)";
}

TEST_F(Forms, UnstoreFormWithRemoveFieldsRemovesTheListedFieldsAndWritesAMissingForm) {
  std::vector<ItemSpec> items = StoredFormDocument();
  items.erase(items.begin());  // no "Form"
  plat::NOTEHANDLE doc = OpenNewNote(items);
  // "Subject" is found through "$Fields" and "Extra" through "$Fields_StoredForm", and
  // "$Subject_O" goes along with its field. The options are name=value pairs separated by a space.
  EXPECT_EQ(UnstoreFormItems(&session_, doc, "RemoveFields=yes Form=Reply"), 0);
  for (const char* gone : {"Subject", "$Subject_O", "Extra", "$Fields"})
    EXPECT_FALSE(Has(doc, gone)) << gone;
  // The zeroed buffer keeps the comparison well defined if the item is missing, since the call's
  // own result is not looked at.
  char form[32] = {};
  plat::ItemGetText(doc, "Form", form, sizeof form);
  EXPECT_STREQ(form, "Reply");
}

TEST_F(Forms, UnstoreFormItemsClearsFormAndSubformDesignNotes) {
  for (testsupport::DesignKind kind : {testsupport::DesignKind::Form, testsupport::DesignKind::Subform}) {
    const plat::NOTEID id = db_.AddDesignNote(
        kind, "Card", {CompositeItem("$Body", Paragraphs({"card"})), TextItem("$Info", "i"),
                       TextListItem("$Fields", {"Name"}), TextItem("$$ScriptName", "s")});
    plat::NOTEHANDLE note = OpenStored(id);
    // The option value may stand in quotes and be followed by a space. Read literally, quotes
    // included, it would not be the "yes" that makes the method remove the fields.
    EXPECT_EQ(UnstoreFormItems(&session_, note, "RemoveFields='yes' "), 0);
    for (const char* gone : {"$Body", "$Info", "$Fields", "$TITLE", "$Flags", "$$ScriptName"})
      EXPECT_FALSE(Has(note, gone)) << gone;
  }
  // Without a note handle the call is refused, with null options too, so callers need not check
  // for an unopened note first.
  EXPECT_EQ(UnstoreFormItems(&session_, 0, nullptr), kStatusBadInput);
}

// ---- flattening

TEST_F(Forms, FlattenFormInlinesNamedSubformsAndDropsComputedOnes) {
  // The text HEAD occurs only in this subform's body. Finding it in the form afterwards shows that
  // the subform was looked up by name and its content brought in.
  db_.AddDesignNote(testsupport::DesignKind::Subform, "Header", {CompositeItem("$Body", Paragraphs({"HEAD"}))});
  CdStream body = Paragraphs({"before"});
  // With flags 0 the hotspot's data is the plain name of the subform. The text between it and the
  // end record only stands for the subform, and is expected to disappear with the hotspot.
  body.Add(testsupport::HotspotWithData(14, 0, "Header")).Add(testsupport::TextRecord("ref"))
      .Add(testsupport::HotspotEndRecord());
  // Flag 0x10 makes the data a compiled formula instead of a name. The formula would yield the
  // name of an existing subform, so the test can tell dropping the hotspot from evaluating it.
  body.Add(testsupport::HotspotWithData(14, 0x10, testsupport::CompiledFormula("\"Header\"")))
      .Add(testsupport::TextRecord("computed"))
      .Add(testsupport::HotspotEndRecord());
  body.Add(testsupport::TextRecord("after"));
  const plat::NOTEID form_id = db_.AddDesignNote(testsupport::DesignKind::Form, "Memo", {CompositeItem("$Body", body)});
  plat::NOTEHANDLE form = OpenStored(form_id);
  auto item = Connected(form, "$Body", 0);
  EXPECT_EQ(item->FlattenForm(0), 0);
  EXPECT_EQ(item->EvalNoteHandle, item->Handle);
  // FlattenForm works on the connected item. The commit has to come before TextOf, which reads the
  // records stored in the note.
  ASSERT_EQ(item->Commit(), 0);
  const std::string text = TextOf(form, "$Body");
  EXPECT_NE(text.find("HEAD"), std::string::npos) << text;
  EXPECT_EQ(text.find("ref"), std::string::npos) << text;
  EXPECT_EQ(text.find("computed"), std::string::npos) << text;
  // The first and the last occurrence coincide only when HEAD appears once, that is, for the named
  // subform and not for the computed one.
  EXPECT_EQ(text.find("HEAD"), text.rfind("HEAD")) << "the computed subform adds nothing: " << text;
  EXPECT_LT(text.find("before"), text.find("HEAD"));
  EXPECT_LT(text.find("HEAD"), text.find("after"));
}

// ---- rendering a document

std::string RichTextFieldBody() {
  form_test::FieldSpec body{"Body"};
  body.data_type = 0x0001;
  form_test::FieldSpec notes{"Notes"};
  notes.data_type = 0x0001;
  // The paragraph definition comes first because each Paragraph(1) after it refers to definition
  // 1.
  return form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord("Top ") +
         form_test::Paragraph(1) + form_test::FieldRecord(body) + form_test::Paragraph(1) +
         form_test::TextRecord("Middle ") + form_test::Paragraph(1) + form_test::FieldRecord(notes);
}

TEST_F(Forms, RenderNoteReplacesRichTextFieldsByTheDocumentsItems) {
  const plat::NOTEID form_id = form_test::AddForm(db_.handle(), "Card", RichTextFieldBody());
  // Names the form as the database's default, which is what a document with an empty "Form" item
  // is rendered with.
  ASSERT_EQ(plat::DbSetSpecialNoteID(db_.handle(), plat::NOTE_CLASS_DEFAULT | plat::NOTE_CLASS_FORM, form_id), 0);
  // An empty "Form" takes the default form.
  plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", ""), CompositeItem("Body", Paragraphs({"content"})),
                                      TextItem("$Links", "links")});
  plat::NOTEHANDLE target = OpenNewNote({TextItem("Form", "Out")});
  auto item = Connected(target, "Rendered");
  // The cast picks the overload that takes a form handle; a bare 0 could also be read as a null
  // form name. Handle 0 leaves the choice of form to the document.
  EXPECT_EQ(item->RenderNoteBackend(doc, uint32_t(0), "FormulaTrue=all"), 0);
  EXPECT_EQ(item->Status, 0);
  // Formulas are to be evaluated against the document, not against the note that receives the
  // rendering.
  EXPECT_EQ(item->EvalNoteHandle, doc);
  const std::string text = TextOf(target, "Rendered");
  EXPECT_NE(text.find("Top"), std::string::npos) << text;
  EXPECT_NE(text.find("content"), std::string::npos) << text;
  EXPECT_LT(text.find("content"), text.find("Middle")) << text;
  // "Notes" is not in the document: its field stays in the rendered body.
  bool notes_field = false;
  // A field that is replaced gives up its 0xFF8A record, so a remaining one that contains the name
  // "Notes" shows that this field was carried over as a field.
  for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(target, "Rendered")))
    if (r.signature == 0xFF8A && std::string(r.bytes.begin(), r.bytes.end()).find("Notes") != std::string::npos)
      notes_field = true;
  EXPECT_TRUE(notes_field);
  // The target has no "$Links" of its own, so it receives the document's.
  EXPECT_TRUE(Has(target, "$Links"));
}

// The document's form is looked up by its whole name, however long: cut,
// the name would name another form or none.
TEST_F(Forms, RenderNoteFindsAFormOfALongName) {
  // The name has 75 characters, with its first difference from shorter "Card" names far enough
  // along to be lost in a small buffer.
  const std::string name = "Card " + std::string(70, 'x');
  form_test::AddForm(db_.handle(), name.c_str(), RichTextFieldBody());
  plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", name), CompositeItem("Body", Paragraphs({"content"}))});
  plat::NOTEHANDLE target = OpenNewNote({TextItem("Form", "Out")});
  auto item = Connected(target, "Rendered");
  EXPECT_EQ(item->RenderNoteBackend(doc, uint32_t(0), "FormulaTrue=all"), 0);
  const std::string text = TextOf(target, "Rendered");
  EXPECT_NE(text.find("Top"), std::string::npos) << text;
  EXPECT_NE(text.find("content"), std::string::npos) << text;
}

// A document rendered into its own rich text field: the field takes the
// content the item had before the rendering, not the form's body that
// replaced it.
TEST_F(Forms, RenderNoteIntoTheDocumentsOwnFieldKeepsItsContent) {
  form_test::AddForm(db_.handle(), "Card", RichTextFieldBody());
  struct Case {
    const char* item;
    const char* text;
  };
  // "Body" and "body" both name the field's own item, because item names ignore case. "Rendered"
  // is the ordinary case, and all three must give the same text.
  for (const Case& c : {Case{"Body", "Top content Middle "}, Case{"body", "Top content Middle "},
                        Case{"Rendered", "Top content Middle "}}) {
    SCOPED_TRACE(c.item);
    // Each round needs a new document, since the rendering overwrites the very item that supplied
    // the content.
    plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", "Card"), CompositeItem("Body", Paragraphs({"content "}))});
    auto item = Connected(doc, c.item);
    EXPECT_EQ(item->RenderNoteBackend(doc, uint32_t(0), nullptr), 0);
    EXPECT_EQ(TextOf(doc, c.item), c.text);
  }
}

TEST_F(Forms, RenderNoteByNameAndItsFailures) {
  form_test::AddForm(db_.handle(), "Card", RichTextFieldBody());
  plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", "Nowhere"), CompositeItem("Body", Paragraphs({"x"}))});
  plat::NOTEHANDLE target = OpenNewNote({TextItem("Form", "Out"), TextItem("$Links", "own")});
  auto item = Connected(target, "Rendered");
  // With neither a document nor a form there is nothing to render. The returned status gives the
  // cause, while Error holds the broader code for a dependency that failed.
  EXPECT_EQ(item->RenderNoteBackend(uint32_t(0), uint32_t(0), nullptr), kStatusNotFound);
  EXPECT_EQ(item->Error, kStatusDependencyFailed);
  // Naming a form does not make up for the missing document, and this overload reports a bad
  // argument instead of something not found.
  EXPECT_EQ(item->RenderNoteBackend(uint32_t(0), "Card", nullptr), kStatusBadArgument);
  // The document's own form does not exist.
  EXPECT_EQ(item->RenderNoteBackend(doc, uint32_t(0), nullptr), kStatusNotFound);
  EXPECT_EQ(item->Error, kStatusDependencyFailed);
  EXPECT_NE(item->RenderNoteBackend(doc, "No such form", nullptr), 0);
  // A form given by name takes precedence over the document's "Form" item, so the rendering
  // succeeds although "Nowhere" does not exist.
  EXPECT_EQ(item->RenderNoteBackend(doc, "Card", nullptr), 0);
  EXPECT_NE(TextOf(target, "Rendered").find("x"), std::string::npos);
  // A target that has its own links gets none of the document's.
  EXPECT_EQ(testsupport::StoredValues(target, "$Links").size(), 1u);
}

// A keyword field of the form shows, in the rendered copy, its choices with
// the document's own marked, whether the item renders the document or a
// chunk appends it.
TEST_F(Forms, RenderedKeywordFieldListsItsChoicesWithTheDocumentsMarked) {
  const std::vector<std::string> choices{"Red", "Green|g", "Blue"};
  // The layout is a count word, one length word for each choice, then the texts without
  // separators. For lengths 3, 7 and 4 that makes 2 + 6 + 14 = 22 bytes.
  std::string list(2, '\0');
  form_test::Word(&list, 0, uint16_t(choices.size()));
  for (const std::string& c : choices) list += std::string{char(c.size()), '\0'};
  for (const std::string& c : choices) list += c;
  form_test::FieldSpec colour{"Colour"};
  colour.flags = form_test::kEditable | 0x0200 | 0x4000;  // keywords shown as check boxes
  colour.data_type = 0x0501;
  colour.list_delimiters = 0x2000;  // the document's values shown separated by commas
  colour.font_id = 0x0C020003;
  colour.choices = list;
  // As forms store them: the field's extension before the field.
  std::string extension(36, '\0');
  form_test::Word(&extension, 0, 0xFFB0);
  form_test::Word(&extension, 2, 36);
  auto text = [](const testsupport::Bytes& b) { return std::string(b.begin(), b.end()); };
  form_test::AddForm(db_.handle(), "Order",
                     form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord("Pick ") +
                         text(testsupport::BeginRecord(0xFF8A)) + extension + form_test::FieldRecord(colour) +
                         text(testsupport::EndRecord(0xFF8A)));
  using Render = std::function<uint16_t(KavelRTItem*, plat::NOTEHANDLE)>;
  // The item path and the chunk path go through the same checks below, so the two ways of
  // rendering cannot drift apart unnoticed.
  const std::pair<const char*, Render> paths[] = {
      {"item", [](KavelRTItem* item, plat::NOTEHANDLE doc) { return item->RenderNoteBackend(doc, uint32_t(0), nullptr); }},
      {"chunk", [](KavelRTItem* item, plat::NOTEHANDLE doc) {
         std::unique_ptr<KavelRTChunk> chunk(item->DefineChunk("Everything"));
         const uint16_t status = chunk->AppendRenderedNote(doc, nullptr, nullptr);
         // The chunk has a status of its own besides the returned one. Reporting it when the call
         // returns 0 keeps a failure recorded only there from being missed.
         return status ? status : chunk->Status;
       }}};
  for (const auto& [name, render] : paths) {
    SCOPED_TRACE(name);
    // The document stores "g", the part of "Green|g" after the bar, not the text shown to the
    // user. Matching has to go by that alias for Green to be marked.
    plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", "Order"), TextListItem("Colour", {"g", "Blue"})});
    plat::NOTEHANDLE target = OpenNewNote({TextItem("Form", "Out")});
    auto item = Connected(target, "Rendered");
    ASSERT_EQ(render(item.get(), doc), 0);
    std::vector<testsupport::StoredRecord> keywords;
    std::string field_class;
    for (const auto& r : testsupport::SplitRecords(testsupport::StoredRecords(target, "Rendered"))) {
      EXPECT_NE(r.signature, 0xFF8A) << "the field itself gives way to its value";
      if (r.signature == 0xFF8F) keywords.push_back(r);
      // The text after the first 26 bytes of a 0xFF7A record holds the class name that the
      // rendered field gets, which is checked at the end of the loop.
      if (r.signature == 0xFF7A) field_class = std::string(r.bytes.begin() + 26, r.bytes.end());
    }
    ASSERT_EQ(keywords.size(), 1u);
    const std::vector<uint8_t>& k = keywords[0].bytes;
    // With three choices and a 22-byte list the record has 14 + 3 + 22 = 39 bytes.
    ASSERT_EQ(k.size(), 14 + choices.size() + list.size());
    EXPECT_EQ(uint32_t(k[4] | k[5] << 8 | k[6] << 16 | uint32_t(k[7]) << 24), 0x0C020003u);
    EXPECT_EQ(k[8] | k[9] << 8, 3);
    // One character for each choice, in the order of the form: Red is not chosen, Green is chosen
    // through its alias and Blue by its text. The form's list follows unchanged at byte 15.
    EXPECT_EQ(std::string(k.begin() + 12, k.begin() + 15), "011");
    EXPECT_EQ(std::string(k.begin() + 15, k.begin() + 15 + list.size()), list);
    EXPECT_EQ(field_class.substr(0, 18), "domino-fieldColour");
  }
}

// The form's paper colour and background images reach the target note, each
// only where the target has none of its own.
TEST_F(Forms, RenderNoteCarriesTheFormsBackgroundWhereTheTargetHasNone) {
  // Begins with the two-byte item type that StoredValues returns in front of the value. The target
  // item in the last row below holds the same eight bytes without it.
  const testsupport::Bytes own_colour = {1, 0, 210, 8, 1, 0, 9, 9, 9, 0};
  struct Case {
    const char* label;
    uint16_t index;
    bool rgb;
    std::vector<ItemSpec> target_items;
    bool paper_color;           // "$PaperColor" holds the form's index
    testsupport::Bytes paper_ex;  // the stored "$PaperColorEx", empty: none
    const char* background;     // the stored "$Background" text
  } cases[] = {
      {"palette colour and RGB value", 5, true, {}, true, {1, 0, 210, 8, 1, 0, 0x12, 0x34, 0x56, 0}, "form image"},
      {"white paper", 1, false, {}, false, {}, "form image"},
      {"the target's own",
       5,
       true,
       {ItemSpec{"$PaperColorEx", plat::TYPE_COMPOSITE, 0, {210, 8, 1, 0, 9, 9, 9, 0}},
        TextItem("$Background", "own image")},
       true,
       own_colour,
       "own image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    plat::NOTEHANDLE form = OpenStored(form_test::AddForm(db_.handle(), "Card", RichTextFieldBody()));
    // The palette index goes in at both bytes 2 and 12, and the RGB value at byte 14. Rows without
    // an RGB value leave that part zero, and then no "$PaperColorEx" is expected.
    testsupport::Bytes info(24, 0);
    info[2] = uint8_t(c.index);
    info[12] = uint8_t(c.index);
    if (c.rgb) {
      const ColorValue value{kColorRGB, 0x12, 0x34, 0x56, 0};
      std::memcpy(info.data() + 14, &value, sizeof value);
    }
    ASSERT_EQ(plat::ItemAppend(form, 0, "$Info", 5, plat::TYPE_COMPOSITE, info.data(), uint32_t(info.size())), 0);
    ASSERT_EQ(plat::ItemSetText(form, "$Background", "form image", 10), 0);
    plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", "Card"), CompositeItem("Body", Paragraphs({"x"}))});
    std::vector<ItemSpec> target_items = c.target_items;
    target_items.push_back(TextItem("Form", "Out"));
    plat::NOTEHANDLE target = OpenNewNote(target_items);
    auto item = Connected(target, "Rendered");
    EXPECT_EQ(item->RenderNoteBackend(doc, form, nullptr), 0);

    const std::vector<testsupport::Bytes> paper = testsupport::StoredValues(target, "$PaperColor");
    if (c.paper_color) {
      ASSERT_EQ(paper.size(), 1u);
      double number = 0;
      // The stored value is the two-byte type followed by a double, so the size check has to pass
      // before the number is copied out of it.
      ASSERT_EQ(paper[0].size(), 2 + sizeof number);
      std::memcpy(&number, paper[0].data() + 2, sizeof number);
      EXPECT_EQ(number, c.index);
      // StoredValues does not show the item's flags, so the item is looked up again to check that
      // it is a number and marked as summary data.
      plat::ItemRef ref{};
      ASSERT_EQ(plat::ItemFind(target, "$PaperColor", 11, &ref), 0);
      EXPECT_EQ(ref.type, plat::TYPE_NUMBER);
      EXPECT_TRUE(ref.flags & plat::ITEM_SUMMARY);
    } else {
      EXPECT_TRUE(paper.empty());
    }
    const std::vector<testsupport::Bytes> paper_ex = testsupport::StoredValues(target, "$PaperColorEx");
    if (c.paper_ex.empty()) {
      EXPECT_TRUE(paper_ex.empty());
    } else {
      ASSERT_EQ(paper_ex.size(), 1u);
      EXPECT_EQ(paper_ex[0], c.paper_ex);
    }
    char background[32] = {};
    (void)plat::ItemGetText(target, "$Background", background, sizeof background);
    EXPECT_STREQ(background, c.background);
    // A second "$Background" appended behind the first would escape the text comparison above,
    // which reads one value. The count rules that out.
    EXPECT_EQ(testsupport::StoredValues(target, "$Background").size(), 1u);
  }
}

TEST_F(Forms, NativeRenderingThatFailsLeavesABlankItemAndTheStatus) {
  // A body whose record runs past its end does not parse.
  std::string broken = form_test::PabDefinition(1) + form_test::TextRecord("lost");
  // The patch relies on the paragraph definition taking 70 bytes. The text record then starts
  // there with its length in its second word, and 400 points far beyond the end of the body.
  form_test::Word(&broken, 70 + 2, 400);
  const plat::NOTEID form_id = form_test::AddForm(db_.handle(), "Broken", broken);
  plat::NOTEHANDLE form = OpenStored(form_id);
  plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", "Broken")});
  // The target already has content under that name. The failed rendering must not leave "old"
  // standing as if it were the result, so the item is expected to be empty yet still connected.
  plat::NOTEHANDLE target = OpenNewNote({CompositeItem("Rendered", Paragraphs({"old"}))});
  auto item = Connected(target, "Rendered", 0);
  const uint16_t status = item->RenderNoteBackend(doc, form, "NativeRender=Yes");
  EXPECT_NE(status, 0);
  EXPECT_EQ(item->Status, status);
  EXPECT_TRUE(item->IsConnected);
  EXPECT_EQ(TextOf(target, "Rendered"), "");
}

TEST_F(Forms, NativeRenderingPutsTheDocumentsValuesInTheForm) {
  // A field with the default settings, unlike the rich text fields of the tests above. Its value
  // comes from the document's text item of the same name.
  form_test::FieldSpec name{"Name"};
  const plat::NOTEID form_id = form_test::AddForm(
      db_.handle(), "Card", form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::TextRecord("Name: ") +
                                form_test::FieldRecord(name));
  plat::NOTEHANDLE form = OpenStored(form_id);
  plat::NOTEHANDLE doc = OpenNewNote({TextItem("Form", "Card"), TextItem("Name", "Ann")});
  plat::NOTEHANDLE target = OpenNewNote({TextItem("Form", "Out")});
  auto item = Connected(target, "Rendered");
  EXPECT_EQ(item->RenderNoteBackend(doc, form, "NativeRender=Yes"), 0);
  // The whole text is compared, so the value must directly follow the label in the field's place,
  // with nothing left of the field itself.
  EXPECT_EQ(TextOf(target, "Rendered"), "Name: Ann");
}

}  // namespace
