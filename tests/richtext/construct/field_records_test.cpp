// Field records: the append-field action writes the definition under a
// name unique on the note, registers it, and writes its events.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/item.h"
#include "platform/status.h"
#include "tests/richtext/construct/construct_fixture.h"
#include "richtext/model/action_context.h"

namespace constructtest {
namespace {

// Signatures that Sig returns for the records around a written field. kBegin and kEnd frame it,
// and word 4 of both repeats the signature of the record being framed; kText comes last and
// carries the font that text after the field continues in.
constexpr uint16_t kBegin = 221, kEnd = 222, kText = 0xFF85;

// Append drives the whole append-field path, and the helpers read the outcome from two places
// where the name must agree: the field record in the stored body and the "$Fields" list. The tests
// look up the note's items directly through plat, because a written field also leaves a
// placeholder item under its name, and that item is what makes the name taken for the next field.
class FieldRecords : public ConstructTest {
 protected:
  // The empty braces zero the whole argument struct, so whatever is not set here, such as the
  // description, reaches AppendField as null or zero.
  FieldResult Append(const char* name, const char* properties = "", const char* font = "") {
    FieldArguments field{};
    field.name = name;
    field.properties = properties;
    return AppendField(field, font);
  }
  // Entries come back in list order, so comparing the result also checks the order in which fields
  // were registered. Names are kept within 63 characters, which fits the 80-byte buffer with its
  // terminator.
  std::vector<std::string> FieldsList() {
    std::vector<std::string> names;
    const uint16_t count = plat::ItemTextListCount(note_, "$Fields");
    for (uint16_t i = 0; i < count; ++i) {
      char name[80];
      plat::ItemGetTextListEntry(note_, "$Fields", i, name, sizeof name);
      names.push_back(name);
    }
    return names;
  }
  // The name of the n-th field record of the stored body.
  std::string FieldName(size_t n) {
    // The signature is compared before seen is raised, so other records do not count and n = 0 is
    // the first field record in the body.
    size_t seen = 0;
    for (const Bytes& r : StoredRecords())
      if (Sig(r) == 0xFF8A && seen++ == n) {
        // The name starts behind the 36 fixed bytes and three variable parts, whose lengths are
        // the words at 22, 24 and 28; the word at 30 is its own length. With those three parts
        // empty the name starts at byte 36.
        const size_t at = 36 + Word(r, 22) + Word(r, 24) + Word(r, 28);
        return Text(r, at, Word(r, 30));
      }
    // With n or fewer field records stored the result is empty, so a missing record fails the
    // comparison with the expected name.
    return "";
  }
};

// A plain text field has no control record, so both ends of the frame name the field record,
// 0xFF8A, itself.
TEST_F(FieldRecords, ATextFieldIsFramedAndFollowedByTheDefaultFont) {
  ASSERT_EQ(Append("Total").status, 0);
  const std::vector<Bytes> added = Added();
  EXPECT_EQ(Signatures(added), (std::vector<uint16_t>{kBegin, 0xFFFE, 0xFFB0, 0xFF8A, kEnd, kText}));
  EXPECT_EQ(Word(added[0], 4), 0xFF8A);
  EXPECT_EQ(Word(added[4], 4), 0xFF8A);
  // The dword at 18 of the field record is its font. Without a font specification it has to equal
  // the font at byte 4 of the backend's text template, so the field looks like the text around it.
  EXPECT_EQ(Dword(added[3], 18), Dword(Bytes(item_->Backend->TextTemplate, item_->Backend->TextTemplate + 8), 4));
  EXPECT_EQ(added[5].size(), 8u);
  EXPECT_EQ(FieldsList(), (std::vector<std::string>{"Total"}));
  // Registration leaves an item with the field's name and the placeholder flag on the note,
  // besides the "$Fields" entry.
  plat::ItemRef placeholder{};
  ASSERT_EQ(plat::ItemFind(note_, "Total", 5, &placeholder), 0);
  EXPECT_EQ(placeholder.flags & plat::ITEM_PLACEHOLDER, plat::ITEM_PLACEHOLDER);
  EXPECT_EQ(item_->Modified, 1);
}

// Asking for a native style adds a control record, 0xFFF7, in front of the field's records. Both
// frame ends must then name that signature instead of 0xFF8A, and the HTML attributes, 0xFF7A,
// stand inside the frame after the field.
TEST_F(FieldRecords, AControlFieldIsFramedByTheControl) {
  ASSERT_EQ(Append("Pick", "OSStyle=Native FieldHTMLClass=odd").status, 0);
  const std::vector<Bytes> added = Added();
  EXPECT_EQ(Signatures(added),
            (std::vector<uint16_t>{kBegin, 0xFFF7, 0xFFFE, 0xFFB0, 0xFF8A, 0xFF7A, kEnd, kText}));
  EXPECT_EQ(Word(added[0], 4), 0xFFF7);
  EXPECT_EQ(Word(added[6], 4), 0xFFF7);
  // Odd lengths are raised to even in the record's own word.
  EXPECT_EQ(Word(added[4], 2), 36 + 4);
  // The class "odd" has 3 bytes: 26 + 3 = 29, stored as 30. The field record with the 4 bytes of
  // "Pick" is even already at 40.
  EXPECT_EQ(Word(added[5], 2), 26 + 4);
}

// The first free number is appended to a taken name. "Total" is an item from the start, so the
// first field becomes "Total1"; that field's own item then takes "Total1", and the second becomes
// "Total2". A name that already ends in a digit gets an underscore first, so "Line2" gives
// "Line2_1" and not "Line21".
TEST_F(FieldRecords, TakenNamesAreNumbered) {
  UseBody({"Body text"}, {testsupport::TextItem("Total", "5"), testsupport::TextItem("Line2", "x")});
  ASSERT_EQ(Append("Total").status, 0);
  EXPECT_EQ(FieldName(0), "Total1");
  ASSERT_EQ(Append("Total").status, 0);
  EXPECT_EQ(FieldName(1), "Total2");
  ASSERT_EQ(Append("Line2").status, 0);
  EXPECT_EQ(FieldName(2), "Line2_1");
  EXPECT_EQ(FieldsList(), (std::vector<std::string>{"Total1", "Total2", "Line2_1"}));
  // The name's length in the record follows the new name.
  const std::vector<Bytes> stored = StoredRecords();
  const Bytes* field = First(stored, 0xFF8A);
  ASSERT_NE(field, nullptr);
  // "Total1" has 6 characters where "Total" had 5. A stale length would shift the reading of every
  // part stored behind the name.
  EXPECT_EQ(Word(*field, 30), 6);
}

// Records longer than a field block holds at first, of odd and even
// lengths up to nearly the longest a record may be (an attribute up to the
// longest value a property string gives), are written whole; a
// taken name renames the largest of them in place.
TEST_F(FieldRecords, LongRecordsAreWrittenWholeUnderANumberedName) {
  struct Case {
    size_t description;
    size_t attribute;
  };
  for (const Case& c : {Case{255, 0}, Case{4001, 300}, Case{20000, 4000}, Case{64300, 0}}) {
    SCOPED_TRACE(c.description);
    UseBody({"Body text"}, {testsupport::TextItem("Total", "5")});
    std::string description(c.description, 'd');
    // A different last character makes a description that was cut short or moved by a byte fail
    // the comparison, which a run of equal letters could hide.
    description.back() = 'e';
    // The added "z" marks the end in the same way and makes the length odd: 300 gives 301 bytes,
    // 4000 gives 4001.
    const std::string attribute = std::string(c.attribute, 'c') + "z";
    const std::string properties = c.attribute ? "FieldHTMLClass='" + attribute + "'" : "";
    FieldArguments field{};
    field.name = "Total";
    field.description = description.c_str();
    field.properties = properties.c_str();
    ASSERT_EQ(AppendField(field).status, 0);
    EXPECT_EQ(FieldName(0), "Total1");
    const std::vector<Bytes> stored = StoredRecords();
    const Bytes* record = First(stored, 0xFF8A);
    ASSERT_NE(record, nullptr);
    // The description follows the name, so its offset depends on the new name's length: with
    // nothing stored before the name, 36 + 6 = 42 for "Total1". Renaming in place has to move the
    // whole description by one byte.
    const size_t at = 36 + Word(*record, 22) + Word(*record, 24) + Word(*record, 28) + Word(*record, 30);
    EXPECT_EQ(Word(*record, 32), c.description);
    EXPECT_EQ(Text(*record, at, description.size()), description);
    // An odd total is raised to even: 42 + 255 = 297 gives a record of 298 bytes, while 42 + 4001
    // = 4043 gives 4044.
    EXPECT_EQ(record->size(), (at + description.size() + 1) / 2 * 2);
    if (!c.attribute) continue;
    const Bytes* attributes = First(stored, 0xFF7A);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(Text(*attributes, 26, attribute.size()), attribute);
  }
}

// The mode is an argument of AppendFieldRecords, so the steps are done by hand here: allocate the
// blocks, build the definition into the chunk, set up a writer, write, and free the blocks. Each
// pass allocates and frees its own blocks. In both modes the record must keep "Total", although an
// item of that name exists.
TEST_F(FieldRecords, RawKeepsATakenNameAndModifyTouchesNothing) {
  UseBody({"Body text"}, {testsupport::TextItem("Total", "5")});
  for (const char* mode : {"Raw", "Modify"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(AllocateFieldBlocks(chunk_), 0);
    FieldArguments field{};
    field.name = "Total";
    field.type = "Text";
    field.kind = "Editable";
    field.description = "";
    ASSERT_EQ(BuildFieldDefinition(item_.get(), field, chunk_), 0);
    rtaction_info context{};
    context.session = &session_;
    context.chunk = chunk_;
    ASSERT_EQ(InitRecordWriter(&context.writer, &session_, item_.get()), 0);
    EXPECT_EQ(AppendFieldRecords("Total", nullptr, 0, mode, &context), 0);
    FreeFieldBlocks(chunk_);
    const std::vector<Bytes> written = enginetest::RecordBytes(item_->Backend->OutputRecords);
    const Bytes* record = First(written, 0xFF8A);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Text(*record, 36, 5), "Total");
    EXPECT_EQ(Signatures(written).front(), 0xFFFE) << "no frame without the switch";
  }
  // Two passes ran, yet there is one entry: one of the modes registers the field and the other
  // leaves the list alone.
  EXPECT_EQ(FieldsList(), (std::vector<std::string>{"Total"}));
  plat::ItemRef item{};
  ASSERT_EQ(plat::ItemFind(note_, "Total", 5, &item), 0);
  // The search goes on past the text item that UseBody made. The next "Total" must be the
  // placeholder, and a further search must find nothing, so the two passes together added exactly
  // one item.
  ASSERT_EQ(plat::ItemFindNext(note_, item.item, "Total", 5, &item), 0);
  EXPECT_EQ(item.flags & plat::ITEM_PLACEHOLDER, plat::ITEM_PLACEHOLDER);
  EXPECT_NE(plat::ItemFindNext(note_, item.item, "Total", 5, &item), 0);
}

// "Busy" and its numbered forms 1 to 9999 are all items of the note, so no candidate is left. The
// refusal has to come before anything is stored: the body equals the snapshot taken earlier and
// "$Fields" was not created.
TEST_F(FieldRecords, AllNumberedNamesTakenIsRefused) {
  std::vector<testsupport::ItemSpec> items{testsupport::TextItem("Busy", "")};
  for (int i = 1; i <= 9999; ++i) items.push_back(testsupport::TextItem("Busy" + std::to_string(i), ""));
  UseBody({"Body text"}, items);
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_EQ(Append("Busy").status, plat::ERR_EXISTS);
  EXPECT_EQ(StoredRecords(), before);
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$Fields", 7));
}

// Numbering must not lengthen a name beyond 63 characters, so the base gives way to the digit: 63
// letters become 62 letters and "1". A name of 70 characters that is not taken is cut to its first
// 63.
TEST_F(FieldRecords, LongNamesKeepWithin63Characters) {
  const std::string name(63, 'n');
  UseBody({"Body text"}, {testsupport::TextItem(name, "")});
  ASSERT_EQ(Append(name.c_str()).status, 0);
  EXPECT_EQ(FieldName(0), std::string(62, 'n') + "1");
  const std::string longer(70, 'x');
  ASSERT_EQ(Append(longer.c_str()).status, 0);
  EXPECT_EQ(FieldName(1), std::string(63, 'x'));
  EXPECT_EQ(FieldsList(), (std::vector<std::string>{std::string(62, 'n') + "1", std::string(63, 'x')}));
  // A cut ends between two characters.
  const std::string wide = plat::Utf8ToLmbcs("\xE6\x97\xA5");
  // The character takes 3 bytes here, so the name has 62 + 3 = 65. A plain cut at 63 would keep
  // one byte of it; the whole character has to go, which leaves 62.
  ASSERT_EQ(wide.size(), 3u);
  const std::string cut = std::string(62, 'y') + wide;
  ASSERT_EQ(Append(cut.c_str()).status, 0);
  EXPECT_EQ(FieldName(2), std::string(62, 'y'));
}

// A slot reads language, event and script, separated by colons; the language and event match in
// either case, and the script may be missing. Each slot gives an event record and a part with the
// script, placed between the field record and its HTML attributes. The ID property is set so that
// this order can be checked.
TEST_F(FieldRecords, JavaScriptEventsFollowTheField) {
  // action_length counts the script and its terminator, and data_length is that raised to even.
  // "abcde" gives 6 and 6, "abcdef" gives 7 and 8, and an empty script gives 1 and 2.
  const struct {
    const char* slot;
    uint16_t type;
    uint32_t action_length;
    uint16_t data_length;
    const char* script;
  } cases[] = {
      {"Javascript:OnKeyDown:abcde", 9, 6, 6, "abcde"},
      {"JAVASCRIPT:onfocus:abcdef", 11, 7, 8, "abcdef"},
      {"Javascript:OnSelect", 21, 1, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    UseBody({"Body text"});
    SetSlots({c.slot}, 1);
    ASSERT_EQ(Append("F", "FieldHTMLID=x").status, 0);
    const std::vector<Bytes> added = From(Added(), 0xFF8A);
    ASSERT_EQ(Signatures(added), (std::vector<uint16_t>{0xFF8A, 0xFFF9, 0xFFDC, 0xFF7A, kEnd, kText}));
    const Bytes& event = added[1];
    // The event record stays at its 32 fixed bytes whatever the script's length, as the script is
    // held in the part that follows.
    EXPECT_EQ(event.size(), 32u);
    EXPECT_EQ(Word(event, 8), c.type);
    EXPECT_EQ(Word(event, 10), 4);
    EXPECT_EQ(Dword(event, 12), c.action_length);
    const Bytes& part = added[2];
    // Word 4 of a part names the signature of the record it belongs to, here the event's.
    EXPECT_EQ(Word(part, 4), 0xFFF9);
    EXPECT_EQ(Word(part, 6), c.data_length);
    EXPECT_EQ(Word(part, 8), 16000);
    EXPECT_EQ(part.size(), 18u + c.data_length);
    EXPECT_EQ(Text(part, 18, std::strlen(c.script)), c.script);
    // The terminator is stored with the script and is already counted in the event's length.
    EXPECT_EQ(part[18 + std::strlen(c.script)], 0);
  }
}

// A part holds at most 16000 bytes. The 40000 letters and the terminator make 40001, so two full
// parts leave 8001, which is raised to 8002. The event record keeps the exact 40001, which tells a
// reader where the script ends inside the last part.
TEST_F(FieldRecords, LongScriptsAreSplitIntoParts) {
  const std::string slot = "Javascript:OnClick:" + std::string(40000, 's');
  SetSlots({slot.c_str()}, 1);
  ASSERT_EQ(Append("F").status, 0);
  const std::vector<Bytes> added = Added();
  std::vector<uint16_t> sizes;
  for (const Bytes& r : added)
    if (Sig(r) == 0xFFDC) sizes.push_back(Word(r, 6));
  EXPECT_EQ(sizes, (std::vector<uint16_t>{16000, 16000, 8002}));
  EXPECT_EQ(Dword(*First(added, 0xFFF9), 12), 40001u);
}

// An event name that is not known refuses the whole field, not just the event. Body, "$Fields" and
// the field's item must all be as before, so nothing may be left behind by the time the name is
// found to be bad.
TEST_F(FieldRecords, AnUnknownEventNameRefusesTheField) {
  const std::vector<Bytes> before = StoredRecords();
  SetSlots({"Javascript:OnWhatever:x"}, 1);
  EXPECT_EQ(Append("F").status, kStatusBadInput);
  EXPECT_EQ(StoredRecords(), before);
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$Fields", 7));
  EXPECT_FALSE(plat::ItemIsPresent(note_, "F", 1));
}

// Events in this language are not written as event records: they are joined into one text item
// named "$$" and the field's name. Of the two slots just the JavaScript one gives a record, with
// type 11 for OnFocus. The "$Note_O" item already on the note has to be gone afterwards.
TEST_F(FieldRecords, VezuzScriptEventsBecomeANoteItem) {
  EXPECT_EQ(plat::ItemAppend(note_, 0, "$Note_O", 7, plat::TYPE_TEXT, "old", 3), 0);
  SetSlots({"VezuzScript:Exiting:Print \"bye\"", "Javascript:OnFocus:go()"}, 2);
  ASSERT_EQ(Append("Note").status, 0);
  const std::vector<Bytes> added = Added();
  EXPECT_EQ(Count(added, 0xFFF9), 1u);
  EXPECT_EQ(Word(*First(added, 0xFFF9), 8), 11);
  EXPECT_FALSE(plat::ItemIsPresent(note_, "$Note_O", 7));
  char text[2048];
  plat::ItemGetText(note_, "$$Note", text, sizeof text);
  // The text is compared whole, since section order, line ends and the missing final line break
  // all count. A bare statement such as Print "bye" is wrapped in a Sub named after its event, and
  // BindEvents gets one On Event line for it; the JavaScript slot leaves no trace here.
  EXPECT_STREQ(text,
               "'++VezuzScript Development Environment:2:5:(Options):0:66\n"
               "\n"
               "'++VezuzScript Development Environment:2:5:(Forward):0:1\n"
               "Declare Sub Entering(Source As Field)\n"
               "\n"
               "'++VezuzScript Development Environment:2:5:(Declarations):0:2\n"
               "\n"
               "'++VezuzScript Development Environment:2:2:BindEvents:1:129\n"
               "Private Sub BindEvents(Byval Objectname_ As String)\n"
               "  Static Source As FIELD\n"
               "  Set Source = Bind(Objectname_)\n"
               "  On Event Exiting From Source Call Exiting\n"
               "End Sub\n"
               "\n"
               "'++VezuzScript Development Environment:2:2:Exiting:1:12\n"
               "Sub Exiting(Source As Field)\n"
               "Print \"bye\"\n"
               "End Sub");
  plat::ItemRef ref{};
  ASSERT_EQ(plat::ItemFind(note_, "$$Note", 6, &ref), 0);
  EXPECT_EQ(ref.type, plat::TYPE_TEXT);
  // The sign flag is checked on its own because the text comparison cannot show it.
  EXPECT_EQ(ref.flags & plat::ITEM_SIGN, plat::ITEM_SIGN);
}

// A script that brings its own Sub line, here in lower case and with its own parameter name, must
// not be wrapped a second time. It follows its section header unchanged, and BindEvents still
// binds the event.
TEST_F(FieldRecords, AScriptWithItsOwnSubIsKept) {
  SetSlots({"VezuzScript:Entering:sub entering(s As Field)\nEnd Sub"}, 1);
  ASSERT_EQ(Append("E").status, 0);
  char text[2048];
  plat::ItemGetText(note_, "$$E", text, sizeof text);
  const std::string script = text;
  // End Sub directly after the Entering line shows that no other event was bound.
  EXPECT_NE(script.find("  On Event Entering From Source Call Entering\nEnd Sub"), std::string::npos);
  EXPECT_EQ(script.find("Call Exiting"), std::string::npos);
  EXPECT_NE(script.find(":2:2:Entering:1:12\nsub entering(s As Field)\nEnd Sub"), std::string::npos);
  EXPECT_EQ(script.find("Sub Entering(Source As Field)\nsub"), std::string::npos);
}

// The font dword is read byte by byte: the lowest is the face, the next the attributes with bold
// as 1, and the highest the size, 14.
TEST_F(FieldRecords, TheFontSpecificationSetsTheFieldsFont) {
  ASSERT_EQ(Append("A", "", "Bold 14pt").status, 0);
  const std::vector<Bytes> added = Added();
  const uint32_t font = Dword(*First(added, 0xFF8A), 18);
  EXPECT_EQ(font & 0xFF, 1u);
  EXPECT_EQ((font >> 8) & 0xFF, 1u);
  EXPECT_EQ(font >> 24, 14u);
}


// Fields written while a name scope of the note is open (as a copy writes
// them) get the names, "$Fields" entries and items that fields written one
// by one get, whatever else changes the note's items between them.
struct ScopeStep {
  // kField appends a field. The two kOther kinds and kFieldsBecomeText change items through plat
  // directly, behind the back of an open scope, and kNextScope finishes the scope and opens
  // another. Its name is not used, so the cases give an empty one.
  enum Kind { kField, kOtherAdds, kOtherRemoves, kFieldsBecomeText, kNextScope } kind;
  const char* name;
};

struct ScopeCase {
  // Becomes part of the generated test's name, so it has to be unique and free of spaces and
  // punctuation.
  const char* label;
  std::vector<ScopeStep> steps;
};

class FieldNameScopes : public FieldRecords, public ::testing::WithParamInterface<ScopeCase> {
 protected:
  struct Outcome {
    std::vector<std::string> field_names;
    std::vector<std::string> fields_list;
    std::vector<std::string> items;  // name and flags, in the note's order
    bool operator==(const Outcome&) const = default;
  };

  // Runs the case's steps on a fresh body with the same two starting items, with or without a
  // scope, so that the two outcomes can differ just by the scope's effect.
  Outcome Run(bool scoped) {
    UseBody({"Body text"}, {testsupport::TextItem("Total", "5"), testsupport::TextItem("Line2", "x")});
    auto scope = scoped ? std::make_unique<FieldNameScope>(note_) : nullptr;
    Outcome outcome;
    size_t fields = 0;
    for (const ScopeStep& step : GetParam().steps) {
      const uint16_t length = uint16_t(std::strlen(step.name));
      switch (step.kind) {
        case ScopeStep::kField:
          EXPECT_EQ(Append(step.name).status, 0);
          // fields counts the field records written so far, so this reads back the name of the one
          // just appended.
          outcome.field_names.push_back(FieldName(fields++));
          break;
        case ScopeStep::kOtherAdds:
          EXPECT_EQ(plat::ItemAppend(note_, 0, step.name, length, plat::TYPE_TEXT, "v", 1), 0);
          break;
        case ScopeStep::kOtherRemoves:
          EXPECT_EQ(plat::ItemDelete(note_, step.name, length), 0);
          break;
        case ScopeStep::kFieldsBecomeText:
          EXPECT_EQ(plat::ItemSetText(note_, "$Fields", step.name, length), 0);
          break;
        case ScopeStep::kNextScope:
          if (scope) {
            // Finish is called by hand so that its status can be checked, and before the next
            // scope is made, so that the entries still held are on the note when that scope
            // begins.
            EXPECT_EQ(scope->Finish(), 0);
            scope = std::make_unique<FieldNameScope>(note_);
          }
          break;
      }
    }
    // Has to come before the lists are read: an open scope still holds back "$Fields" entries.
    if (scope) {
      EXPECT_EQ(scope->Finish(), 0);
    }
    outcome.fields_list = FieldsList();
    EXPECT_EQ(plat::ItemScan(
        note_,
        [](void* ctx, const char* name, uint16_t length, const plat::ItemRef& item) -> plat::STATUS {
          // The name comes with a length, which is used instead of looking for a terminator. The
          // flags are added so that a placeholder and a text item of the same name compare as
          // different.
          static_cast<std::vector<std::string>*>(ctx)->push_back(std::string(name, length) + "/" +
                                                                  std::to_string(item.flags));
          return 0;
        },
        &outcome.items), 0);
    return outcome;
  }
};

// Writing without a scope is the reference, so no expected names are spelled out. The lists are
// compared one at a time, so that a failure shows which of them differs.
TEST_P(FieldNameScopes, WriteWhatFieldsWrittenOneByOneWrite) {
  const Outcome alone = Run(false);
  const Outcome scoped = Run(true);
  EXPECT_EQ(scoped.field_names, alone.field_names);
  EXPECT_EQ(scoped.fields_list, alone.fields_list);
  EXPECT_EQ(scoped.items, alone.items);
}

using S = ScopeStep;
// Names that a scope remembers can go stale. After "Total" became "Total1", others add "total2",
// in another case, and "Total3", which the next "Total" must step over; in the next case the item
// "Total" is removed, which frees that name. The last two cases replace "$Fields" by plain text,
// before the first field or between two scopes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldNameScopes,
    ::testing::Values(
        ScopeCase{"ANameUsedTwice", {{S::kField, "Total"}, {S::kField, "Total"}, {S::kField, "Line2"}}},
        ScopeCase{"FreeNamesAndTakenOnes", {{S::kField, "New"}, {S::kField, "New"}, {S::kField, "new"}}},
        ScopeCase{"ItemsAddedByOthers",
                  {{S::kField, "Total"}, {S::kOtherAdds, "total2"}, {S::kOtherAdds, "Total3"}, {S::kField, "Total"}}},
        ScopeCase{"ItemsRemovedByOthers", {{S::kField, "Total"}, {S::kOtherRemoves, "Total"}, {S::kField, "Total"}}},
        ScopeCase{"FieldsListTurnedToTextBetweenCopies",
                  {{S::kField, "A"}, {S::kNextScope, ""}, {S::kFieldsBecomeText, "X"}, {S::kField, "B"},
                   {S::kField, "A"}}},
        ScopeCase{"FieldsListTextBeforeTheFirstField", {{S::kFieldsBecomeText, "X"}, {S::kField, "A"}, {S::kField, "B"}}}),
    [](const ::testing::TestParamInfo<ScopeCase>& info) { return std::string(info.param.label); });

// The inner block ends the scope without a call to Finish, so its destructor must write what is
// held. The second "A" still becomes "A1" while entries are held back, so the choice of a name
// cannot rest on "$Fields" alone.
TEST_F(FieldRecords, AScopeHoldsFieldsEntriesUntilItFinishes) {
  {
    FieldNameScope scope(note_);
    ASSERT_EQ(Append("A").status, 0);
    ASSERT_EQ(Append("B").status, 0);
    ASSERT_EQ(Append("A").status, 0);
    EXPECT_EQ(FieldsList(), (std::vector<std::string>{"A"})) << "only the first entry is written at once";
  }
  EXPECT_EQ(FieldsList(), (std::vector<std::string>{"A", "B", "A1"}));
}

}  // namespace
}  // namespace constructtest
