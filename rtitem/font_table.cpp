// The item's font table: loading it from the note's "$Fonts" record and
// adding faces to that record.
#include <cstring>

#include "KavelRTItem.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr char kFontsItem[] = "$Fonts";
constexpr uint16_t kFontsItemLength = sizeof kFontsItem - 1;
// At most 246 note faces follow the 8 standard ones, so the highest possible FaceCount is 254, one
// below the table's size.
constexpr uint16_t kMaxNoteFaces = kFaceTableSize - kDefaultFaceCount - 1;  // 246
constexpr uint8_t kFirstNoteFace = 5;
constexpr uint8_t kHighestStandardFace = 4;
constexpr uint8_t kHighestFaceID = 255;

bool NotFound(plat::STATUS status) { return (status & 0x3FFF) == plat::ERR_ITEM_NOT_FOUND; }

const CDFACE* EntryAt(const uint8_t* record, uint16_t index) {
  return reinterpret_cast<const CDFACE*>(record + kFontTableHeaderSize + index * sizeof(CDFACE));
}

// Copies the readable entries of a record into the table after the
// standard faces, at most 246 of them.
void RecordFaces(rtbackend_info* backend, const uint8_t* record, uint32_t available) {
  // Entries past the 246th are dropped from the item's table only. AddToFontTable searches the
  // note's record itself, so it still finds them by name.
  uint16_t count = ReadableFaceCount(record, available);
  if (count > kMaxNoteFaces) count = kMaxNoteFaces;
  for (uint16_t i = 0; i < count; ++i) {
    CDFACE& entry = backend->FaceTable[kDefaultFaceCount + i];
    std::memcpy(&entry, EntryAt(record, i), sizeof entry);
    // A stored name may fill the whole field without a terminator; ending it here keeps later
    // string reads inside the entry.
    entry.Name[kFaceNameSize - 1] = '\0';
  }
  // The count is set, not added to, so faces from an earlier load drop out: a record with 3 faces
  // gives 11.
  backend->FaceCount = uint16_t(kDefaultFaceCount + count);
}

// The length word covers the header and the entries but not a padding byte. RecordFontFaces relies
// on this word to know how far it may read.
void WriteHeader(uint8_t* record, uint16_t entries) {
  WriteWord(record, kSigFontTable);
  WriteWord(record + 2, uint16_t(kFontTableHeaderSize + entries * sizeof(CDFACE)));
  WriteWord(record + 4, entries);
}

void WriteEntry(uint8_t* record, uint16_t index, uint8_t face, uint8_t family,
                const char* name) {
  // Zeroing the entry first terminates the name, which is cut to leave room for that zero, and
  // keeps stray stack bytes out of the note.
  CDFACE entry{};
  entry.Face = face;
  entry.Family = family;
  std::memcpy(entry.Name, name, strnlen(name, kFaceNameSize - 1));
  std::memcpy(record + kFontTableHeaderSize + index * sizeof(CDFACE), &entry, sizeof entry);
}

// Rounds up to an even number: 45 becomes 46, and 46 stays 46.
uint32_t EvenLength(uint32_t length) { return (length + 1) & ~1u; }

// What a search of a stored table found: the face of that name, or the
// highest face ID in use.
struct FaceSearch {
  int found = -1;
  // Starting at 4 makes 5 the first ID given out, even when the record is empty or uses only
  // standard IDs.
  uint8_t highest = kHighestStandardFace;
};

bool HasFaceNameCharacter(const char* cleaned) {
  for (const char* p = cleaned; *p; ++p)
    if (IsAsciiAlnum(*p)) return true;
  return false;
}

// The first entry with the name wins, compared without regard to case. A match returns at once, so
// `highest` covers the whole record only when `found` is still -1. With a count of 0 the record is
// not touched and may be null.
FaceSearch SearchFaces(const uint8_t* record, uint16_t count, const char* name) {
  FaceSearch search;
  for (uint16_t i = 0; i < count; ++i) {
    const CDFACE* entry = EntryAt(record, i);
    if (entry->Face > search.highest) search.highest = entry->Face;
    if (CompareAsciiNoCaseUpTo(entry->Name, name, kFaceNameSize - 1) == 0) {
      search.found = entry->Face;
      return search;
    }
  }
  return search;
}

}  // namespace

// Fills the item's table from the note. A note without the item is no error and leaves just the
// standard faces; an item of another type is refused with the table unchanged.
uint16_t KavelRTItem::InitialFontTable() {
  return Guarded(this, [&]() -> uint16_t {
    plat::ItemRef ref{};
    const plat::STATUS status = plat::ItemFind(Handle, kFontsItem, kFontsItemLength, &ref);
    if (NotFound(status)) return RecordFontFaces(nullptr);
    if (status) return status;
    if (ref.type != plat::TYPE_COMPOSITE) return kStatusBadInput;
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    // The record starts two bytes into the value. The length test comes first because the
    // subtraction would otherwise wrap to a huge unsigned size.
    if (value && Backend && ref.length >= 2) RecordFaces(Backend, value + 2, ref.length - 2);
    if (value) plat::UnlockBlock(ref.value);
    return 0;
  });
}

