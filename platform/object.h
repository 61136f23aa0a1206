// Database objects: blobs of a database named by a 32-bit object ID, the
// store that attachment content lives in. An object allocated here belongs
// to no note until a stored note has an object item ("$FILE") naming it;
// from then on it goes with that note: it is dropped when the note is stored
// without an item naming it, or deleted. ObjectFree frees one at once.
//
// Object IDs are unique within a database, also across the objects that
// AttachFile and AttachBytes make, so the content of any attachment can be
// read and sized here by the ID in its file object (also before its note is
// stored). Those attachment objects are read-only here: they change only
// with their note.
#pragma once
#include "platform/types.h"

namespace plat {

// Reads to the end of the object (ObjectRead's length).
inline constexpr uint32_t kObjectReadToEnd = 0xFFFFFFFF;

// A new zero-filled object of `size` bytes (at most 1,000,000,000:
// ERR_NOT_SUPPORTED above). `note_class` and `privileges` are kept and
// reported by ObjectGetSize.
[[nodiscard]] STATUS ObjectAllocate(DBHANDLE db, uint32_t size, uint16_t note_class, uint16_t privileges,
                      uint32_t* object_id);
// Writes `length` bytes at `offset`; the range must lie within the object
// (ERR_BAD_ARGUMENT otherwise). ERR_ATTACHMENT for an unknown ID,
// ERR_NOT_SUPPORTED for an attachment's object.
[[nodiscard]] STATUS ObjectWrite(DBHANDLE db, uint32_t object_id, uint32_t offset, const void* data,
                   uint32_t length);
// Reads `length` bytes from `offset` (kObjectReadToEnd: the rest) into a new
// memory block that the caller frees; the range must lie within the object.
[[nodiscard]] STATUS ObjectRead(DBHANDLE db, uint32_t object_id, uint32_t offset, uint32_t length,
                  DHANDLE* block);
// The stored size, and the class and privileges given at allocation (0 for
// an attachment's object); each output may be null. `object_type` is the
// file object's type word and is not otherwise used.
[[nodiscard]] STATUS ObjectGetSize(DBHANDLE db, uint32_t object_id, uint16_t object_type, uint32_t* size,
                     uint16_t* note_class, uint16_t* privileges);
// Frees an allocated object at once (ERR_NOT_SUPPORTED for an attachment's).
[[nodiscard]] STATUS ObjectFree(DBHANDLE db, uint32_t object_id);

}  // namespace plat
