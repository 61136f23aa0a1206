// A document rendered through its form (action 2829): the form's body found
// from the document, keyword fields given a list with the document's choices
// marked, framed ones their control, colour fields a control, other fields
// left alone, and field groups after a section title passed over whole.
#include <cstring>
#include <memory>
#include <random>

#include "copy/copy.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;

uint16_t Sig(const Bytes& r) { return r.size() > 1 && r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}
void PutWord(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

Bytes TextList(const std::vector<std::string>& entries) {
  Bytes list(2 + 2 * entries.size());
  PutWord(list, 0, uint16_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    PutWord(list, 2 + 2 * i, uint16_t(entries[i].size()));
    list.insert(list.end(), entries[i].begin(), entries[i].end());
  }
  return list;
}

// A field record named `name` with the flags and the stored keyword list
// (or a count of 0 followed by a compiled keyword formula).
Bytes FieldRecord(const std::string& name, uint16_t flags, const Bytes& keywords = {}) {
  Bytes body(32, 0);
  PutWord(body, 0, flags);
  PutWord(body, 2, 1280);  // text
  body[14] = 1;            // face 1, 10 points
  body[17] = 10;
  PutWord(body, 26, uint16_t(name.size()));
  PutWord(body, 30, uint16_t(keywords.size()));
  body.insert(body.end(), name.begin(), name.end());
  body.insert(body.end(), keywords.begin(), keywords.end());
  return testsupport::Record(kSigField, body);
}
Bytes Extension(uint32_t flags, uint32_t flags2) {
  Bytes body(24, 0);
  for (int i = 0; i < 4; ++i) body[size_t(i)] = uint8_t(flags >> (8 * i)), body[size_t(4 + i)] = uint8_t(flags2 >> (8 * i));
  return testsupport::Record(kSigFieldFFB0, body);
}
CdStream FieldGroup(const Bytes& field, const Bytes& extension) {
  return CdStream{testsupport::BeginRecord(kSigField), extension, field, testsupport::EndRecord(kSigField)};
}

class RenderedFields : public enginetest::EngineTest {
 protected:
  RenderedFields() {
    UseRecords(CdStream::TextParagraphs({"own"}));
    StoredRecords();
  }
  ~RenderedFields() override {
    if (document_) plat::NoteClose(document_);
    session_.Globals->lookup_note = 0;
  }

  // The form "Order" with the field group in its body, a document of it
  // with the items, rendered into the target: the records written.
  std::vector<Bytes> Render(const CdStream& fields, std::vector<testsupport::ItemSpec> items,
                            plat::STATUS* status = nullptr) {
    CdStream body{testsupport::PabReferenceRecord(1), testsupport::TextRecord("Field: ")};
    body.Add(fields);
    const std::string form = "Order" + std::to_string(++forms_);
    db_.AddDesignNote(testsupport::DesignKind::Form, form, {testsupport::CompositeItem("$Body", body)});
    items.push_back(testsupport::TextItem("Form", form));
    if (document_) plat::NoteClose(document_);
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), db_.AddDocument(items), 0, &document_), "open document");
    session_.Globals->lookup_db = db_.handle();
    session_.Globals->lookup_note = document_;
    rtaction_info c{};
    c.session = &session_;
    c.chunk = Chunk("Everything");
    c.action_code = kActionAppendRenderedNote;
    c.modifies = 1;
    c.answer = answer_;
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    EXPECT_EQ(InitRecordWriter(&c.writer, &session_, item_.get()), 0);
    const plat::STATUS copied = CopyForeignRecords(c.chunk, &c, 0);
    if (status) *status = copied;
    else EXPECT_EQ(copied, 0);
    std::vector<Bytes> written = enginetest::RecordBytes(item_->Backend->OutputRecords);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return written;
  }

  plat::NOTEHANDLE document_ = 0;
  int forms_ = 0;
  ActionAnswer* answer_ = nullptr;  // the operation's answer, when the test looks at it
};

const Bytes* Find(const std::vector<Bytes>& records, uint16_t signature) {
  for (const Bytes& r : records)
    if (Sig(r) == signature) return &r;
  return nullptr;
}
std::string Marks(const Bytes& keywords) {
  const uint16_t n = uint16_t(keywords[8] | keywords[9] << 8);
  return std::string(keywords.begin() + 12, keywords.begin() + 12 + n);
}

