// Scripts of any text through every entry point: the first byte picks the
// session (on a document by note ID), an item, an item with a definition
// (the second line), or a chunk; the rest is the script. The answer is null
// or JSON.
#include <cjson/cJSON.h>

#include <cstdint>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "tests/support/cd_stream.h"

namespace {

char* RunScript(RAZAviZiredod& session, uint8_t entry, const std::string& definition, const char* script) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument(
      {testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"one", "two"}))});
  if (entry % 4 == 0) {
    const std::string note = std::to_string(id);
    return session.JSONScript("", db.path().c_str(), note.c_str(), script, entry & 4 ? 1 : 0, nullptr);
  }
  KavelRTItem item(&session);
  // A connection by path defines no chunk of its own: the chunk scripts run
  // on the whole item's.
  if (item.Connect("", db.path().c_str(), id, "Body", 0, "") != 0) return nullptr;
  KavelRTChunk* everything = item.Everything ? item.Everything : item.DefineChunk("Everything");
  if (!everything) return nullptr;
  char* result = nullptr;
  if (entry % 4 == 1) result = item.JSONScript(script, 0, nullptr);
  else if (entry % 4 == 2) result = item.JSONScript(script, 0, nullptr, definition.c_str());
  else result = everything->JSONScript(script, 0, nullptr);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RAZAviZiredod session;
  fuzzsupport::InputReader input(data, size);
  const uint8_t entry = input.Byte();
  const std::string definition = input.Line();
  const fuzzsupport::ExactText script(input.RestAsText());
  char* result = RunScript(session, entry, definition, script.get());
  if (result) {
    cJSON* parsed = cJSON_Parse(result);
    if (!parsed) __builtin_trap();
    cJSON_Delete(parsed);
    session.KavelDeallocPtr(result);
  }
  return 0;
}
