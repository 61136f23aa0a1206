// The time zones of the documents of a collection, built once per zone,
// for the iCalendar export of several documents into one calendar.
#include <cstdio>
#include <cstring>

#include "KavelCollection.h"
#include "collection/collection.h"
#include "collection/export/collection_time_zones.h"
#include "export/export.h"
#include "platform/note.h"
#include "session/session.h"

timezone_ics_info* CollectTimeZones(KavelCollection* collection, std::FILE* file) {
  if (!collection) return nullptr;
  timezone_ics_info* list = nullptr;
  char previous[sizeof(timezone_ics_info::zone_name)] = {};
  for (kavel_collection* node = kavel_collection::GetNext(collection->FirstNode, 1, 1); node;
       node = kavel_collection::GetNext(node, 0, 1)) {
    if (!collection->GetAvailableDatabase(&node->key.replica_id, 1)) continue;
    const plat::DBHANDLE db = collection->DatabaseHandles[collection->CurrentSlot];
    plat::NOTEHANDLE note = 0;
    if (!db || plat::NoteOpenByUNID(db, &node->key.note_unid, 0, &note) != 0) continue;
    char name[sizeof(timezone_ics_info::zone_name)] = {};
    if (ReadTimeZoneName(note, name) && name[0] && std::strcmp(name, previous) != 0) {
      timezone_ics_info* entry = FindTimeZoneEntry(note, list);
      if (!entry) {
        entry = BuildTimeZoneEntry(collection->Session, note);
        if (!entry) {
          (void)plat::NoteClose(note);  // read only, and the shortage is answered below
          return FreeICalNodeList(collection->Session, list);
        }
        entry->next = list;
        list = entry;
      }
      if (file && !entry->written) {
        char block[1024] = {};
        AppendTimeZoneBlock(entry, block, sizeof block);
        std::fputs(block, file);
        entry->written = 1;
      }
      std::memcpy(previous, name, sizeof previous);
    }
    (void)plat::NoteClose(note);  // read only: nothing to keep
  }
  return list;
}
