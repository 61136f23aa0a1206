// Scripts run on the session, an item and a chunk: the class tables, the
// response texts byte for byte, the chunk's handlers and argument readers.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "json/argument_readers.h"
#include "json/chunk_dispatch.h"
#include "json/json.h"
#include "json/script_responses.h"
#include "json/script_runner.h"
#include "json/script_tables.h"
#include "json/value_lists.h"
#include "platform/charset.h"
#include "platform/attach.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/timedate.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_requests.h"
#include "session/globals.h"
#include "session/notes_lookup.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_stream.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using namespace script;

using testsupport::CdStream;
using testsupport::CompositeItem;

// ---- tables

struct ClassShape {
  uint16_t number;
  size_t properties, methods;
};

TEST(ScriptTables, EveryClassHasItsRowsAndEveryNameListOneEntryPerArgument) {
  const ClassShape shapes[] = {{kScriptSession, 4, 19}, {kScriptItem, 40, 55}, {kScriptChunk, 96, 134},
                               {kScriptCollection, 5, 25}, {kScriptDatabase, 5, 5}, {kScriptDocument, 2, 6}};
  for (const ClassShape& shape : shapes) {
    SCOPED_TRACE(shape.number);
    const script_class_info* tables = ScriptClassTables(shape.number);
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->properties.size(), shape.properties);
    EXPECT_EQ(tables->methods.size(), shape.methods);
    EXPECT_EQ(tables->methods[0].flags, 0x30);
    for (const method_info& row : tables->methods) {
      if (!row.argument_names) continue;
      SCOPED_TRACE(row.id);
      for (int i = 0; i < row.count - 1; ++i) EXPECT_NE(row.argument_names[i], nullptr);
      EXPECT_EQ(row.types[1], 0xffff8209u);
    }
  }
  EXPECT_EQ(ScriptClassTables(4), nullptr);
}

TEST(ScriptTables, IdRangesOfTheChunkAndArgumentDescriptorsByPointer) {
  const script_class_info* chunk = ScriptClassTables(kScriptChunk);
  for (const script::property_info& row : chunk->properties)
    EXPECT_TRUE((row.id >= 2301 && row.id <= 2348) || (row.id >= 2601 && row.id <= 2632) ||
                (row.id >= 2644 && row.id <= 2659)) << row.id;
  for (const method_info& row : chunk->methods)
    EXPECT_TRUE((row.id >= 2350 && row.id <= 2449 && row.id != 2408) || (row.id >= 2801 && row.id <= 2835))
        << row.id;
  // AppendText's first argument is the descriptor Text itself.
  ScriptMode mode{};
  const uint32_t id = ResolveScriptName(kScriptChunk, "AppendText", &mode);
  for (const method_info& row : chunk->methods) {
    if (row.id != id) continue;
    const argument_info* text = FindArgumentInfo(row.argument_names[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text->name), u"Text");
  }
  const std::u16string copy = u"Definition";
  EXPECT_EQ(FindArgumentInfo(copy.c_str()), nullptr);
}

struct NameCase {
  uint16_t klass;
  const char* name;
  uint32_t id;
  ScriptMode mode;
};

TEST(ScriptTables, NamesResolvePropertiesFirstThenMethods) {
  const NameCase cases[] = {
      {kScriptChunk, "getText", 2332, ScriptMode::kGet},
      {kScriptChunk, "GETTEXT", 2332, ScriptMode::kGet},
      {kScriptChunk, "GetTextValue", 2371, ScriptMode::kMethod},
      {kScriptChunk, "GetUnformattedText", 2610, ScriptMode::kGet},
      {kScriptChunk, "SetCellColor", 2606, ScriptMode::kSet},
      {kScriptChunk, "GetNextTarget", 2369, ScriptMode::kMethod},
      {kScriptChunk, "getGraphicRatio", 2619, ScriptMode::kGet},
      {kScriptItem, "getFieldName", 1804, ScriptMode::kGet},
      {kScriptItem, "FieldName", 0, ScriptMode::kMethod},
      {kScriptItem, "GetAsText", 2143, ScriptMode::kMethod},
      {kScriptSession, "New", 1710, ScriptMode::kMethod},
      {kScriptChunk, "AppendTex", 0, ScriptMode::kMethod},
  };
  for (const NameCase& c : cases) {
    ScriptMode mode = ScriptMode::kMethod;
    EXPECT_EQ(ResolveScriptName(c.klass, c.name, &mode), c.id) << c.name;
    if (c.id) {
      EXPECT_EQ(mode, c.mode) << c.name;
    }
  }
}

// ---- responses

TEST(ScriptResponses, ErrorsNullResultsAndIdsByteForByte) {
  RAZAviZiredod session;
  cJSON* three = cJSON_CreateNumber(3);
  cJSON* decimal = cJSON_CreateNumber(7.9);
  cJSON* quoted = cJSON_CreateString("a\"b");
  JSONRPCError(&session, -32601, three, "AppendTxt");
  JSONRPCError(&session, -1, nullptr, "");
  JSONRPCNullResult(&session, decimal);
  JSONRPCNullResult(&session, quoted);
  JSONRPCError(&session, -32700, nullptr, "say \"x\"");
  std::string all(session.LengthOfCachedStuff(kScriptResultCache), '\0');
  session.CopyFromCachedStuff(uint32_t(all.size()), kScriptResultCache, all.data());
  EXPECT_EQ(all,
            "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does not exist or is "
            "not available: AppendTxt\"}, \"id\": 3},"
            "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -1, \"message\": \"Unknown internal error while fulfilling "
            "JSON request\"}, \"id\": null},"
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 7},"
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": \"a\\\"b\"},"
            "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32700, \"message\": \"Error parsing JSON request: say "
            "\\\"x\\\"\"}, \"id\": null},");
  session.CleanUpCachedStuff(kScriptResultCache);
  cJSON_Delete(three);
  cJSON_Delete(decimal);
  cJSON_Delete(quoted);
}

