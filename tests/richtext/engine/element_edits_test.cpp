// Element edits through the gateway: HTML attribute values, fields removed
// by name and rewritten, the complex-text and attachment tests, image-map
// areas on graphics, and the file name of an exported graphic.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "richtext/engine/action_structure.h"
#include "format/statuses.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Builds small rich text bodies record by record, runs element actions on them through a chunk and
// checks the records stored afterwards. A body is a CdStream loaded with UseRecords; Send runs an
// action on the part a definition names, and StoredRecords gives back raw bytes, which these
// helpers read. A signature is the full first word when its high byte is 0xFF, otherwise only the
// low byte. Answers that are not records come back in session_, so the tests preset them before
// the call. The export file names are tested without an item.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Reads a little-endian word: bytes 34 12 give 0x1234. The at() calls throw on a record too short
// for the offset, where an index would read past its end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

// The constants are in the form Sig returns, so one-byte signatures such as 221 and 222 stand
// without a high byte and the others keep their 0xFF.
constexpr uint16_t kBegin = 221, kEnd = 222, kField = 0xFF8A, kAttributes = 0xFF7A, kCellAttributes = 0xFF7B;
constexpr uint16_t kPreTable = 0xFFFB, kCell = 164, kMap = 0xFFF4, kArea = 0xFFF5, kGraphic = 153;

size_t CountOf(const std::vector<Bytes>& records, uint16_t signature) {
  size_t n = 0;
  for (const Bytes& r : records) n += Sig(r) == signature;
  return n;
}
// BEGIN and END have the same signature for every kind of group; the word at offset 4 tells which
// element the group belongs to.
bool Names(const Bytes& r, uint16_t marker, uint16_t element) { return Sig(r) == marker && Word(r, 4) == element; }

// A field record (0xFF8A) with its name after the three formulas (empty here).
Bytes NamedField(const std::string& name) {
  // Offsets in body are four less than in the finished record: the name length at 30 is written at
  // 26, and the name starts at 32, which is the 36 the tests read from.
  Bytes body(32, 0);  // 36-byte fixed part less the header
  body[30 - 4] = uint8_t(name.size());
  body.insert(body.end(), name.begin(), name.end());
  return Record(kField, body);
}
CdStream FieldGroup(const std::string& name) {
  return CdStream{BeginRecord(kField), NamedField(name), EndRecord(kField)};
}

class ElementEdits : public EngineTest {
 protected:
  // Takes a chunk and not a definition, so a test can set events or other members on it first.
  // Nothing is cleared here: a test that reads session_ afterwards has to preset it. The result is
  // the chunk's Status.
  uint16_t Send(KavelRTChunk* chunk, uint16_t code, uint32_t n1 = 0, uint32_t n2 = 0, const char* t1 = nullptr,
                const char* t2 = nullptr, uint32_t n3 = 0, uint32_t n4 = 0) {
    chunk->AlterRichText(code, n1, n2, n3, n4, const_cast<char*>(t1), const_cast<char*>(t2), nullptr, nullptr);
    return chunk->Status;
  }
};

// ---- HTML values

TEST_F(ElementEdits, GetHTMLValueGivesTheLastAttributesRecordsText) {
  HtmlAttributes first, second;
  first.id = "one";
  second.id = "two";
  second.class_name = "cls";
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(HtmlAttributesRecord(first)).Add(TextRecord("y")).Add(HtmlAttributesRecord(second));
  UseRecords(body);
  // Kind 2 asks for the id and 3 for the class. The first record's "one" must not show up, and
  // kinds 1 and 4, for which the last record gives nothing, leave the area as it was with status
  // 0.
  const struct {
    uint32_t kind;
    const char* answer;
  } cases[] = {{2, "two"}, {3, "cls"}, {1, "unchanged"}, {4, "unchanged"}};
  for (const auto& k : cases) {
    // Written anew each round, otherwise the "cls" of the second case would still be there in the
    // third.
    std::strcpy(session_.ReturnArea, "unchanged");
    EXPECT_EQ(Send(Chunk("Everything"), kActionGetHTMLValue, k.kind), 0);
    EXPECT_STREQ(session_.ReturnArea, k.answer) << k.kind;
  }
}

