// The entries of an open view (internal to the platform).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/view.h"
#include "platform/view_format.h"

namespace plat::view {

// One column as the view shows it.
struct Column {
  std::string item_name;
  std::vector<uint8_t> formula;  // compiled here; empty: show the item
  uint16_t flags = 0;            // VCF_*
};

// How a sort key orders: which column, which way, how texts compare.
struct SortKey {
  size_t column = 0;
  bool descending = false;
  bool category = false;
  uint16_t collate_flags = 0;  // COLLATE_ACCENT_SENSITIVE | COLLATE_CASE_SENSITIVE
};

struct Design {
  NOTEID note_id = 0;
  bool folder = false;
  bool design_collection = false;
  std::vector<uint8_t> selection;  // compiled here; empty: every document
  std::vector<Column> columns;
  std::vector<SortKey> keys;
};

inline constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

struct Entry {
  NOTEID note_id = 0;        // NOTEID_CATEGORY | n for a category
  UNIVERSALNOTEID unid{};
  uint16_t note_class = 0;
  uint16_t level = 0;        // depth in the tree (0: top)
  uint16_t indent = 0;       // response depth
  uint32_t parent = kNoEntry;
  uint32_t ordinal = 0;      // 1-based place among its siblings
  uint32_t descendants = 0;
  std::vector<uint32_t> children;
  std::vector<std::string> values;  // per column, with type word; "" = none
  std::string first_key;     // the value the first sort key sorts this entry by
  bool main = false;         // a document that is no response
};

// The main documents by the text their first key compares as under one set
// of find flags, sorted: (comparable bytes, entry).
using FindIndex = std::vector<std::pair<std::string, uint32_t>>;

struct Collection {
  DBHANDLE db = 0;
  Design design;
  std::vector<Entry> entries;   // in view order
  std::vector<uint32_t> roots;  // top entries, in order
  uint32_t documents = 0;
  std::map<uint16_t, FindIndex> find_indexes;  // made on first use, by find flags
};

// Reads the design of a view note (or the design collection).
[[nodiscard]] STATUS LoadDesign(DBHANDLE db, NOTEID view_note_id, Design* design);
// Builds the entries of the collection from its database.
[[nodiscard]] STATUS BuildEntries(Collection* collection);

// The byte string a value sorts by under a key (view_keys.cpp).
std::string ValueSortKey(const std::string& value, uint16_t collate_flags);
// The entries of a list value (or the value itself) as single values.
std::vector<std::string> SplitValue(const std::string& value);

// The main documents whose first key matches, in view order (view_read.cpp).
std::vector<uint32_t> MatchingEntries(Collection& c, const std::string& key, uint16_t find_flags);

// Positions (view_read.cpp).
uint32_t EntryAt(const Collection& c, const COLLECTIONPOSITION& position);
void PositionOf(const Collection& c, uint32_t entry, COLLECTIONPOSITION* position);

Collection* GetCollection(HCOLLECTION handle);

// Whether this thread is building the entries of that view of that
// database file now (a look-up from the view's own formulas), view_build.cpp.
bool IsBeingBuilt(DBHANDLE db, NOTEID view_note_id);

// The context of the formula being evaluated on this thread (view_build.cpp).
const ViewEvalContext* CurrentContext();
void SetContext(const ViewEvalContext* context);

}  // namespace plat::view
