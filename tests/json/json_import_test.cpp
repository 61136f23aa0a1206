// Documents, items, views and statistics imported from JSON through the
// session, the database object and the item.
#include <cmath>
#include <map>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <cjson/cJSON.h>
#include <sqlite3.h>

#include "KavelCollection.h"
#include "KavelDatabase.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/json.h"
#include "json/json_import.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/memory.h"
#include "platform/view.h"
#include "platform/view_format.h"
#include "format/record_layout.h"
#include "richtext/construct/font_spec.h"
#include "session/session.h"
#include "tests/collection/collection_fixture.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/fuzz_loops.h"
#include "zip/zip.h"

namespace {

using testsupport::TestDatabase;

constexpr char kPath[] = "jsonimport.nsf";

class JSONImport : public LiveSessionFixture {
 protected:
  void SetUp() override {
    LiveSessionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>(kPath, "JSON import");
  }
  void TearDown() override {
    db_.reset();
    LiveSessionFixture::TearDown();
  }
  plat::DBHANDLE Db() { return db_->handle(); }

  // The notes of class document, in note ID order.
  std::vector<plat::NOTEID> Documents() {
    std::vector<plat::NOTEID> ids;
    for (plat::NOTEID id = 1; id < 400; ++id) {
      plat::NOTEHANDLE note = 0;
      if (plat::NoteOpen(Db(), id, 0, &note) != 0) continue;
      uint16_t note_class = 0;
      EXPECT_EQ(plat::NoteGetHeader(note, plat::NOTE_CLASS, &note_class), 0);
      if (note_class == plat::NOTE_CLASS_DOCUMENT) ids.push_back(id);
      plat::NoteClose(note);
    }
    return ids;
  }
  // The note's universal ID as 32 hexadecimal digits.
  std::string Unid(plat::NOTEID id) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteOpen(Db(), id, 0, &note) != 0) return "<no note>";
    char unid[kUNIDTextSize];
    FormatNoteUNID(note, unid);
    plat::NoteClose(note);
    return unid;
  }
  std::string Text(plat::NOTEID id, const char* item) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteOpen(Db(), id, 0, &note) != 0) return "<no note>";
    char buffer[4096] = {};
    if (!plat::ItemIsPresent(note, item, uint16_t(strlen(item)))) strcpy(buffer, "<none>");
    else plat::ItemConvertToText(note, item, buffer, sizeof buffer, ",");
    plat::NoteClose(note);
    return buffer;
  }
  // The view's "$ViewFormat" read back, and the bytes of its second table
  // format (the fixed part after the columns and their texts).
  void ReadViewFormat(const char* view, plat::ViewFormat* format, std::string* table2) {
    plat::NOTEID id = 0;
    ASSERT_EQ(plat::ViewFindByName(Db(), view, &id), 0) << view;
    plat::NOTEHANDLE note = 0;
    ASSERT_EQ(plat::NoteOpen(Db(), id, 0, &note), 0);
    plat::ItemRef ref{};
    ASSERT_EQ(plat::ItemFind(note, "$ViewFormat", 11, &ref), 0);
    const std::string value(static_cast<const char*>(plat::LockBlock(ref.value)) + 2, ref.length - 2);
    plat::UnlockBlock(ref.value);
    plat::NoteClose(note);
    ASSERT_EQ(plat::ParseViewFormat(reinterpret_cast<const uint8_t*>(value.data()), value.size(), format), 0);
    size_t at = 10 + 32 * format->columns.size();
    for (const plat::ViewFormatColumn& c : format->columns) at += c.item_name.size() + c.title.size();
    ASSERT_LE(at + 38, value.size());
    *table2 = value.substr(at, 38);
  }
  std::unique_ptr<TestDatabase> db_;
};

uint32_t DwordAt(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// ---- documents

TEST_F(JSONImport, ThreeObjectsMakeThreeDocumentsAndEmptyOrNullOnesAreSkipped) {
  const char* json = R"([{"Subject":"a"},{},{"Subject":"b","Form":"Own"},{"x":null},{"Subject":"c"}])";
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "INLINE", json, "Form=Memo"), 3u);
  EXPECT_EQ(S()->Status, 0);
  const std::vector<plat::NOTEID> ids = Documents();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(Text(ids[0], "Form"), "Memo");
  EXPECT_EQ(Text(ids[1], "Form"), "Own");  // Form= only where no member set one
  EXPECT_EQ(Text(ids[2], "Subject"), "c");
}

// The form name of Form= is written whole, however long.
TEST_F(JSONImport, TheFormNameOfTheOptionsIsWrittenWhole) {
  const std::string form(150, 'F');
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"({"Subject":"s"})", ("Form='" + form + "'").c_str()), 1u);
  EXPECT_EQ(Text(Documents().at(0), "Form"), form);
}

TEST_F(JSONImport, SourceWordsAndChildOf) {
  for (const char* word : {"inline", "Input", "FILE", "", "BodyContext"})
    EXPECT_EQ(S()->AddDocsWithJSON("", kPath, word, R"({"data":{"Subject":"x"}})", "ChildOf=data"), 1u) << word;
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "bogus", R"({"a":1})", ""), 0u);
  EXPECT_EQ(S()->UpdateWithJSON("", kPath, "bogus", R"({"a":1})", ""), 1028);
  EXPECT_EQ(S()->UpdateWithJSON("", kPath, "IN", "{not json", ""), 257);
  EXPECT_EQ(S()->Status, 257);
  // A URL cannot be read: nothing is imported and that is not reported as success.
  EXPECT_EQ(S()->UpdateWithJSON("", kPath, "url", R"({"a":1})", ""), 1028);
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "URL", R"({"a":1})", ""), 0u);
  EXPECT_EQ(S()->Status, 1028);
  EXPECT_EQ(S()->UpdateWithJSON("", kPath, "NONE", R"({"a":1})", ""), 0);
  EXPECT_EQ(S()->AddDocsWithJSON("", "missing.nsf", "IN", R"({"a":1})", ""), 0u);
  EXPECT_EQ(Documents().size(), 5u);
}