// A number id is answered as the caller gave it, past 32 bits too, so the
// caller can match the response; a fraction is dropped.
TEST(ScriptResponses, NumberIdsPastThirtyTwoBitsAnswerAsGiven) {
  const struct {
    const char* id;
    const char* answered;
  } cases[] = {
      {"5000000000", "5000000000"},
      {"-5000000000", "-5000000000"},
      {"9007199254740992", "9007199254740992"},
      {"-2.5", "-2"},
      {"1e300", "1e+300"},
      {"1e999", "null"},  // past what a double holds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    RAZAviZiredod session;
    cJSON* id = cJSON_Parse(c.id);
    ASSERT_NE(id, nullptr);
    JSONRPCNullResult(&session, id);
    std::string all(session.LengthOfCachedStuff(kScriptResultCache), '\0');
    session.CopyFromCachedStuff(uint32_t(all.size()), kScriptResultCache, all.data());
    EXPECT_EQ(all, std::string("{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": ") + c.answered + "},");
    session.CleanUpCachedStuff(kScriptResultCache);
    cJSON_Delete(id);
  }
}

TEST(ScriptResponses, ALongTextResultGoesOutWholeAndEscaped) {
  RAZAviZiredod session;
  cJSON* id = cJSON_CreateNumber(1);
  std::string text(5000, 'x');
  text[2047] = '"';
  text[4999] = '\n';
  JSONRPCTextResult(&session, id, text.c_str(), 0, 0);
  EXPECT_EQ(JSONRPCTextResult(&session, nullptr, "nothing", 0, 0), 0);
  std::string all(session.LengthOfCachedStuff(kScriptResultCache), '\0');
  session.CopyFromCachedStuff(uint32_t(all.size()), kScriptResultCache, all.data());
  std::string escaped = text.substr(0, 2047) + "\\\"" + text.substr(2048, 2951) + "\\n";
  EXPECT_EQ(all, "{\"jsonrpc\": \"2.0\", \"result\": \"" + escaped + "\", \"id\": 1},");
  session.CleanUpCachedStuff(kScriptResultCache);
  cJSON_Delete(id);
}

TEST(ScriptResponses, SixteenBitResultsAnswerAsTheirWideForms) {
  RAZAviZiredod session;
  cJSON* id = cJSON_CreateNumber(4);
  JSONRPCShortResult(&session, id, int16_t(-2), 0, 0);
  JSONRPCWordResult(&session, id, uint16_t(65535), 0, 0);
  JSONRPCShortResult(&session, nullptr, 1, 0, 0);
  std::string all(session.LengthOfCachedStuff(kScriptResultCache), '\0');
  session.CopyFromCachedStuff(uint32_t(all.size()), kScriptResultCache, all.data());
  EXPECT_EQ(all, "{\"jsonrpc\": \"2.0\", \"result\": -2, \"id\": 4},{\"jsonrpc\": \"2.0\", \"result\": 65535, \"id\": 4},");
  session.CleanUpCachedStuff(kScriptResultCache);
  cJSON_Delete(id);
}

TEST(ScriptResponses, AJSONObjectAsAnOptionText) {
  RAZAviZiredod session;
  struct {
    const char* json;
    size_t capacity;
    const char* expected;  // nullptr: no text
  } cases[] = {
      {R"({"A":false,"B":true,"C":null,"D":2.5,"E":"x"})", 200, "A='No' B='Yes' C='' D='2.5' E='x' "},
      {R"([{"Q":"it's"},{"R":1}])", 200, "Q=|it's| "},
      {R"({"Q":"a'b|c"})", 200, "Q=\"a'b|c\" "},
      {R"({"Q":"a'b|c\"d"})", 200, "Q=~a'b|c\"d~ "},
      {R"({"":1,"L":[1],"O":{},"N":3})", 200, "N='3' "},
      {R"({"Long":"value","S":1})", 24, "Long='value' "},
      // A value that would be cut is left out whole, never half written.
      {R"({"A":-1.23456789e+300,"B":1})", 17, "B='1' "},
      {R"({"A":-1.23456789e+300})", 18, ""},
      // A text value goes whole or not at all, and its delimiter is one its
      // Notes text does not hold: "\u0169" is the bytes 6 and "'" there.
      {R"({"A":"abcdefghij"})", 18, "A='abcdefghij' "},
      {R"({"A":"abcdefghijklmnopqrstuvwxyz","B":1})", 20, "B='1' "},
      {R"({"Q":"\u0169x"})", 200, "Q=|\x06'x| "},
      {R"({"Q":"|\u0169"})", 200, "Q=\"|\x06'\" "},
      {R"({"Pr\u00e9nom":"x","\u00e9":true})", 200, "Pr\x82nom='x' \x82='Yes' "},
      {R"({"A":1})", 2, nullptr},
      {"[1]", 100, nullptr},
      {"{}", 100, nullptr},
      {"{nope", 100, nullptr},
  };
  for (const auto& c : cases) {
    std::string out(c.capacity, '#');
    const char* text = JSONObjectToPropertyString(&session, c.json, out.data(), c.capacity);
    if (!c.expected) {
      EXPECT_EQ(text, nullptr) << c.json;
      continue;
    }
    ASSERT_NE(text, nullptr) << c.json;
    EXPECT_STREQ(text, c.expected) << c.json;
  }
  EXPECT_EQ(JSONObjectToPropertyString(&session, nullptr, nullptr, 10), nullptr);
}


// Packed values: type word, then the type's own layout.
std::vector<uint8_t> Packed(uint16_t type, std::initializer_list<uint8_t> body) {
  std::vector<uint8_t> out(2 + body.size());
  out[0] = uint8_t(type);
  out[1] = uint8_t(type >> 8);
  std::copy(body.begin(), body.end(), out.begin() + 2);
  return out;
}

TEST(ValueLists, UnpackAndPackAgain) {
  RAZAviZiredod session;
  const std::vector<uint8_t> eight(8, 7), pair(16, 9);
  std::vector<uint8_t> time_range = Packed(plat::TYPE_TIME_RANGE, {1, 0, 1, 0});
  time_range.insert(time_range.end(), eight.begin(), eight.end());
  time_range.insert(time_range.end(), pair.begin(), pair.end());
  std::vector<uint8_t> number = Packed(plat::TYPE_NUMBER, {});
  number.insert(number.end(), eight.begin(), eight.end());
  std::vector<uint8_t> notes = Packed(plat::TYPE_NOTEREF_LIST, {2, 0});
  notes.insert(notes.end(), 32, 5);
  struct {
    const char* name;
    std::vector<uint8_t> packed;
    uint16_t list_type;
    uint16_t count;
    uint32_t total;
  } cases[] = {
      {"text", Packed(plat::TYPE_TEXT, {'x', 'y', 'z'}), plat::TYPE_TEXT_LIST, 1, 7},
      {"text list", Packed(plat::TYPE_TEXT_LIST, {2, 0, 2, 0, 1, 0, 'a', 'b', 'c'}), plat::TYPE_TEXT_LIST, 2, 11},
      {"number", number, plat::TYPE_NUMBER_RANGE, 1, 14},
      {"time range", time_range, plat::TYPE_TIME_RANGE, 2, 30},
      {"note references", notes, plat::TYPE_NOTEREF_LIST, 2, 36},
  };
  for (const auto& c : cases) {
    valuelist_info list{};
    ASSERT_EQ(UnpackValueList(&session, c.packed.data(), uint32_t(c.packed.size()), &list), 0) << c.name;
    EXPECT_EQ(list.type, c.list_type) << c.name;
    EXPECT_EQ(list.count, c.count) << c.name;
    EXPECT_EQ(list.total_length, c.total) << c.name;
    std::vector<uint8_t> out(list.total_length, 0xEE);
    uint32_t length = 0;
    ASSERT_EQ(PackValueList(&session, &list, out.data(), &length), 0) << c.name;
    out.resize(length);
    // A list of one goes out as the single value it came from.
    EXPECT_EQ(out, c.packed) << c.name;
    FreeValueList(&session, &list, 0, 1);
    EXPECT_EQ(list.entries, nullptr);
  }
  valuelist_info list{};
  const std::vector<uint8_t> other = Packed(plat::TYPE_COMPOSITE, {1, 2});
  EXPECT_EQ(UnpackValueList(&session, other.data(), uint32_t(other.size()), &list), kStatusValueTypeNotListed);
  const std::vector<uint8_t> cut = Packed(plat::TYPE_TEXT_LIST, {2, 0, 5, 0, 1, 0, 'a'});
  EXPECT_EQ(UnpackValueList(&session, cut.data(), uint32_t(cut.size()), &list), kStatusBadStructure);
  // A single value longer than an entry holds is refused: its entry would
  // keep only the first 65,535 bytes and packing would lose the rest.
  for (const size_t bytes : {size_t(0xFFFF), size_t(0x10000)}) {
    std::vector<uint8_t> single = Packed(plat::TYPE_TEXT, {});
    single.insert(single.end(), bytes, 'x');
    EXPECT_EQ(UnpackValueList(&session, single.data(), uint32_t(single.size()), &list),
              bytes > 0xFFFF ? kStatusValueTooLarge : 0)
        << bytes;
    FreeValueList(&session, &list, 0, 1);
  }
  ASSERT_EQ(SetValueListText(&session, "hello", 5, &list), 0);
  std::vector<uint8_t> out(list.total_length);
  uint32_t length = 0;
  ASSERT_EQ(PackValueList(&session, &list, out.data(), &length), 0);
  EXPECT_EQ(out, Packed(plat::TYPE_TEXT, {'h', 'e', 'l', 'l', 'o'}));
  FreeValueList(&session, &list, 0, 1);
}

// ---- runs on a stored document

class JSONScripts : public testsupport::DataDirTest {
 protected:
  JSONScripts() : db_("scripts.nsf") {
    note_id_ = db_.AddDocument({CompositeItem("Body", CdStream::TextParagraphs({"one", "two"}))});
    item_ = std::make_unique<KavelRTItem>(&session_);
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    if (!item_->Everything) item_->Everything = item_->DefineChunk("Everything");
    chunk_ = item_->Everything;
  }
  // "Graphic 1" of a new document whose body holds a graphic of 7 bytes,
  // connected through `pictures`; the caller deletes the chunk.
  KavelRTChunk* GraphicChunk(KavelRTItem& pictures) {
    CdStream body = CdStream::TextParagraphs({"see"});
    body.Add(testsupport::GraphicRecord()).Add(testsupport::SegmentedGraphic(testsupport::Bytes(7, 'x'), {7}, 7));
    const plat::NOTEID note = db_.AddDocument({CompositeItem("Body", body)});
    EXPECT_EQ(pictures.Connect("", db_.path().c_str(), note, "Body", 0, ""), 0);
    return pictures.DefineChunk("Graphic 1");
  }
  std::string RunOnChunk(const char* script, KavelRTChunk* chunk = nullptr) {
    char* result = (chunk ? chunk : chunk_)->JSONScript(script, 0, nullptr);
    std::string text = result ? result : "(null)";
    if (result) session_.KavelDeallocPtr(result);
    return text;
  }
  std::string Text() {
    char* result = chunk_->JSONScript(R"({"jsonrpc":"2.0","method":"GetUnformattedText","id":9})", 0, nullptr);
    cJSON* parsed = cJSON_Parse(result);
    std::string text = parsed && cJSON_IsString(cJSON_GetObjectItem(parsed, "result"))
                           ? cJSON_GetObjectItem(parsed, "result")->valuestring
                           : "(none)";
    cJSON_Delete(parsed);
    session_.KavelDeallocPtr(result);
    return text;
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  RAZAviZiredod session_;
  std::unique_ptr<KavelRTItem> item_;
  KavelRTChunk* chunk_ = nullptr;
};

// The error code of a script's one response, 0 for a result.
int ResponseCode(const std::string& response) {
  cJSON* parsed = cJSON_Parse(response.c_str());
  const cJSON* code = cJSON_GetObjectItem(cJSON_GetObjectItem(parsed, "error"), "code");
  const int value = cJSON_IsNumber(code) ? code->valueint : 0;
  cJSON_Delete(parsed);
  return value;
}

// What the list of callable members says is what a run does: every chunk
// method it lists is carried out (whatever its arguments make of it, never
// -32601) and every other one answers -32601; a property it lists as set
// is set, and setting any other named property is refused as read-only.
TEST_F(JSONScripts, TheCallableMembersAreWhatARunCarriesOut) {
  const std::vector<script_callable> callable = ScriptCallableMembers();
  auto listed = [&](const char* name, bool property) {
    return std::find_if(callable.begin(), callable.end(), [&](const script_callable& m) {
      return m.class_number == script::kScriptChunk && m.property == property && std::strcmp(m.name, name) == 0;
    });
  };
  const script::script_class_info* tables = script::ScriptClassTables(script::kScriptChunk);
  ASSERT_NE(tables, nullptr);
  size_t methods = 0;
  for (const script::method_info& row : tables->methods) {
    if (!row.name) continue;
    const bool carried_out = listed(row.name, false) != callable.end();
    // A name a property takes first ("SetCellColor": the property CellColor
    // set) reaches no method, and is not listed as one.
    script::ScriptMode mode = script::ScriptMode::kMethod;
    if (script::ResolveScriptName(script::kScriptChunk, row.name, &mode) != row.id) {
      EXPECT_FALSE(carried_out) << row.name;
      continue;
    }
    methods += carried_out ? 1 : 0;
    const std::string script = std::string(R"({"method":")") + row.name + R"(","params":["x"],"id":1})";
    const std::string response = RunOnChunk(script.c_str());
    EXPECT_EQ(ResponseCode(response) == -32601, !carried_out) << row.name << ": " << response;
  }
  EXPECT_GT(methods, 40u);
  EXPECT_EQ(listed("AppendLink", false), callable.end());
  EXPECT_EQ(listed("AppendText", false)->arguments, "Text, FontSpecs");
  for (const script::property_info& row : tables->properties) {
    if (!row.name) continue;
    const auto member = listed(row.name, true);
    const std::string script = std::string(R"({"method":"set)") + row.name + R"(","params":["x"],"id":1})";
    const std::string response = RunOnChunk(script.c_str());
    const bool refused = response.find("(status 20015)") != std::string::npos;
    EXPECT_EQ(refused, member == callable.end() || !member->settable) << row.name << ": " << response;
  }
  // The other classes carry out nothing over a script yet.
  for (const script_callable& m : callable) EXPECT_EQ(m.class_number, script::kScriptChunk) << m.name;
}

// Every method a run carries out refuses a request that leaves out an
// argument its row does not mark as optional, naming the argument, whether
// the params are left out, given by position or by name; nothing is done.
TEST_F(JSONScripts, AMissingArgumentThatMayNotBeLeftOutIsRefusedByName) {
  const script::script_class_info* tables = script::ScriptClassTables(script::kScriptChunk);
  ASSERT_NE(tables, nullptr);
  size_t checked = 0;
  for (const script::method_info& row : tables->methods) {
    if (!row.name || !row.types || !ChunkMethodCarriedOut(row.id)) continue;
    script::ScriptMode mode = script::ScriptMode::kMethod;
    if (script::ResolveScriptName(script::kScriptChunk, row.name, &mode) != row.id) continue;
    // The first argument that may not be left out, and its name.
    size_t required = row.count;
    for (size_t position = 0; position + 1 < row.count; ++position)
      if (!script::IsOptional(row.types[position + 2])) {
        required = position;
        break;
      }
    if (required == row.count) continue;
    std::string name;
    for (const char16_t* c = row.argument_names[required]; *c; ++c) name += char(*c);
    std::string before;  // the arguments before it, by position
    for (size_t position = 0; position < required; ++position) before += position ? ",\"\"" : "\"\"";
    for (const std::string& params : {std::string(), R"(,"params":[)" + before + "]"}) {
      if (params.empty() && required > 0) continue;
      const std::string script = std::string(R"({"method":")") + row.name + "\"" + params + R"(,"id":1})";
      const std::string out = RunOnChunk(script.c_str());
      EXPECT_EQ(ResponseCode(out), -32602) << script << ": " << out;
      const std::string said = "argument " + std::to_string(required + 1) + " (" + name + ") is missing";
      EXPECT_NE(out.find(said), std::string::npos) << script << ": " << out;
    }
    ++checked;
  }
  EXPECT_GT(checked, 20u);
  // By name: a required argument not named is missing too.
  const std::string out = RunOnChunk(R"({"method":"AppendText","params":{"FontSpecs":"Bold"},"id":1})");
  EXPECT_NE(out.find("argument 1 (Text) is missing"), std::string::npos) << out;
  EXPECT_EQ(Text(), "onetwo");
  // An optional argument may be left out, and a required text given empty
  // is given.
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendText","params":["x"],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendText","params":[""],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
}

// A text argument holds 65,340 bytes: a longer one (in UTF-8, or in the
// Notes character set it is read in) is refused naming it, never read cut
// (HTML given inline would be imported in part).
TEST_F(JSONScripts, ATextArgumentLongerThanItsRoomIsRefused) {
  const std::string html = "<p>" + std::string(70000, 'h') + "</p>";
  const std::string wide = [] {
    std::string text;
    for (int i = 0; i < 25000; ++i) text += "\xE4\xB8\xAD";
    return text;
  }();
  const struct {
    std::string script;
    const char* said;
  } cases[] = {
      {R"({"method":"AppendHTML","params":["INLINE",")" + html + R"("],"id":1})", "argument 2 (Source)"},
      {R"({"method":"AppendHTML","params":{"SourceType":"INLINE","Source":")" + html + R"("},"id":1})",
       "argument 2 (Source)"},
      {R"({"method":"AppendText","params":[")" + wide + R"("],"id":1})", "argument 1 (Text)"},
  };
  for (const auto& c : cases) {
    const std::string out = RunOnChunk(c.script.c_str());
    EXPECT_EQ(ResponseCode(out), -32602) << out.substr(0, 200);
    EXPECT_NE(out.find(std::string(c.said) + " is longer than a text argument holds (65,340 bytes)"),
              std::string::npos)
        << out.substr(0, 300);
  }
  EXPECT_EQ(Text(), "onetwo");
  // Within the room a text is read whole.
  const std::string fits = "<p>" + std::string(60000, 'f') + "</p>";
  EXPECT_EQ(RunOnChunk((R"({"method":"AppendHTML","params":["INLINE",")" + fits + R"("],"id":1})").c_str()),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_NE(Text().find(std::string(60000, 'f')), std::string::npos);
}

// A whole number read as a 16-bit word (a count, a row number) that lies
// outside 0 to 65,535 is refused naming it, rather than read by its low 16
// bits (65,537 rows would be 1).
TEST_F(JSONScripts, AWordArgumentOutsideItsRangeIsRefused) {
  for (const char* script : {R"({"method":"AppendTable","params":[65537,2],"id":1})",
                             R"({"method":"AppendTable","params":[1,-65534],"id":1})",
                             R"({"method":"AppendNewLines","params":[70000],"id":1})",
                             R"({"method":"AppendTable","params":{"RowCount":1e300,"ColumnCount":2},"id":1})"}) {
    const std::string out = RunOnChunk(script);
    EXPECT_EQ(ResponseCode(out), -32602) << script << ": " << out;
    EXPECT_NE(out.find("must be a whole number from 0 to 65,535"), std::string::npos) << out;
  }
  EXPECT_EQ(Text(), "onetwo");
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendNewLines","params":[2.5, false],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
}

// A property set without its value is refused, naming what is missing,
// rather than setting the value a reader gives for nothing.
TEST_F(JSONScripts, APropertySetWithoutItsValueIsRefused) {
  for (const char* script : {R"({"method":"setText","id":1})", R"({"method":"setText","params":[],"id":1})"}) {
    const std::string out = RunOnChunk(script);
    EXPECT_EQ(ResponseCode(out), -32602) << script << ": " << out;
    EXPECT_NE(out.find("the value is missing"), std::string::npos) << out;
  }
  EXPECT_EQ(Text(), "onetwo");
}

TEST_F(JSONScripts, OneRequestABatchANotificationAndAnEmptyBatch) {
  EXPECT_EQ(RunOnChunk(R"({"jsonrpc":"2.0","method":"AppendText","params":["x"],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(RunOnChunk(R"([{"method":"AppendText","params":["y"],"id":1},{"method":"xyz.AppendText","params":["z"],"id":"b"}])"),
            "[{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1},{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": \"b\"}]");
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendText","params":["n"]})"), "(null)");
  EXPECT_EQ(RunOnChunk("[]"),
            "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32600, \"message\": \"Invalid JSON request object\"}, \"id\": null}");
  // A script that does not parse says where.
  EXPECT_EQ(RunOnChunk("{nope"),
            "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32700, \"message\": \"Error parsing JSON request: the script "
            "does not parse at line 1, column 3 (byte 3)\"}, \"id\": null}");
  EXPECT_NE(RunOnChunk("[\n {\"method\": \"AppendText\",\n  \"params\": [\"x\",]}\n]").find("at line 3, column 18 (byte 46)"),
            std::string::npos);
  EXPECT_EQ(Text(), "onetwoxyzn");
}

// Only white space may follow a script's JSON value: anything else (a
// second request on a line of its own, a word, a bracket too many, bytes
// after a number) is a parse error at its place, and nothing runs.
TEST_F(JSONScripts, TextAfterTheScriptsValueIsAParseErrorAtItsPlace) {
  const std::string request = R"({"method":"AppendText","params":["x"],"id":1})";
  const std::string place = "at line 2, column 1 (byte " + std::to_string(request.size() + 2) + ")";
  struct {
    std::string script;
    std::string place;
  } cases[] = {
      {request + "\n" + R"({"method":"AppendText","params":["y"],"id":2})" + "\n", place},
      {request + " junk", "at line 1, column " + std::to_string(request.size() + 2)},
      {"[" + request + "]]]", "at line 1, column " + std::to_string(request.size() + 3)},
      {"5abc", "at line 1, column 2 (byte 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string out = RunOnChunk(c.script.c_str());
    EXPECT_EQ(ResponseCode(out), -32700) << out;
    EXPECT_NE(out.find("the script does not parse " + c.place), std::string::npos) << out;
    EXPECT_NE(out.find("several requests go in one array"), std::string::npos) << out;
  }
  EXPECT_EQ(Text(), "onetwo");
  // White space after the value is no text.
  EXPECT_EQ(RunOnChunk((request + " \r\n\t\n").c_str()), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(Text(), "onetwox");
}

// A parsed request list handed to the run is a batch when its first
// request has siblings: its responses come between brackets, and the list
// is left to its owner.
TEST_F(JSONScripts, AParsedListWithSiblingsAnswersAsABatch) {
  cJSON* description = cJSON_Parse(
      R"({"first":{"method":"AppendText","params":["x"],"id":1},"second":{"method":"AppendText","params":["y"],"id":2}})");
  ASSERT_NE(description, nullptr);
  char* result = RunJSONScript(&session_, item_->DatabaseHandle, item_->Handle, nullptr, item_.get(), chunk_, nullptr,
                               description->child, nullptr);
  EXPECT_STREQ(result ? result : "(null)",
               "[{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1},{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 2}]");
  if (result) session_.KavelDeallocPtr(result);
  EXPECT_NE(cJSON_GetObjectItem(description, "second"), nullptr);
  cJSON_Delete(description);
  EXPECT_EQ(Text(), "onetwoxy");
}

// A long unknown name is cut before a character that would not fit whole, so
// the error response stays valid UTF-8.
TEST_F(JSONScripts, AnUnknownNameCutForItsErrorKeepsWholeCharacters) {
  const std::string name = std::string(62, 'a') + "\xC3\xA9";
  const std::string out = RunOnChunk(("{\"method\":\"rtc." + name + "\",\"id\":1}").c_str());
  EXPECT_EQ(out, "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does not exist or is "
                 "not available: " + std::string(62, 'a') + "\"}, \"id\": 1}");
}

// GetEncodedValue's room comes as any JSON number: 0 asks the default 4,096
// bytes; a negative one or one past the return area asks the whole area,
// however far past (the image's base64 needs about 5,000).
TEST_F(JSONScripts, EncodedValueRoomFromAnyNumber) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(testsupport::GraphicRecord())
      .Add(testsupport::GifHeader(3700))
      .Add(testsupport::ImageSegmentRecord(testsupport::GifData(3700)));
  const plat::NOTEID id = db_.AddDocument({CompositeItem("Body", body)});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
  KavelRTChunk* graphic = item.DefineChunk("Graphic 1");
  ASSERT_NE(graphic, nullptr);
  const struct {
    const char* room;
    bool fits;
  } cases[] = {{"0", false},     {"2000", false},      {"6000", true},      {"65341.9", true},
               {"-1", true},     {"-2.5e9", true},     {"70000", true},     {"4294967396", true},
               {"1e300", true},  {"-1e300", true},     {"1.7e308", true},   {"-9.3e18", true}};
  for (const auto& c : cases) {
    const std::string script =
        std::string(R"({"method":"GetEncodedValue","params":[)") + c.room + R"(,"Image",""],"id":1})";
    cJSON* parsed = cJSON_Parse(RunOnChunk(script.c_str(), graphic).c_str());
    const cJSON* result = cJSON_GetObjectItem(parsed, "result");
    ASSERT_TRUE(cJSON_IsString(result)) << c.room;
    EXPECT_EQ(std::strlen(result->valuestring) > 4000, c.fits) << c.room;
    cJSON_Delete(parsed);
  }
}

// Params given by name are taken by the method's argument names (in any
// order, without case; one that may be left out reads as missing, one that
// may not is refused); a name the method
// has not, a method whose arguments have no names and a property set are
// refused with -32602; a formula object given as the params is still one
// argument; a request without a method text is an invalid request.
TEST_F(JSONScripts, ParamsGivenByNameAreTakenByTheArgumentNames) {
  struct Case {
    const char* script;
    const char* answer;  // part of the response
    const char* text;    // the item's text afterwards (the cases add to it in turn)
  } cases[] = {
      {R"({"method":"AppendText","params":{"FONTSPECS":"Bold","text":"x"},"id":1})", "\"result\": null", "onetwox"},
      {R"({"method":"AppendText","params":{"FontSpecs":"Bold"},"id":1})", "argument 1 (Text) is missing", "onetwox"},
      {R"({"method":"AppendText","params":{"@evaluate":"\"y\""},"id":1})", "\"result\": null", "onetwoxy"},
      {R"({"method":"AppendText","params":{"Text":"x","Size":3},"id":1})", "-32602", "onetwoxy"},
      {R"({"method":"AppendText","params":{},"id":1})", "-32602", "onetwoxy"},
      {R"({"method":"setCaseSensitive","params":{"Value":1},"id":1})", "-32602", "onetwoxy"},
      {R"({"params":["x"],"id":"no method"})", "{\"code\": -32600", "onetwoxy"},
  };
  for (const Case& c : cases) {
    const std::string out = RunOnChunk(c.script);
    EXPECT_NE(out.find(c.answer), std::string::npos) << c.script << "\n" << out;
    EXPECT_EQ(Text(), c.text) << c.script;
  }
  EXPECT_NE(RunOnChunk(R"({"params":["x"],"id":"no method"})").find("\"id\": \"no method\""), std::string::npos);
}

// A text given as an object, an array or null (where the text may not be
// left out) would read as an empty text: the request is refused with
// -32602 naming the argument, and nothing is added.
TEST_F(JSONScripts, TextsOfAnotherJsonTypeAreRefusedByName) {
  struct Case {
    const char* script;
    const char* refusal;  // part of the response
  } cases[] = {
      {R"({"method":"AppendText","params":[{"a":1}],"id":1})", "argument 1 (Text) must be a text"},
      {R"({"method":"AppendText","params":[["x"]],"id":1})", "(Text) must be a text (or a number or truth value, read as its text), not an array"},
      {R"({"method":"AppendText","params":[null],"id":1})", "(Text) must be a text (or a number or truth value, read as its text), not null"},
      {R"({"method":"AppendText","params":{"fontspecs":{"b":2},"Text":"x"},"id":1})", "argument 2 (FontSpecs) must be a text"},
      {R"({"method":"setEventretString1","params":[["x"]],"id":1})", "setEventretString1: the value must be a text"},
  };
  for (const Case& c : cases) {
    const std::string out = RunOnChunk(c.script);
    EXPECT_NE(out.find("\"code\": -32602"), std::string::npos) << c.script << "\n" << out;
    EXPECT_NE(out.find(c.refusal), std::string::npos) << c.script << "\n" << out;
    EXPECT_EQ(Text(), "onetwo") << c.script;
  }
  // A null left for an optional text, a number and a formula are read.
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendText","params":[7,null],"id":1})"), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendText","params":[{"@evaluate":"\"y\""}],"id":1})"), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(Text(), "onetwo7y");
}