TEST_F(ElementEdits, SetHTMLValueChangesInPlaceOrGrowsToAnEvenLength) {
  HtmlAttributes a;
  a.id = "id";
  a.class_name = "abc";
  a.style = "color:red";
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(HtmlAttributesRecord(a));
  // The record has 26 fixed bytes, then id, class and style text: 26 + 2 + 3 + 9 = 40. With
  // "abcdef" it needs 43 and is padded to 44, a growth of 4; with "abcd" it needs 41 and gets 42.
  const struct {
    const char* value;
    size_t growth;
  } cases[] = {{"xyz", 0}, {"abcdef", 4}, {"abcd", 2}, {"", 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    UseRecords(body);
    const Bytes before = StoredRecords().back();
    ASSERT_EQ(Send(Chunk("Everything"), kActionSetHTMLValue, 3, 0, nullptr, k.value), 0);
    const Bytes after = StoredRecords().back();
    ASSERT_EQ(Sig(after), kAttributes);
    if (*k.value) {
      EXPECT_EQ(after.size(), before.size() + k.growth);
    }
    EXPECT_EQ(Word(after, 2), after.size());
    EXPECT_EQ(Word(after, 6), std::strlen(k.value));
    EXPECT_EQ(std::string(after.begin() + 26, after.begin() + 28), "id");
    EXPECT_EQ(std::string(after.begin() + 28, after.begin() + 28 + std::strlen(k.value)), k.value);
    // The style text moves with the class: behind "abcdef" it starts at 28 + 6 = 34 and ends at
    // 43.
    EXPECT_EQ(std::string(after.begin() + 28 + std::strlen(k.value), after.begin() + 37 + std::strlen(k.value)),
              "color:red");
  }
}

TEST_F(ElementEdits, SetHTMLValueOnCellsWithoutAttributesInsertsThemBehindEachCell) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord());
  TableCell second;
  second.column = 1;
  body.Add(TableCellRecord({})).Add(TextRecord("a")).Add(TableCellRecord(second)).Add(TextRecord("b"));
  body.Add(TableEndRecord());
  UseRecords(body);
  // The second number picks what gets the value: 2 the cells, while the table test below passes 1.
  ASSERT_EQ(Send(Chunk("Everything"), kActionSetHTMLValue, 3, 2, nullptr, "wide"), 0);
  const std::vector<Bytes> records = StoredRecords();
  // In front of the second cell and of the table end: the attributes, then
  // an END naming the table extension.
  std::vector<uint16_t> order;
  // Text and paragraph records are left out, so the list shows only how cells, attributes, ENDs
  // and the table end (165) follow each other.
  for (const Bytes& r : records)
    if (Sig(r) == kCell || Sig(r) == kCellAttributes || Sig(r) == kEnd || Sig(r) == 165) order.push_back(Sig(r));
  EXPECT_EQ(order, (std::vector<uint16_t>{kCell, kCellAttributes, kEnd, kCell, kCellAttributes, kEnd, 165}));
  for (const Bytes& r : records) {
    if (Sig(r) == kEnd) {
      EXPECT_TRUE(Names(r, kEnd, kPreTable));
    }
    if (Sig(r) != kCellAttributes) continue;
    EXPECT_EQ(Word(r, 6), 4);
    // With no id before it the class starts right at 26: 26 + 4 = 30, already even, so there is no
    // padding.
    EXPECT_EQ(r.size(), 30u);
    EXPECT_EQ(std::string(r.begin() + 26, r.begin() + 30), "wide");
  }
}

