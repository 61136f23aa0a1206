// Common declarations of the exported interface: the export macro, the
// classes by name, and the host callback types.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/types.h"

#define TARNO_API __attribute__((visibility("default")))

class RAZAviZiredod;
class KavelDatabase;
class KavelDocument;
class KavelCollection;
class KavelRTItem;
class KavelRTChunk;
class KavelRTComparison;

// Internal records that the exported classes point to.
struct SessionGlobals;
struct rtbackend_info;
struct ChunkContext;
struct render_info;
struct chunkdef_info;
struct rtbody_info;
struct cachedstuff_info;
class zipstorage;

// An exported class the host reads as a packed record: however its fields
// are packed, an object of it starts on an 8-byte boundary wherever it
// stands (in another object, on the stack), so that its fields at aligned
// offsets are aligned in memory.
#define TARNO_HOST_RECORD __attribute__((aligned(8)))

// A field that the host's packed layout puts at an offset its type does not
// align to: the compiler refuses a reference to it and warns of a pointer to
// it, so that it is only ever read and written by value.
#define TARNO_UNALIGNED [[gnu::packed]]

// A pointer that the host finds at a byte offset of no particular alignment
// (in the item, the state block follows a 19-byte key): kept as its bytes,
// read and written whole, and used as the pointer it holds.
template <typename T>
class UnalignedPointer {
 public:
  UnalignedPointer() = default;
  UnalignedPointer(T* pointer) { Store(pointer); }  // stands for the pointer it holds
  UnalignedPointer& operator=(T* pointer) {
    Store(pointer);
    return *this;
  }
  operator T*() const {
    T* pointer;
    std::memcpy(&pointer, bytes_, sizeof pointer);
    return pointer;
  }
  T* operator->() const { return static_cast<T*>(*this); }

 private:
  void Store(T* pointer) { std::memcpy(bytes_, &pointer, sizeof pointer); }
  unsigned char bytes_[sizeof(T*)] = {};
};

// Host events. The first argument is the object the event is raised on:
// the collection being exported when there is one, else the chunk.
using ActOnTextHandler = uint16_t (*)(void* object, char* text, uint16_t length);
using QueryLinkDataHandler = uint16_t (*)(void* object, uint16_t link_kind, char* replica_text,
                                          uint16_t replica_length, plat::TIMEDATE replica_id,
                                          plat::UNIVERSALNOTEID view_unid,
                                          plat::UNIVERSALNOTEID note_unid, char* text1,
                                          uint16_t length1, char* text2, uint16_t length2,
                                          char* text3, uint16_t length3);
using QueryExportNamesHandler = uint16_t (*)(void* object, char* text1, char* text2, char* text3);
