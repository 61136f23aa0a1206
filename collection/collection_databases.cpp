// The table of databases of a collection: replica IDs turned into open
// database handles, opened on demand and reopened for another thread.
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection_node.h"
#include "collection/form_cache.h"
#include "platform/database.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

inline constexpr size_t kLocatedPathSize = 1024;

// The slot's replica ID: the table lies at an offset of two in the host's
// layout of the collection, so its entries are copied as bytes, never
// bound to a reference.
plat::TIMEDATE SlotReplica(const KavelCollection* collection, int slot) {
  plat::TIMEDATE id;
  std::memcpy(&id, reinterpret_cast<const char*>(collection->ReplicaIDs) + slot * sizeof id, sizeof id);
  return id;
}

void SetSlotReplica(KavelCollection* collection, int slot, const plat::TIMEDATE& id) {
  std::memcpy(reinterpret_cast<char*>(collection->ReplicaIDs) + slot * sizeof id, &id, sizeof id);
}

bool SameReplica(const plat::TIMEDATE& a, const plat::TIMEDATE& b) {
  return a.Innards[0] == b.Innards[0] && a.Innards[1] == b.Innards[1];
}

int SlotsInUse(const KavelCollection* collection) {
  return collection->DatabaseCount < kCollectionDatabases ? collection->DatabaseCount
                                                          : kCollectionDatabases;
}

int FindSlot(const KavelCollection* collection, const plat::TIMEDATE* replica_id) {
  if (!replica_id) return -1;
  for (int slot = 0; slot < SlotsInUse(collection); ++slot)
    if (SameReplica(SlotReplica(collection, slot), *replica_id)) return slot;
  return -1;
}

char* CopyText(const char* text) {
  return text ? strdup(text) : nullptr;
}

// The path to open a slot by into the session's second scratch text: the
// slot's server and path, else the database of its replica ID found in the
// data directory. `located` tells which way it went.
bool BuildSlotPath(KavelCollection* collection, int slot, bool* located) {
  RAZAviZiredod* session = collection->Session;
  char* target = session->ScratchText2;
  const char* path = collection->PathTexts[slot];
  *located = false;
  if (path && *path)
    return plat::NetPathJoin(collection->ServerTexts[slot], path, target, kScratchTextSize) == 0;
  std::string directory = plat::DataDirectory();
  snprintf(session->ScratchText1, kScratchTextSize, "%s", directory.c_str());
  size_t size = kLocatedPathSize < kScratchTextSize ? kLocatedPathSize : kScratchTextSize;
  if (plat::DbLocateByReplicaID(session->ScratchText1, SlotReplica(collection, slot), target, size) != 0)
    return false;
  *located = true;
  return true;
}

// Keeps the server and path of a database found by replica ID in its slot,
// so that it opens by path next time.
void RememberLocatedPath(KavelCollection* collection, int slot, const char* network_path) {
  if (collection->PathTexts[slot]) return;
  std::string server(strlen(network_path) + 1, '\0');
  std::string path(strlen(network_path) + 1, '\0');
  if (plat::NetPathSplit(network_path, server.data(), server.size(), path.data(), path.size()) != 0) return;
  free(collection->ServerTexts[slot]);
  collection->ServerTexts[slot] = CopyText(server.c_str());
  collection->PathTexts[slot] = CopyText(path.c_str());
}

void OpenSlot(KavelCollection* collection, int slot) {
  bool located = false;
  collection->DatabaseHandles[slot] = 0;
  if (!BuildSlotPath(collection, slot, &located)) return;
  plat::DBHANDLE db = 0;
  if (OpenDatabaseByName(collection->Session, "", collection->Session->ScratchText2, &db) != 0) db = 0;
  collection->DatabaseHandles[slot] = db;
  if (located) RememberLocatedPath(collection, slot, collection->Session->ScratchText2);
}

}  // namespace

void FreeFormCache(form_cache_entry** head) {
  form_cache_entry* entry = *head;
  while (entry) {
    form_cache_entry* next = entry->next;
    free(entry->form_name);
    if (entry->note) plat::NoteClose(entry->note);
    free(entry);
    entry = next;
  }
  *head = nullptr;
}

int KavelCollection::GetAvailableDatabase(const plat::TIMEDATE* replica_id, int open) {
  return Guarded(this, [&]() -> int {
    int slot = FindSlot(this, replica_id);
    if (slot < 0) {
      CurrentSlot = 0;
      return 0;
    }
    if (DatabaseHandles[slot] == 0 && open) OpenSlot(this, slot);
    CurrentSlot = static_cast<uint16_t>(slot);
    return 1;
  }, 0);
}

int KavelCollection::MakeDatabaseAvailable(const plat::TIMEDATE* replica_id) {
  return Guarded(this, [&]() -> int {
    if (!replica_id) return 0;
    if (FindSlot(this, replica_id) >= 0) return 1;
    if (DatabaseCount >= kCollectionDatabases) return 0;
    const int slot = DatabaseCount;
    SetSlotReplica(this, slot, *replica_id);
    DatabaseHandles[slot] = 0;
    ServerTexts[slot] = PathTexts[slot] = nullptr;
    CurrentSlot = static_cast<uint16_t>(slot);
    DatabaseCount += 1;
    return 1;
  }, 0);
}

void KavelCollection::OpenAllDatabases() {
  Guarded(this, [&] {
    for (int slot = 0; slot < SlotsInUse(this); ++slot) {
      if (DatabaseHandles[slot]) continue;
      bool located = false;
      if (!BuildSlotPath(this, slot, &located)) break;
      plat::DBHANDLE db = 0;
      if (OpenDatabaseByName(Session, "", Session->ScratchText2, &db) != 0) db = 0;
      DatabaseHandles[slot] = db;
    }
  });
}

void KavelCollection::CloseAllDatabases() {
  Guarded(this, [&] {
    for (int slot = 0; slot < SlotsInUse(this); ++slot) {
      form_cache_entry* cache = FormCaches[slot];  // by value: the host's layout leaves the table unaligned
      FreeFormCache(&cache);
      FormCaches[slot] = cache;
      if (DatabaseHandles[slot]) plat::DbClose(DatabaseHandles[slot]);
      DatabaseHandles[slot] = 0;
    }
    CurrentSlot = 0;
  });
}

void KavelCollection::ReopenAllDatabasesInThread() {
  Guarded(this, [&] {
    for (int slot = 0; slot < SlotsInUse(this); ++slot) {
      SavedHandles[slot] = DatabaseHandles[slot];
      if (!DatabaseHandles[slot]) continue;
      plat::DBHANDLE reopened = 0;
      DatabaseHandles[slot] = plat::DbReopen(SavedHandles[slot], &reopened) == 0 ? reopened : 0;
    }
  });
}

void KavelCollection::CloseAllDatabasesInThread() {
  Guarded(this, [&] {
    for (int slot = 0; slot < SlotsInUse(this); ++slot) {
      if (!DatabaseHandles[slot] && !SavedHandles[slot]) continue;
      if (DatabaseHandles[slot]) plat::DbClose(DatabaseHandles[slot]);
      DatabaseHandles[slot] = SavedHandles[slot];
      SavedHandles[slot] = 0;
    }
  });
}