// A table's attributes stand behind its extension record, inside the
// extension's BEGIN and END, as stored tables hold them: a new value goes
// there, once, and reads back through the same chunk.
TEST_F(ElementEdits, SetHTMLValueOnATableWritesItsAttributesBehindItsExtension) {
  HtmlAttributes held;
  held.class_name = "old";
  // The three cases must end alike: the group without attributes gains them, the class "old" is
  // replaced, and the bare extension gets the attributes and a BEGIN and END around both.
  const struct {
    const char* name;
    CdStream extension;
    std::vector<uint16_t> expected;  // from the extension's BEGIN (or the extension) to the table begin
  } cases[] = {
      {"an extension in its group", CdStream{BeginRecord(kPreTable), PreTableBeginRecord(1, 1), EndRecord(kPreTable)},
       {kBegin, kPreTable, kAttributes, kEnd, 163}},
      {"an extension in its group with attributes",
       CdStream{BeginRecord(kPreTable), PreTableBeginRecord(1, 1), HtmlAttributesRecord(held), EndRecord(kPreTable)},
       {kBegin, kPreTable, kAttributes, kEnd, 163}},
      {"an extension without a group", CdStream{PreTableBeginRecord(1, 1)},
       {kBegin, kPreTable, kAttributes, kEnd, 163}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CdStream body = CdStream::TextParagraphs({"x"});
    body.Add(ParagraphRecord()).Add(k.extension).Add(TableBeginRecord()).Add(TableCellRecord({})).Add(TextRecord("a"));
    body.Add(TableEndRecord());
    UseRecords(body);
    ASSERT_EQ(Send(Chunk("Table 1"), kActionSetHTMLValue, 3, 1, nullptr, "wide"), 0);
    const std::vector<Bytes> records = StoredRecords();
    // Recording starts at the first BEGIN or extension, which passes over the paragraph records,
    // and then takes every record.
    std::vector<uint16_t> order;
    for (const Bytes& r : records)
      if (!order.empty() || Sig(r) == kBegin || Sig(r) == kPreTable) order.push_back(Sig(r));
    // Cuts off what follows the table begin. The min keeps a list that is too short from being
    // filled up with zeros.
    order.resize(std::min(order.size(), k.expected.size()));
    EXPECT_EQ(order, k.expected);
    EXPECT_EQ(CountOf(records, kAttributes), 1u);
    EXPECT_EQ(CountOf(records, kBegin), CountOf(records, kEnd));
    std::strcpy(session_.ReturnArea, "none");
    EXPECT_EQ(Send(Chunk("Table 1"), kActionGetHTMLValue, 3, 1), 0);
    EXPECT_STREQ(session_.ReturnArea, "wide");
  }
}

// ---- fields

TEST_F(ElementEdits, RemoveFieldsTakesWholeNamesWithTheirGroups) {
  CdStream body = CdStream::TextParagraphs({"form"});
  for (const char* name : {"Address", "MyAddress", "Addr2", "City"}) body.Add(FieldGroup(name)).Add(TextRecord(name));
  // Matching ignores case and covers the whole name: "Addr*" leaves MyAddress, and "addr?" takes
  // Addr2 but not Address, which has more than one character behind Addr. A length of 4 makes
  // "Cityxx" read as "City"; 0 takes the text as a whole, and a null pattern covers every field.
  const struct {
    const char* pattern;
    uint32_t length;
    std::vector<std::string> kept;
  } cases[] = {
      {"Addr*", 0, {"MyAddress", "City"}},
      {"addr?", 0, {"Address", "MyAddress", "City"}},
      {"City", 0, {"Address", "MyAddress", "Addr2"}},
      {"Cityxx", 4, {"Address", "MyAddress", "Addr2"}},
      {nullptr, 0, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.pattern ? k.pattern : "every field");
    UseRecords(body);
    ASSERT_EQ(Send(Chunk("Everything"), kActionRemoveFields, k.length, 0, k.pattern), 0);
    const std::vector<Bytes> records = StoredRecords();
    std::vector<std::string> kept;
    for (const Bytes& r : records)
      if (Sig(r) == kField) kept.emplace_back(r.begin() + 36, r.end());
    EXPECT_EQ(kept, k.kept);
    EXPECT_EQ(CountOf(records, kBegin), k.kept.size()) << "a removed field takes its BEGIN and END along";
    EXPECT_EQ(CountOf(records, kEnd), k.kept.size());
    EXPECT_EQ(CountOf(records, 0xFF85), 5u) << "the texts between the fields stay";
  }
}

// A host's pattern length that runs past the pattern's end: the pattern is
// read up to its end, not past it (the texts of the table above are
// literals, where a read past the end goes unseen).
TEST_F(ElementEdits, FieldPatternsAreReadNoFurtherThanTheirEnd) {
  CdStream body = CdStream::TextParagraphs({"form"});
  for (const char* name : {"City", "Address"}) body.Add(FieldGroup(name)).Add(TextRecord(name));
  const std::string pattern = "city";
  for (const uint16_t code : {kActionRemoveFields, kActionUserModifyField}) {
    SCOPED_TRACE(code);
    UseRecords(body);
    // The block holds exactly the four letters and the zero, five bytes, so a read up to the
    // stated length of 40 leaves the allocation, which a memory checker reports.
    const std::unique_ptr<char[]> held(new char[pattern.size() + 1]);
    std::memcpy(held.get(), pattern.c_str(), pattern.size() + 1);
    ASSERT_EQ(Send(Chunk("Everything"), code, 40, 0, held.get(), "Type=Number"), 0);
    std::vector<Bytes> fields;
    for (const Bytes& r : StoredRecords())
      if (Sig(r) == kField) fields.push_back(r);
    if (code == kActionRemoveFields) {
      EXPECT_EQ(fields, std::vector<Bytes>{NamedField("Address")});
    } else {
      ASSERT_EQ(fields.size(), 2u);
      EXPECT_NE(fields[0], NamedField("City")) << "the field the pattern names is written anew";
      EXPECT_EQ(fields[1], NamedField("Address"));
    }
  }
}

TEST_F(ElementEdits, RemoveFieldsLeavesAFieldWhoseGroupHasNoEnd) {
  CdStream body = CdStream::TextParagraphs({"form"});
  // A BEGIN that no END follows. With no pattern given the field is covered, so only the missing
  // END keeps it; the action still answers 0.
  body.Add(BeginRecord(kField)).Add(NamedField("Open")).Add(TextRecord("after one"));
  body.Add(ParagraphRecord()).Add(TextRecord("after two"));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  ASSERT_EQ(Send(Chunk("Everything"), kActionRemoveFields), 0);
  EXPECT_EQ(StoredRecords(), before) << "the rest of the item is not taken for the field";
}

// A field whose group holds the group of its control is taken with both
// ENDs; the control group of a field the pattern does not cover stays, even
// when a field after it is covered.
TEST_F(ElementEdits, RemoveFieldsTakesTheGroupsInsideAFieldsGroup) {
  const auto field = [](const std::string& name) {
    return CdStream{BeginRecord(kField), NamedField(name), BeginRecord(0xFFF7), PlainRecord(0xFFF7, 36),
                    EndRecord(0xFFF7), EndRecord(kField)};
  };
  CdStream body = CdStream::TextParagraphs({"form"});
  body.Add(field("Keep")).Add(TextRecord("between")).Add(field("Gone")).Add(TextRecord("after"));
  UseRecords(body);
  ASSERT_EQ(Send(Chunk("Everything"), kActionRemoveFields, 0, 0, "Gone"), 0);
  const std::vector<Bytes> records = StoredRecords();
  std::vector<uint16_t> sigs;
  for (const Bytes& r : records) sigs.push_back(Sig(r));
  // The first three records come from TextParagraphs. Of the 17 loaded, the six of "Gone" are
  // missing; stopping at the first END would have left the field's own END behind.
  EXPECT_EQ(sigs, (std::vector<uint16_t>{0xFF82, 131, 0xFF85, kBegin, kField, kBegin, 0xFFF7, kEnd, kEnd, 0xFF85,
                                         0xFF85}));
}

// UserModifyField rewrites the fields its name pattern covers; the records
// of every other field, and attributes that belong to no field, stay.
TEST_F(ElementEdits, UserModifyFieldLeavesOtherFieldsAndOtherAttributesAlone) {
  HtmlAttributes picture;
  picture.id = "pic";
  const Bytes extension = PlainRecord(0xFFFE, 20);
  CdStream body = CdStream::TextParagraphs({"form"});
  body.Add(BeginRecord(kField)).Add(extension).Add(NamedField("Other")).Add(EndRecord(kField));
  body.Add(TextRecord("between"));
  body.Add(BeginRecord(kField)).Add(extension).Add(NamedField("Subject")).Add(EndRecord(kField));
  body.Add(TextRecord("after")).Add(GraphicRecord()).Add(HtmlAttributesRecord(picture));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  ASSERT_EQ(Send(Chunk("Everything"), kActionUserModifyField, 0, 0, "Subject", "Type=Text"), 0);
  const std::vector<Bytes> after = StoredRecords();
  // The slice below needs seven records; a shorter result would put its iterators past the end.
  ASSERT_GE(after.size(), 7u);
  // The other field's group, as it was.
  const std::vector<Bytes> other(before.begin() + 3, before.begin() + 7);
  // Indexes 3 to 6 are the BEGIN, extension, field and END of "Other"; 0 to 2 come from
  // TextParagraphs.
  EXPECT_EQ(std::vector<Bytes>(after.begin() + 3, after.begin() + 7), other);
  EXPECT_EQ(after.back(), before.back()) << "the picture keeps its attributes";
  // The name is compared as a prefix, since the new record may carry more text behind it.
  size_t subject = 0;
  for (const Bytes& r : after)
    if (Sig(r) == kField && std::string(r.begin() + 36, r.end()).find("Subject") == 0) ++subject;
  EXPECT_EQ(subject, 1u) << "the field the pattern names is written anew";
}

// Each rewritten field is written from its own records: the attributes
// that follow its field record come along, and nothing of a field before it.
TEST_F(ElementEdits, UserModifyFieldWritesEachFieldFromItsOwnRecords) {
  HtmlAttributes attributes;
  attributes.id = "idB";
  Bytes extension = PlainRecord(0xFFB0, 20);
  extension[10] = 0x5A;  // a mark of the first field's extension
  CdStream body = CdStream::TextParagraphs({"form"});
  body.Add(BeginRecord(kField)).Add(extension).Add(NamedField("FirstName")).Add(EndRecord(kField));
  body.Add(TextRecord("between"));
  body.Add(BeginRecord(kField)).Add(NamedField("LastName")).Add(HtmlAttributesRecord(attributes)).Add(EndRecord(kField));
  body.Add(TextRecord("after"));
  UseRecords(body);
  ASSERT_EQ(Send(Chunk("Everything"), kActionUserModifyField, 0, 0, nullptr, "Type=Text"), 0);
  const std::vector<Bytes> after = StoredRecords();
  // Finds the text that separates the two fields: its characters start at 8 in a text record. What
  // stands behind it belongs to the second field, apart from the closing text.
  size_t between = 0;
  while (between < after.size() && !(Sig(after[between]) == 0xFF85 && after[between].size() > 8 &&
                                     std::string(after[between].begin() + 8, after[between].end()) == "between"))
    ++between;
  ASSERT_LT(between, after.size());
  size_t extensions = 0, attributes_records = 0;
  for (size_t i = between; i < after.size(); ++i) {
    if (Sig(after[i]) == 0xFFB0) ++extensions;
    if (Sig(after[i]) == kAttributes && std::string(after[i].begin() + 26, after[i].begin() + 29) == "idB")
      ++attributes_records;
  }
  EXPECT_EQ(extensions, 0u) << "the second field has no extension of its own";
  EXPECT_EQ(attributes_records, 1u) << "the second field keeps its attributes";
  // The one extension of the whole body lies before "between", so the first field kept it.
  EXPECT_EQ(CountOf(after, 0xFFB0), 1u);
}

// A field rewritten in place keeps what followed it: no empty text record
// comes after it, however often it is rewritten.
TEST_F(ElementEdits, UserModifyFieldAddsNoTextAfterTheField) {
  CdStream body = CdStream::TextParagraphs({"form"});
  body.Add(BeginRecord(kField)).Add(NamedField("Subject")).Add(EndRecord(kField)).Add(TextRecord("after"));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  // The second round works on what the first one wrote, and both are compared with the loaded
  // body, so a record added per rewrite would show.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Send(Chunk("Everything"), kActionUserModifyField, 0, 0, "Subject", "Type=Text"), 0);
    const std::vector<Bytes> after = StoredRecords();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(CountOf(after, 0xFF85), CountOf(before, 0xFF85));
  }
}