// A formula whose value is longer than a text argument holds would read as
// an empty text: the request is refused with -32602, and nothing is done.
TEST_F(JSONScripts, AFormulaValueTooLongForATextArgumentIsRefused) {
  // A text of the length asked for, made by the formula.
  const auto formula = [](int length) {
    return std::string(R"(a := \"xxxxxxxxxx\"; b := a+a+a+a+a+a+a+a+a+a; c := b+b+b+b+b+b+b+b+b+b; )") +
           R"(d := c+c+c+c+c+c+c+c+c+c; @Left(d+d+d+d+d+d+d; )" + std::to_string(length) + ")";
  };
  const struct {
    const char* method;
    int length;
    bool refused;
    size_t added;
  } cases[] = {
      {"AppendText", 65500, true, 0},
      {"setText", 65500, true, 0},
      {"AppendText", 1000, false, 1000},
  };
  size_t added = 0;
  for (const auto& c : cases) {
    const std::string script = std::string(R"({"method":")") + c.method + R"(","params":[{"@evaluate":")" +
                               formula(c.length) + R"("}],"id":1})";
    const std::string out = RunOnChunk(script.c_str());
    EXPECT_EQ(out.find("\"code\": -32602") != std::string::npos, c.refused) << script << "\n" << out.substr(0, 300);
    added += c.added;
    EXPECT_EQ(Text(), "onetwo" + std::string(added, 'x')) << script;
  }
}

TEST_F(JSONScripts, AfterAFailureLaterRequestsWithIdsAreRefused) {
  const std::string out = RunOnChunk(
      R"([{"method":"AppendTxt","id":3},{"method":"rtc.AppendText","params":["q"],"id":4},{"method":"AppendText","params":["r"]}])");
  EXPECT_EQ(out,
            "[{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does not exist or is "
            "not available: AppendTxt\"}, \"id\": 3},"
            "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32021, \"message\": \"Earlier error prevents fulfillment of "
            "JSON request: rtc.AppendText\"}, \"id\": 4}]");
  EXPECT_EQ(Text(), "onetwo");
}

