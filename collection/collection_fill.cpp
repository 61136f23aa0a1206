// Filling a collection: by selection formula, full-text query, view or
// folder, one document, an open note, an ID table, or the document links of
// the documents already in it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection_limits.h"
#include "collection/collection_node.h"
#include "collection/id_text.h"
#include "collection/note_selection.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

inline constexpr const char* kSelectAll = "SELECT @All";

bool Given(const char* text) { return text && *text; }

// A decimal option as a 32-bit number, when it has a value: a number past
// 32 bits reads as the largest, a negative one as the unsigned value of its
// bits ("-1" is the largest).
bool OptionNumber(const char* properties, const char* key, uint32_t* number) {
  char value[32];
  if (!GetOptionValueN(properties, key, value, 20) || !*value) return false;
  *number = GetOptionNumber(properties, key, value, 0, UINT32_MAX, 0);
  return true;
}

// "MaxToAdd=": a new limit for one adding operation, lowered to what MaxDocs
// leaves room for.
void ApplyMaxToAdd(KavelCollection* c, const char* properties) {
  if (!OptionNumber(properties, "MaxToAdd=", &c->MaxToAdd)) return;
  ApplyMaxDocsLimit(c);
}

// Enters the database in the collection's table and makes its slot
// current; false when the table is full.
bool RegisterDatabase(KavelCollection* c, plat::DBHANDLE db, plat::TIMEDATE* replica_id) {
  plat::DbInfo info{};
  if (plat::DbGetInfo(db, &info) != 0) return false;
  *replica_id = info.replica_id;
  if (c->GetAvailableDatabase(replica_id, 0)) return true;
  if (!c->MakeDatabaseAvailable(replica_id)) return false;
  const int slot = c->CurrentSlot;
  char* path = c->Session->ScratchText1;
  char server[256], file[kScratchTextSize];
  if (plat::DbGetPath(db, path, kScratchTextSize) == 0 &&
      plat::NetPathSplit(path, server, sizeof server, file, sizeof file) == 0) {
    c->ServerTexts[slot] = strdup(server);
    c->PathTexts[slot] = strdup(file);
  }
  return true;
}

// Opens and registers; 0 and the handle, or 0 with handle 0.
plat::DBHANDLE OpenAndRegister(KavelCollection* c, const char* server, const char* database,
                               plat::TIMEDATE* replica_id, bool log_failure) {
  plat::DBHANDLE db = 0;
  if (plat::STATUS status = OpenDatabaseByName(c->Session, server, database, &db)) {
    c->Status = status;
    if (log_failure) LogText(status, "Failed to open database %s on %s", database, Given(server) ? server : "Local");
    return 0;
  }
  if (!RegisterDatabase(c, db, replica_id)) {
    plat::DbClose(db);
    return 0;
  }
  return db;
}

// A selection that failed leaves its status in the collection; the count of
// what it added before is still returned. One that stopped at its limit
// did not fail.
void KeepStatus(KavelCollection* c, plat::STATUS status) {
  if (status != 0 && status != kStatusLimitReached) c->Status = status;
}

// After a selection: the slot keeps a handle when documents came, else it
// is closed.
void KeepOrClose(KavelCollection* c, plat::DBHANDLE db, uint32_t count_before) {
  if (c->Count != count_before && c->DatabaseHandles[c->CurrentSlot] == 0)
    c->DatabaseHandles[c->CurrentSlot] = db;
  else
    plat::DbClose(db);
}

unsigned long Select(KavelCollection* c, const char* server, const char* database, const char* text,
                     const char* key, const plat::NOTEID* note_id, int full_text, const char* properties,
                     bool limit_first) {
  if (limit_first) ApplyMaxToAdd(c, properties);
  plat::TIMEDATE replica_id{};
  plat::DBHANDLE db = OpenAndRegister(c, server, database, &replica_id, false);
  if (!db) return 0;
  if (!limit_first) {
    ApplyMaxToAdd(c, properties);
    (void)OptionNumber(properties, "SkipInitial=", &c->SkipInitial);  // without a value SkipInitial stays
  }
  const uint32_t before = c->Count;
  KeepStatus(c, AddNotesBySelection(c->Session, c, db, text, key, note_id, full_text, properties));
  KeepOrClose(c, db, before);
  return c->Count - before;
}

// A hexadecimal note ID, from the third character when the first is "N";
// 0 (no note) when it does not fit a note ID.
plat::NOTEID ParseNoteIDText(const char* text) {
  if (text[0] == 'N' && text[1]) text += 2;
  return Unsigned32Text(text, 16);
}