// A JSON text is one value: anything but blanks after it makes the text one
// that does not parse, so nothing of it is imported.
TEST_F(JSONImport, TextAfterTheFirstValueIsRefusedByEveryImport) {
  const plat::NOTEID id = db_->AddDocument({testsupport::TextItem("Subject", "kept")});
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, id, "Body", 1, ""), 0);
  KavelDatabase database(S(), "", kPath);
  for (const char* json : {R"({"Subject":"a"} x)", R"({"Subject":"a"}{"Subject":"b"})", R"([{"Subject":"a"}]])",
                           R"({"Subject":"a"},)", R"({"Subject":"a"} // note)"}) {
    EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", json, ""), 0u) << json;
    EXPECT_EQ(database.AddDocsWithJSON("IN", json, ""), 0u) << json;
    EXPECT_EQ(S()->UpdateWithJSON("", kPath, "IN", json, ""), 257) << json;
    EXPECT_EQ(database.UpdateWithJSON("IN", json, ""), 257) << json;
    EXPECT_EQ(item.UpdateWithJSON("IN", json, ""), 257) << json;
    EXPECT_EQ(S()->CalculateFromJSON("IN", json, "Subject", nullptr, nullptr, nullptr, nullptr, ""), 0u) << json;
    EXPECT_EQ(S()->AddViewWithJSON("", kPath, "Trailing", "IN", json, ""), 0) << json;
    char* error = item.AppendFieldsWithJSON(R"(["Subject"] x)", "", "", "");
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("\"@error\":\"x"), std::string::npos) << error;
    S()->KavelDeallocPtr(error);
  }
  EXPECT_EQ(Documents(), std::vector<plat::NOTEID>{id});
  EXPECT_EQ(Text(id, "Subject"), "kept");
  // Blanks after the value are no text.
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", "{\"Subject\":\"a\"} \r\n\t", ""), 1u);
  EXPECT_EQ(item.UpdateWithJSON("IN", "{\"Subject\":\"b\"}\n", ""), 0);
  EXPECT_EQ(Text(id, "Subject"), "b");
}

// The error object of a JSON text that does not parse holds the text from
// the error on, cut to fit between whole characters: it is UTF-8 JSON that
// reads back as the start of that text, also where the text is non-Latin
// or full of characters that escape.
TEST_F(JSONImport, AParseErrorAnswersWholeCharactersOfTheText) {
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, db_->AddDocument({testsupport::TextItem("Subject", "s")}), "Body", 1, ""), 0);
  const auto repeated = [](const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  for (const std::string& rest : {repeated("\xE4\xB8\xAD", 3000), repeated("a\"", 3000), std::string(5000, 'x')}) {
    const std::string json = "[\"a\" " + rest;
    char* error = item.AppendFieldsWithJSON(json.c_str(), "", "", "");
    ASSERT_NE(error, nullptr);
    const std::string text = error;
    S()->KavelDeallocPtr(error);
    EXPECT_LE(text.size(), 4096u);
    cJSON* parsed = cJSON_Parse(text.c_str());
    ASSERT_NE(parsed, nullptr) << text.substr(0, 80);
    const cJSON* said = cJSON_GetObjectItem(cJSON_GetObjectItem(parsed, "@parser"), "@error");
    ASSERT_TRUE(cJSON_IsString(said));
    const std::string shown = said->valuestring;
    cJSON_Delete(parsed);
    EXPECT_GT(shown.size(), 1000u);
    EXPECT_EQ(rest.compare(0, shown.size(), shown), 0) << "the start of the text, whole: " << shown.substr(0, 40);
    // It ends between two characters of the text: no character is cut.
    EXPECT_EQ(plat::WholeCharacterLength(plat::CS_UTF8, rest, shown.size()), shown.size());
  }
}

// A root that is no object holds no document: the imports into the
// database pass it over and report success with nothing written; the item's
// update, which reads the members of the root, has nothing to read (1028).
TEST_F(JSONImport, ARootWithoutMembersWritesNothing) {
  const plat::NOTEID id = db_->AddDocument({testsupport::TextItem("Subject", "kept")});
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, id, "Body", 1, ""), 0);
  KavelDatabase database(S(), "", kPath);
  for (const char* json : {R"("Subject")", "5", "-0.5e3", "null", "true", "false", "[]", "{}", R"(["a",1,null])"}) {
    EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", json, ""), 0u) << json;
    EXPECT_EQ(S()->Status, 0) << json;
    EXPECT_EQ(database.AddDocsWithJSON("IN", json, ""), 0u) << json;
    EXPECT_EQ(S()->UpdateWithJSON("", kPath, "IN", json, ""), 0) << json;
    EXPECT_EQ(database.UpdateWithJSON("IN", json, ""), 0) << json;
    const bool array_with_elements = json[0] == '[' && json[1] != ']';
    EXPECT_EQ(item.UpdateWithJSON("IN", json, ""), array_with_elements ? 0 : 1028) << json;
  }
  EXPECT_EQ(Documents(), std::vector<plat::NOTEID>{id});
  EXPECT_EQ(Text(id, "Subject"), "kept");
}

// {"F1":"v",...,"F<members>":"v"}, after "@unid" when one is given.
std::string WideObject(int members, const std::string& unid = "") {
  std::string json = unid.empty() ? "{" : R"({"@unid":")" + unid + "\",";
  for (int i = 1; i <= members; ++i) json += (i > 1 ? ",\"F" : "\"F") + std::to_string(i) + R"(":"v")";
  return json + "}";
}

// A note takes at most 65,535 items. A document with more members cannot be
// stored whole: it is not stored, nor counted, and an update of one leaves
// the stored note as it was; the documents beside it are stored.
TEST_F(JSONImport, ADocumentWithMoreMembersThanANoteTakesIsNotStored) {
  constexpr int kTooMany = 65536;
  const std::string json = R"([{"Subject":"before"},)" + WideObject(kTooMany) + R"(,{"Subject":"after"}])";
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", json.c_str(), ""), 2u);
  const std::vector<plat::NOTEID> ids = Documents();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(Text(ids[0], "Subject"), "before");
  EXPECT_EQ(Text(ids[1], "Subject"), "after");
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), ids[0], 0, &note), 0);
  char unid[kUNIDTextSize];
  FormatNoteUNID(note, unid);
  plat::NoteClose(note);
  const std::string update = WideObject(kTooMany, unid);
  EXPECT_NE(S()->UpdateWithJSON("", kPath, "IN", update.c_str(), ""), 0);
  EXPECT_EQ(Text(ids[0], "F1"), "<none>");
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, ids[0], "Body", 1, ""), 0);
  EXPECT_NE(item.UpdateWithJSON("IN", update.c_str(), ""), 0);
  EXPECT_EQ(Text(ids[0], "F1"), "<none>");
  EXPECT_EQ(Text(ids[0], "Subject"), "before");
}

// Rich text whose HTML cannot be imported (tables nested too deep) cannot be
// written: its document is not stored rather than stored without it, and an
// update with it leaves the stored note as it was.
TEST_F(JSONImport, ADocumentWithAMemberThatCannotBeWrittenIsNotStored) {
  std::string html;
  for (int i = 0; i < 12; ++i) html += "<table><tr><td>";
  html += "deep";
  for (int i = 0; i < 12; ++i) html += "</td></tr></table>";
  const std::string rich = R"("Body":{"type":"html","content":")" + html + "\"}";
  const std::string json = R"([{"Subject":"new",)" + rich + R"(},{"Subject":"small"}])";
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", json.c_str(), ""), 1u);
  const std::vector<plat::NOTEID> ids = Documents();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(Text(ids[0], "Subject"), "small");
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), ids[0], 0, &note), 0);
  char unid[kUNIDTextSize];
  FormatNoteUNID(note, unid);
  plat::NoteClose(note);
  const std::string update = R"({"@unid":")" + std::string(unid) + R"(","Subject":"new",)" + rich + "}";
  EXPECT_NE(S()->UpdateWithJSON("", kPath, "IN", update.c_str(), ""), 0);
  EXPECT_EQ(Text(ids[0], "Subject"), "small");
}

