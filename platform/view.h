// Views and folders: the entries of a view note over its database, read by
// position and navigation in batches, and found by key.
//
// A view note (class 8) holds "$TITLE", "$Flags" ("F": a folder),
// "$Formula" (its compiled selection formula, type 1536), "$ViewFormat" and
// "$Collation" (view_format.h). Opening a view builds its entries from the
// database as it is then (ViewUpdate builds them again):
//
// - Documents: every document (no profile) the selection formula selects; a
//   view without "$Formula", or whose formula is not one this platform
//   compiled, selects every document. A folder holds the documents filed in
//   it (FolderDocAdd), whatever its formula says.
// - Column values: a column's own compiled formula evaluated on the
//   document; a column without one (or with one compiled elsewhere) shows the
//   document's item of the column's item name. Rich text shows its text.
//   A value longer than 32,000 bytes shows as none.
// - Order: by the "$Collation" keys in turn (each names a column by its item
//   name; see view_format.h for direction, case and accents); without
//   "$Collation", by the sorted columns (VCF_SORTED, VCF_DESCENDING). Values
//   sort by type first (none, numbers, times, texts), lists by their first
//   entry; ties keep note ID order.
// - Categories: each category key (COLLATE_KEY_CATEGORY, or a categorized
//   column) adds a level of category entries; a document is filed under every
//   entry of its list value (an empty value files it under the empty
//   category). A category entry's note ID is NOTEID_CATEGORY | its number,
//   its class 0 and its UNID zero; its summary holds its column's value.
// - Responses: a document whose "$REF" names a document of the view stands
//   under that document (one level deeper), sorted among its siblings the
//   same way; a response whose parent is not in the view is left out.
//
// The design collection (NOTE_ID_DESIGN_COLLECTION) lists every design note
// by note ID, with one column, "$TITLE".
#pragma once
#include "platform/types.h"