bool ReadNoteUNID(plat::NOTEHANDLE note, plat::UNIVERSALNOTEID* unid) {
  plat::ORIGINATORID oid{};
  if (plat::NoteGetHeader(note, plat::NOTE_OID, &oid) != 0) return false;
  memcpy(unid, &oid, sizeof *unid);
  return true;
}

// A single-document node for the UNID unless one is there; 1 when added.
int AddSingle(KavelCollection* c, const plat::TIMEDATE& replica_id, const plat::UNIVERSALNOTEID& unid) {
  if (c->ExistsInCollection(&unid)) return 0;
  collection_key key{replica_id, {}, unid};
  return NewDocumentNode(c, &key, 0) ? 1 : 0;
}

}  // namespace

unsigned long KavelCollection::AddByFormula(const char* server, const char* database, const char* formula,
                                            const char* properties) {
  return Guarded(this, [&]() -> unsigned long {
    if (!Given(database)) return 0;
    return Select(this, server, database, Given(formula) ? formula : kSelectAll, nullptr, nullptr, 0, properties,
                  true);
  }, 0);
}

unsigned long KavelCollection::AddByFTSearch(const char* server, const char* database, const char* query,
                                             const char* properties) {
  return Guarded(this, [&]() -> unsigned long {
    if (!Given(database) || !Given(query)) return 0;
    return Select(this, server, database, query, nullptr, nullptr, 1, properties, true);
  }, 0);
}

unsigned long KavelCollection::AddByView(const char* server, const char* database, const char* view,
                                         const char* key, const char* properties) {
  return Guarded(this, [&]() -> unsigned long {
    if (!Given(database) || !Given(view)) return 0;
    const bool full_text = strlen(view) >= 4 && StartsWithNoCase(view, nullptr, "FT:");
    const char* text = full_text ? view + 3 : view;
    plat::NOTEID thread_id = 0;
    const char* selection_key = Given(key) ? key : nullptr;
    if (key && strlen(key) > 3 && StartsWithNoCase(key, nullptr, "ID:")) {
      thread_id = ParseNoteIDText(key + 3);
      selection_key = "<Thread>";
    }
    return Select(this, server, database, text, selection_key, thread_id ? &thread_id : nullptr, full_text ? 1 : 0,
                  properties, false);
  }, 0);
}

unsigned long KavelCollection::AddByFormulaInternal(unsigned int db, const char* formula, const char* properties) {
  return Guarded(this, [&]() -> unsigned long {
    if (!db) return 0;
    ApplyMaxToAdd(this, properties);
    plat::TIMEDATE replica_id{};
    if (!RegisterDatabase(this, db, &replica_id)) return 0;
    const uint32_t before = Count;
    KeepStatus(this, AddNotesBySelection(Session, this, db, Given(formula) ? formula : kSelectAll, nullptr, nullptr, 0,
                                         properties));
    if (Count != before && DatabaseHandles[CurrentSlot] == 0) DatabaseHandles[CurrentSlot] = db;
    return Count - before;
  }, 0);
}

int KavelCollection::AddDoc(const char* server, const char* database, const char* document_id) {
  return Guarded(this, [&]() -> int {
    if (!Given(database) || !Given(document_id)) return 0;
    plat::TIMEDATE replica_id{};
    plat::DBHANDLE db = OpenAndRegister(this, server, database, &replica_id, true);
    if (!db) return 0;
    plat::UNIVERSALNOTEID unid{};
    bool have_unid = false;
    if (strlen(document_id) == 32) {
      have_unid = ParseUNIDText(&unid, document_id, 0, 0, 0) != 0;
    } else {
      plat::NOTEHANDLE note = 0;
      if (plat::NoteOpen(db, ParseNoteIDText(document_id), 0, &note) == 0) {
        have_unid = ReadNoteUNID(note, &unid);
        plat::NoteClose(note);
      }
    }
    const int added = have_unid ? AddSingle(this, replica_id, unid) : 0;
    plat::DbClose(db);
    return added;
  }, 0);
}

int KavelCollection::AddDocBackend(unsigned int note) {
  return Guarded(this, [&]() -> int {
    if (!note) {
      Status = Error = kStatusNoNoteGiven;
      return 0;
    }
    plat::DBHANDLE db = 0;
    plat::UNIVERSALNOTEID unid{};
    plat::TIMEDATE replica_id{};
    if (plat::NoteGetHeader(note, plat::NOTE_DB, &db) != 0 || !RegisterDatabase(this, db, &replica_id) ||
        !ReadNoteUNID(note, &unid))
      return 0;
    return AddSingle(this, replica_id, unid);
  }, 0);
}

