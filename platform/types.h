// Basic types of the platform layer: handles, statuses and the packed
// structures that items and records store.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

using STATUS = uint16_t;    // 0 = success
// Functions answering a STATUS are [[nodiscard]]: every status is looked at.
// The release calls (MemUnlock, MemFree, NoteClose, DbClose, ViewClose,
// IdDestroy, FormulaComputeEnd, DateTimeFormatterFree) are not: they fail
// only on a handle that is already gone, and a caller on its way out has
// nothing else to do then.
using DHANDLE = uint32_t;   // memory handle, 0 = none
using DBHANDLE = uint32_t;  // database handle, 0 = none
using NOTEHANDLE = uint32_t;  // in-memory note handle, 0 = none
using NOTEID = uint32_t;    // note ID, unique within one database
using WORD = uint16_t;
using DWORD = uint32_t;

#pragma pack(push, 1)
// A time stamp as the platform stores it.
//  Innards[0]: hundredths of a second since midnight GMT (0xFFFFFFFF = no time)
//  Innards[1]: low 24 bits Julian day; high byte: bit 31 daylight saving in
//              effect, bit 30 zone east of GMT, bits 24..27 whole hours of
//              the zone, bits 28..29 quarter hours of the zone.
//  Both words all ones or zero-day with no time mean "no date/time".
struct TIMEDATE {
  uint32_t Innards[2];
};
static_assert(sizeof(TIMEDATE) == 8);

struct TIMEDATE_PAIR {
  TIMEDATE Lower;
  TIMEDATE Upper;
};

// A note's universal ID: the first 16 bytes of its originator ID.
struct UNIVERSALNOTEID {
  TIMEDATE File;  // two 32-bit words, low word first
  TIMEDATE Note;
};
static_assert(sizeof(UNIVERSALNOTEID) == 16);

struct ORIGINATORID {
  TIMEDATE File;
  TIMEDATE Note;
  uint32_t Sequence;
  TIMEDATE SequenceTime;
};
static_assert(sizeof(ORIGINATORID) == 28);

// Names an item (pool = note handle, block = item serial within the note)
// or an item value (same pair; lock it with LockBlock).
struct BLOCKID {
  DHANDLE pool;
  uint16_t block;
};
#pragma pack(pop)

inline constexpr BLOCKID NULLBLOCKID{0, 0};
inline bool IsNullBlock(BLOCKID b) { return b.pool == 0 && b.block == 0; }

// Item data types (the word that begins every stored value).
enum : uint16_t {
  TYPE_INVALID_OR_UNKNOWN = 0,
  TYPE_COMPOSITE = 1,
  TYPE_OBJECT = 3,
  TYPE_VIEW_FORMAT = 5,
  TYPE_MIME_PART = 25,
  TYPE_NUMBER = 768,
  TYPE_NUMBER_RANGE = 769,
  TYPE_TIME = 1024,
  TYPE_TIME_RANGE = 1025,
  TYPE_TEXT = 1280,
  TYPE_TEXT_LIST = 1281,
  TYPE_RFC822_TEXT = 1282,  // a message header as it came (item_text.cpp)
  TYPE_FORMULA = 1536,
  TYPE_USERID = 1792,
  TYPE_NOTEREF_LIST = 512,
};

// Item flags.
enum : uint16_t {
  ITEM_SIGN = 0x0001,
  ITEM_SEAL = 0x0002,
  ITEM_SUMMARY = 0x0004,
  ITEM_READWRITERS = 0x0020,
  ITEM_NAMES = 0x0040,
  ITEM_PLACEHOLDER = 0x0100,
  ITEM_PROTECTED = 0x0200,
  ITEM_READERS = 0x0400,
  ITEM_UNCHANGED = 0x1000,
};

// Note classes.
enum : uint16_t {
  NOTE_CLASS_DOCUMENT = 0x0001,
  NOTE_CLASS_INFO = 0x0002,
  NOTE_CLASS_FORM = 0x0004,
  NOTE_CLASS_VIEW = 0x0008,
  NOTE_CLASS_ICON = 0x0010,
  NOTE_CLASS_DESIGN = 0x0020,
  NOTE_CLASS_ACL = 0x0040,
  NOTE_CLASS_HELP_INDEX = 0x0080,
  NOTE_CLASS_HELP = 0x0100,
  NOTE_CLASS_FILTER = 0x0200,  // agents and script libraries
  NOTE_CLASS_FIELD = 0x0400,   // shared fields
  NOTE_CLASS_REPLFORMULA = 0x0800,
  NOTE_CLASS_PRIVATE = 0x1000,
  NOTE_CLASS_DEFAULT = 0x8000,  // or-ed into a class: the default note of it
  NOTE_CLASS_ALL = 0x7FFF,
  NOTE_CLASS_ALLNONDATA = 0x7FFE,
};

}  // namespace plat
