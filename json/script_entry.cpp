// The three ways a host hands the library a script: through the session
// (a database and note by name), an item, or a chunk.
#include <cjson/cJSON.h>

#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/script_runner.h"
#include "rtitem/rtitem.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

constexpr uint32_t kOpenNoteFlags = 0x2000000;
constexpr uint32_t kUpdateFlags = 1;
constexpr size_t kUNIDTextLength = 32;

// Opens the database and, when a document is named, its note. 0 or the
// failing status.
plat::STATUS OpenScriptTarget(RAZAviZiredod* session, const char* server, const char* path, const char* document,
                              plat::DBHANDLE* db, plat::NOTEHANDLE* note) {
  if (!document || !*document) return OpenDatabaseByName(session, server, path, db);
  if (std::strlen(document) == kUNIDTextLength) {
    plat::UNIVERSALNOTEID unid{};
    if (!ParseUNIDText(&unid, document, 0, 0, 0)) return kStatusBadArgument;
    return OpenDatabaseAndNoteByUNID(session, server, path, &unid, db, note, 0, 0, nullptr);
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(document, &end, 10);
  if (end == document || *end || id > UINT32_MAX) return kStatusBadArgument;
  OpenFailureText open_failure;
  const plat::STATUS status = OpenDatabaseAndNote(session, server, path, plat::NOTEID(id), nullptr, nullptr, nullptr,
                                                  db, note, kOpenNoteFlags, 0, nullptr, &open_failure);
  LeaveOpenFailureText(session, open_failure);
  return status;
}

// Runs on an item whose save is asked afterwards; its outcome goes to the
// log (the run's responses are already written).
void SaveAfterRun(KavelRTItem* item) {
  if (const uint16_t status = item->Save()) LogText(status, "JSONScript: the item was not saved");
}

}  // namespace

char* RAZAviZiredod::JSONScript(const char* server, const char* database, const char* document, const char* script,
                                int save_on_finish, const char* properties) {
  return Guarded(this, [&]() -> char* {
    plat::DBHANDLE db = 0;
    plat::NOTEHANDLE note = 0;
    // Without a database path the script runs on no database or note.
    const bool names_database = database && *database && *database != ' ';
    if (names_database) {
      if (const plat::STATUS status = OpenScriptTarget(this, server, database, document, &db, &note)) {
        Status = uint16_t(status);
        return nullptr;
      }
    }
    const script_run_options options{save_on_finish};
    char* result = RunJSONScript(this, db, note, nullptr, nullptr, nullptr, script, nullptr, properties, &options);
    // The responses stand; a save that fails is the session's status, so the
    // caller learns that the document was not saved.
    Status = 0;
    if (save_on_finish && note) {
      if (const plat::STATUS status = plat::NoteUpdate(note, kUpdateFlags)) {
        Status = uint16_t(status);
        LogText(status, "JSONScript: the document was not saved");
      }
    }
    CloseNoteAndDatabase(db, note);
    return result;
  }, nullptr);
}

char* KavelRTChunk::JSONScript(const char* script, int save_on_finish, const char* properties) {
  return Guarded(this, [&]() -> char* {
    if (!Item) return nullptr;
    const script_run_options options{save_on_finish};
    char* result = RunJSONScript(Session, Item->DatabaseHandle, Item->Handle, nullptr, Item, this, script, nullptr,
                                 properties, &options);
    if (save_on_finish) SaveAfterRun(Item);
    return result;
  }, nullptr);
}

char* KavelRTItem::JSONScript(const char* script, int save_on_finish, const char* properties,
                              const char* definition) {
  return Guarded(this, [&]() -> char* {
    KavelRTChunk* defined = nullptr;
    if (definition && *definition && CompareAsciiNoCase(definition, "Everything") != 0) defined = DefineChunk(definition);
    if (!defined && !Everything && IsConnected) Everything = DefineChunk("Everything");
    KavelRTChunk* chunk = defined ? defined : Everything;
    const script_run_options options{save_on_finish};
    char* result = RunJSONScript(Session, DatabaseHandle, Handle, nullptr, this, chunk, script, nullptr, properties,
                                 &options);
    delete defined;
    if (save_on_finish) SaveAfterRun(this);
    return result;
  }, nullptr);
}

char* KavelRTItem::JSONScript(const char* script, int save_on_finish, const char* properties) {
  return JSONScript(script, save_on_finish, properties, nullptr);
}