// Refreshes the item's table from a record in memory; null resets it to the standard faces. The
// record's own length word is taken as its size, so the caller's buffer must hold at least that
// many bytes.
uint16_t KavelRTItem::RecordFontFaces(char* record) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return 0;
    if (!record) {
      Backend->FaceCount = kDefaultFaceCount;
      return 0;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    RecordFaces(Backend, bytes, ReadWord(bytes + 2));
    return 0;
  });
}

// Returns the ID for a face name, adding the face to the note when it is new. A result of 0 can
// mean a failure or a generic face with ID 0; failed platform calls and a full ID range also set
// Status.
uint8_t KavelRTItem::AddToFontTable(const char* face_name, uint8_t family) {
  return Guarded(this, [&]() -> uint8_t {
    if (!face_name || !*face_name) return 0;
    char name[kFaceNameSize];
    CleanFaceName(face_name, name);
    // Nothing of the name is left (it held only marks or blanks): there is
    // no face to name, as for an empty name.
    if (!HasFaceNameCharacter(name)) return 0;
    // Generic names are answered before the note is looked at, so they never add an entry to it.
    const int generic = GenericFaceID(face_name, name);
    if (generic >= 0) return uint8_t(generic);
    RespellKnownFace(name);

    plat::ItemRef ref{};
    plat::STATUS status = plat::ItemFind(Handle, kFontsItem, kFontsItemLength, &ref);
    if (NotFound(status)) {
      uint8_t record[kFontTableHeaderSize + sizeof(CDFACE)];
      WriteHeader(record, 1);
      WriteEntry(record, 0, kFirstNoteFace, family, name);
      status = plat::ItemAppend(Handle, 0, kFontsItem, kFontsItemLength, plat::TYPE_COMPOSITE,
                                record, sizeof record);
      if (status) {
        Status = uint16_t(status);
        return 0;
      }
      // The item's table is refreshed only after the note has accepted the record, so the two stay
      // in step.
      RecordFontFaces(reinterpret_cast<char*>(record));
      return kFirstNoteFace;
    }
    if (!status && ref.type != plat::TYPE_COMPOSITE) status = kStatusBadInput;
    if (status) {
      // The note's table cannot be read or written: nothing changes.
      Status = uint16_t(status);
      return kFirstNoteFace;
    }

    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    const uint8_t* old_record = value ? value + 2 : nullptr;
    const uint16_t count = old_record && ref.length >= 2
                               ? ReadableFaceCount(old_record, ref.length - 2)
                               : 0;
    // The new ID is one above the highest in use, and gaps are not filled: with IDs 5 and 9
    // stored, the next face gets 10.
    const FaceSearch search = SearchFaces(old_record, count, name);
    // ID 255 must stop here, since adding one would wrap to 0 in a byte. A name already stored is
    // still returned when the IDs have run out.
    if (search.found >= 0 || search.highest == kHighestFaceID) {
      if (value) plat::UnlockBlock(ref.value);
      if (search.found >= 0) return uint8_t(search.found);
      Status = kStatusBadArgument;  // every one-byte face ID is taken
      return 0;
    }

    // The new record is complete before it replaces the old one, so a failed
    // write leaves the note with its table.
    const uint32_t length = kFontTableHeaderSize + (count + 1u) * sizeof(CDFACE);
    plat::DHANDLE block = 0;
    uint8_t* record = nullptr;
    status = plat::MemAlloc(EvenLength(length), &block);
    if (!status) record = static_cast<uint8_t*>(plat::MemLock(block));
    // Covers both a failed allocation and a failed lock; in the second case the block exists and
    // has to be freed.
    if (!record) {
      if (value) plat::UnlockBlock(ref.value);
      if (block) plat::MemFree(block);
      Status = kStatusOutOfMemory;
      return 0;
    }
    const uint8_t face = uint8_t(search.highest + 1);
    WriteHeader(record, uint16_t(count + 1));
    // The old entries are copied from the locked value, so it stays locked until this is done.
    // They keep their order and IDs, and text already using those IDs keeps its faces.
    if (count) std::memcpy(record + kFontTableHeaderSize, EntryAt(old_record, 0), count * sizeof(CDFACE));
    WriteEntry(record, count, face, family, name);
    if (value) plat::UnlockBlock(ref.value);
    status = plat::ItemReplace(Handle, ref.flags, kFontsItem, kFontsItemLength, ref.type, record,
                               EvenLength(length));
    // Must run before the block is unlocked, because it reads the faces from it.
    if (!status) RecordFontFaces(reinterpret_cast<char*>(record));
    plat::MemUnlock(block);
    plat::MemFree(block);
    if (status) {
      Status = uint16_t(status);
      return 0;
    }
    return face;
  }, 0);
}
