// Full-text searches: each leaf of a parsed query is one bound text-index
// query; the tree combines their hits as sets of note IDs.
#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#include "platform/charset.h"
#include "platform/ft_index.h"
#include "platform/ft_query.h"
#include "platform/ftsearch.h"
#include "platform/idtable.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/view_internal.h"

namespace plat {
namespace {

using namespace store;
using Ids = std::vector<NOTEID>;  // ascending

// Hits are not kept here. The handle is what lets FtFreeSearchesOf find the searches to drop for a
// database; db stays 0 until the first FTSearch.
struct Search {
  DBHANDLE db = 0;  // the database last searched
};

// Guards both g_searches and g_last_search.
std::mutex g_searches_mutex;
std::map<HFTSEARCH, Search> g_searches;
HFTSEARCH g_last_search = 0;

// Turns each node into an ascending list of distinct note IDs. The standard set functions need
// that order; the ORDER BY of the queries supplies it and the functions keep it. Because lists are
// combined by note, the two sides of an AND may match in different fields of one document.
class Evaluator {
 public:
  explicit Evaluator(Database& db) : db_(db) {}

  // *out must be empty on entry, since a leaf and NOT append to it.
  [[nodiscard]] STATUS Run(const ft::QueryNode& node, Ids* out) {
    switch (node.kind) {
      case ft::QueryNode::Kind::Leaf:
        return Leaf(node, out);
      case ft::QueryNode::Kind::Not: {
        Ids inner, all;
        STATUS status = Run(*node.children[0], &inner);
        if (status == NOERROR) status = Universe(&all);
        // With documents 1, 2, 3, 4 and inner hits 2, 4 this leaves 1, 3.
        if (status == NOERROR)
          std::set_difference(all.begin(), all.end(), inner.begin(), inner.end(), std::back_inserter(*out));
        return status;
      }
      case ft::QueryNode::Kind::And:
      case ft::QueryNode::Kind::Or: {
        STATUS status = Run(*node.children[0], out);
        for (size_t i = 1; status == NOERROR && i < node.children.size(); ++i) {
          // A separate result list is needed because the output of a set function must not overlap
          // its inputs. If a child fails, the merged list is of no use, and the status ends the
          // loop and tells the caller.
          Ids next, combined;
          status = Run(*node.children[i], &next);
          if (node.kind == ft::QueryNode::Kind::And)
            std::set_intersection(out->begin(), out->end(), next.begin(), next.end(), std::back_inserter(combined));
          else
            std::set_union(out->begin(), out->end(), next.begin(), next.end(), std::back_inserter(combined));
          *out = std::move(combined);
        }
        return status;
      }
    }
    return ERR_QUERY_SYNTAX;
  }

 private:
  [[nodiscard]] static STATUS Collect(Sql& query, Ids* out) {
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW) out->push_back(static_cast<NOTEID>(query.ColumnInt(0)));
    return RowStatus(rc, NOERROR);
  }

  [[nodiscard]] STATUS Leaf(const ft::QueryNode& leaf, Ids* out) {
    // Queries are platform text; the index holds UTF-8.
    const std::string expression = LmbcsToUtf8(ft::LeafExpression(leaf));
    // A note has one index row per field, so a word found in two fields hits twice; DISTINCT lists
    // the note once.
    if (leaf.field.empty()) {
      Sql query(db_,
                "SELECT DISTINCT f.note_id FROM ft_text JOIN ft_fields f ON f.id = ft_text.rowid "
                "WHERE ft_text MATCH ?1 ORDER BY f.note_id");
      query.Text(1, expression);
      return Collect(query, out);
    }
    // The index stores names in lower case and SQL compares them exactly, so [Subject] has to look
    // for "subject".
    std::string field = LmbcsToUtf8(leaf.field);
    for (char& c : field)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    Sql query(db_,
              "SELECT DISTINCT f.note_id FROM ft_text JOIN ft_fields f ON f.id = ft_text.rowid "
              "WHERE ft_text MATCH ?1 AND f.field = ?2 ORDER BY f.note_id");
    query.Text(1, expression).Text(2, field);
    return Collect(query, out);
  }

  // Every document the index covers.
  [[nodiscard]] STATUS Universe(Ids* out) {
    // The first NOT loads the list and later ones in the same query reuse it. The flag is needed
    // because a loaded list can be empty, and a failed read leaves it false.
    if (!universe_loaded_) {
      Sql query(db_, "SELECT note_id FROM notes WHERE (class & 1) != 0 AND (flags & ?1) = 0 ORDER BY note_id");
      query.Int(1, NOTE_FLAG_PROFILE);
      STATUS status = Collect(query, &universe_);
      if (status != NOERROR) return status;
      universe_loaded_ = true;
    }
    *out = universe_;
    return NOERROR;
  }