TEST_F(RenderedFields, KeywordChoicesAreMarkedByWholeItemsOfTheValue) {
  struct Case {
    std::vector<std::string> choices;
    const char* value;
    const char* marks;
  };
  const Case cases[] = {
      {{"Red", "Green", "Blue"}, "Green,Blue", "011"},
      {{"Red", "Green", "Blue"}, "Green, Blue", "010"},  // nothing is trimmed
      {{"Light red|r", "Lime|g"}, "g", "01"},            // by the alias
      {{"Red", "Green"}, "Greenish", "00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    const Bytes list = TextList(k.choices);
    const std::vector<Bytes> out =
        Render(FieldGroup(FieldRecord("Colour", 0x0200, list), Extension(0, 0)), {testsupport::TextItem("Colour", k.value)});
    const Bytes* keywords = Find(out, kSigKeywordChoices);
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(Marks(*keywords), k.marks);
    const size_t n = k.choices.size();
    EXPECT_EQ(size_t(keywords->at(2) | keywords->at(3) << 8), n + list.size() + 14);
    EXPECT_TRUE(std::equal(list.begin(), list.end(), keywords->begin() + 12 + long(n)));
    // The field itself is copied after the list.
    EXPECT_NE(Find(out, kSigField), nullptr);
  }
}

// A value of several entries is joined by the field's own separator (a
// semicolon unless the field names another): each entry marks its choice.
TEST_F(RenderedFields, EveryEntryOfAListValueMarksItsChoice) {
  for (const uint16_t delimiters : {0x0000, 0x1000, 0x2000, 0x3000}) {
    SCOPED_TRACE(delimiters);
    Bytes field = FieldRecord("Colour", 0x0200, TextList({"Red", "Green", "Blue"}));
    PutWord(field, 8, delimiters);
    const std::vector<Bytes> out =
        Render(FieldGroup(field, Extension(0, 0)), {testsupport::TextListItem("Colour", {"Red", "Blue"})});
    const Bytes* keywords = Find(out, kSigKeywordChoices);
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(Marks(*keywords), "101");
  }
}

TEST_F(RenderedFields, AKeywordFormulaOfOneTextGivesTheValueMarked) {
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  ASSERT_EQ(plat::FormulaCompile("\"Only\"", 6, &compiled, &compiled_length), 0);
  Bytes keywords(2, 0);
  const auto* code = static_cast<const uint8_t*>(plat::MemLock(compiled));
  keywords.insert(keywords.end(), code, code + compiled_length);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  const std::vector<Bytes> out = Render(FieldGroup(FieldRecord("Pick", 0x0200, keywords), Extension(0, 0)),
                                        {testsupport::TextItem("Pick", "Chosen")});
  const Bytes* list = Find(out, kSigKeywordChoices);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Marks(*list), "1");
  EXPECT_EQ(size_t(list->at(2) | list->at(3) << 8), 6 + 17u);
  EXPECT_EQ(std::string(list->begin() + 17, list->begin() + 23), "Chosen");
}

TEST_F(RenderedFields, AFramedKeywordFieldGetsItsControl) {
  const std::vector<Bytes> out = Render(
      FieldGroup(FieldRecord("Colour", 0x0200, TextList({"Red"})), Extension(0x40000000, 0)),
      {testsupport::TextItem("Colour", "Red")});
  std::vector<uint16_t> rendered;
  for (const Bytes& r : out) {
    rendered.push_back(Sig(r));
    if (Sig(r) == kSigField) break;
  }
  // What the field shows comes before its group, which is copied after it.
  const std::vector<uint16_t> expected = {131,    0xFF85, kSigBegin, 0xFFAD,    0xFF8F, 0xFFEA,
                                          0xFFF7, 174,    kSigEnd,   kSigBegin, 0xFFB0, 0xFF8A};
  EXPECT_EQ(rendered, expected);
  const Bytes* frame = Find(out, kSigKeywordLayout);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->size(), 62u);
  EXPECT_EQ(frame->at(10) | frame->at(11) << 8, 1440);
  EXPECT_EQ(frame->at(12) | frame->at(13) << 8, 420);
}

TEST_F(RenderedFields, OtherFieldsAreCopiedAsTheyAre) {
  const CdStream group = FieldGroup(FieldRecord("Name", 0), Extension(0, 0));
  const std::vector<Bytes> out = Render(group, {testsupport::TextItem("Name", "Ann")});
  EXPECT_EQ(Signatures(out), (std::vector<uint16_t>{131, 0xFF85, kSigBegin, 0xFFB0, 0xFF8A, kSigEnd}));
  // A colour field gets a control; the same field as plain text does not.
  const std::vector<Bytes> colour =
      Render(FieldGroup(FieldRecord("Shade", 0), Extension(0, 0x00100000)), {testsupport::TextItem("Shade", "red")});
  EXPECT_GT(colour.size(), out.size());
}