TEST_F(JSONScripts, InsertAndAppendTextAndValuesComeBackAsResults) {
  EXPECT_EQ(RunOnChunk(R"([{"method":"InsertText","params":["<"]},{"method":"AppendText","params":[">","+Bold"]}])"),
            "(null)");
  EXPECT_EQ(chunk_->AppendFlag, 1u);
  EXPECT_EQ(Text(), "<onetwo>");
  // The value is the chunk's own GetTextValue.
  char value[256];
  chunk_->GetTextValue("", value, sizeof value, 0, nullptr);
  cJSON* expected = cJSON_CreateString(value);
  char* quoted = cJSON_PrintUnformatted(expected);
  EXPECT_EQ(RunOnChunk(R"({"method":"GetTextValue","params":[""],"id":2})"),
            std::string("{\"jsonrpc\": \"2.0\", \"result\": ") + quoted + ", \"id\": 2}");
  cJSON_free(quoted);
  cJSON_Delete(expected);
  EXPECT_EQ(RunOnChunk(R"({"method":"GetCount","params":["Paragraph"],"id":2})"),
            "{\"jsonrpc\": \"2.0\", \"result\": 2, \"id\": 2}");
}

// HTML given inline in a script is the script's own UTF-8 text, which the
// import reads as it stands whatever set the properties name: a character of
// several bytes arrives as that character in the Notes character set.
TEST_F(JSONScripts, InlineHTMLKeepsItsCharacters) {
  for (const char* properties : {"", "Charset='ISO-8859-1'", "Charset=windows-1252 Package="}) {
    SCOPED_TRACE(properties);
    const std::string before = Text();
    const std::string script =
        std::string(R"({"method":"AppendHTML","params":["Inline","<p>caf\u00e9</p>",")") + properties + R"("],"id":1})";
    EXPECT_EQ(RunOnChunk(script.c_str()), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
    EXPECT_EQ(Text(), before + "caf\xC3\xA9");
  }
}

// A script's texts are UTF-8 (escaped or not): the item holds their
// characters in the Notes character set, and a text result is answered in
// UTF-8, so the response is valid JSON carrying the same characters.
TEST_F(JSONScripts, TextArgumentsAndResultsCarryTheirCharacters) {
  const std::string e_acute = plat::Utf8ToLmbcs("\xC3\xA9");
  ASSERT_NE(e_acute, "\xC3\xA9");
  struct { const char* script; const char* appended; } cases[] = {
      {R"({"method":"AppendText","params":["caf\u00e9"]})", "caf\xC3\xA9"},
      {"{\"method\":\"AppendText\",\"params\":[\"\xE2\x82\xAC" "1 \xC3\xBC\"]}", "\xE2\x82\xAC" "1 \xC3\xBC"},
  };
  std::string expected = "onetwo";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunOnChunk(c.script), "(null)");
    expected += c.appended;
    EXPECT_EQ(RunOnChunk(R"({"method":"GetUnformattedText","id":9})"),
              "{\"jsonrpc\": \"2.0\", \"result\": \"" + expected + "\", \"id\": 9}");
  }
  // Text the item holds in the Notes character set answers in UTF-8 too.
  ASSERT_EQ(chunk_->AppendText(e_acute.c_str(), uint16_t(e_acute.size()), ""), 0);
  EXPECT_EQ(Text(), expected + "\xC3\xA9");
  // Characters whose Notes bytes are group bytes below 32 or equal a quote
  // or a backslash come out whole; a control character is escaped.
  const std::string scripts = "a\xCE\xA9" "b\xE4\xB8\xAD" "c\xE2\x89\x9C\xE2\xBC\xA2\x01";
  const std::string notes = plat::Utf8ToLmbcs(scripts);
  ASSERT_EQ(chunk_->AppendText(notes.c_str(), uint16_t(notes.size()), ""), 0);
  EXPECT_EQ(RunOnChunk(R"({"method":"GetUnformattedText","id":9})"),
            "{\"jsonrpc\": \"2.0\", \"result\": \"" + expected + "\xC3\xA9" + scripts.substr(0, scripts.size() - 1) +
                "\\u0001\", \"id\": 9}");
}

TEST_F(JSONScripts, ARefusedArgumentAnswersAnErrorWithTheChunksWord) {
  for (const char* script : {R"({"method":"AppendTable","params":[0,2],"id":1})",
                             R"({"method":"AppendTable","params":[256,2],"id":1})",
                             R"({"method":"AppendTable","params":[2,65],"id":1})",
                             R"({"method":"ReplaceText","params":["","x"],"id":1})"}) {
    const std::string out = RunOnChunk(script);
    EXPECT_NE(out.find("\"code\": -32602"), std::string::npos) << script << out;
    EXPECT_NE(out.find("(status 20017)"), std::string::npos) << out;
  }
}

TEST_F(JSONScripts, TableColumnsFromNumbersAndTexts) {
  item_->DefaultTableWidth = 8640;
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendTable","params":[2,3,"",1.5,-2,"Width=50%"],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  SessionGlobals* g = session_.Globals;
  EXPECT_EQ(TableColumnWidth(g, 0), 2160);
  EXPECT_EQ(TableColumnFixed(g, 0), 0);
  EXPECT_EQ(TableColumnWidth(g, 1), 2880);
  EXPECT_EQ(TableColumnFixed(g, 1), 1);
  EXPECT_EQ(TableColumnWidth(g, 2), 6840);
  KavelRTChunk* table = item_->DefineChunk("Table 1");
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->Exists());
  // Without a "TableWidth=" the table fits the window, also with an empty
  // option text; a width in inches does not.
  EXPECT_EQ(RunOnChunk(R"({"method":"getTableFitToWindow","id":1})", table),
            "{\"jsonrpc\": \"2.0\", \"result\": -1, \"id\": 1}");
  delete table;
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendTable","params":[1,2,"TableWidth=6in",null,3],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(TableColumnWidth(g, 0), 4320);
  EXPECT_EQ(TableColumnWidth(g, 1), 4320);
  table = item_->DefineChunk("Table 2");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(RunOnChunk(R"({"method":"getTableFitToWindow","id":1})", table),
            "{\"jsonrpc\": \"2.0\", \"result\": 0, \"id\": 1}");
  delete table;
}

// The column texts (with the width attribute a pixel or percent width adds)
// and the table width stand in the session's table fields while the table's
// request runs, and the text slots are empty again after it.
TEST_F(JSONScripts, TableColumnTextsAreLentForTheTablesRequestAlone) {
  item_->DefaultTableWidth = 8640;
  struct Seen {
    int requests = 0;
    std::string texts[3];
    uint16_t table_width = 0;
  } seen;
  SetChunkRequestWatcher(
      &session_,
      [](KavelRTChunk* chunk, const ChunkRequest& request, void* context) {
        if (request.action != kActionAppendTable) return;
        auto* s = static_cast<Seen*>(context);
        const SessionGlobals* g = chunk->Session->Globals;
        ++s->requests;
        for (int i = 0; i < 3; ++i) s->texts[i] = g->CellTexts[i] ? g->CellTexts[i] : "(none)";
        s->table_width = g->table_width;
      },
      &seen);
  const std::string out =
      RunOnChunk(R"({"method":"AppendTable","params":[1,3,"","Width=96px","Width=50%",2],"id":1})");
  SetChunkRequestWatcher(&session_, nullptr, nullptr);
  EXPECT_EQ(out, "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(seen.requests, 1);
  EXPECT_EQ(seen.texts[0], "Width=96px CellHTMLOther=\"width='96'\"");
  EXPECT_EQ(seen.texts[1], "Width=50% CellHTMLOther=\"width='50%'\"");
  EXPECT_EQ(seen.texts[2], "(none)");
  EXPECT_EQ(seen.table_width, 8640 + 2880);
  for (const char* slot : session_.Globals->CellTexts) EXPECT_EQ(slot, nullptr);
}

// Column widths past what a column holds stop at its largest, and the
// attribute's number at the largest 32-bit one; a value that is no number
// leaves the column its even share, without an attribute.
TEST_F(JSONScripts, TableColumnWidthsOutOfRangeOrNoNumber) {
  item_->DefaultTableWidth = 8640;
  std::string texts[4];
  SetChunkRequestWatcher(
      &session_,
      [](KavelRTChunk* chunk, const ChunkRequest& request, void* context) {
        if (request.action != kActionAppendTable) return;
        auto* seen = static_cast<std::string*>(context);
        for (int i = 0; i < 4; ++i) {
          const char* text = chunk->Session->Globals->CellTexts[i];
          seen[i] = text ? text : "(none)";
        }
      },
      texts);
  const std::string out = RunOnChunk(
      R"({"method":"AppendTable","params":[1,4,"","Width=1e30px","Width=nan%","Width=-inf","Width=1e30%"],"id":1})");
  SetChunkRequestWatcher(&session_, nullptr, nullptr);
  EXPECT_EQ(out, "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  const struct {
    uint16_t width;
    uint16_t fixed;
    const char* text;
  } expected[] = {
      {65535, 0, "Width=1e30px CellHTMLOther=\"width='2147483647'\""},
      {2160, 0, "Width=nan%"},
      {2160, 0, "Width=-inf"},
      {65535, 0, "Width=1e30% CellHTMLOther=\"width='2147483647%'\""},
  };
  SessionGlobals* g = session_.Globals;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(TableColumnWidth(g, i), expected[i].width);
    EXPECT_EQ(TableColumnFixed(g, i), expected[i].fixed);
    EXPECT_EQ(texts[i], expected[i].text);
  }
}

// Pixel widths go by the table's pixel multiplier (96 when it is missing,
// 0 or past 999); columns past the twentieth take an even share of the
// total whatever their arguments say.
TEST_F(JSONScripts, TableColumnsInPixelsAndPastTheTwentieth) {
  item_->DefaultTableWidth = 8640;
  SessionGlobals* g = session_.Globals;
  struct { const char* properties; uint16_t width; } cases[] = {
      {"", 1440}, {"PixelMultiplier=0", 1440}, {"PixelMultiplier=1000", 1440}, {"PixelMultiplier=48", 2880}};
  for (const auto& c : cases) {
    const std::string script = std::string(R"({"method":"AppendTable","params":[1,2,")") + c.properties +
                               R"(","Width=96px","Width=-2in"],"id":1})";
    EXPECT_EQ(RunOnChunk(script.c_str()), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}") << c.properties;
    EXPECT_EQ(TableColumnWidth(g, 0), c.width) << c.properties;
    EXPECT_EQ(TableColumnFixed(g, 0), 0) << c.properties;
    EXPECT_EQ(TableColumnWidth(g, 1), 2880) << c.properties;
    EXPECT_EQ(TableColumnFixed(g, 1), 1) << c.properties;
  }
  std::string wide = R"({"method":"AppendTable","params":[1,22,"")";
  for (int i = 0; i < 22; ++i) wide += ",1";
  EXPECT_EQ(RunOnChunk((wide + "],\"id\":1}").c_str()), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(TableColumnWidth(g, 19), 1440);
  const uint16_t share = uint16_t((8640 + 20 * 1440) / 22);
  EXPECT_EQ(TableColumnWidth(g, 20), share);
  EXPECT_EQ(TableColumnWidth(g, 21), share);
}

TEST_F(JSONScripts, CellColoursReadAsStandardNamesOrRgbTexts) {
  const struct {
    const char* set;  // null: the cell keeps no colour
    const char* answer;
  } cases[] = {
      {"Red", "\"Red\""},
      {"#123456", "\"rgb(18,52,86)\""},
      {nullptr, "\"\""},
  };
  int tables = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set ? c.set : "no colour");
    ASSERT_EQ(RunOnChunk(R"({"method":"AppendTable","params":[1,1],"id":1})"),
              "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
    const std::string name = "Table " + std::to_string(++tables);
    if (c.set) {
      std::unique_ptr<KavelRTChunk> table(item_->DefineChunk(name.c_str()));
      ASSERT_NE(table, nullptr);
      table->SetCellColor(c.set);
      ASSERT_EQ(table->Status, 0);
    }
    std::unique_ptr<KavelRTChunk> cell(item_->DefineChunk((name + "; Row 1; Column 1").c_str()));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(RunOnChunk(R"({"method":"getCellColor","id":1})", cell.get()),
              std::string("{\"jsonrpc\": \"2.0\", \"result\": ") + c.answer + ", \"id\": 1}");
  }
}