TEST_F(JSONImport, UpdateByUnidReadsFromTheUnidOnAndKeepsToExistingItemsWhenAsked) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"({"Subject":"old","Count":1})", ""), 1u);
  const plat::NOTEID id = Documents().at(0);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), id, 0, &note), 0);
  char unid[kUNIDTextSize];
  FormatNoteUNID(note, unid);
  plat::NoteClose(note);
  const std::string json = std::string(R"([{"Before":"x","@unid":")") + unid +
                           R"(","Subject":"new","Extra":"e"},{"@unid":"00"}])";
  EXPECT_EQ(S()->UpdateWithJSON("", kPath, "IN", json.c_str(), "AllowNewItems=No"), 1028);
  EXPECT_EQ(Text(id, "Subject"), "new");
  EXPECT_EQ(Text(id, "Extra"), "<none>");
  EXPECT_EQ(Text(id, "Before"), "<none>");
  KavelDatabase database(S(), "", kPath);
  EXPECT_EQ(database.UpdateWithJSON("IN", json.c_str(), ""), 0);
  EXPECT_EQ(Text(id, "Extra"), "e");
  EXPECT_EQ(Text(id, "Before"), "<none>");
}

// A document that cannot be opened or written is not hidden by a later one
// that succeeds: the call answers the first failure, and the documents
// after it are still done.
TEST_F(JSONImport, AFailedDocumentIsAnsweredThoughALaterOneSucceeds) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"({"Subject":"old"})", ""), 1u);
  const plat::NOTEID id = Documents().at(0);
  const std::string json = R"([{"@unid":"0123456789ABCDEF0123456789ABCDEF","Subject":"none"},{"@unid":")" +
                           Unid(id) + R"(","Subject":"new"}])";
  EXPECT_NE(S()->UpdateWithJSON("", kPath, "IN", json.c_str(), ""), 0);
  EXPECT_NE(S()->Status, 0);
  EXPECT_EQ(Text(id, "Subject"), "new");
  KavelDatabase database(S(), "", kPath);
  EXPECT_NE(database.UpdateWithJSON("IN", json.c_str(), ""), 0);

  // A first document with rich text that cannot be imported is not stored;
  // the one after it is, and the session's status keeps the failure.
  std::string html;
  for (int i = 0; i < 12; ++i) html += "<table><tr><td>";
  html += "deep";
  for (int i = 0; i < 12; ++i) html += "</td></tr></table>";
  const std::string added = R"([{"Subject":"deep","Body":{"type":"html","content":")" + html +
                            R"("}},{"Subject":"small"}])";
  EXPECT_EQ(S()->AddDocsWithJSON("", kPath, "IN", added.c_str(), ""), 1u);
  EXPECT_NE(S()->Status, 0);
}

// ---- items

class JSONItems : public JSONImport {
 protected:
  void SetUp() override {
    JSONImport::SetUp();
    ASSERT_EQ(plat::NoteCreate(Db(), &note_), 0);
    ASSERT_EQ(plat::ItemSetNumber(note_, "Zero", 0), 0);
    ASSERT_EQ(plat::ItemSetText(note_, "Twelve", "12", 2), 0);
    ASSERT_EQ(plat::ItemSetNumber(note_, "Five", 5), 0);
    ASSERT_EQ(plat::ItemSetNumber(note_, "Half", 2.5), 0);
    ASSERT_EQ(plat::ItemSetText(note_, "Name", "Ann", 3), 0);
  }
  void TearDown() override {
    plat::NoteClose(note_);
    JSONImport::TearDown();
  }
  // Writes the members of the object; whether any write happened.
  bool Write(const char* object, bool allow_new = true, uint16_t* status = nullptr) {
    cJSON* tree = cJSON_Parse(object);
    EXPECT_NE(tree, nullptr) << object;
    bool changed = false;
    uint16_t last = 0;
    for (const cJSON* member = tree ? tree->child : nullptr; member; member = member->next)
      last = UpdateItemFromJSON(S(), note_, member, allow_new, &changed);
    if (status) *status = last;
    cJSON_Delete(tree);
    return changed;
  }
  uint16_t Type(const char* name) {
    plat::ItemRef ref{};
    return plat::ItemFind(note_, name, uint16_t(strlen(name)), &ref) == 0 ? ref.type : 0;
  }
  std::string Read(const char* name) {
    char buffer[8192] = {};
    plat::ItemConvertToText(note_, name, buffer, sizeof buffer, ",");
    return buffer;
  }
  plat::NOTEHANDLE note_ = 0;
};

TEST_F(JSONItems, EqualValuesWriteNothing) {
  struct Case {
    const char* object;
    bool changes;
  } cases[] = {
      {R"({"Zero": false})", false},  {R"({"Twelve": 12})", false}, {R"({"Five": "5"})", false},
      {R"({"Half": 2.5})", false},    {R"({"Name": "Ann"})", false}, {R"({"Name": "Anna"})", true},
      {R"({"Name": "An"})", true},    {R"({"Zero": true})", true},  {R"({"Twelve": 12.5})", true},
      {R"({"Empty": []})", false},    {R"({"Nothing": null})", false},
      // A number's text is read whole, past 63 characters too.
      {R"({"Digits": 1e70})", false},
  };
  const std::string digits = "1" + std::string(70, '0');
  ASSERT_EQ(plat::ItemSetText(note_, "Digits", digits.c_str(), uint16_t(digits.size())), 0);
  for (const Case& c : cases) EXPECT_EQ(Write(c.object), c.changes) << c.object;
  EXPECT_EQ(Type("Digits"), plat::TYPE_TEXT);
  EXPECT_EQ(Type("Five"), plat::TYPE_NUMBER);
  EXPECT_EQ(Type("Twelve"), plat::TYPE_NUMBER);  // 12.5 was written as a number
}