// A JavaScript event of a field (0xFFF9) and the code record that follows it.
CdStream JavaScriptEvent(uint16_t event, const std::string& code) {
  ByteWriter e;
  e.U32(0).U16(event).U16(4).U32(uint32_t(code.size() + 1)).U16(0).Zeros(14);
  // Rounded to an even length with room for at least one zero: 8 characters give 10, and 7, as in
  // "check()", give 8.
  const uint16_t data = uint16_t((code.size() + 2) & ~size_t(1));
  ByteWriter b;
  // Fourteen bytes go before the code, which puts it at 4 + 14 = 18 in the finished record; the
  // zeros behind it end it as a C string.
  b.U16(0xFFF9).U16(data).U16(16000).Zeros(8).Text(code).Zeros(data - code.size());
  return CdStream{Record(0xFFF9, e.Take()), Record(0xFFDC, b.Take())};
}

// The events a rewritten field is given replace its own: none of the old
// event records is left beside the new field.
TEST_F(ElementEdits, UserModifyFieldWritesTheGivenEventsInPlaceOfTheFieldsOwn) {
  CdStream body = CdStream::TextParagraphs({"form"});
  body.Add(BeginRecord(kField)).Add(NamedField("Subject"));
  body.Add(JavaScriptEvent(1, "alert(1)"));
  body.Add(EndRecord(kField)).Add(TextRecord("after"));
  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Everything");
  const std::string event = "Javascript:OnClick:alert(2)";
  // The event and LinkKind are set before Send, as the action takes them from the chunk.
  chunk->SetEventRetString(1, event.c_str(), uint16_t(event.size()));
  chunk->LinkKind = 1;
  ASSERT_EQ(Send(chunk, kActionUserModifyField, 0, 0, "Subject", "Type=Text"), 0);
  const std::vector<Bytes> after = StoredRecords();
  std::vector<std::string> codes;
  for (const Bytes& r : after)
    if (Sig(r) == 0xFFDC) codes.emplace_back(reinterpret_cast<const char*>(r.data() + 18));
  EXPECT_EQ(codes, std::vector<std::string>{"alert(2)"});
  EXPECT_EQ(CountOf(after, 0xFFF9), 1u);
}