unsigned long KavelCollection::AddIDTable(unsigned int db, unsigned int id_table) {
  return Guarded(this, [&]() -> unsigned long {
    if (!db) return 0;
    plat::DBHANDLE walk_db = 0;
    if (plat::DbReopen(db, &walk_db) != 0) return 0;
    plat::TIMEDATE replica_id{};
    const uint32_t before = Count;
    if (!RegisterDatabase(this, walk_db, &replica_id) || !id_table) {
      plat::DbClose(walk_db);
      return 0;
    }
    plat::NOTEID id = 0;
    for (bool first = true; plat::IdScan(id_table, first, &id); first = false) {
      plat::NOTEHANDLE note = 0;
      if (plat::NoteOpen(walk_db, id, 0, &note) != 0) break;
      plat::UNIVERSALNOTEID unid{};
      const bool have_unid = ReadNoteUNID(note, &unid);
      plat::NoteClose(note);
      if (have_unid) AddSingle(this, replica_id, unid);
    }
    plat::DbClose(walk_db);
    return Count - before;
  }, 0);
}

namespace {

// A node of the collection for this database and document, walking the
// list (a link names both).
bool HoldsLinkTarget(KavelCollection* c, const collection_key& link) {
  for (kavel_collection* node = c->FirstNode; node; node = node->next)
    if (memcmp(&node->key.replica_id, &link.replica_id, sizeof link.replica_id) == 0 &&
        memcmp(&node->key.note_unid, &link.note_unid, sizeof link.note_unid) == 0)
      return true;
  return false;
}

// The link's database has a slot with an open handle; the current slot is
// left as it was.
bool LinkDatabaseOpens(KavelCollection* c, const plat::TIMEDATE& replica_id) {
  const uint16_t slot = c->CurrentSlot;
  bool opens = c->MakeDatabaseAvailable(&replica_id) && c->GetAvailableDatabase(&replica_id, 1) &&
               c->DatabaseHandles[c->CurrentSlot] != 0;
  c->CurrentSlot = slot;
  return opens;
}

struct LinkWalk {
  KavelCollection* c;
  uint32_t start;
  bool Room() const { return c->Count < c->MaxDocs && c->Count - start < c->MaxToAdd; }
};

// Follows the "$Links" of one document; 263 when a linked document's node
// cannot be made.
[[nodiscard]] uint16_t FollowLinks(LinkWalk& walk, kavel_collection* from, plat::NOTEHANDLE note) {
  plat::ItemRef item{};
  if (plat::ItemFind(note, "$Links", 6, &item) != 0) return 0;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(item.value));
  if (!value) return 0;
  uint16_t status = 0;
  if (item.length >= 4) {
    uint16_t links = 0;
    memcpy(&links, value + 2, 2);
    const uint32_t room = (item.length - 4) / sizeof(collection_key);
    if (links > room) links = static_cast<uint16_t>(room);
    for (uint16_t i = 0; i < links && walk.Room() && status == 0; ++i) {
      collection_key link{};
      memcpy(&link, value + 4 + i * sizeof link, sizeof link);
      if (!LinkDatabaseOpens(walk.c, link.replica_id) || HoldsLinkTarget(walk.c, link)) continue;
      kavel_collection* node = NewDocumentNode(walk.c, &link, 1);
      if (!node) status = kStatusOutOfMemory;
      else if (node->Document()) node->Document()->linked_from = from;
    }
  }
  plat::UnlockBlock(item.value);
  return status;
}

}  // namespace

unsigned long KavelCollection::AddLinked(const char* /*properties*/) {
  return Guarded(this, [&]() -> unsigned long {
    if (Count >= MaxDocs || !FirstNode) return 0;
    LinkWalk walk{this, Count};
    for (kavel_collection* node = FirstNode; node && walk.Room(); node = node->next) {
      if (!GetAvailableDatabase(&node->key.replica_id, 1) || DatabaseHandles[CurrentSlot] == 0) continue;
      plat::NOTEHANDLE note = 0;
      if (plat::NoteOpenByUNID(DatabaseHandles[CurrentSlot], &node->key.note_unid, 0, &note) != 0) continue;
      const uint16_t status = FollowLinks(walk, node, note);
      plat::NoteClose(note);
      if (status != 0) {
        Status = status;
        break;
      }
    }
    return Count - walk.start;
  }, 0);
}