TEST_F(JSONItems, ShapesOfValues) {
  EXPECT_TRUE(Write(R"({"addr": {"City": "Rome", "Zip": 100}, "list": [true, 1, 1.5, "t", null], "@form": "Memo"})"));
  EXPECT_EQ(Read("addr.City"), "Rome");
  EXPECT_EQ(Read("addr.Zip"), "100");
  EXPECT_EQ(Type("list"), plat::TYPE_TEXT_LIST);
  EXPECT_EQ(Read("list"), "true,1,1.5,t");
  EXPECT_EQ(Read("form"), "Memo");
  const std::string long_name(70, 'n');
  EXPECT_TRUE(Write(("{\"" + long_name + "\": \"v\"}").c_str()));
  EXPECT_EQ(Read(long_name.substr(0, 62).c_str()), "v");
  // Names are the Notes character set's, as the items' own names read back.
  EXPECT_TRUE(Write(R"({"Pr\u00e9nom": "Ann", "adr": {"Stra\u00dfe": "Via"}})"));
  EXPECT_EQ(Read("Pr\x82nom"), "Ann");
  EXPECT_EQ(Read("adr.Stra\xE1" "e"), "Via");
  EXPECT_TRUE(Write(("{\"" + std::string(61, 'n') + "\\u4e2d\": \"cut\"}").c_str()));
  EXPECT_EQ(Read(std::string(61, 'n').c_str()), "cut");  // the last character would not fit whole
  const std::string long_text(5000, 'x');
  EXPECT_TRUE(Write(("{\"Long\": \"" + long_text + "\"}").c_str()));
  EXPECT_EQ(Read("Long"), long_text);  // kept whole, not cut at 2,039 bytes
  EXPECT_FALSE(Write(("{\"Long\": \"" + long_text + "\"}").c_str()));
  EXPECT_TRUE(Write(R"({"Accent": "caf\u00e9"})"));
  EXPECT_FALSE(Write(R"({"Accent": "caf\u00e9"})"));  // compared after translation
  uint16_t status = 0;
  EXPECT_FALSE(Write(R"({"Missing": "x"})", false, &status));
  EXPECT_EQ(status, 1028);
}

std::string Repeated(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A text is translated whole: one that fits a text item is stored whole,
// one past it is refused, never stored cut. It is measured after the
// translation: 32,768 "é" are 65,536 bytes of UTF-8 but half that stored.
TEST_F(JSONItems, TextsAreTranslatedWholeAndStoredWholeOrRefused) {
  struct Case {
    std::string text;
    size_t stored;  // 0: refused
  } cases[] = {
      {std::string(0xFFFF, 'x'), 0xFFFF},
      {std::string(0x10000, 'x'), 0},
      {std::string(70000, 'x'), 0},
      {Repeated("\\u00e9", 0x8000), 0x8000},
  };
  for (const Case& c : cases) {
    uint16_t status = 1;
    const bool changed = Write(("{\"Big\": \"" + c.text + "\"}").c_str(), true, &status);
    plat::ItemRef ref{};
    const bool found = plat::ItemFind(note_, "Big", 3, &ref) == 0;
    if (c.stored) {
      EXPECT_EQ(status, 0) << c.text.size();
      EXPECT_TRUE(changed);
      ASSERT_TRUE(found) << c.text.size();
      EXPECT_EQ(ref.length, c.stored + 2) << c.text.size();  // the type word and the text
    } else {
      EXPECT_EQ(status, kStatusValueTooLarge) << c.text.size();
      EXPECT_FALSE(found) << c.text.size();
    }
    if (found) {
      ASSERT_EQ(plat::ItemDelete(note_, "Big", 3), 0);
    }
  }
}

TEST_F(JSONImport, AStringOntoRichTextImportsItAsHTML) {
  const plat::NOTEID id =
      db_->AddDocument({testsupport::CompositeItem("Rich", testsupport::CdStream::TextParagraphs({"old words"}))});
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), id, 0, &note), 0);
  cJSON* tree = cJSON_Parse(R"({"Rich": "<p><b>New</b> words</p>"})");
  bool changed = false;
  EXPECT_EQ(UpdateItemFromJSON(S(), note, tree->child, true, &changed), 0);
  cJSON_Delete(tree);
  EXPECT_TRUE(changed);
  std::string bytes;
  for (plat::ItemRef ref{}; plat::ItemFind(note, "Rich", 4, &ref) == 0;) {
    EXPECT_EQ(ref.type, plat::TYPE_COMPOSITE);
    bytes.assign(static_cast<const char*>(plat::LockBlock(ref.value)), ref.length);
    plat::UnlockBlock(ref.value);
    break;
  }
  plat::NoteClose(note);
  EXPECT_NE(bytes.find("New"), std::string::npos);
  EXPECT_EQ(bytes.find("old words"), std::string::npos);
}

// HTML that cannot be imported (tables nested too deep) leaves the rich text
// as it was and the note unchanged.
TEST_F(JSONImport, AFailedHTMLImportKeepsTheRichText) {
  const plat::NOTEID id =
      db_->AddDocument({testsupport::CompositeItem("Rich", testsupport::CdStream::TextParagraphs({"old words"}))});
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), id, 0, &note), 0);
  const auto stored = [&] {
    std::string bytes;
    plat::ItemRef ref{};
    if (plat::ItemFind(note, "Rich", 4, &ref) == 0) {
      bytes.assign(static_cast<const char*>(plat::LockBlock(ref.value)), ref.length);
      plat::UnlockBlock(ref.value);
    }
    return bytes;
  };
  const std::string before = stored();
  std::string html;
  for (int i = 0; i < 12; ++i) html += "<table><tr><td>";
  html += "deep";
  for (int i = 0; i < 12; ++i) html += "</td></tr></table>";
  cJSON* tree = cJSON_CreateObject();
  cJSON_AddStringToObject(tree, "Rich", html.c_str());
  bool changed = false;
  EXPECT_NE(UpdateItemFromJSON(S(), note, tree->child, true, &changed), 0);
  cJSON_Delete(tree);
  EXPECT_FALSE(changed);
  EXPECT_EQ(stored(), before);
  plat::NoteClose(note);
}

TEST_F(JSONImport, ScriptedDocumentImportsRichTextAndRunsNoScript) {
  plat::UNIVERSALNOTEID unid{};
  const char* json = R"([{"Subject":"s","Body":{"type":"html","content":"<p>Hello</p>",
      "script":[{"jsonrpc":"2.0","method":"AppendText","params":["ran"]}]}},{"Subject":"second"}])";
  EXPECT_EQ(AddScriptedDocFromJSON(S(), Db(), 3, json, "Form=Memo", &unid, nullptr), 0);
  const std::vector<plat::NOTEID> ids = Documents();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(Text(ids[0], "Form"), "Memo");
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpenByUNID(Db(), &unid, 0, &note), 0);
  plat::ItemRef ref{};
  ASSERT_EQ(plat::ItemFind(note, "Body", 4, &ref), 0);
  EXPECT_EQ(ref.type, plat::TYPE_COMPOSITE);
  const std::string bytes(static_cast<const char*>(plat::LockBlock(ref.value)), ref.length);
  plat::UnlockBlock(ref.value);
  plat::NoteClose(note);
  EXPECT_NE(bytes.find("Hello"), std::string::npos);
  EXPECT_EQ(bytes.find("ran"), std::string::npos);
  bool failed = false;
  EXPECT_EQ(AddScriptedDocFromJSON(S(), Db(), 3, "{x", "", nullptr, &failed), 257);
  EXPECT_TRUE(failed);
}