// A rewritten field that is given no events keeps its own, inside its new
// group, also when the field stood without a group of its own.
TEST_F(ElementEdits, UserModifyFieldKeepsTheFieldsOwnEventsInsideIt) {
  for (const bool grouped : {true, false}) {
    SCOPED_TRACE(grouped ? "in a group" : "without a group");
    CdStream body = CdStream::TextParagraphs({"form"});
    if (grouped) body.Add(BeginRecord(kField));
    body.Add(NamedField("Subject")).Add(JavaScriptEvent(1, "alert(1)")).Add(JavaScriptEvent(18, "check()"));
    if (grouped) body.Add(EndRecord(kField));
    body.Add(TextRecord("after"));
    UseRecords(body);
    ASSERT_EQ(Send(Chunk("Everything"), kActionUserModifyField, 0, 0, "Subject", "Type=Text"), 0);
    const std::vector<Bytes> after = StoredRecords();
    std::vector<uint16_t> inside;
    bool open = false;
    for (const Bytes& r : after) {
      if (Sig(r) == kBegin) open = true;
      if (Sig(r) == kEnd) open = false;
      // An event record outside a group is noted as 0, which cannot match the expected list. One
      // flag instead of a depth is enough while groups are not nested.
      if (Sig(r) == 0xFFF9 || Sig(r) == 0xFFDC) inside.push_back(open ? Sig(r) : 0);
    }
    EXPECT_EQ(inside, (std::vector<uint16_t>{0xFFF9, 0xFFDC, 0xFFF9, 0xFFDC}));
  }
}