// The last field's value text is the operation's long answer: a plain
// field's value stays; one that went into choice marks or a control is
// cleared.
TEST_F(RenderedFields, TheLastFieldsValueIsLeftAsTheLongAnswer) {
  struct Case {
    const char* what;
    Bytes field;
    uint32_t extension2;
    const char* left;
  };
  const Case cases[] = {
      {"plain", FieldRecord("Name", 0), 0, "Ann"},
      {"keywords", FieldRecord("Name", 0x0200, TextList({"Ann", "Bob"})), 0, ""},
      {"colour", FieldRecord("Name", 0), 0x00100000, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ActionAnswer answer;
    answer_ = &answer;
    Render(FieldGroup(k.field, Extension(0, k.extension2)), {testsupport::TextItem("Name", "Ann")});
    answer_ = nullptr;
    EXPECT_TRUE(answer.returned.set);
    EXPECT_EQ(answer.returned.text, k.left);
  }
}

TEST_F(RenderedFields, AFieldAfterASectionTitleIsPassedOverWhole) {
  CdStream fields{testsupport::BeginRecord(kSigSectionTitle), testsupport::EndRecord(kSigSectionTitle)};
  fields.Add(FieldGroup(FieldRecord("Colour", 0x0200, TextList({"Red"})), Extension(0, 0)));
  fields.Add(testsupport::TextRecord("after"));
  const std::vector<Bytes> out = Render(fields, {testsupport::TextItem("Colour", "Red")});
  EXPECT_EQ(Signatures(out), (std::vector<uint16_t>{131, 0xFF85, kSigBegin, kSigEnd, 0xFF85}));
}

TEST_F(RenderedFields, TheFormComesFromTheLentNameFirst) {
  const CdStream body{testsupport::TextRecord("lent form")};
  db_.AddDesignNote(testsupport::DesignKind::Form, "Lent", {testsupport::CompositeItem("$Body", body)});
  session_.Globals->source_item_name = "Lent";
  const std::vector<Bytes> out = Render(CdStream{}, {});
  session_.Globals->source_item_name = nullptr;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(std::string(out[0].begin() + 8, out[0].end()), "lent form");
}

// The lent name is looked up whole: a name longer than a form name's field
// does not find the form its first bytes name.
TEST_F(RenderedFields, ALongLentNameIsLookedUpWhole) {
  const std::string cut(131, 'F');
  db_.AddDesignNote(testsupport::DesignKind::Form, cut, {testsupport::CompositeItem("$Body", CdStream{testsupport::TextRecord("cut form")})});
  const std::string lent = cut + "tail";
  session_.Globals->source_item_name = lent.c_str();
  plat::STATUS status = 0;
  const std::vector<Bytes> out = Render(CdStream{}, {}, &status);
  session_.Globals->source_item_name = nullptr;
  EXPECT_NE(status, 0);  // no form of that name
  for (const Bytes& r : out) EXPECT_EQ(std::string(r.begin(), r.end()).find("cut form"), std::string::npos);
}

// A stored list whose count asks for more marks than one record holds is
// refused, never written as a record cut short behind its own count.
TEST_F(RenderedFields, AKeywordListTooLongForOneRecordIsRefused) {
  for (const uint16_t count : {uint16_t(0xFFFF), uint16_t(65500)}) {
    SCOPED_TRACE(count);
    Bytes list(4, 0);
    PutWord(list, 0, count);  // far more choices than the list stores
    plat::STATUS status = 0;
    const std::vector<Bytes> out = Render(FieldGroup(FieldRecord("Colour", 0x0200, list), Extension(0, 0)),
                                          {testsupport::TextItem("Colour", "Red")}, &status);
    EXPECT_EQ(status, kStatusBufferTooSmall);
    EXPECT_EQ(Find(out, kSigKeywordChoices), nullptr);
  }
}

// A stored keyword list that does not hold the choices it counts gives no
// keyword record naming choices that are not there.
TEST_F(RenderedFields, AKeywordListShortOfItsChoicesIsRefused) {
  Bytes one_length(4, 0);
  PutWord(one_length, 0, 3);
  PutWord(one_length, 2, 3);
  Bytes past_the_end = TextList({"Red", "Green"});
  PutWord(past_the_end, 2, 200);
  Bytes count_only(2, 0);
  PutWord(count_only, 0, 5);
  for (const Bytes& list : {one_length, past_the_end, count_only}) {
    plat::STATUS status = 0;
    const std::vector<Bytes> out = Render(FieldGroup(FieldRecord("Colour", 0x0200, list), Extension(0, 0)),
                                          {testsupport::TextItem("Colour", "Red")}, &status);
    EXPECT_EQ(status, kStatusBadStructure);
    EXPECT_EQ(Find(out, kSigKeywordChoices), nullptr);
  }
}

TEST_F(RenderedFields, DamagedFieldRecordsNeverCrash) {
  std::mt19937 random(105);
  for (int round = 0; round < 60; ++round) {
    Bytes field = FieldRecord("Colour", 0x0200, TextList({"Red", "Green"}));
    for (int flips = 0; flips < 3; ++flips) field[4 + random() % (field.size() - 4)] = uint8_t(random());
    plat::STATUS status = 0;
    Render(FieldGroup(field, Extension(uint32_t(random()), uint32_t(random()))), {testsupport::TextItem("Colour", "Red")},
           &status);
    EXPECT_TRUE(status == 0 || status == kStatusBadInput || status == kStatusBadStructure ||
                status == kStatusBufferTooSmall)
        << status;
  }
}

}  // namespace