// Rich text written from JSON reads its pictures from the package the call
// named, and the package stays open for the calls after it.
TEST_F(JSONImport, RichTextFromJSONReadsTheSessionsPackageAndKeepsIt) {
  static const uint8_t kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                 0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
  const std::string zip = (Folder() / "pictures it's.zip").string();
  {
    zipstorage writer(S());
    ASSERT_EQ(writer.OpenZipForWriting(0, zip.c_str()), 0);
    ASSERT_EQ(writer.AddDataToZip("img/a.gif", reinterpret_cast<const char*>(kGif), sizeof kGif, 1, 1, 0), 0);
    ASSERT_EQ(writer.CloseZipWriter(), 0);
  }
  const std::string options = "Package=|" + zip + "|";
  const char* json = R"({"Subject":"p","Body":{"type":"html","content":"<p><img src='img/a.gif'></p>"}})";
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", json, options.c_str()), 1u);
  zipstorage* package = S()->Globals->SessionPackage;
  ASSERT_NE(package, nullptr) << "the package is kept";
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), Documents().at(0), 0, &note), 0);
  plat::ItemRef ref{};
  ASSERT_EQ(plat::ItemFind(note, "Body", 4, &ref), 0);
  const std::string bytes(static_cast<const char*>(plat::LockBlock(ref.value)), ref.length);
  plat::UnlockBlock(ref.value);
  plat::NoteClose(note);
  EXPECT_NE(bytes.find("GIF89a"), std::string::npos) << "the picture is read from the package";
  // The next call naming the same package finds it open, not read again.
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", json, options.c_str()), 1u);
  EXPECT_EQ(S()->Globals->SessionPackage, package);
}

// ---- views

TEST_F(JSONImport, ViewFromASampleObject) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN",
                                 R"([{"firstName":"Cy","age":30,"active":true},{"firstName":"Al","age":20,"active":false}])",
                                 ""),
            2u);
  const char* sample = R"({"firstName":"Al","age":20,"active":true,"@unid":"x","nested":{},"none":null})";
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "People", "IN", sample, ""), 1);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "People", "IN", sample, ""), 1);  // exists: left alone
  EXPECT_NE(NewLog().find("View 'People' already exists."), std::string::npos);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "ByAge", "IN", sample, "Key=age Cats=1"), 1);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "", "IN", sample, ""), 0);
  EXPECT_EQ(S()->AddViewWithJSON("", "jsonimport.txt", "Other", "IN", sample, ""), 0);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "Other", "URL", sample, ""), 0);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "Other", "IN", "{x", ""), 0);

  for (const char* name : {"People", "ByAge"}) {
    plat::ViewFormat format;
    std::string table2;
    ReadViewFormat(name, &format, &table2);
    ASSERT_EQ(format.columns.size(), 3u);
    const bool by_age = std::string(name) == "ByAge";
    EXPECT_EQ(format.columns[0].item_name, "firstName");
    EXPECT_EQ(format.columns[0].title, "First Name");
    EXPECT_EQ(format.columns[0].flags, by_age ? 0 : plat::VCF_SORTED);
    EXPECT_EQ(format.columns[1].title, by_age ? "" : "Age");
    EXPECT_EQ(format.columns[1].flags, by_age ? plat::VCF_SORTED | plat::VCF_CATEGORIZED : 0);
    if (by_age) {
      EXPECT_EQ(format.columns[1].display_width, 4);
    }
    EXPECT_EQ(format.columns[1].data_type, 0);
    EXPECT_EQ(format.columns[1].number_format[0], 2);
    EXPECT_EQ(format.columns[2].title, "Active");
    EXPECT_EQ(format.columns[2].flags2, 0x0082);
  }
  KavelCollection collection(S());
  ASSERT_EQ(collection.AddByView("", kPath, "People", "", ""), 2u);
  std::unique_ptr<char[]> first(collection.GetFirstDoc("firstName", "", 0));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(std::string(first.get()).find("\"Al\""), std::string::npos);  // sorted by first name
}

// A column's item name and title hold whole characters: a character of
// several bytes that would pass 63 bytes is left out, never cut.
TEST_F(JSONImport, ViewColumnNamesKeepWholeCharacters) {
  const std::string sample = R"({")" + std::string(62, 'a') + "\xE4\xB8\xAD" + R"(":"x"})";
  ASSERT_EQ(S()->AddViewWithJSON("", kPath, "Wide", "IN", sample.c_str(), ""), 1);
  plat::ViewFormat format;
  std::string table2;
  ReadViewFormat("Wide", &format, &table2);
  ASSERT_EQ(format.columns.size(), 1u);
  EXPECT_EQ(format.columns[0].item_name, std::string(62, 'a'));
  EXPECT_EQ(format.columns[0].title, "A" + std::string(61, 'a'));
}

// A column shows the item that the documents from the same JSON hold: a
// long member name is cut for the column as it is cut for the item.
TEST_F(JSONImport, AViewColumnNamesTheItemTheImportWrites) {
  const std::string sample = R"({")" + std::string(70, 'n') + R"(":"shown"})";
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", sample.c_str(), ""), 1u);
  ASSERT_EQ(S()->AddViewWithJSON("", kPath, "Long", "IN", sample.c_str(), ""), 1);
  plat::ViewFormat format;
  std::string table2;
  ReadViewFormat("Long", &format, &table2);
  ASSERT_EQ(format.columns.size(), 1u);
  EXPECT_EQ(Text(Documents().at(0), format.columns[0].item_name.c_str()), "shown");
  // Key= naming the member as given sorts that column.
  const std::string two = R"({"a":1,")" + std::string(70, 'n') + R"(":"shown"})";
  ASSERT_EQ(S()->AddViewWithJSON("", kPath, "Keyed", "IN", two.c_str(), ("Key=" + std::string(70, 'n')).c_str()), 1);
  ReadViewFormat("Keyed", &format, &table2);
  ASSERT_EQ(format.columns.size(), 2u);
  EXPECT_EQ(format.columns[0].flags, 0);
  EXPECT_EQ(format.columns[1].flags, plat::VCF_SORTED);
}

