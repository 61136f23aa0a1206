// The session object: construction, the end of a piece of work, the lists of
// live objects and the host's name-space buffer.
#include <cstdlib>
#include <cstring>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "session/collection_services.h"
#include "session/generation_cache_hook.h"
#include "session/globals.h"
#include "session/item_services.h"
#include "session/package_hook.h"
#include "session/pool.h"
#include "session/properties.h"
#include "session/state_block_memory.h"
#include "session/version.h"
#include "session/guarded.h"

namespace {

// Unlinks an object from a singly linked list run through its Next field;
// returns the new head. The classes are packed, so links are handled by
// value (never through a pointer to a field).
template <typename T>
T* Unlink(T* head, T* object) {
  if (!object || !head) return head;
  if (head == object) {
    T* next = object->Next;
    object->Next = nullptr;
    return next;
  }
  for (T* node = head; node->Next; node = node->Next) {
    if (node->Next == object) {
      node->Next = object->Next;
      object->Next = nullptr;
      break;
    }
  }
  return head;
}

// Puts an object at the head of its list. One registered already stays
// where it is: linking it again would close the list into a loop, and the
// object would stay reachable from the list after it unlinked itself.
template <typename T>
T* PushFront(T* head, T* object) {
  if (!object) return head;
  for (T* node = head; node; node = node->Next)
    if (node == object) return head;
  object->Next = head;
  return object;
}

}  // namespace

RAZAviZiredod::RAZAviZiredod()
    : Status(0), Error(0), Version(TarnoLibraryVersion()), ReturnLength(0), ProductName{},
      MimeRenderCount1(0), MimeRenderCount2(0), LiveItems(nullptr), LiveChunks(nullptr),
      LiveCollections(nullptr), Globals(nullptr) {
  std::strcpy(ProductName, "Tarno");
  InitializeGlobalVariables();  // makes the state block
  RecordCompiledVersion(this);
}

RAZAviZiredod::~RAZAviZiredod() {
  // Each object is taken off its list before it is deleted, so the loops end
  // even if a destructor does not unlink; an item also deletes its chunks.
  while (KavelRTItem* item = LiveItems) {
    RemoveFromRTITEMList(item);
    ItemCalls().DeleteItem(item);
  }
  while (KavelRTChunk* chunk = LiveChunks) {
    RemoveFromRTCHUNKList(chunk);
    ItemCalls().DeleteChunk(chunk);
  }
  while (KavelCollection* collection = LiveCollections) {
    RemoveFromCOLLList(collection);
    CollectionCalls().DeleteCollection(collection);
  }
  if (Globals) {
    if (Globals->SessionPackage) {
      ClosePackage(Globals->SessionPackage);
      Globals->SessionPackage = nullptr;
    }
    CleanupCachedLinkMatching();
    std::free(Globals->selected_note_ids);  // a keep list its caller did not free
    Globals->selected_note_ids = nullptr;
    CleanUpCachedStuff(nullptr);
    ReleaseGenerationCache(this);
    KavelDeallocateAll(this);
    DeleteSessionGlobals(Globals);
    Globals = nullptr;
  }
  // The database connections the thread kept open for the session's next
  // connect to their files.
  plat::DbCloseIdleConnections();
}

void RAZAviZiredod::AddToRTITEMList(KavelRTItem* item) {
  Guarded(this, [&] {
    LiveItems = PushFront(LiveItems, item);
  });
}
void RAZAviZiredod::AddToRTCHUNKList(KavelRTChunk* chunk) {
  Guarded(this, [&] {
    LiveChunks = PushFront(LiveChunks, chunk);
  });
}
void RAZAviZiredod::AddToCOLLList(KavelCollection* collection) {
  Guarded(this, [&] {
    LiveCollections = PushFront(LiveCollections, collection);
  });
}
void RAZAviZiredod::RemoveFromRTITEMList(KavelRTItem* item) {
  Guarded(this, [&] {
    LiveItems = Unlink(LiveItems, item);
  });
}
void RAZAviZiredod::RemoveFromRTCHUNKList(KavelRTChunk* chunk) {
  Guarded(this, [&] {
    LiveChunks = Unlink(LiveChunks, chunk);
  });
}
void RAZAviZiredod::RemoveFromCOLLList(KavelCollection* collection) {
  Guarded(this, [&] {
    LiveCollections = Unlink(LiveCollections, collection);
  });
}

void RAZAviZiredod::CleanupAfterError() {
  Guarded(this, [&] {
    CleanupCachedLinkMatching();
    CleanUpCachedStuff(nullptr);
  });
}

void RAZAviZiredod::SetBXNameSpace(char* buffer) {
  Guarded(this, [&] {
    if (!Globals) return;
    if (buffer) {
      Globals->name_table = buffer;
      Globals->address_list = buffer + kNameTableSize;
    }
    Globals->name_count = 0;
  });
}

void RAZAviZiredod::ClearBXNameSpace() {
  Guarded(this, [&] {
    if (!Globals) return;
    if (Globals->name_table) std::memset(Globals->name_table, 0, kNameTableSize);
    if (Globals->address_list) std::memset(Globals->address_list, 0, kAddressListSize);
    Globals->name_count = 0;
  });
}

void RAZAviZiredod::UnsetBXNameSpace() {
  Guarded(this, [&] {
    if (!Globals) return;
    Globals->name_table = nullptr;
    Globals->address_list = nullptr;
    Globals->name_count = 0;
    Globals->mail_domain[0] = '\0';
  });
}

void* RAZAviZiredod::KavelAllocPtr(int line, const char* file, uint32_t size, int zero) {
  return Guarded(this, [&]() -> void* {
    return KavelAllocate(this, line, file, size, zero);
  }, nullptr);
}

void RAZAviZiredod::KavelDeallocPtr(void* pointer) {
  Guarded(this, [&] {
    KavelDeallocate(this, __LINE__, __FILE__, pointer);
  });
}
