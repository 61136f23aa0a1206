// The JSON import methods of the session and of the rich text item: the
// session opens the database for the call, the item works on its own note.
#include <cstring>
#include <memory>

#include "KavelCollection.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "json/json.h"
#include "json/json_import.h"
#include "platform/database.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

// Runs JSON imports against a database or a rich text item's note, and writes such a note back out
// as JSON. The session's import methods turn the source type into a kind, open the database
// through opened_database, pass its handle to the import function and keep the outcome in Status;
// the handle is closed as the call's body ends. The item's methods open nothing and use the note
// and database handles they already hold. In the imports a refused source type returns before
// Status is reset or a database is opened.
constexpr uint32_t kJSONBlockSize = 65406;

// A database opened by server and path, closed when it goes.
class opened_database {
 public:
  opened_database(RAZAviZiredod* session, const char* server, const char* path)
      : status_(static_cast<uint16_t>(OpenDatabaseByName(session, server, path, &db_))) {}
  // Goes by the handle alone, so one that was filled in although the open reported an error is
  // closed too.
  ~opened_database() {
    if (db_) plat::DbClose(db_);
  }
  // A copy would close the same handle a second time.
  opened_database(const opened_database&) = delete;
  opened_database& operator=(const opened_database&) = delete;
  uint16_t status() const { return status_; }
  plat::DBHANDLE handle() const { return status_ == 0 ? db_ : 0; }

 private:
  // Must stay declared before status_: members are initialized in this order, and the open that
  // yields status_ writes the handle here. The other way round, this 0 would overwrite the opened
  // handle.
  plat::DBHANDLE db_ = 0;
  uint16_t status_;
};

bool IsViewDatabasePath(const char* path) {
  const size_t length = path ? strlen(path) : 0;
  // The length test comes first, so a null path counts as length 0 and is refused. "a.NSF" passes,
  // "nsf" with its 3 characters does not.
  return length >= 4 && EndsWithNoCase(path, length, ".nsf");
}

}  // namespace

uint32_t RAZAviZiredod::AddDocsWithJSON(const char* server, const char* path, const char* source_type,
                                        const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    const int kind = JSONSourceKind(source_type);
    if (kind == kJSONSourceRefused) return 0;
    Status = 0;
    opened_database db(this, server, path);
    if (!db.handle()) return 0;
    uint32_t count = 0;
    Status = AddDocsWithJSONFront(this, db.handle(), kind, source, properties, &count);
    // The count is returned whatever Status holds, so a caller needs both to tell a full run from
    // a failed one.
    return count;
  }, 0);
}

uint16_t RAZAviZiredod::UpdateWithJSON(const char* server, const char* path, const char* source_type,
                                       const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    const int kind = JSONSourceKind(source_type);
    if (kind == kJSONSourceRefused) return kStatusBadArgument;
    Status = 0;
    opened_database db(this, server, path);
    if (!db.handle()) return db.status();
    Status = UpdateWithJSONFront(this, db.handle(), kind, source, properties);
    return Status;
  });
}

int RAZAviZiredod::AddViewWithJSON(const char* server, const char* path, const char* view_name,
                                   const char* source_type, const char* source, const char* properties) {
  return Guarded(this, [&]() -> int {
    const int kind = JSONSourceKind(source_type);
    // An empty server name passes, a null one does not; the source must hold text and the path
    // must end in .nsf before a database is opened.
    if (kind == kJSONSourceRefused || !source || !*source || !server || !IsViewDatabasePath(path)) return 0;
    Status = 0;
    opened_database db(this, server, path);
    if (!db.handle()) return 0;
    Status = AddViewWithJSONFront(this, db.handle(), view_name, kind, source, properties);
    return Status == 0 ? 1 : 0;
  }, 0);
}

uint32_t RAZAviZiredod::CalculateFromJSON(const char* source_type, const char* source, const char* item, double* sum,
                                          double* average, double* maximum, double* minimum,
                                          const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    return CalculateWithJSON(source_type, source, item, sum, average, maximum, minimum, properties);
  }, 0);
}

uint16_t KavelRTItem::UpdateWithJSON(const char* source_type, const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    const int kind = JSONSourceKind(source_type);
    if (kind == kJSONSourceRefused) return kStatusBadArgument;
    Status = 0;
    // Runs before the kinds are told apart, so the properties are handled even when nothing is
    // imported.
    PrepareSessionPackage(Session, properties);
    if (kind == kJSONSourceURL) return Status = kStatusBadArgument;  // a URL cannot be read: nothing imported
    if (kind == kJSONSourceNone) return Status;
    Status = UpdateNoteFromJSON(Session, this, DatabaseHandle, Handle, static_cast<uint16_t>(kind), source,
                                properties);
    return Status;
  });
}

char* KavelRTItem::GetJSON(const char* item_list, const char* properties) {
  return Guarded(this, [&]() -> char* {
    const char* list = item_list;
    // A null or empty list means this item's own field; "*" is passed on as a null list; other
    // text goes through unchanged.
    if (!list || !*list) list = FieldName;
    else if (strcmp(list, "*") == 0) list = nullptr;
    Status = 0;
    if (!Handle) return nullptr;
    // The plain pointer from new is owned at once, so each early return below frees the
    // collection.
    std::unique_ptr<KavelCollection> collection(new (std::nothrow) KavelCollection(Session));
    if (!collection) {
      Status = kStatusOutOfMemory;
      return nullptr;
    }
    if (!collection->AddDocBackend(Handle)) return nullptr;
    auto* block = static_cast<char*>(TARNO_ALLOC(Session, kJSONBlockSize, 1));
    if (!block) return nullptr;
    const uint16_t length = ShortTextLength(properties);
    collection->GenerateJSON("XHTML", list, nullptr, properties ? properties : "", length, block, nullptr, nullptr);
    // A run that failed may have stopped halfway: its text is no answer.
    // The writer reports a text it cut at the end of the block as the
    // output limit, whichever step of the run noticed it; a text that fills
    // the block exactly is whole.
    if (collection->Status)
      Status = collection->Error == kStatusOutputLimit ? static_cast<decltype(Status)>(kStatusOutputLimit)
                                                       : collection->Status;
    // An empty text also answers null, so null with Status 0 means there was nothing to give. The
    // block goes back to the session here because no caller will receive it.
    if (Status || !*block) {
      Session->KavelDeallocPtr(block);
      return nullptr;
    }
    return block;
  }, nullptr);
}