// Fonts of the title and the columns from the options (the specific key
// first, "Font=" else; a key present but empty applies nothing), and two
// title lines for a view of more than five columns with a title of 15
// characters or more.
TEST_F(JSONImport, ViewFontsAndTitleLines) {
  const uint32_t bold10 = MakeFontId(1, kFontBold, 0, 10), plain10 = MakeFontId(1, 0, 0, 10);
  const char* six_long = R"({"a":1,"b":1,"c":1,"d":1,"e":1,"aVeryLongTitle":1})";
  const char* five_long = R"({"a":1,"b":1,"c":1,"d":1,"aVeryLongTitle":1})";
  const char* six_short = R"({"a":1,"b":1,"c":1,"d":1,"e":1,"shortTitle":1})";
  struct Case {
    const char* view;
    const char* sample;
    const char* properties;
    uint32_t title_font, column_font;
    uint8_t lines;
  } cases[] = {
      {"Plain", five_long, "", bold10, plain10, 0},
      {"SixLong", six_long, "", bold10, plain10, 2},
      {"SixShort", six_short, "", bold10, plain10, 0},
      {"Sizes", five_long, "TitleFont=12pt ColumnFont=14pt", MakeFontId(1, kFontBold, 0, 12),
       MakeFontId(1, 0, 0, 14), 0},
      {"Both", five_long, "Font=11pt", MakeFontId(1, kFontBold, 0, 11), MakeFontId(1, 0, 0, 11), 0},
      {"EmptyTitle", five_long, "TitleFont= Font=11pt", bold10, MakeFontId(1, 0, 0, 11), 0},
      {"Italic", five_long, "TitleFont=+Italic", MakeFontId(1, kFontBold | kFontItalic, 0, 10), plain10, 0},
      // A specification is read whole, past 63 characters too.
      {"Long", five_long, "ColumnFont='10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 10pt 14pt'", bold10,
       MakeFontId(1, 0, 0, 14), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    ASSERT_EQ(S()->AddViewWithJSON("", kPath, c.view, "IN", c.sample, c.properties), 1);
    plat::ViewFormat format;
    std::string table2;
    ReadViewFormat(c.view, &format, &table2);
    EXPECT_EQ(format.title_font, c.title_font);
    EXPECT_EQ(DwordAt(table2, view_table2::kTotalsFont), plain10);
    EXPECT_EQ(uint8_t(table2[view_table2::kHeaderLines]), c.lines);
    for (const plat::ViewFormatColumn& column : format.columns) EXPECT_EQ(column.font_id, c.column_font);
  }
}

TEST_F(JSONImport, FormNameCannotSteerTheSelection) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"([{"Form":"A","n":1},{"Form":"B","n":2}])", ""), 2u);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "OnlyA", "IN", R"({"n":1})", R"(Form='A" | Form="B')"), 1);
  KavelCollection collection(S());
  EXPECT_EQ(collection.AddByView("", kPath, "OnlyA", "", ""), 0u);
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "A", "IN", R"({"n":1})", "Form=A"), 1);
  KavelCollection second(S());
  EXPECT_EQ(second.AddByView("", kPath, "A", "", ""), 1u);
}

// The view's "$Formula" holds its selection with each column's formula
// under the column's item name, up to the first column whose item name is
// no formula; the selection still selects as it says.
TEST_F(JSONImport, TheViewsFormulaHoldsItsColumnsAfterTheSelection) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"([{"Form":"A","n":1},{"Form":"B","n":2}])", ""), 2u);
  const char* sample = R"({"n":1,"":2,"Form":"A","not a name":3,"after":4})";
  ASSERT_EQ(S()->AddViewWithJSON("", kPath, "Columns", "IN", sample, "Form=A"), 1);
  plat::NOTEID id = 0;
  ASSERT_EQ(plat::ViewFindByName(Db(), "Columns", &id), 0);
  plat::NOTEHANDLE note = 0;
  ASSERT_EQ(plat::NoteOpen(Db(), id, 0, &note), 0);
  plat::ItemRef ref{};
  ASSERT_EQ(plat::ItemFind(note, "$Formula", 8, &ref), 0);
  EXPECT_EQ(ref.type, plat::TYPE_FORMULA);
  plat::DHANDLE text = 0;
  uint32_t length = 0;
  ASSERT_EQ(plat::FormulaDecompile(static_cast<const char*>(plat::LockBlock(ref.value)) + 2, ref.length - 2, &text,
                                   &length),
            0);
  plat::UnlockBlock(ref.value);
  plat::NoteClose(note);
  const std::string formula(static_cast<const char*>(plat::MemLock(text)), length);
  plat::MemUnlock(text);
  plat::MemFree(text);
  EXPECT_EQ(formula.find("SELECT"), 0u) << formula;
  for (const char* merged : {"n := ", "Item2 := ", "Form := "})
    EXPECT_NE(formula.find(merged), std::string::npos) << merged << " in " << formula;
  EXPECT_EQ(formula.find("after"), std::string::npos) << formula;
  KavelCollection collection(S());
  EXPECT_EQ(collection.AddByView("", kPath, "Columns", "", ""), 1u);
}

// A view note that is stored answers success whatever the refresh of the
// design collection after it answers (the next refresh lists it): here a
// design note of the database that the refresh cannot read.
TEST_F(JSONImport, AStoredViewAnswersTheStoresStatusNotTheRefreshs) {
  ASSERT_EQ(S()->AddViewWithJSON("", kPath, "First", "IN", R"({"a":1})", ""), 1);
  plat::NOTEID first = 0;
  ASSERT_EQ(plat::ViewFindByName(Db(), "First", &first), 0);
  {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open_v2((Folder() / kPath).c_str(), &file, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string damage = "UPDATE notes SET unid = x'00' WHERE note_id = " + std::to_string(first);
    EXPECT_EQ(sqlite3_exec(file, damage.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(file);
    sqlite3_close(file);
  }
  std::unique_ptr<cJSON, void (*)(cJSON*)> tree(cJSON_Parse(R"({"b":1})"), cJSON_Delete);
  EXPECT_EQ(AddViewFromJSON(S(), Db(), "Second", tree.get(), ""), 0);
  EXPECT_NE(NewLog().find("The design collection could not be refreshed after the view 'Second' was made"),
            std::string::npos)
      << NewLog();
  // The view note is stored.
  bool stored = false;
  for (plat::NOTEID id = 1; id < 200 && !stored; ++id) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteOpen(Db(), id, 0, &note) != 0) continue;
    char title[16] = {};
    plat::ItemGetText(note, "$TITLE", title, sizeof title);
    plat::NoteClose(note);
    stored = std::string(title) == "Second";
  }
  EXPECT_TRUE(stored);
}

// The database object's view takes its title whole, as the session's twin
// does: a title cut at 131 bytes would name another view.
TEST_F(JSONImport, TheDatabasesViewTakesItsTitleWhole) {
  KavelDatabase database(S(), "", kPath);
  const std::string title(150, 't'), option_title(140, 'o');
  EXPECT_EQ(database.AddViewWithJSON(title.c_str(), "IN", R"({"a":1})", ""), 1);
  EXPECT_EQ(database.AddViewWithJSON("ignored", "IN", R"({"a":1})", ("ViewTitle='" + option_title + "'").c_str()), 1);
  for (const std::string& name : {title, option_title}) {
    plat::NOTEID id = 0;
    EXPECT_EQ(plat::ViewFindByName(Db(), name.c_str(), &id), 0) << name.size();
  }
}

TEST_F(JSONImport, AViewFormatTooLargeForItsBlockIsRefused) {
  std::string sample = "{";
  for (int i = 0; i < 400; ++i) {
    if (i) sample += ",";
    sample += "\"m" + std::to_string(i) + std::string(150, 'x') + "\":\"v\"";
  }
  sample += "}";
  EXPECT_EQ(S()->AddViewWithJSON("", kPath, "Huge", "IN", sample.c_str(), ""), 0);
  EXPECT_EQ(S()->Status, kStatusValueTooLarge);
}

// ---- statistics and option strings

TEST_F(JSONImport, CalculateInEveryTwin) {
  const char* prices = R"([{"Price":10},{"Price":20},{"Price":30},{"Price":"5"},{"Other":1}])";
  KavelDatabase database(S(), "", kPath);
  for (bool session : {true, false}) {
    double sum = 0, average = 0, maximum = 0, minimum = 0;
    auto calculate = [&](const char* properties) {
      return session ? S()->CalculateFromJSON("IN", prices, "Price", &sum, &average, &maximum, &minimum, properties)
                     : database.CalculateFromJSON("IN", prices, "Price", &sum, &average, &maximum, &minimum,
                                                  properties);
    };
    EXPECT_EQ(calculate(""), 4u);
    EXPECT_EQ(sum, 65);
    EXPECT_EQ(calculate("SkipInvalid=Yes"), 3u);
    EXPECT_EQ(sum, 60);
    EXPECT_EQ(average, 20);
    EXPECT_EQ(maximum, 30);
  }
  EXPECT_EQ(S()->CalculateFromJSON("bogus", prices, "Price", nullptr, nullptr, nullptr, nullptr, ""), 1028u);
}

TEST_F(JSONImport, PropertyStringToJSON) {
  char out[256];
  EXPECT_STREQ(PropertyStringToJSON("Name='A B' Active=yes", out, sizeof out), R"({"Name":"A B","Active":true})");
  EXPECT_STREQ(PropertyStringToJSON("", out, sizeof out), "{}");
  EXPECT_STREQ(PropertyStringToJSON(R"(Q='say "hi"\' Off=NO)", out, sizeof out), R"({"Q":"say \"hi\"\\","Off":false})");
  EXPECT_STREQ(PropertyStringToJSON("Long=abcdefghij", out, 12), "{}");
  // Values are Notes text, answered in UTF-8 and whole however much they
  // grow when escaped.
  EXPECT_STREQ(PropertyStringToJSON("Name='caf\x82'", out, sizeof out), "{\"Name\":\"caf\xC3\xA9\"}");
  std::vector<char> large(100000);
  std::string escaped;
  for (int i = 0; i < 40000; ++i) escaped += "\\/";
  const std::string answered = PropertyStringToJSON(("V=" + std::string(40000, '/')).c_str(), large.data(), large.size());
  EXPECT_EQ(answered.size(), escaped.size() + 8);
  EXPECT_TRUE(answered == "{\"V\":\"" + escaped + "\"}");
}