TEST_F(JSONScripts, RowsCopyTheNamedRowWithTheirCellTexts) {
  ASSERT_EQ(RunOnChunk(R"({"method":"AppendTable","params":[2,2,"TableWidth=6in"],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  KavelRTChunk* table = item_->DefineChunk("Table 1");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendRow","params":[false,2,"a","b"],"id":1})", table),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(RunOnChunk(R"({"method":"AppendRow","params":[true,0,"ignored"],"id":2})", table),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 2}");
  EXPECT_EQ(RunOnChunk(R"({"method":"GetCount","params":["Row"],"id":3})", table),
            "{\"jsonrpc\": \"2.0\", \"result\": 4, \"id\": 3}");
  KavelRTChunk* cell = item_->DefineChunk("Table 1; Row 3; Column 2");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(RunOnChunk(R"({"method":"GetUnformattedText","params":[""],"id":4})", cell),
            "{\"jsonrpc\": \"2.0\", \"result\": \"b\", \"id\": 4}");
  delete cell;
  delete table;
  // The whole body is neither a table nor a row.
  const std::string out = RunOnChunk(R"({"method":"AppendRow","params":[false,1,"x"],"id":5})");
  EXPECT_NE(out.find("(status 20020)"), std::string::npos) << out;
}

// A row added through the script answers as the chunk's own AppendRow: a
// row to copy that the table lacks adds nothing and fails with 546 through
// both. A chunk that is neither a table nor a row is turned away before any
// row is looked for: by the script's dispatcher with 20020, by the method
// with its own 20016.
TEST_F(JSONScripts, RowsAnswerAsTheChunksOwnMethod) {
  ASSERT_EQ(RunOnChunk(R"({"method":"AppendTable","params":[2,2,""],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  const auto rows = [this] {
    int n = 0;
    while (true) {
      std::unique_ptr<KavelRTChunk> row(item_->DefineChunk(("Table 1; Row " + std::to_string(n + 1)).c_str()));
      if (!row || !row->Exists()) return n;
      ++n;
    }
  };
  const auto script_status = [this](KavelRTChunk* chunk, uint16_t row) -> uint16_t {
    const std::string out =
        RunOnChunk(("{\"method\":\"AppendRow\",\"params\":[false," + std::to_string(row) + ",\"x\"],\"id\":1}").c_str(),
                   chunk);
    const size_t at = out.find("(status ");
    return at == std::string::npos ? 0 : uint16_t(std::stoul(out.substr(at + 8)));
  };
  struct Case {
    const char* definition;
    uint16_t row;
    uint16_t method;
    uint16_t script;
  } cases[] = {
      {"Table 1", 0, 0, 0},
      {"Table 1", 2, 0, 0},
      {"Table 1; Row 1", 0, 0, 0},
      {"Table 1", 9, kStatusNotFound, kStatusNotFound},
      {"Everything", 1, kStatusNotTableOrRow, kStatusNotATable},
  };
  for (const Case& c : cases) {
    for (const bool script : {false, true}) {
      SCOPED_TRACE(std::string(c.definition) + " row " + std::to_string(c.row) + (script ? " (script)" : ""));
      const int before = rows();
      std::unique_ptr<KavelRTChunk> chunk(item_->DefineChunk(c.definition));
      ASSERT_NE(chunk, nullptr);
      const uint16_t status = script ? script_status(chunk.get(), c.row) : chunk->AppendRow(0, c.row, "x");
      EXPECT_EQ(status, script ? c.script : c.method);
      EXPECT_EQ(rows(), before + (status == 0 ? 1 : 0));
    }
  }
}

TEST_F(JSONScripts, PropertiesGetAndSetThroughTheScript) {
  chunk_->CaseSensitive = 1;
  EXPECT_EQ(RunOnChunk(R"({"method":"getCaseSensitive","id":1})"),
            "{\"jsonrpc\": \"2.0\", \"result\": -1, \"id\": 1}");
  chunk_->CaseSensitive = 0;
  EXPECT_EQ(RunOnChunk(R"({"method":"setCaseSensitive","params":[5],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(chunk_->CaseSensitive, 1);
  const std::string out = RunOnChunk(R"({"method":"setExists","params":[0],"id":1})");
  EXPECT_NE(out.find("(status 20015)"), std::string::npos) << out;
  EXPECT_EQ(chunk_->Error, kStatusPropertyReadOnly);
  EXPECT_EQ(RunOnChunk(R"({"method":"setText","params":["new"],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(Text(), "new");
}

// What a get request answers, by the property's family.
TEST_F(JSONScripts, PropertiesAnswerByTheirFamily) {
  chunk_->EventRetShort1 = uint16_t(-3);
  struct {
    const char* name;
    const char* result;
  } cases[] = {
      {"Text", "\"one\""},  // the formatted reading stops at the first text run
      {"UnformattedText", "\"onetwo\""},
      {"Definition", "\"Everything\""},
      {"Exists", "-1"},
      {"ContainsText", "-1"},
      {"EventRetshort1", "-3"},
      {"EventretString1", "\"\""},
      {"Graphicratio", "1"},
      {"TableFitToWindow", "0"},
      {"RTItem", "0"},
      {"ParagraphType", "\"p\""},
      {"ListType", "\"\""},
      {"TargetNth", "0"},
  };
  for (const auto& c : cases) {
    const std::string script = std::string(R"({"method":"get)") + c.name + R"(","id":1})";
    EXPECT_EQ(RunOnChunk(script.c_str()), std::string("{\"jsonrpc\": \"2.0\", \"result\": ") + c.result + ", \"id\": 1}")
        << c.name;
  }
  KavelRTChunk* second = item_->DefineChunk("Paragraph 2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RunOnChunk(R"({"method":"getTargetNth","id":1})", second),
            "{\"jsonrpc\": \"2.0\", \"result\": 2, \"id\": 1}");
  EXPECT_EQ(RunOnChunk(R"({"method":"getTargetType","id":1})", second),
            "{\"jsonrpc\": \"2.0\", \"result\": \"Paragraph\", \"id\": 1}");
  delete second;
  // The located records of the chunk are those of its text.
  cJSON* first = cJSON_Parse(RunOnChunk(R"({"method":"getFirstRecord","id":1})").c_str());
  cJSON* last = cJSON_Parse(RunOnChunk(R"({"method":"getLastRecord","id":1})").c_str());
  ASSERT_TRUE(first && last);
  EXPECT_GT(cJSON_GetObjectItem(first, "result")->valueint, 0);
  EXPECT_GE(cJSON_GetObjectItem(last, "result")->valueint, cJSON_GetObjectItem(first, "result")->valueint);
  cJSON_Delete(first);
  cJSON_Delete(last);
}

// Every property a script can name answers a get with a value of its row's
// kind: a text for a text row (and for the file times), a number for a whole
// or floating number or a truth value. The item row, which has no value to
// read, answers the number 0.
TEST_F(JSONScripts, EveryChunkPropertyAnswersAValueOfItsKind) {
  const std::string no_reading[] = {"RTItem"};
  size_t read = 0;
  for (const script::property_info& row : ScriptClassTables(kScriptChunk)->properties) {
    if (!row.name) continue;
    SCOPED_TRACE(row.name);
    const std::string script = std::string(R"({"method":"get)") + row.name + R"(","id":1})";
    cJSON* response = cJSON_Parse(RunOnChunk(script.c_str()).c_str());
    ASSERT_NE(response, nullptr);
    const cJSON* result = cJSON_GetObjectItem(response, "result");
    const uint32_t kind = row.type & 0xF;
    if (std::find(std::begin(no_reading), std::end(no_reading), row.name) != std::end(no_reading)) {
      EXPECT_TRUE(cJSON_IsNumber(result) && result->valuedouble == 0);
    } else if (kind == 1 || kind == 2 || kind == 3) {
      EXPECT_TRUE(cJSON_IsNumber(result));
    } else {
      EXPECT_TRUE(cJSON_IsString(result));
    }
    cJSON_Delete(response);
    ++read;
  }
  EXPECT_EQ(read, 95u);
}

// The length properties answer what the engine counts over the target.
// A text read over a script holds the whole text the chunk reads, its line
// breaks as newlines: it used to end at the first line break.
TEST_F(JSONScripts, TextReadsKeepTheirLineBreaks) {
  KavelRTItem lines(&session_);
  const plat::NOTEID note =
      db_.AddDocument({CompositeItem("Body", CdStream::TextParagraphs({std::string("one\0two", 7), "three"}))});
  ASSERT_EQ(lines.Connect("", db_.path().c_str(), note, "Body", 0, ""), 0);
  KavelRTChunk* all = lines.DefineChunk("Everything");
  ASSERT_NE(all, nullptr);
  struct { const char* request; const char* answer; } cases[] = {
      {R"({"method":"getUnformattedText","id":1})", R"({"jsonrpc": "2.0", "result": "one\ntwothree", "id": 1})"},
      {R"({"method":"GetUnformattedText","id":1})", R"({"jsonrpc": "2.0", "result": "one\ntwothree", "id": 1})"},
      {R"({"method":"getText","id":1})", R"({"jsonrpc": "2.0", "result": "one\ntwo", "id": 1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunOnChunk(c.request, all), c.answer) << c.request;
  delete all;
}

TEST_F(JSONScripts, TextLengthsAnswerTheCountOfTheTarget) {
  EXPECT_EQ(RunOnChunk(R"({"method":"getTextLen","id":1})"), "{\"jsonrpc\": \"2.0\", \"result\": 6, \"id\": 1}");
  KavelRTChunk* second = item_->DefineChunk("Paragraph 2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RunOnChunk(R"({"method":"getTextLen","id":1})", second),
            "{\"jsonrpc\": \"2.0\", \"result\": 3, \"id\": 1}");
  delete second;
  // The records' bytes: more than the text, as the chunk's own reading gives.
  const double bytes = chunk_->GetPropertyNumber("RichTextLen");
  EXPECT_GT(bytes, 6);
  EXPECT_EQ(RunOnChunk(R"({"method":"getRichTextLen","id":1})"),
            "{\"jsonrpc\": \"2.0\", \"result\": " + std::to_string(int(bytes)) + ", \"id\": 1}");
  // A graphic's length is the bytes its image header declares.
  KavelRTItem pictures(&session_);
  KavelRTChunk* graphic = GraphicChunk(pictures);
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(RunOnChunk(R"({"method":"getGraphicLen","id":1})", graphic),
            "{\"jsonrpc\": \"2.0\", \"result\": 7, \"id\": 1}");
  delete graphic;
}

// A graphic's size set over a script is refused when the record's 16 bits
// cannot hold it (a size in inches past 45, in pixels past 65,535, or below
// 0), the stored size left as it was, instead of wrapping to a small one.
TEST_F(JSONScripts, GraphicSizesPastWhatTheRecordHoldsAreRefused) {
  KavelRTItem pictures(&session_);
  KavelRTChunk* graphic = GraphicChunk(pictures);
  ASSERT_NE(graphic, nullptr);
  const auto set = [&](const char* property, const char* value) {
    const std::string script = std::string(R"({"method":"set)") + property + R"(","params":[)" + value + R"(],"id":1})";
    return RunOnChunk(script.c_str(), graphic);
  };
  const std::string done = "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}";
  ASSERT_EQ(set("GraphicHeight", "2"), done);
  ASSERT_EQ(set("GraphicWidth", "45"), done);
  for (const char* value : {"46", "-1", "3000000"}) {
    SCOPED_TRACE(value);
    EXPECT_NE(set("GraphicHeight", value).find("-32602"), std::string::npos);
    EXPECT_NE(set("GraphicWidth", value).find("-32602"), std::string::npos);
  }
  EXPECT_DOUBLE_EQ(graphic->GetPropertyNumber("GraphicHeight"), 2.0);
  EXPECT_DOUBLE_EQ(graphic->GetPropertyNumber("GraphicWidth"), 45.0);
  // In pixels the record takes the number itself.
  ASSERT_EQ(set("ImageInPixels", "1"), done);
  ASSERT_EQ(set("GraphicWidth", "65535"), done);
  EXPECT_NE(set("GraphicWidth", "65536").find("-32602"), std::string::npos);
  EXPECT_DOUBLE_EQ(graphic->GetPropertyNumber("GraphicWidthPX"), 65535.0);
  delete graphic;
}

// The kinds of a paragraph and its list, and the unit of a graphic's size,
// read over a script as the chunk's own reading gives them.
TEST_F(JSONScripts, ParagraphKindsAndGraphicUnitAnswerTheirReading) {
  testsupport::ParagraphDefinition bullets;
  bullets.flags = 0x0400;
  CdStream body{testsupport::PabDefinitionRecord(bullets), testsupport::PabReferenceRecord(1),
                testsupport::TextRecord("item")};
  body.Add(testsupport::GraphicRecord()).Add(testsupport::SegmentedGraphic(testsupport::Bytes(7, 'x'), {7}, 7));
  const plat::NOTEID note = db_.AddDocument({CompositeItem("Body", body)});
  KavelRTItem listed(&session_);
  ASSERT_EQ(listed.Connect("", db_.path().c_str(), note, "Body", 0, ""), 0);
  KavelRTChunk* everything = listed.DefineChunk("Everything");
  KavelRTChunk* graphic = listed.DefineChunk("Graphic 1");
  ASSERT_TRUE(everything && graphic);
  const struct {
    KavelRTChunk* chunk;
    const char* name;
    const char* answer;
  } cases[] = {
      {chunk_, "ParagraphType", "p"},     {chunk_, "ListType", ""},
      {everything, "ParagraphType", "ul"}, {everything, "ListType", "disc"},
      {graphic, "GraphicUnit", "pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = std::string(R"({"method":"get)") + c.name + R"(","id":1})";
    EXPECT_EQ(RunOnChunk(script.c_str(), c.chunk),
              std::string("{\"jsonrpc\": \"2.0\", \"result\": \"") + c.answer + "\", \"id\": 1}");
    char own[64] = {};
    (void)c.chunk->GetPropertyText(c.name, own, sizeof own);
    EXPECT_STREQ(own, c.answer);
  }
  delete graphic;
  delete everything;
}

// A "$FILE" item of the name and times (the content is not read).
testsupport::ItemSpec FileItem(const std::string& name, const plat::TIMEDATE& created,
                               const plat::TIMEDATE& modified) {
  plat::FILEOBJECT object{};
  object.Header.ObjectType = plat::OBJECT_FILE;
  object.FileNameLength = uint16_t(name.size());
  object.FileCreated = created;
  object.FileModified = modified;
  testsupport::Bytes value(sizeof object);
  std::memcpy(value.data(), &object, sizeof object);
  value.insert(value.end(), name.begin(), name.end());
  return {"$FILE", plat::TYPE_OBJECT, plat::ITEM_SUMMARY, value};
}

plat::TIMEDATE LocalTime(int year, int month, int day, int hour, int minute, int second) {
  const plat::TimeFields fields{.year = year, .month = month, .day = day, .hour = hour, .minute = minute,
                                .second = second};
  plat::TIMEDATE time{};
  EXPECT_EQ(plat::TimeFromLocalFields(&fields, &time), 0);
  return time;
}

// The file times are those of the attachment the first file hotspot names,
// as date and time texts; without such a hotspot, or when the note has no
// attachment of its name, the answer is an empty text.
TEST_F(JSONScripts, FileTimesAnswerTheAttachmentsTimesAsText) {
  const plat::TIMEDATE created = LocalTime(2024, 3, 5, 14, 7, 9);
  const plat::TIMEDATE modified = LocalTime(2025, 11, 20, 8, 30, 0);
  const auto body = [](const char* name) {
    CdStream records = CdStream::TextParagraphs({"see"});
    return records.Add(testsupport::HotspotWithData(4, 0, std::string(name) + '\0' + "orig.txt" + '\0'))
        .Add(testsupport::TextRecord("icon"))
        .Add(testsupport::HotspotEndRecord());
  };
  const plat::NOTEID attached =
      db_.AddDocument({CompositeItem("Body", body("report.txt")), FileItem("report.txt", created, modified)});
  const plat::NOTEID missing =
      db_.AddDocument({CompositeItem("Body", body("gone.txt")), FileItem("report.txt", created, modified)});
  const plat::NOTEID plain = db_.AddDocument(
      {CompositeItem("Body", CdStream::TextParagraphs({"see"})), FileItem("report.txt", created, modified)});
  const struct {
    const char* name;
    plat::NOTEID note;
    const char* property;
    const char* result;
  } cases[] = {
      {"created", attached, "FileCreated", "03/05/2024 02:07:09 PM"},
      {"modified", attached, "FileModified", "11/20/2025 08:30:00 AM"},
      {"no attachment of the hotspot's name", missing, "FileCreated", ""},
      {"no file hotspot", plain, "FileModified", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KavelRTItem item(&session_);
    ASSERT_EQ(item.Connect("", db_.path().c_str(), c.note, "Body", 0, ""), 0);
    KavelRTChunk* everything = item.DefineChunk("Everything");
    ASSERT_NE(everything, nullptr);
    const std::string script = std::string(R"({"method":"get)") + c.property + R"(","id":1})";
    cJSON* response = cJSON_Parse(RunOnChunk(script.c_str(), everything).c_str());
    const cJSON* result = cJSON_GetObjectItem(response, "result");
    EXPECT_TRUE(cJSON_IsString(result));
    EXPECT_STREQ(cJSON_IsString(result) ? result->valuestring : "(none)", c.result);
    cJSON_Delete(response);
    delete everything;
  }
  // The session's work time for the file times starts at the present: the
  // last case found no hotspot, so it holds the time of its request.
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  EXPECT_LT(std::abs(plat::TimeDifference(&now, &session_.Globals->attachment_time)), 60.0);
}

TEST_F(JSONScripts, PropertiesSetByTheirFamily) {
  EXPECT_EQ(RunOnChunk(R"([{"method":"setEventRetshort2","params":[7]},{"method":"setEventretString2","params":["kept"]}])"),
            "(null)");
  EXPECT_EQ(chunk_->EventRetShort2, 7);
  ASSERT_NE(chunk_->EventRetString[1], nullptr);
  EXPECT_STREQ(chunk_->EventRetString[1], "kept");
  // Read-only properties refuse, whatever their value.
  for (const char* name : {"TextLen", "FirstRecord", "TargetType", "CellIsMerged"}) {
    const std::string script = std::string(R"({"method":"set)") + name + R"(","params":[1],"id":1})";
    const std::string out = RunOnChunk(script.c_str());
    EXPECT_NE(out.find("(status 20015)"), std::string::npos) << name << out;
  }
  // A point size from 1 to 98 changes the font; 0 and 99 are refused and
  // change nothing.
  struct { int size; bool refused; const char* read; } sizes[] = {
      {12, false, "12"}, {0, true, "12"}, {99, true, "12"}, {-5, true, "12"}, {9, false, "9"}};
  for (const auto& c : sizes) {
    const std::string script = R"({"method":"setPointSize","params":[)" + std::to_string(c.size) + R"(],"id":2})";
    const std::string out = RunOnChunk(script.c_str());
    EXPECT_EQ(out.find("-32602") != std::string::npos, c.refused) << c.size << out;
    EXPECT_EQ(RunOnChunk(R"({"method":"getPointSize","id":1})"),
              std::string("{\"jsonrpc\": \"2.0\", \"result\": ") + c.read + ", \"id\": 1}")
        << c.size;
  }
  // Setting the text to an empty one empties the chunk.
  EXPECT_EQ(RunOnChunk(R"({"method":"setText","params":[""],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(Text(), "");
}

// A link value set over a script retargets every link of the chunk, that
// value alone: an ID given whole, an empty one as all zeros, a text that is
// no ID leaves the links' IDs as they were.
TEST_F(JSONScripts, LinkValuesRetargetTheChunksLinks) {
  constexpr size_t kViewAt = 12, kNoteAt = 28, kTextsAt = 44;  // in the inline link record, header included
  CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                testsupport::TextRecord("a")};
  body.Add(testsupport::InlineLinkRecord(testsupport::LinkBytes(1), std::string("one\0\0", 5)));
  const testsupport::Bytes original = testsupport::LinkBytes(1);
  const char* unid_text = "0123456789ABCDEF0123456789ABCDEF";
  plat::UNIVERSALNOTEID unid{}, zero{};
  ASSERT_EQ(ParseUNIDText(&unid, unid_text, 0, 0, 0), 1);
  const auto id_bytes = [](const plat::UNIVERSALNOTEID& id) {
    const auto* b = reinterpret_cast<const uint8_t*>(&id);
    return testsupport::Bytes(b, b + sizeof id);
  };
  const testsupport::Bytes view_before(original.begin() + (kViewAt - 4), original.begin() + (kNoteAt - 4));
  const testsupport::Bytes note_before(original.begin() + (kNoteAt - 4), original.begin() + (kTextsAt - 4));
  const struct {
    const char* property;
    const char* value;
    testsupport::Bytes view, note;
  } cases[] = {
      {"LinkNoteUNID", unid_text, view_before, id_bytes(unid)},
      {"LinkNoteUNID", "", view_before, id_bytes(zero)},
      {"LinkNoteUNID", "not an ID", view_before, note_before},
      {"LinkViewUNID", unid_text, id_bytes(unid), note_before},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + c.value);
    const plat::NOTEID note = db_.AddDocument({CompositeItem("Body", body)});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.Connect("", db_.path().c_str(), note, "Body", 0, ""), 0);
    std::unique_ptr<KavelRTChunk> everything(item.DefineChunk("Everything"));
    const std::string script =
        std::string(R"({"method":"set)") + c.property + R"(","params":[")" + c.value + R"("],"id":1})";
    EXPECT_EQ(RunOnChunk(script.c_str(), everything.get()), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
    testsupport::Bytes link;
    for (const auto& record : testsupport::SplitRecords(testsupport::StoredRecords(item.Handle, "Body")))
      if (record.signature == 0xFF92) link = record.bytes;
    ASSERT_GE(link.size(), kTextsAt);
    EXPECT_EQ(testsupport::Bytes(link.begin() + kViewAt, link.begin() + kNoteAt), c.view);
    EXPECT_EQ(testsupport::Bytes(link.begin() + kNoteAt, link.begin() + kTextsAt), c.note);
  }
}

// A web link's address set over a script replaces the one in force whole;
// an empty text given is set too.
TEST_F(JSONScripts, LinkURLReplacesTheAddressWhole) {
  ASSERT_EQ(chunk_->AppendLink("site", 4, "https://example.org", nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0),
            0);
  for (const char* url : {"https://example.com/a/page", ""}) {
    SCOPED_TRACE(url);
    const std::string script = std::string(R"([{"method":"setLinkURL","params":[")") + url +
                               R"("]},{"method":"getLinkURL","id":1}])";
    cJSON* responses = cJSON_Parse(RunOnChunk(script.c_str()).c_str());
    const cJSON* result = cJSON_GetObjectItem(cJSON_GetArrayItem(responses, 0), "result");
    EXPECT_STREQ(cJSON_IsString(result) ? result->valuestring : "(none)", url);
    cJSON_Delete(responses);
  }
}

// Setters that refuse: a formula that does not compile (nothing written, the
// hotspot keeps its action), a text that is no colour, the item.
TEST_F(JSONScripts, SettersRefuseWhatTheyCannotSet) {
  const char* formula = "@Prompt([Ok]; \"a\"; \"b\")";
  ASSERT_EQ(chunk_->AppendHotspot("Action Formula", formula, uint16_t(std::strlen(formula)), nullptr, "Go", 2), 0);
  std::unique_ptr<KavelRTChunk> hotspot(item_->DefineChunk("ActionHotspot 1"));
  ASSERT_NE(hotspot, nullptr);
  const testsupport::Bytes before = testsupport::StoredRecords(item_->Handle, "Body");
  for (const char* request : {R"({"method":"setActionFormula","params":["@If("],"id":1})",
                              R"({"method":"setHideFormula","params":["@If("],"id":1})"}) {
    const std::string out = RunOnChunk(request, hotspot.get());
    EXPECT_NE(out.find("\"code\": -32602"), std::string::npos) << request << out;
    EXPECT_NE(out.find("(status 20017)"), std::string::npos) << request << out;
  }
  EXPECT_TRUE(testsupport::StoredRecords(item_->Handle, "Body") == before);
  char text[128] = "";
  hotspot->GetPropertyText("ActionFormula", text, sizeof text);
  EXPECT_NE(std::string(text).find("@Prompt"), std::string::npos) << text;
  EXPECT_NE(RunOnChunk(R"({"method":"setRTItem","params":["x"],"id":1})").find("(status 20015)"), std::string::npos);
}

TEST_F(JSONScripts, MethodsNotOfferedOverAScriptAnswerAnError) {
  const std::string out = RunOnChunk(R"({"method":"AppendLink","params":["a","b"],"id":1})");
  EXPECT_NE(out.find("\"code\": -32601"), std::string::npos) << out;
}

// The item's properties resolve but have no reading or setting over a
// script: they answer -32601, not the chunk's answer for an unknown property
// (a 0 that says the connected item is not connected, or a set that did
// nothing answered as done).
TEST_F(JSONScripts, ItemPropertiesAnswerNotOffered) {
  struct { const char* request; const char* name; } cases[] = {
      {R"({"method":"rti.GetFieldName","id":1})", "GetFieldName"},
      {R"({"method":"rti.getIsConnected","id":1})", "getIsConnected"},
      {R"({"method":"rti.SetAutoSave","params":[true],"id":1})", "SetAutoSave"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunOnChunk(c.request),
              std::string("{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does not "
                          "exist or is not available: ") + c.name + "\"}, \"id\": 1}")
        << c.request;
  }
  EXPECT_EQ(Text(), "onetwo");
}

// The members of the session, item, collection, database and document
// resolve but have no handler over a script: a method or a property of each
// answers -32601 with its name, and the document is left as it was.
TEST_F(JSONScripts, TheOtherClassesMembersAnswerNotOffered) {
  const std::string note = std::to_string(note_id_);
  struct { const char* request; const char* name; } cases[] = {
      {R"({"method":"getVersion","id":1})", "getVersion"},
      {R"({"method":"CreateForm","params":["","x.nsf","F"],"id":1})", "CreateForm"},
      {R"({"method":"rti.Save","id":1})", "Save"},
      {R"({"method":"rti.ClearStyleMappings","id":1})", "ClearStyleMappings"},
      {R"({"method":"coll.getMaxToAdd","id":1})", "getMaxToAdd"},
      {R"({"method":"coll.GetFirstDoc","id":1})", "GetFirstDoc"},
      {R"({"method":"db.getTitle","id":1})", "getTitle"},
      {R"({"method":"db.UpdateWithJSON","params":["INLINE","{}"],"id":1})", "UpdateWithJSON"},
      {R"({"method":"doc.setAuthors","params":["x"],"id":1})", "setAuthors"},
      {R"({"method":"doc.RemoveFromFolder","params":["F"],"id":1})", "RemoveFromFolder"},
  };
  for (const auto& c : cases) {
    char* result = session_.JSONScript("", db_.path().c_str(), note.c_str(), c.request, 0, nullptr);
    EXPECT_STREQ(result ? result : "(null)",
                 (std::string("{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does "
                              "not exist or is not available: ") + c.name + "\"}, \"id\": 1}").c_str())
        << c.request;
    if (result) session_.KavelDeallocPtr(result);
  }
  EXPECT_EQ(Text(), "onetwo");
}

TEST_F(JSONScripts, ReplaceFilters) {
  struct { const char* filter; uint32_t flags; } cases[] = {
      {"nontext", 2}, {"NONTEXT, TEXT", 2}, {"text", 1}, {"everything", 31}, {"", 1}, {"url text", 17}};
  for (const auto& c : cases) EXPECT_EQ(ReplaceFilterFlags(c.filter), c.flags) << c.filter;
  EXPECT_EQ(RunOnChunk(R"({"method":"ReplaceText","params":["one","uno"],"id":1})"),
            "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}");
  EXPECT_EQ(Text(), "unotwo");
}

TEST_F(JSONScripts, ArgumentReadersByPositionAndFormulas) {
  cJSON* request = cJSON_Parse(R"({"params":["a",2,true,2.5,{"@evaluate":"1+1"},{"@evaluate":"1+1"}]})");
  cJSON* cursor = cJSON_GetObjectItem(request, "params");
  char buffer[64];
  const plat::NOTEHANDLE note = item_->Handle;
  char* text = GetArgText(&session_, note, &cursor, nullptr, "d", nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(text, "a");
  FreeArgText(&text);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetArgWord(&session_, note, &cursor, nullptr, 0), 2);
  EXPECT_EQ(GetArgBoolean(&session_, note, &cursor, nullptr, 0), 1);
  text = GetArgText(&session_, note, &cursor, nullptr, nullptr, nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(text, "2.500000");
  FreeArgText(&text);
  EXPECT_EQ(GetArgNumber(&session_, note, &cursor, nullptr, 0), 2);
  text = GetArgText(&session_, note, &cursor, nullptr, nullptr, nullptr, buffer, sizeof buffer);
  EXPECT_STREQ(text, "2");
  FreeArgText(&text);
  EXPECT_EQ(cursor, nullptr);
  // Without a note a formula is no value: the default.
  cJSON* formula = cJSON_Parse(R"({"@evaluate":"1+1"})");
  cursor = formula;
  EXPECT_EQ(GetArgNumber(&session_, 0, &cursor, nullptr, 7), 7);
  for (const char* s : {"\"0\"", "\"yes\""}) {
    cJSON* v = cJSON_Parse(s);
    cursor = v;
    EXPECT_EQ(GetArgBoolean(&session_, 0, &cursor, nullptr, 9), 1) << s;
    cJSON_Delete(v);
  }
  for (const char* s : {"\"No\"", "\"FALSE\"", "\"\""}) {
    cJSON* v = cJSON_Parse(s);
    cursor = v;
    EXPECT_EQ(GetArgBoolean(&session_, 0, &cursor, nullptr, 9), 0) << s;
    cJSON_Delete(v);
  }
  cJSON_Delete(formula);
  cJSON_Delete(request);
}

// The cursor's walk: a params object is read by position as the default
// and stays under the cursor for texts; an empty params array is passed; an
// inner array is entered by a number read and not by a text read.
TEST_F(JSONScripts, ArgumentCursorOverObjectsAndArrays) {
  const plat::NOTEHANDLE note = item_->Handle;
  char buffer[64];
  auto text_of = [&](cJSON** cursor, const char* default_text) {
    char* text = GetArgText(&session_, note, cursor, nullptr, default_text, nullptr, buffer, sizeof buffer);
    std::string out = text ? text : "(none)";
    FreeArgText(&text);
    return out;
  };
  cJSON* by_name = cJSON_Parse(R"({"params":{"Text":"x"},"after":5})");
  cJSON* cursor = cJSON_GetObjectItem(by_name, "params");
  EXPECT_EQ(text_of(&cursor, "d"), "d");
  EXPECT_EQ(text_of(&cursor, "d"), "d");
  EXPECT_EQ(GetArgWord(&session_, note, &cursor, nullptr, 9), 9);
  EXPECT_EQ(cursor, cJSON_GetObjectItem(by_name, "after"));
  cJSON_Delete(by_name);

  cJSON* empty = cJSON_Parse(R"({"params":[],"after":"next"})");
  cursor = cJSON_GetObjectItem(empty, "params");
  EXPECT_EQ(text_of(&cursor, "d"), "d");
  EXPECT_EQ(cursor, cJSON_GetObjectItem(empty, "after"));
  cJSON_Delete(empty);

  cJSON* nested = cJSON_Parse(R"({"params":[1,[7,8],3]})");
  cursor = cJSON_GetObjectItem(nested, "params");
  std::vector<int> words;
  for (int i = 0; i < 3; ++i) words.push_back(GetArgWord(&session_, note, &cursor, nullptr, 0));
  EXPECT_EQ(words, (std::vector<int>{1, 7, 8}));
  cursor = cJSON_GetObjectItem(nested, "params");
  EXPECT_EQ(text_of(&cursor, "d"), "1");
  EXPECT_EQ(text_of(&cursor, "d"), "d");
  EXPECT_EQ(text_of(&cursor, "d"), "3");
  EXPECT_EQ(cursor, nullptr);
  cJSON_Delete(nested);
}

// Formulas that give nothing: a text read is empty (not the default), a
// number read takes its default, as for a result that does not fit its room.
// A text read by the name "properties" leaves room behind its end.
TEST_F(JSONScripts, FormulaArgumentsThatGiveNothingAndPropertiesRoom) {
  const plat::NOTEHANDLE note = item_->Handle;
  char buffer[256];
  struct { const char* formula; double number; const char* text; } cases[] = {
      {"1 +", 7, ""}, {"@NoSuchFunction(1)", 7, ""},
      {"\\\"twenty characters long\\\"", 7, "twenty characters long"}, {"12", 12, "12"}};
  for (const auto& c : cases) {
    const std::string json = std::string(R"({"params":[{"@evaluate":")") + c.formula + R"("}]})";
    cJSON* request = cJSON_Parse(json.c_str());
    ASSERT_NE(request, nullptr) << json;
    cJSON* cursor = cJSON_GetObjectItem(request, "params");
    EXPECT_EQ(GetArgNumber(&session_, note, &cursor, nullptr, 7), c.number) << c.formula;
    cursor = cJSON_GetObjectItem(request, "params");
    char* text = GetArgText(&session_, note, &cursor, nullptr, "d", nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(text, c.text) << c.formula;
    FreeArgText(&text);
    cJSON_Delete(request);
  }
  cJSON* named = cJSON_Parse(R"({"Properties":"a=1"})");
  cJSON* cursor = named;
  uint16_t length = 0;
  char* text = GetArgText(&session_, note, &cursor, "properties", nullptr, &length, buffer, sizeof buffer);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(std::string(text, text + 3 + 133), std::string("a=1") + std::string(133, '\0'));
  FreeArgText(&text);
  cJSON_Delete(named);
}

// A text into the caller's room: each read moves past its argument, enters
// nested arrays down to their first value and keeps a formula's text; with a
// name an object is read by its member, also one that begins "@evaluate".
TEST_F(JSONScripts, TextArgumentsIntoTheCallersRoom) {
  const plat::NOTEHANDLE note = item_->Handle;
  cJSON* request = cJSON_Parse(R"({"params":["x",3.5,{"@evaluate":"1+1"},null,[["y"],"z"]]})");
  cJSON* cursor = cJSON_GetObjectItem(request, "params");
  char room[16];
  std::vector<std::string> texts;
  for (int i = 0; i < 7; ++i) {
    const uint16_t length = GetArgTextInto(&session_, note, &cursor, nullptr, "d", room, sizeof room);
    EXPECT_EQ(length, std::strlen(room));
    texts.push_back(room);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"x", "3.500000", "2", "d", "y", "d", "d"}));
  cJSON_Delete(request);
  cJSON* named = cJSON_Parse(R"({"@evaluate":"1+1","Name":"abcdef"})");
  cursor = named;
  EXPECT_EQ(GetArgTextInto(&session_, note, &cursor, "name", nullptr, room, 4), 3);
  EXPECT_STREQ(room, "abc");
  EXPECT_EQ(cursor, nullptr);
  cursor = named;
  EXPECT_EQ(GetArgTextInto(&session_, note, &cursor, "missing", nullptr, room, sizeof room), 0);
  EXPECT_STREQ(room, "");
  cJSON_Delete(named);
}

// A formula argument read as text: numbers as "%g", the first number of a
// number list, text lists joined by ";".
TEST_F(JSONScripts, FormulaArgumentsReadAsText) {
  // A formula is script text (UTF-8); its text result reaches the item as
  // the same characters.
  struct { const char* formula; const char* text; } cases[] = {
      {"1/3", "0.333333"}, {"1:2:3", "1"}, {"\\\"a\\\":\\\"b\\\"", "a;b"}, {"\\\"x\\\"", "x"}, {"2.5", "2.5"},
      {"\\\"caf\xC3\xA9\\\" + \\\"!\\\"", "caf\xC3\xA9!"}, {"@Length(\\\"\xC3\xA9t\xC3\xA9\\\")", "3"}};
  for (const auto& c : cases) {
    const std::string before = Text();
    const std::string script =
        std::string(R"({"method":"AppendText","params":[{"@evaluate":")") + c.formula + R"("}],"id":1})";
    EXPECT_EQ(RunOnChunk(script.c_str()), "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}") << c.formula;
    EXPECT_EQ(Text(), before + c.text) << c.formula;
  }
}

// Text results of a formula argument come in the session's output character
// set when it has one.
TEST_F(JSONScripts, FormulaTextArgumentsAreTranslated) {
  plat::NlsInfo* latin1 = nullptr;
  ASSERT_EQ(plat::NlsLoad(plat::CS_LATIN1, &latin1), 0);
  session_.Globals->export_converter = latin1;
  const std::string e_acute = "\xC3\xA9";  // the script's UTF-8
  struct { std::string formula; const char* text; } cases[] = {
      {"\"" + e_acute + "\"", "\xE9"}, {"\"" + e_acute + "\":\"b\"", "\xE9;b"}};
  for (const auto& c : cases) {
    cJSON* request = cJSON_CreateObject();
    cJSON* params = cJSON_AddArrayToObject(request, "params");
    cJSON* formula = cJSON_CreateObject();
    cJSON_AddStringToObject(formula, "@evaluate", c.formula.c_str());
    cJSON_AddItemToArray(params, formula);
    cJSON* cursor = params;
    char buffer[64];
    char* text = GetArgText(&session_, item_->Handle, &cursor, nullptr, nullptr, nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(text, c.text) << c.formula;
    FreeArgText(&text);
    cJSON_Delete(request);
  }
  session_.Globals->export_converter = nullptr;
  plat::NlsUnload(latin1);
}

// A formula argument's time, and each single time of a time list, comes in
// the ISO form with hundredths and zone; a date alone as its date.
TEST_F(JSONScripts, FormulaTimeArgumentsReadInTheISOForm) {
  const std::string iso = R"(T10:30:00\.00[+-][0-9]{2}:[0-9]{2})";
  struct { const char* formula; std::string pattern; } cases[] = {
      {"@Time(2020;1;2;10;30;0)", "2020-01-02" + iso},
      {"@Time(2020;1;2;10;30;0) : @Time(2021;3;4;10;30;0)", "2020-01-02" + iso + ";2021-03-04" + iso},
      {"@Date(2020;1;2)", "2020-01-02"},
  };
  for (const auto& c : cases) {
    cJSON* request = cJSON_CreateObject();
    cJSON* params = cJSON_AddArrayToObject(request, "params");
    cJSON* formula = cJSON_CreateObject();
    cJSON_AddStringToObject(formula, "@evaluate", c.formula);
    cJSON_AddItemToArray(params, formula);
    cJSON* cursor = params;
    char buffer[128];
    char* text = GetArgText(&session_, item_->Handle, &cursor, nullptr, nullptr, nullptr, buffer, sizeof buffer);
    ASSERT_NE(text, nullptr) << c.formula;
    EXPECT_TRUE(std::regex_match(std::string(text), std::regex(c.pattern))) << c.formula << ": " << text;
    FreeArgText(&text);
    cJSON_Delete(request);
  }
}

TEST(ArgumentReaders, WholeNumbersAndCounts) {
  RAZAviZiredod session;
  struct {
    const char* json;
    int32_t long_value;
    uint32_t dword_value;
    uint16_t word_value;
  } cases[] = {
      {"2.9", 2, 2, 2},
      {"-2.9", -2, 4294967294u, 65534},
      {"70000", 70000, 70000, 4464},
      {"4294967297", 1, 1, 1},
      {"true", 1, 1, 1},
      {"false", 0, 0, 0},
      {"\"5\"", 9, 9, 9},
      {"null", 9, 9, 9},
      {"[6,7]", 6, 6, 6},
      {"{\"@evaluate\":\"1+1\"}", 9, 9, 9},
  };
  for (const auto& c : cases) {
    cJSON* value = cJSON_Parse(c.json);
    ASSERT_NE(value, nullptr) << c.json;
    cJSON* cursor = value;
    EXPECT_EQ(GetArgLong(&session, 0, &cursor, nullptr, 9), c.long_value) << c.json;
    cursor = value;
    EXPECT_EQ(GetArgDword(&session, 0, &cursor, nullptr, 9), c.dword_value) << c.json;
    cursor = value;
    EXPECT_EQ(GetArgNumberWord(&session, 0, &cursor, nullptr, 9), c.word_value) << c.json;
    cJSON_Delete(value);
  }
  // By name from a params object, the cursor staying on it.
  cJSON* named = cJSON_Parse(R"({"Count":3.5,"Other":1})");
  cJSON* cursor = named;
  EXPECT_EQ(GetArgLong(&session, 0, &cursor, "count", 0), 3);
  EXPECT_EQ(GetArgDword(&session, 0, &cursor, "missing", 8), 8u);
  EXPECT_EQ(cursor, named);
  cJSON_Delete(named);
  struct { const char* json; int count; } counts[] = {
      {"[1,2,3]", 3}, {"{\"a\":1,\"b\":2}", 2}, {"[]", 0}, {"{}", 0}, {"5", 1}, {"\"x\"", 1}, {"null", 1}};
  for (const auto& c : counts) {
    cJSON* value = cJSON_Parse(c.json);
    EXPECT_EQ(CountArgItems(value), c.count) << c.json;
    cJSON_Delete(value);
  }
  EXPECT_EQ(CountArgItems(nullptr), 0);
}

// The item runs its script on a chunk defined from the definition it is
// given (the chunk goes with the run), else on its default chunk: also when
// the definition is "Everything" or names nothing.
TEST_F(JSONScripts, TheItemRunsOnTheChunkOfItsDefinition) {
  struct { const char* definition; const char* text; } cases[] = {
      {"Paragraph 2", "one<two"}, {"everything", "<one<two"}, {"Nonsense 9", "<<one<two"}, {nullptr, "<<<one<two"}};
  for (const auto& c : cases) {
    char* result = item_->JSONScript(R"({"method":"InsertText","params":["<"],"id":1})", 0, nullptr, c.definition);
    EXPECT_STREQ(result ? result : "(null)", "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}")
        << (c.definition ? c.definition : "(none)");
    if (result) session_.KavelDeallocPtr(result);
    EXPECT_EQ(Text(), c.text) << (c.definition ? c.definition : "(none)");
  }
  EXPECT_EQ(chunk_, item_->Everything);
}

// Without a database path (or with one that begins with a blank) the session
// opens nothing and still runs the script.
TEST(SessionScripts, WithoutADatabaseTheScriptStillRuns) {
  RAZAviZiredod session;
  const char* refused =
      "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does not exist or is not "
      "available: Nope\"}, \"id\": 1}";
  for (const char* path : {static_cast<const char*>(nullptr), "", " scripts.nsf"}) {
    char* result = session.JSONScript("", path, "", R"({"method":"Nope","id":1})", 0, nullptr);
    EXPECT_STREQ(result ? result : "(null)", refused) << (path ? path : "(none)");
    if (result) session.KavelDeallocPtr(result);
  }
}

std::string LogFile() {
  std::ifstream in(plat::LogPath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The trace lines of a run, in order, from the log written since `start`.
std::vector<std::string> RunTraces(size_t start) {
  const std::string log = LogFile();
  std::vector<std::string> traces;
  std::istringstream lines(log.size() > start ? log.substr(start) : std::string());
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("DBG JSONScriptMethod ");
    if (at != std::string::npos) traces.push_back(line.substr(at + 21));
  }
  return traces;
}

// A run leaves its trace lines in the log above the trace level only: at
// the default level the log holds none.
TEST_F(JSONScripts, ARunLeavesItsTraceLinesAboveTheTraceLevelOnly) {
  const std::string id = std::to_string(note_id_);
  for (const char* level : {static_cast<const char*>(nullptr), "2", "3"}) {
    SCOPED_TRACE(level ? level : "unset");
    plat_test::ScopedEnv debug("TarnoDebug", level);
    const bool traced = level && std::string(level) == "3";
    auto expect = [&](std::vector<std::string> lines) { return traced ? lines : std::vector<std::string>{}; };
    const size_t first = LogFile().size();
    size_t start = first;
    char* result = session_.JSONScript("", db_.path().c_str(), id.c_str(),
                                       R"({"method":"rtc.AppendText","params":["!"],"id":1})", 0, nullptr);
    ASSERT_NE(result, nullptr);
    session_.KavelDeallocPtr(result);
    EXPECT_EQ(RunTraces(start),
              expect({"Step 3 retcode=0", "Step 3a", "Step 3d", "Step 4 retcode=0", "Step 7 retcode=0"}));
    // The caller's item is left alone; the failure's code is traced.
    start = LogFile().size();
    (void)RunOnChunk(R"({"method":"AppendTxt","id":1})");
    EXPECT_EQ(RunTraces(start), expect({"Step 4a (rtitem exists but was not created)", "Step 7 retcode=-32601"}));
    // A collection made for the run goes with it.
    start = LogFile().size();
    result = session_.JSONScript("", "", "", R"({"method":"coll.AddByFormula","id":1})", 0, nullptr);
    if (result) session_.KavelDeallocPtr(result);
    EXPECT_EQ(RunTraces(start),
              expect({"Step 5 retcode=-32601", "Step 6 retcode=-32601", "Step 7 retcode=-32601"}));
    if (!traced) {
      EXPECT_EQ(LogFile().find("DBG", first), std::string::npos) << LogFile().substr(first);
    }
  }
}

TEST_F(JSONScripts, TheSessionRunsOnADocumentAndStoresNoReservedNames) {
  const std::string id = std::to_string(note_id_);
  char* result = session_.JSONScript(
      "", db_.path().c_str(), id.c_str(),
      R"([{"method":"rtc.AppendText","params":["!"],"id":1},{"method":"rtc.GetTextValue","params":[""],"id":"Copy"},)"
      R"({"method":"rtc.GetTextValue","params":[""],"id":"$Readers"},{"method":"AppendText","id":5}])",
      1, nullptr);
  ASSERT_NE(result, nullptr);
  cJSON* parsed = cJSON_Parse(result);
  ASSERT_TRUE(cJSON_IsArray(parsed)) << result;
  EXPECT_EQ(cJSON_GetArraySize(parsed), 4);
  const std::string value = cJSON_GetObjectItem(cJSON_GetArrayItem(parsed, 1), "result")->valuestring;
  EXPECT_STREQ(cJSON_GetObjectItem(cJSON_GetArrayItem(parsed, 2), "result")->valuestring, value.c_str());
  EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetArrayItem(parsed, 3), "error"), "code")->valueint,
            -32601);
  cJSON_Delete(parsed);
  session_.KavelDeallocPtr(result);
  testsupport::OpenNote note(db_.handle(), note_id_);
  char copy[64] = {};
  EXPECT_GT(plat::ItemGetText(note.handle(), "Copy", copy, sizeof copy), 0);
  EXPECT_EQ(std::string(copy), value);
  EXPECT_EQ(plat::ItemGetText(note.handle(), "$Readers", copy, sizeof copy), 0);
}

// On a database without a document, item and chunk names resolve to
// nothing: no item is made, the request fails with its name and says that
// no document is open, and the later
// requests with ids are refused.
TEST_F(JSONScripts, TheSessionOnADatabaseAloneHasNoItemOrChunk) {
  char* result = session_.JSONScript("", db_.path().c_str(), "",
                                     R"([{"method":"rtc.AppendText","params":["!"],"id":1},)"
                                     R"({"method":"rti.Save","id":2},{"method":"AppendText","params":["?"]}])",
                                     1, nullptr);
  EXPECT_STREQ(result ? result : "(null)",
               "[{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32601, \"message\": \"Request method does not exist or "
               "is not available: AppendText (no document is open: item and chunk requests need one)\"}, \"id\": 1},"
               "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": -32021, "
               "\"message\": \"Earlier error prevents fulfillment of JSON request: rti.Save\"}, \"id\": 2}]");
  if (result) session_.KavelDeallocPtr(result);
  EXPECT_EQ(Text(), "onetwo");
}

TEST_F(JSONScripts, SavedResultsAreNamedInTheNotesCharacterSet) {
  // Ids are UTF-8; item names are in the Notes character set.
  const std::string id = std::to_string(note_id_);
  char* result = session_.JSONScript(
      "", db_.path().c_str(), id.c_str(),
      "[{\"method\":\"rtc.GetTextValue\",\"params\":[\"\"],\"id\":\"Gr\xC3\xB6\xC3\x9F" "e\"},"
      "{\"method\":\"rtc.getCaseSensitive\",\"id\":\"Gro\xC3\x9F\"}]",
      1, nullptr);
  ASSERT_NE(result, nullptr);
  session_.KavelDeallocPtr(result);
  testsupport::OpenNote note(db_.handle(), note_id_);
  const std::string text_name = plat::Utf8ToLmbcs("Gr\xC3\xB6\xC3\x9F" "e");
  const std::string number_name = plat::Utf8ToLmbcs("Gro\xC3\x9F");
  ASSERT_NE(text_name, "Gr\xC3\xB6\xC3\x9F" "e");
  char value[64] = {};
  EXPECT_GT(plat::ItemGetText(note.handle(), text_name.c_str(), value, sizeof value), 0);
  EXPECT_EQ(plat::ItemGetText(note.handle(), "Gr\xC3\xB6\xC3\x9F" "e", value, sizeof value), 0);
  double number = 1;
  EXPECT_TRUE(plat::ItemGetNumber(note.handle(), number_name.c_str(), &number));
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(plat::ItemGetNumber(note.handle(), "Gro\xC3\x9F", &number));
}

}  // namespace
