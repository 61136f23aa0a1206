// The JSON imports on any input: the first byte picks the entry point
// (statistics, documents added or updated and a view, through the session
// and through the database object, a scripted document, an item's note
// updated and written back as JSON, fields at an item or a chunk,
// placeholders replaced, an option string turned into JSON), the first line
// is the member to count or the view name (for fields, the option text of
// both columns' cells, its slashes dropped), the second the properties, the
// rest the JSON text. Every entry answers a status or text; the text it
// answers is JSON, and fields that fail leave the item as it was.
#include <cjson/cJSON.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "KavelDatabase.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_options.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "json/json.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "tests/support/cd_stream.h"

namespace {

void CheckJSON(RAZAviZiredod& session, char* text) {
  if (!text) return;
  cJSON* parsed = cJSON_Parse(text);
  if (!parsed) __builtin_trap();
  cJSON_Delete(parsed);
  session.KavelDeallocPtr(text);
}

// The values of every item of that name on the note, one after the other.
std::string ItemBytes(plat::NOTEHANDLE note, const char* name) {
  struct scan {
    const char* name;
    std::string bytes;
  } s{name, {}};
  auto visit = [](void* ctx, const char* item, uint16_t length, const plat::ItemRef& ref) -> plat::STATUS {
    auto* s = static_cast<scan*>(ctx);
    if (length != strlen(s->name) || memcmp(item, s->name, length) != 0) return 0;
    s->bytes.append(static_cast<const char*>(plat::LockBlock(ref.value)), ref.length);
    plat::UnlockBlock(ref.value);
    return 0;
  };
  if (plat::ItemScan(note, visit, &s) != 0) __builtin_trap();
  return s.bytes;
}

// Fields from JSON: a status in the status word, and after a failure the
// item as it was.
template <class Append>
void Fields(RAZAviZiredod& session, KavelRTItem& item, const uint16_t& status, Append append) {
  const std::string before = ItemBytes(item.Handle, item.FieldName);
  CheckJSON(session, append());
  if (status && ItemBytes(item.Handle, item.FieldName) != before) __builtin_trap();
}

void Calculate(RAZAviZiredod& session, const char* item, const char* properties, const char* json, size_t size) {
  KavelDatabase database(&session, "", nullptr);
  double sum = 0, average = 0, maximum = 0, minimum = 0;
  const uint32_t count = database.CalculateFromJSON("IN", json, item, &sum, &average, &maximum, &minimum, properties);
  if (count > size || session.CalculateFromJSON("IN", json, item, &sum, &average, &maximum, &minimum, properties) != count)
    __builtin_trap();
}

void OnItem(RAZAviZiredod& session, uint8_t entry, const char* properties, const char* columns, const char* json) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id =
      db.AddDocument({testsupport::CompositeItem(entry & 0x10 ? "$Body" : "Body",
                                                 testsupport::CdStream::TextParagraphs({"{{Name}} one", "two"}))});
  KavelRTItem item(&session);
  if (item.Connect("", db.path().c_str(), id, entry & 0x10 ? "$Body" : "Body", 0, "") != 0) return;
  // A connection by path defines no chunk of its own: the chunk entries run
  // on the whole item's.
  if (!item.Everything) item.Everything = item.DefineChunk("Everything");
  if (!item.Everything) return;
  switch (entry % 16) {
    case 4:
      (void)item.UpdateWithJSON("IN", json, properties);
      break;
    case 5:
      Fields(session, item, item.Status, [&] { return item.AppendFieldsWithJSON(json, properties, columns, columns); });
      break;
    case 6:
      Fields(session, item, item.Everything->Status,
             [&] { return item.Everything->AppendFieldsWithJSON(json, properties, columns, columns); });
      break;
    case 13:
      (void)item.UpdateWithJSON("IN", json, properties);
      CheckJSON(session, item.GetJSON(entry & 0x20 ? "*" : "", properties));
      break;
    default:
      (void)item.Everything->ReplaceTextWithJSON(json, properties, "");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RAZAviZiredod session;
  fuzzsupport::InputReader input(data, size);
  const uint8_t entry = input.Byte();
  const fuzzsupport::ExactText name(input.Line());
  const fuzzsupport::ExactText properties(input.Line());
  const fuzzsupport::ExactText json(input.RestAsText());
  const std::string path = fuzzsupport::FuzzDatabase().path();
  switch (entry % 16) {
    case 0:
      Calculate(session, name.get(), properties.get(), json.get(), size);
      break;
    case 1:
      if (session.AddDocsWithJSON("", path.c_str(), "IN", json.get(), properties.get()) > size) __builtin_trap();
      break;
    case 2:
      (void)session.UpdateWithJSON("", path.c_str(), "IN", json.get(), properties.get());
      break;
    case 3:
      (void)session.AddViewWithJSON("", path.c_str(), name.get(), "IN", json.get(), properties.get());
      break;
    case 9:
    case 10:
    case 11: {
      KavelDatabase database(&session, "", path.c_str());
      if (entry % 16 == 9 && database.AddDocsWithJSON("IN", json.get(), properties.get()) > size) __builtin_trap();
      if (entry % 16 == 10) (void)database.UpdateWithJSON("IN", json.get(), properties.get());
      if (entry % 16 == 11) (void)database.AddViewWithJSON(name.get(), "IN", json.get(), properties.get());
      break;
    }
    case 12: {
      plat::UNIVERSALNOTEID unid{};
      bool failed = false;
      (void)AddScriptedDocFromJSON(&session, fuzzsupport::FuzzDatabase().handle(), 3, json.get(), properties.get(),
                                   &unid, &failed);
      break;
    }
    case 8: {
      char out[512];
      cJSON* parsed = cJSON_Parse(PropertyStringToJSON(properties.get(), out, sizeof out));
      if (!parsed) __builtin_trap();
      cJSON_Delete(parsed);
      break;
    }
    default: {
      // A cell's options may name a picture file: a bare name of the entry's own folder.
      static const fuzzsupport::OutputFolder folder("database-json");
      const fuzzsupport::ExactText columns(fuzzsupport::ConfinedOptions(name.get(), folder.Path()));
      OnItem(session, entry, properties.get(), columns.get(), json.get());
      break;
    }
  }
  return 0;
}
