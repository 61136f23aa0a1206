// Full-text search: a query (the language of ft_query.h) over the texts of
// a database's documents. The index is described in ft_index.h.
#pragma once
#include "platform/types.h"
#include "platform/view.h"

namespace plat {

using HFTSEARCH = uint32_t;  // 0 = none

enum : uint32_t {
  FT_SEARCH_RET_IDTABLE = 0x0010,  // hand the hits back as an ID table
};

// Makes the database's index (again); *documents (may be nullptr) receives
// the number of documents indexed.
[[nodiscard]] STATUS FTIndex(DBHANDLE db, uint32_t* documents);
[[nodiscard]] STATUS FTDeleteIndex(DBHANDLE db);
bool FTIndexExists(DBHANDLE db);

// A search handle. A search that was used on a database is freed with that
// database (DbClose), so one never closed does not outlive it.
[[nodiscard]] STATUS FTOpenSearch(HFTSEARCH* search);
[[nodiscard]] STATUS FTCloseSearch(HFTSEARCH search);

// Runs `query` on the database's documents (made index on the first search
// when the database has none). With a view, only the view's documents can
// hit. `limit` (0: none) keeps the hits of the lowest note IDs. *hits gets
// their number; with FT_SEARCH_RET_IDTABLE and id_table given, *id_table a
// new ID table of them (the caller frees it). ERR_QUERY_SYNTAX for a query
// that does not parse.
[[nodiscard]] STATUS FTSearch(DBHANDLE db, HFTSEARCH* search, HCOLLECTION view, const char* query,
                uint32_t options, uint16_t limit, DHANDLE* id_table, uint32_t* hits);

}  // namespace plat