// ---- ComplexText and OnlyAttachments

TEST_F(ElementEdits, ComplexTextCountsFontsAndParagraphsThatAreNotPlain) {
  FontId plain;
  FontId bold = plain;
  bold.attributes = 1;
  FontId big = plain;
  big.size = 14;
  FontId face4 = plain;
  face4.face = 4;
  ParagraphDefinition indented;
  indented.left_margin = 720;
  ParagraphDefinition bullets;
  bullets.flags = 0x0500;
  // Another face does not count when it holds from the first run on, while another size counts
  // even then: the two cases differ only in that.
  const struct {
    const char* name;
    CdStream body;
    uint16_t answer;
  } cases[] = {
      {"plain 10 point", CdStream::TextParagraphs({"a", "b"}, plain), 0},
      {"one bold run", CdStream::TextParagraphs({"a"}).Add(TextRecord("b", bold)), 1},
      {"a first run of 14 points", CdStream::TextParagraphs({"a"}, big), 1},
      {"another face from the first run on", CdStream::TextParagraphs({"a", "b"}, face4), 0},
      {"indented", CdStream{PabDefinitionRecord(indented), PabReferenceRecord(1), TextRecord("a")}, 1},
      {"bullets", CdStream{PabDefinitionRecord(bullets), PabReferenceRecord(1), TextRecord("a")}, 1},
      {"a table", CdStream::TextParagraphs({"a"}).Add(TableBeginRecord()), 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseRecords(k.body);
    // Cleared first, so an answer of 1 comes from this case and not from the one before.
    session_.Globals->PropertyTruth = 0;
    EXPECT_EQ(Send(Chunk("Everything"), kActionComplexText), 0);
    EXPECT_EQ(session_.Globals->PropertyTruth, k.answer);
  }
}

TEST_F(ElementEdits, OnlyAttachmentsPassesFileHotspotsOver) {
  // An answer of 1 means that something other than attachments was found: text with characters, or
  // a hotspot of another type such as 11. Type 4 is the file hotspot, and the graphic between its
  // begin and end is passed over with it.
  const struct {
    const char* name;
    CdStream body;
    uint16_t answer;
  } cases[] = {
      {"text", CdStream::TextParagraphs({"a"}), 1},
      {"empty text", CdStream::TextParagraphs({""}), 0},
      {"an attachment",
       CdStream::TextParagraphs({""}).Add(HotspotBeginRecord(4, 0, false)).Add(GraphicRecord()).Add(HotspotEndRecord(false)),
       0},
      {"an attachment and text",
       CdStream::TextParagraphs({""}).Add(HotspotBeginRecord(4)).Add(HotspotEndRecord()).Add(TextRecord("b")), 1},
      {"a link hotspot", CdStream::TextParagraphs({""}).Add(HotspotBeginRecord(11)).Add(HotspotEndRecord()), 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseRecords(k.body);
    session_.Globals->PropertyTruth = 0;
    EXPECT_EQ(Send(Chunk("Everything"), kActionOnlyAttachments), 0);
    EXPECT_EQ(session_.Globals->PropertyTruth, k.answer);
  }
}

// ---- image-map areas

CdStream Graphic() {
  return CdStream{BeginRecord(kGraphic), GraphicRecord(), ImageHeaderRecord(10, 10), EndRecord(kGraphic)};
}
// The area has its own group inside the map's, so the last END closes the map and a further area
// must go in front of it.
CdStream Map() {
  Bytes map(30, 0);
  map[8] = 1;  // one rectangle
  return CdStream{BeginRecord(kMap), Record(kMap, map), BeginRecord(kArea), Record(kArea, Bytes(26 + 16, 0)),
                  EndRecord(kArea), EndRecord(kMap)};
}

TEST_F(ElementEdits, ImageMapAreasGoToTheFirstGraphicOnly) {
  CdStream body = CdStream::TextParagraphs({"pictures"});
  body.Add(Graphic()).Add(TextRecord("between")).Add(Graphic());
  UseRecords(body);
  ASSERT_EQ(Send(Chunk("Everything"), kActionSetImageHotspot, 0, 0, "left=1", "Rectangle"), 0);
  const std::vector<Bytes> records = StoredRecords();
  // The definition covers two graphics, yet one map with one area is written.
  EXPECT_EQ(CountOf(records, kMap), 1u);
  EXPECT_EQ(CountOf(records, kArea), 1u);
  size_t at = 0;
  while (!Names(records[at], kEnd, kGraphic)) ++at;
  EXPECT_TRUE(Names(records[at + 1], kBegin, kMap)) << "right behind the first graphic";
}

TEST_F(ElementEdits, AGraphicWithAMapKeepsOneMap) {
  // The map stands behind the graphic's own END, so it has to be found both when the whole body is
  // the target and when only the graphic is named.
  for (const char* definition : {"Everything", "Graphic 1"}) {
    SCOPED_TRACE(definition);
    CdStream body = CdStream::TextParagraphs({"picture"});
    body.Add(Graphic()).Add(Map()).Add(TextRecord("after"));
    UseRecords(body);
    ASSERT_EQ(Send(Chunk(definition), kActionSetImageHotspot, 0, 0, nullptr, "Default"), 0);
    const std::vector<Bytes> records = StoredRecords();
    EXPECT_EQ(CountOf(records, kMap), 1u);
    size_t begins = 0, ends = 0, areas = 0, last_area = 0, map_end = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      begins += Names(records[i], kBegin, kMap);
      ends += Names(records[i], kEnd, kMap);
      if (Sig(records[i]) == kArea) {
        ++areas;
        last_area = i;
      }
      if (Names(records[i], kEnd, kMap)) map_end = i;
    }
    EXPECT_EQ((std::vector<size_t>{begins, ends, areas}), (std::vector<size_t>{1, 1, 2}));
    EXPECT_LT(last_area, map_end) << "the new area stands before the map's END";
  }
}

TEST_F(ElementEdits, ATargetWithoutAGraphicEndStaysAsItWas) {
  CdStream body = CdStream::TextParagraphs({"no picture", "here"});
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  // The body is loaded once for both rounds, since neither may change it; the action answers 0
  // although it does nothing.
  for (const char* definition : {"Everything", "Text 1"}) {
    ASSERT_EQ(Send(Chunk(definition), kActionSetImageHotspot, 0, 0, nullptr, "Default"), 0);
    EXPECT_EQ(StoredRecords(), before) << definition;
  }
}

// ---- export file names

TEST(ExportFileName, ComesFromThePathOrTheItemsExportFile) {
  // A path keeps an image extension it already has, even one of another type: pic.PNG stays with
  // type 1. A bitmap is stricter and keeps only .gif, in any letter case, so pic.png becomes
  // pic.png.gif. Without a path the name comes from the export file, and Export.CD.old gives
  // Export.jpg; with neither it is default.
  const struct {
    const char* path;
    const char* export_file;
    uint16_t image_type;  // 0: a bitmap
    const char* name;
  } cases[] = {
      {"C:\\out\\picture", nullptr, 2, "C:\\out\\picture.jpg"},
      {"/tmp/pic.PNG", nullptr, 1, "/tmp/pic.PNG"},
      {"/tmp/pic.jpeg", nullptr, 3, "/tmp/pic.jpeg"},
      {"pic", nullptr, 3, "pic.png"},
      {"pic", nullptr, 7, "pic.png"},
      {"", "default.cd", 1, "default.gif"},
      {nullptr, nullptr, 1, "default.gif"},
      {"", "Export.CD.old", 2, "Export.jpg"},
      {"", "plain", 2, "plain.jpg"},
      {"/tmp/pic.png", nullptr, 0, "/tmp/pic.png.gif"},
      {"/tmp/pic.Gif", nullptr, 0, "/tmp/pic.Gif"},
      {"", "default.cd", 0, "default.gif"},
  };
  for (const auto& k : cases) {
    char name[64];
    // Type 0 does not go through ExportExtension: .gif is passed directly, along with the bitmap
    // flag.
    const bool bitmap = k.image_type == 0;
    EXPECT_TRUE(ComposeExportFileName(k.path, k.export_file, bitmap ? ".gif" : ExportExtension(k.image_type),
                                      bitmap, name, sizeof name));
    EXPECT_STREQ(name, k.name) << (k.path ? k.path : "null") << " " << k.image_type;
  }
  // A cut name would be another file's: it is refused, whole or not.
  char tiny[8] = "stale";
  EXPECT_FALSE(ComposeExportFileName("a-very-long-name", nullptr, ".gif", false, tiny, sizeof tiny));
  // A refusal empties the buffer, so the old text cannot be taken for a name.
  EXPECT_STREQ(tiny, "");
  // The name abcd.gif has 8 characters and needs 9 bytes with the zero; abc.gif needs exactly the
  // 8 there are.
  EXPECT_FALSE(ComposeExportFileName("abcd", nullptr, ".gif", false, tiny, sizeof tiny)) << "no room for the zero";
  EXPECT_TRUE(ComposeExportFileName("abc", nullptr, ".gif", false, tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "abc.gif");
}

TEST_F(ElementEdits, AFailedGraphicExportLeavesNoFileName) {
  CdStream body = CdStream::TextParagraphs({"picture"});
  body.Add(Graphic());
  UseRecords(body);
  // This mark would survive a failure that leaves the text alone; the action has to empty it.
  std::strcpy(session_.ScratchText1, "stale");
  const uint16_t status = Send(Chunk("Graphic 1"), kActionExportGraphic, 0, 0, "/nonexistent-dir/x/pic");
  EXPECT_NE(status, 0) << "the folder does not exist";
  EXPECT_STREQ(session_.ScratchText1, "");
}

}  // namespace
}  // namespace enginetest