// ---- the item's twins

// jq accepts the text as JSON; a test without jq skips.
void ExpectJqAccepts(const std::string& text, const std::string& folder) {
  if (std::system("command -v jq >/dev/null 2>&1") != 0) GTEST_SKIP() << "jq is not installed";
  const std::string path = folder + "/jq-input.json";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  EXPECT_EQ(std::system(("jq -e . '" + path + "' >/dev/null 2>&1").c_str()), 0) << text;
}

// Whichever allocation of the item's JSON fails, the text handed back is the
// whole JSON, or there is none: a writer that stopped halfway is no answer.
TEST_F(JSONImport, ItemJSONIsWholeOrNone) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"({"Subject":"one","Tags":["a","b"],"Count":2})", ""), 1u);
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, Documents().at(0), "Body", 1, ""), 0);
  ASSERT_TRUE(item.IsConnected);
  plat::CountAllocations();
  char* all = item.GetJSON("*", "");
  const uint64_t count = plat::AllocationsSeen();
  plat::DisarmAllocFailure();
  ASSERT_NE(all, nullptr);
  const std::string whole = all;
  S()->KavelDeallocPtr(all);
  for (uint64_t n = 0; n < count; ++n) {
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    char* json = item.GetJSON("*", "");
    plat::DisarmAllocFailure();
    if (!json) continue;
    EXPECT_EQ(std::string(json), whole) << "allocation " << n << " of " << count;
    S()->KavelDeallocPtr(json);
  }
}

// A note whose JSON does not fit the item's block is no answer: a cut text
// would not even parse. What fits is handed back whole.
TEST_F(JSONImport, ItemJSONTooLargeForItsBlockIsRefused) {
  const plat::NOTEID id = db_->AddDocument(
      {testsupport::TextItem("Body", std::string(60000, 'x')), testsupport::TextItem("Big", std::string(60000, 'y'))});
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, id, "Body", 1, ""), 0);
  EXPECT_EQ(item.GetJSON("*", ""), nullptr);
  EXPECT_EQ(item.Status, kStatusOutputLimit);
  char* own = item.GetJSON("", "");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(item.Status, 0);
  ExpectJqAccepts(own, Folder().string());
  S()->KavelDeallocPtr(own);
}

// A JSON text that fills the item's block to its last byte but the
// terminator is whole: it is handed back.
TEST_F(JSONImport, ItemJSONThatFitsItsBlockExactlyIsHandedBack) {
  constexpr size_t kBlockText = 65405;  // the block's size less its terminator
  auto json_length = [&](size_t body) -> size_t {
    const plat::NOTEID id = db_->AddDocument({testsupport::TextItem("Body", std::string(body, 'x'))});
    KavelRTItem item(S());
    EXPECT_EQ(item.Connect("", kPath, id, "Body", 1, ""), 0);
    char* json = item.GetJSON("", "");
    const size_t length = json ? std::strlen(json) : 0;
    if (json) S()->KavelDeallocPtr(json);
    return length;
  };
  const size_t small = json_length(100);
  ASSERT_GT(small, 100u);
  const size_t body = kBlockText - (small - 100);
  EXPECT_EQ(json_length(body), kBlockText);
  EXPECT_EQ(json_length(body + 1), 0u);
}

TEST_F(JSONImport, ItemUpdatesItsNoteAndWritesItAsJSON) {
  ASSERT_EQ(S()->AddDocsWithJSON("", kPath, "IN", R"({"Subject":"old","Count":2})", ""), 1u);
  const plat::NOTEID id = Documents().at(0);
  KavelRTItem item(S());
  ASSERT_EQ(item.Connect("", kPath, id, "Body", 1, ""), 0);
  ASSERT_TRUE(item.IsConnected);
  EXPECT_EQ(item.UpdateWithJSON("bogus", R"({"Subject":"x"})", ""), 1028);
  EXPECT_EQ(item.UpdateWithJSON("inline", R"([{"@unid":"0000"},{"Subject":"not this one"}])", ""), 0);
  EXPECT_EQ(Text(id, "Subject"), "old");  // an array with no object naming the note writes nothing
  EXPECT_EQ(item.UpdateWithJSON("inline", R"({"Subject":"new \"quoted\"","List":["a","b"]})", ""), 0);
  EXPECT_EQ(Text(id, "Subject"), "new \"quoted\"");
  EXPECT_EQ(Text(id, "List"), "a,b");
  char* all = item.GetJSON("*", "");
  ASSERT_NE(all, nullptr);
  const std::string text = all;
  S()->KavelDeallocPtr(all);
  EXPECT_NE(text.find("quoted"), std::string::npos) << text;
  ExpectJqAccepts(text, Folder().string());
  char* own = item.GetJSON("", "");
  if (own) {
    ExpectJqAccepts(own, Folder().string());
    EXPECT_NE(std::string(own).find("\"Body\""), std::string::npos) << own;  // the item's own item only
    EXPECT_EQ(std::string(own).find("\"Subject\""), std::string::npos) << own;
    S()->KavelDeallocPtr(own);
  }
  char out[128];
  ExpectJqAccepts(PropertyStringToJSON(R"(A='x\y' B="q" C=no)", out, sizeof out), Folder().string());
  char* error = item.AppendFieldsWithJSON(R"(["a", )", "", "", "");
  ASSERT_NE(error, nullptr);
  ExpectJqAccepts(error, Folder().string());
  S()->KavelDeallocPtr(error);
  EXPECT_EQ(item.AppendFieldsWithJSON(R"(["firstName","e_mail",{"Text":"No name"}])", "AsTable=down", "", ""), nullptr);
  EXPECT_EQ(item.AppendFieldsWithJSON(R"({"root":"object"})", "", "", ""), nullptr);
}