  Database& db_;
  Ids universe_;
  bool universe_loaded_ = false;
};

// When no collection is found the list is empty, so FTSearch then finds nothing instead of
// ignoring the view. A document may have several entries in a view; sorting brings them together
// for std::unique and gives the order the intersection needs.
Ids ViewDocuments(HCOLLECTION view) {
  Ids ids;
  const view::Collection* c = view::GetCollection(view);
  if (c == nullptr) return ids;
  for (const view::Entry& e : c->entries)
    if (!(e.note_id & NOTEID_CATEGORY)) ids.push_back(e.note_id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// On success the caller owns the table. When an insert fails, the partly filled table is destroyed
// here and *id_table is not touched.
[[nodiscard]] STATUS HandOutTable(const Ids& ids, DHANDLE* id_table) {
  DHANDLE table = 0;
  STATUS status = IdCreate(&table);
  for (size_t i = 0; status == NOERROR && i < ids.size(); ++i) status = IdInsert(table, ids[i]);
  if (status != NOERROR) {
    if (table) IdDestroy(table);
    return status;
  }
  *id_table = table;
  return NOERROR;
}

}  // namespace

// A handle dropped here is no longer valid: FTSearch and FTCloseSearch answer ERR_INVALID_HANDLE
// for it.
void FtFreeSearchesOf(DBHANDLE db) {
  std::lock_guard<std::mutex> lock(g_searches_mutex);
  for (auto at = g_searches.begin(); at != g_searches.end();)
    at = at->second.db == db ? g_searches.erase(at) : std::next(at);
}

[[nodiscard]] STATUS FTIndex(DBHANDLE db, uint32_t* documents) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  return FtBuildIndex(*database, documents);
}

[[nodiscard]] STATUS FTDeleteIndex(DBHANDLE db) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  return FtDropIndex(*database);
}

bool FTIndexExists(DBHANDLE db) {
  Database* database = GetDatabase(db);
  // A bad handle reads as no index, since there is no status to return.
  return database != nullptr && FtIndexExists(*database);
}

[[nodiscard]] STATUS FTOpenSearch(HFTSEARCH* search) {
  if (search == nullptr) return ERR_BAD_ARGUMENT;
  std::lock_guard<std::mutex> lock(g_searches_mutex);
  // Passes over 0 and over handles still open, which the counter can meet again after it wraps
  // around.
  do {
    ++g_last_search;
  } while (g_last_search == 0 || g_searches.count(g_last_search));
  g_searches[g_last_search] = Search{};
  *search = g_last_search;
  return NOERROR;
}

[[nodiscard]] STATUS FTCloseSearch(HFTSEARCH search) {
  std::lock_guard<std::mutex> lock(g_searches_mutex);
  return g_searches.erase(search) ? NOERROR : ERR_INVALID_HANDLE;
}

[[nodiscard]] STATUS FTSearch(DBHANDLE db, HFTSEARCH* search, HCOLLECTION view, const char* query,
                uint32_t options, uint16_t limit, DHANDLE* id_table, uint32_t* hits) {
  // Cleared before the first check, so a failed search does not leave old results with the caller.
  if (id_table) *id_table = 0;
  if (hits) *hits = 0;
  if (search == nullptr || query == nullptr) return ERR_BAD_ARGUMENT;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  {
    // The lock covers only the lookup, so a long search does not hold up opening or closing
    // others. The database is noted before the query is parsed, so a search that fails is tied to
    // it as well.
    std::lock_guard<std::mutex> lock(g_searches_mutex);
    auto found = g_searches.find(*search);
    if (found == g_searches.end()) return ERR_INVALID_HANDLE;
    found->second.db = db;
  }
  // Strings, lists and tree nodes throw when memory runs out; callers expect a status, so the
  // exception ends here.
  try {
    std::unique_ptr<ft::QueryNode> tree;
    STATUS status = ft::ParseQuery(query, &tree);
    if (status != NOERROR) return status;
    // Parsing comes first, so a query with a syntax error does not set off a build.
    if (!FtIndexExists(*database) && (status = FtBuildIndex(*database, nullptr)) != NOERROR) return status;
    Ids found;
    if ((status = Evaluator(*database).Run(*tree, &found)) != NOERROR) return status;
    // Comes before the limit, which therefore counts documents of the view: hits 3, 5, 8, 9 with a
    // view of 5, 8, 9 and a limit of 2 give 5, 8.
    if (view != 0) {
      const Ids in_view = ViewDocuments(view);
      Ids kept;
      std::set_intersection(found.begin(), found.end(), in_view.begin(), in_view.end(), std::back_inserter(kept));
      found = std::move(kept);
    }
    // The lowest note IDs stay, as nothing is ranked, and *hits then reports the shortened count.
    // A limit of 0 keeps the whole list.
    if (limit != 0 && found.size() > limit) found.resize(limit);
    if (hits) *hits = static_cast<uint32_t>(found.size());
    if ((options & FT_SEARCH_RET_IDTABLE) && id_table) return HandOutTable(found, id_table);
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_NO_MEMORY;
  }
}

}  // namespace plat