namespace plat {

using HCOLLECTION = uint16_t;  // 0 = none

#pragma pack(push, 1)
// Where an entry stands: Tumbler[k] is the 1-based place, among its
// siblings, of the entry's ancestor at level k (of the entry itself at k =
// Level). Level 0 with Tumbler[0] 0 stands before the first entry.
// MinLevel bounds a read of all descendants (NAVIGATE_ALL_DESCENDANTS): 0
// lets the read set it, below the entry it starts from, and later reads with
// the same position stay within it. MaxLevel is not used.
struct COLLECTIONPOSITION {
  uint16_t Level;
  uint8_t MinLevel;
  uint8_t MaxLevel;
  uint32_t Tumbler[32];
};
#pragma pack(pop)
static_assert(sizeof(COLLECTIONPOSITION) == 132);

inline constexpr NOTEID NOTE_ID_DESIGN_COLLECTION = 0xFFFF0020u;
inline constexpr uint32_t VIEW_ALL_ENTRIES = 0xFFFFFFFFu;
// The most bytes one read hands back; a read cut there signals more.
inline constexpr uint32_t VIEW_READ_BUFFER_LIMIT = 65000;

// Navigation.
enum : uint16_t {
  NAVIGATE_CURRENT = 0,          // stay (as return navigator: one entry)
  NAVIGATE_NEXT = 1,             // next entry in view order, any level
  NAVIGATE_PARENT = 3,
  NAVIGATE_CHILD = 4,            // first child
  NAVIGATE_NEXT_PEER = 5,
  NAVIGATE_PREV_PEER = 6,
  NAVIGATE_FIRST_PEER = 7,
  NAVIGATE_LAST_PEER = 8,
  NAVIGATE_PREV = 9,             // previous entry in view order
  NAVIGATE_NEXT_MAIN = 12,       // next top-level entry
  NAVIGATE_PREV_MAIN = 13,       // previous top-level entry
  NAVIGATE_ALL_DESCENDANTS = 17, // next entry in view order within MinLevel
};

// What a read hands back of each entry, in this order (little-endian).
enum : uint32_t {
  READ_MASK_NOTEID = 0x0001,        // 32-bit note ID
  READ_MASK_NOTEUNID = 0x0002,      // 16-byte UNID
  READ_MASK_NOTECLASS = 0x0004,     // 16-bit note class
  READ_MASK_INDEXSIBLINGS = 0x0008, // 32-bit number of siblings (itself included)
  READ_MASK_INDEXCHILDREN = 0x0010, // 32-bit number of children
  READ_MASK_INDEXDESCENDANTS = 0x0020,  // 32-bit number of descendants
  READ_MASK_INDENTLEVELS = 0x0080,  // 16-bit response depth: 0 for a main
                                    // document or a category, n for a
                                    // response n levels below its document
  READ_MASK_SUMMARYVALUES = 0x2000, // 16-bit total length, 16-bit count, the
                                    // 16-bit lengths, then the column values
                                    // (each with its type word; length 0: none)
  READ_MASK_INDEXPOSITION = 0x4000, // 16-bit level, 8-bit min and max level,
                                    // then Level + 1 tumblers of 32 bits
};

enum : uint16_t { SIGNAL_MORE_TO_DO = 0x0020 };

// Key search (first collation key, or first sorted column).
enum : uint16_t {
  FIND_EXACT = 0x0000,              // same bytes
  FIND_PARTIAL = 0x0001,            // the value begins with the key
  FIND_CASE_INSENSITIVE = 0x0002,
  FIND_ACCENT_INSENSITIVE = 0x0004, // with FIND_CASE_INSENSITIVE
};

// Opens a view, folder or the design collection of the database.
[[nodiscard]] STATUS ViewOpen(DBHANDLE db, NOTEID view_note_id, uint16_t flags, HCOLLECTION* collection);
STATUS ViewClose(HCOLLECTION collection);
// Builds the entries again from the database as it is now.
[[nodiscard]] STATUS ViewUpdate(HCOLLECTION collection);
// Documents (entries with a note) and all entries.
[[nodiscard]] STATUS ViewGetStats(HCOLLECTION collection, uint32_t* documents, uint32_t* entries);

// The position of the first entry (Level 0, Tumbler[0] 1).
void ViewPositionFirst(COLLECTIONPOSITION* position);
// "1.2.3": the tumblers up to Level; ERR_TRUNCATED when it does not fit.
[[nodiscard]] STATUS ViewPositionText(const COLLECTIONPOSITION* position, char* text, size_t size);

// From `position`, moves `skip_count` times by `skip_navigator`, then hands
// back up to `return_count` entries: the entry reached and those that
// `return_navigator` leads to, in at most VIEW_READ_BUFFER_LIMIT bytes.
// *buffer (MemFree it; 0 when nothing was read) holds them by `return_mask`;
// the position ends on the last entry handed back (or where the skip ended
// when none was). SIGNAL_MORE_TO_DO in *signal_flags: the read stopped at the
// byte limit and more entries follow. Unknown navigators or mask bits give
// ERR_BAD_ARGUMENT; reading past the end hands back nothing.
[[nodiscard]] STATUS ViewReadEntries(HCOLLECTION collection, COLLECTIONPOSITION* position,
                       uint16_t skip_navigator, uint32_t skip_count, uint16_t return_navigator,
                       uint32_t return_count, uint32_t return_mask, DHANDLE* buffer,
                       uint32_t* buffer_length, uint32_t* skipped, uint32_t* returned,
                       uint16_t* signal_flags);

// The documents whose first sort key equals the text `key` (FIND_*): the
// position of the first in view order and how many there are (responses not
// counted). A number or time compares by its text (ValueToText). ERR_NO_MATCH
// when none.
[[nodiscard]] STATUS ViewFindByKey(HCOLLECTION collection, const char* key, uint16_t key_length,
                     uint16_t find_flags, COLLECTIONPOSITION* position, uint32_t* matches);

// The view or folder of a name or alias ("$TITLE" entries split at "|",
// any case), as DesignLookup finds it.
[[nodiscard]] STATUS ViewFindByName(DBHANDLE db, const char* name, NOTEID* view_note_id);

// Folders: files the documents of an ID table in a folder or takes them out.
// ERR_BAD_ARGUMENT when the note is no folder; ERR_NOTE_NOT_FOUND when an ID
// is no document of the database (nothing changes then).
[[nodiscard]] STATUS FolderDocAdd(DBHANDLE db, NOTEID folder_note_id, DHANDLE id_table);
[[nodiscard]] STATUS FolderDocRemove(DBHANDLE db, NOTEID folder_note_id, DHANDLE id_table);
[[nodiscard]] STATUS FolderDocCount(DBHANDLE db, NOTEID folder_note_id, uint32_t* count);

// For the formula language's view functions:
// The note IDs of the documents of a view in view order (a key, when given,
// chooses the documents ViewFindByKey finds), as 32-bit IDs in a memory
// handle the caller frees; *count receives how many. ERR_NO_MATCH when a key
// matches nothing.
[[nodiscard]] STATUS ViewLookupNotes(DBHANDLE db, const char* view_name, const char* key, uint16_t key_length,
                       uint16_t find_flags, DHANDLE* note_ids, uint32_t* count);
// The value of a column (0-based) of the entry at a position, with its type
// word, in a memory handle the caller frees (length 0 and no handle: none).
[[nodiscard]] STATUS ViewColumnValue(HCOLLECTION collection, const COLLECTIONPOSITION* position,
                       uint16_t column, DHANDLE* value, uint32_t* length);

// What a formula can learn of the view it runs for (nullptr outside one).
// While a view builds its entries it sets this for every selection and
// column formula. A formula first runs without a place (position nullptr);
// a column formula that asks for its place (VIEW_ASKED_PLACE: @DocNumber,
// @DocLevel ...) runs again for every entry once the entries stand in
// order, with the entry's position and counts (on a category entry without
// a note). Code that evaluates a formula for an entry it has read sets it
// with a ViewEvalScope.
enum : uint16_t {
  VIEW_ASKED_PLACE = 0x0001,            // the formula needs the entry's place
  VIEW_ASKED_ALL_DESCENDANTS = 0x0002,  // the selection takes every response of what it selects
  VIEW_ASKED_ALL_CHILDREN = 0x0004,     // the selection takes the direct responses of what it selects
};
struct ViewEvalContext {
  DBHANDLE db;
  HCOLLECTION collection;  // 0 while the view builds its entries
  NOTEID view_note_id;
  NOTEID note_id;          // NOTEID_CATEGORY | n on a category entry
  const COLLECTIONPOSITION* position;  // nullptr: no place yet
  bool selection = false;  // the view's selection formula (no place, ever)
  // The entry's place, with `position`:
  bool category = false;
  uint32_t siblings = 0;   // itself included
  uint32_t children = 0;
  uint32_t descendants = 0;
  // What the formula asked of the view (VIEW_ASKED_*), set by the formula.
  mutable uint16_t asked = 0;
};
const ViewEvalContext* CurrentViewEvalContext();

class ViewEvalScope {
 public:
  explicit ViewEvalScope(const ViewEvalContext* context);
  ~ViewEvalScope();
  ViewEvalScope(const ViewEvalScope&) = delete;
  ViewEvalScope& operator=(const ViewEvalScope&) = delete;

 private:
  const ViewEvalContext* saved_;
};

}  // namespace plat