// The text and text-list items of a note, name (lower case: names are
// compared without regard to case) and text (entries joined by ",").
std::map<std::string, std::string> TextItems(plat::NOTEHANDLE note) {
  std::map<std::string, std::string> items;
  auto visit = [](void* ctx, const char* name, uint16_t length, const plat::ItemRef& ref) -> plat::STATUS {
    auto* out = static_cast<std::map<std::string, std::string>*>(ctx);
    const std::string item(name, length);
    if ((ref.type == plat::TYPE_TEXT || ref.type == plat::TYPE_TEXT_LIST) && item[0] != '$') (*out)[item] = "";
    return 0;
  };
  EXPECT_EQ(plat::ItemScan(note, visit, &items), 0);
  std::map<std::string, std::string> folded;
  for (const auto& [name, text] : items) {
    std::string buffer(65536, '\0');
    buffer.resize(plat::ItemConvertToText(note, name.c_str(), buffer.data(), uint32_t(buffer.size()), ","));
    std::string key = name;
    for (char& c : key) c = AsciiLower(c);
    folded[key] = buffer;
  }
  return folded;
}

TEST_F(JSONImport, RealDocumentsKeepTheirTextThroughTheirOwnJSON) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<testsupport::FixtureNote> documents;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes())
    if (note.note_class == plat::NOTE_CLASS_DOCUMENT) documents.push_back(note);
  if (documents.empty()) GTEST_SKIP() << "the fixtures hold no documents";
  const auto imported = testsupport::ImportFixtures(*db_, documents);
  TestDatabase copies("jsoncopies.nsf", "Copies");
  size_t checked = 0;
  for (const testsupport::ImportedFixture& fixture : imported) {
    plat::NOTEHANDLE note = 0;
    ASSERT_EQ(plat::NoteOpen(Db(), fixture.id, 0, &note), 0);
    const std::map<std::string, std::string> before = TextItems(note);
    plat::NoteClose(note);
    if (before.empty()) continue;
    std::string list;
    for (const auto& [name, text] : before) list += (list.empty() ? "" : ",") + name;
    KavelRTItem item(S());
    ASSERT_EQ(item.Connect("", kPath, fixture.id, "JSONBody", 1, ""), 0) << fixture.note->folder;
    char* json = item.GetJSON(list.c_str(), "JSONFormat=Domino");
    if (!json) continue;
    const std::string text = json;
    S()->KavelDeallocPtr(json);
    cJSON* parsed = cJSON_Parse(text.c_str());
    if (!parsed) continue;  // a note too large for the writer's block
    cJSON_Delete(parsed);
    EXPECT_EQ(item.UpdateWithJSON("IN", text.c_str(), ""), 0) << fixture.note->folder;
    ASSERT_EQ(plat::NoteOpen(Db(), fixture.id, 0, &note), 0);
    EXPECT_EQ(TextItems(note), before) << fixture.note->folder;
    plat::NoteClose(note);
    ASSERT_EQ(S()->AddDocsWithJSON("", "jsoncopies.nsf", "IN", text.c_str(), ""), 1u) << fixture.note->folder;
    ++checked;
  }
  // Every copy holds the text items of its original.
  size_t copied = 0;
  for (plat::NOTEID id = 1; id < 4000 && copied < checked; ++id) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteOpen(copies.handle(), id, 0, &note) != 0) continue;
    const std::map<std::string, std::string> items = TextItems(note);
    plat::NoteClose(note);
    if (items.empty()) continue;
    ++copied;
    bool matched = false;
    for (const testsupport::ImportedFixture& fixture : imported) {
      plat::NOTEHANDLE original = 0;
      ASSERT_EQ(plat::NoteOpen(Db(), fixture.id, 0, &original), 0);
      matched = matched || TextItems(original) == items;
      plat::NoteClose(original);
    }
    std::string shown;
    for (const auto& [name, text] : items) shown += name + "=" + text.substr(0, 40) + "|";
    EXPECT_TRUE(matched) << "copy " << id << " " << shown;
  }
  EXPECT_EQ(copied, checked);
}

// The session the seeded loop imports through.
RAZAviZiredod*& ImportSession() {
  static RAZAviZiredod* session = nullptr;
  return session;
}

// The import entry points over seeded garbage: statuses, never a crash.
int ImportOne(const uint8_t* data, size_t size) {
  RAZAviZiredod* session = ImportSession();
  if (!session) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t line = input.find('\n');
  const std::string properties = input.substr(0, line);
  const std::string json = line == std::string::npos ? "" : input.substr(line + 1);
  switch (size % 4) {
    case 0:
      (void)session->AddDocsWithJSON("", kPath, "IN", json.c_str(), properties.c_str());
      break;
    case 1:
      (void)session->UpdateWithJSON("", kPath, "IN", json.c_str(), properties.c_str());
      break;
    case 2:
      (void)session->AddViewWithJSON("", kPath, "V", "IN", json.c_str(), properties.c_str());
      break;
    default: {
      char out[256];
      cJSON* parsed = cJSON_Parse(PropertyStringToJSON(properties.c_str(), out, sizeof out));
      EXPECT_NE(parsed, nullptr) << properties;
      cJSON_Delete(parsed);
    }
  }
  return 0;
}

TEST_F(JSONImport, ImportsSurviveSeededGarbage) {
  const std::vector<std::string> corpus = {
      "ChildOf=data Form=M\n{\"data\":[{\"a\":1,\"b\":[true,\"x\"],\"c\":{\"d\":null}}]}",
      "AllowNewItems=No\n[{\"@unid\":\"0123456789ABCDEF0123456789ABCDEF\",\"a\":\"b\"}]",
      "Key=a Cats=1 Form=\"q\n{\"a\":\"x\",\"b\":2,\"c\":false}",
      "Name='A B' Active=yes Q=\"x\\\"\n"};
  ImportSession() = S();
  testsupport::RunSeeded(ImportOne, corpus, 0x71, 150, "{}[]\":,. ab1@=\n");
  ImportSession() = nullptr;
}

}  // namespace
