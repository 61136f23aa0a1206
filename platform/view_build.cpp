// Building the entries of a view: which documents, their column values, and
// the tree of categories, documents and responses in collation order.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/composite.h"
#include "platform/database.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/view_internal.h"

namespace plat::view {
namespace {

using store::Sql;

constexpr size_t kMaxSummaryValue = 32000;
// The most category entries one document is filed under.
constexpr size_t kMaxRowsPerDocument = 1024;

// One candidate note while the view is built. values runs parallel to the design's columns; each
// holds a type word and data, or is empty for none.
struct Doc {
  NOTEID id = 0;
  UNIVERSALNOTEID unid{};
  uint16_t note_class = 0;
  std::vector<std::string> values;
  bool has_parent = false;
  UNIVERSALNOTEID parent{};
};

// The type word goes in front with its low byte first: TYPE_TEXT, 1280 or 0x0500, becomes the
// bytes 00 05. The length check avoids a copy from a pointer that may be null when there is no
// data.
std::string WithType(uint16_t type, const void* data, size_t length) {
  std::string value(2 + length, '\0');
  value[0] = static_cast<char>(type & 0xFF);
  value[1] = static_cast<char>(type >> 8);
  if (length) std::memcpy(value.data() + 2, data, length);
  return value;
}

// A stored value as a column shows it: rich text and message headers as
// text, values too long for a summary as none.
std::string ColumnValue(uint16_t type, const void* data, size_t length) {
  std::string value;
  if (type == TYPE_COMPOSITE) {
    std::string text;
    // a damaged item gives the text read before the damage
    (void)CompositePlainText(data, static_cast<uint32_t>(length), &text);
    value = WithType(TYPE_TEXT, text.data(), text.size());
  } else if (type == TYPE_RFC822_TEXT) {
    // ValueToText is given a whole stored value, so the type word that the caller split off is put
    // back first.
    std::string stored = WithType(type, data, length);
    std::string text(kMaxSummaryValue, '\0');
    const uint32_t n = ValueToText(stored.data(), static_cast<uint32_t>(stored.size()), text.data(),
                                   static_cast<uint32_t>(text.size()), ";");
    value = WithType(TYPE_TEXT, text.data(), n);
  } else {
    value = WithType(type, data, length);
  }
  // The type word counts towards the limit: 31,998 bytes of data still fit, and 31,999 show as
  // none.
  return value.size() > kMaxSummaryValue ? std::string() : value;
}

// Without formulas the columns can be filled by one query over the items, and no note has to be
// opened.
bool SimpleDesign(const Design& d) {
  if (!d.selection.empty()) return false;
  for (const Column& c : d.columns)
    if (!c.formula.empty()) return false;
  return true;
}

// ---- which notes

[[nodiscard]] STATUS ListCandidates(store::Database& db, const Design& d, std::vector<Doc>* docs) {
  // The three queries share their column order, so one loop reads them. Ordering by note ID
  // matters beyond this function: later sorts are stable and the list keeps its order, which is
  // how ties end up in note ID order.
  const char* sql =
      d.design_collection
          ? "SELECT note_id, unid, class FROM notes WHERE class != 1 AND (class & 1) = 0 ORDER BY note_id"
      : d.folder ? "SELECT n.note_id, n.unid, n.class FROM folder_docs f JOIN notes n "
                   "ON n.note_id = f.note_id WHERE f.folder_id = ?1 AND (n.class & 1) != 0 "
                   "AND (n.flags & 2) = 0 ORDER BY n.note_id"
                 : "SELECT note_id, unid, class FROM notes WHERE (class & 1) != 0 "
                   "AND (flags & 2) = 0 ORDER BY note_id";
  Sql query(db, sql);
  // Only the folder query has a parameter to bind.
  if (d.folder) query.Int(1, d.note_id);
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    Doc doc;
    doc.id = static_cast<NOTEID>(query.ColumnInt(0));
    if (!store::ColumnStruct(query, 1, &doc.unid, sizeof doc.unid)) return ERR_CORRUPT_DATABASE;
    doc.note_class = static_cast<uint16_t>(query.ColumnInt(2));
    // Sized here for good, so later steps can index values by column without a check, also for
    // columns that find nothing.
    doc.values.resize(d.columns.size());
    docs->push_back(std::move(doc));
  }
  return store::RowStatus(rc, NOERROR);
}

[[nodiscard]] STATUS ReadParents(store::Database& db, std::vector<Doc>* docs) {
  std::unordered_map<NOTEID, size_t> at;
  // Maps note IDs to places in docs, so the refs table is read in a single pass and rows of notes
  // that are no candidates are skipped.
  for (size_t i = 0; i < docs->size(); ++i) at[(*docs)[i].id] = i;
  Sql query(db, "SELECT note_id, parent FROM refs");
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    auto found = at.find(static_cast<NOTEID>(query.ColumnInt(0)));
    if (found == at.end()) continue;
    Doc& doc = (*docs)[found->second];
    doc.has_parent = store::ColumnStruct(query, 1, &doc.parent, sizeof doc.parent);
  }
  return store::RowStatus(rc, NOERROR);
}

// ---- column values without formulas: the items straight from the store

[[nodiscard]] STATUS ReadItemColumns(store::Database& db, const Design& d, std::vector<Doc>* docs) {
  if (d.columns.empty()) return NOERROR;
  std::unordered_map<NOTEID, size_t> at;
  for (size_t i = 0; i < docs->size(); ++i) at[(*docs)[i].id] = i;
  // Records that a column has met its item. An empty value cannot serve as the sign, since an item
  // that is too long also gives one, and a later item of the same name must not take its place.
  std::vector<std::vector<bool>> seen(docs->size(), std::vector<bool>(d.columns.size()));
  Sql query(db, "SELECT note_id, name, type, value FROM items ORDER BY note_id, seq");
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    auto found = at.find(static_cast<NOTEID>(query.ColumnInt(0)));
    if (found == at.end()) continue;
    const std::string_view name = query.ColumnBytes(1);
    // The loop runs on after a match because several columns may show the same item.
    for (size_t c = 0; c < d.columns.size(); ++c) {
      if (seen[found->second][c] || !store::SameName(d.columns[c].item_name, name)) continue;
      seen[found->second][c] = true;
      const std::string_view value = query.ColumnBytes(3);
      (*docs)[found->second].values[c] =
          ColumnValue(static_cast<uint16_t>(query.ColumnInt(2)), value.data(), value.size());
    }
  }
  return store::RowStatus(rc, NOERROR);
}

// ---- selection and column formulas, note by note

thread_local const ViewEvalContext* g_context = nullptr;

// The views whose entries this thread is building: (database file, view).
thread_local std::vector<std::pair<std::string, NOTEID>> g_building;

// Databases are told apart by path and not by handle, since the same file can be open under more
// than one handle.
std::string FileOf(DBHANDLE db) {
  char path[4096] = "";
  // the path stays empty when it cannot be read
  (void)DbGetFilePath(db, path, sizeof path);
  return path;
}

// Keeps a view on this thread's stack for as long as its formulas run. Builds nest when a formula
// looks up another view, so the scopes must end in reverse order; copying is ruled out because a
// copy would pop a second time.
class BuildingScope {
 public:
  BuildingScope(DBHANDLE db, NOTEID view) { g_building.emplace_back(FileOf(db), view); }
  ~BuildingScope() { g_building.pop_back(); }
  BuildingScope(const BuildingScope&) = delete;
  BuildingScope& operator=(const BuildingScope&) = delete;
};

// Puts back the context that was current before, so a build started from inside a formula does not
// disturb the build around it.
class ContextScope {
 public:
  explicit ContextScope(const ViewEvalContext* context) : saved_(g_context) { g_context = context; }
  ~ContextScope() { g_context = saved_; }

 private:
  const ViewEvalContext* saved_;
};

// Owns one started formula, which can be evaluated on many notes. An empty formula, or one that
// does not start, leaves ready() false; callers check that before Evaluate.
class Computation {
 public:
  explicit Computation(const std::vector<uint8_t>& compiled) {
    if (!compiled.empty())
      // a formula that cannot start leaves no handle: the column computes nothing
      (void)FormulaComputeStart(compiled.data(), static_cast<uint32_t>(compiled.size()), &handle_);
  }
  ~Computation() {
    if (handle_) FormulaComputeEnd(handle_);
  }
  Computation(const Computation&) = delete;
  Computation& operator=(const Computation&) = delete;
  bool ready() const { return handle_ != 0; }

  // The result with its type word ("" for an error), and whether it selects.
  std::string Evaluate(NOTEHANDLE note, bool* selects = nullptr) {
    FormulaResult result{};
    // When the evaluation itself fails, *selects keeps the value the caller put there.
    if (FormulaComputeEvaluate(handle_, note, &result) != NOERROR) return {};
    std::string value;
    const auto* p = static_cast<const uint8_t*>(MemLock(result.value));
    // The type word is cut off and put on again by ColumnValue, so formula results get the same
    // text conversion and size limit as stored items.
    if (p != nullptr && result.length >= 2 && !result.is_error)
      value = ColumnValue(result.type, p + 2, result.length - 2);
    if (p != nullptr) MemUnlock(result.value);
    MemFree(result.value);
    if (selects) *selects = result.should_select;
    return value;
  }

 private:
  FORMULAHANDLE handle_ = 0;
};

// The fallback for a column without a usable formula, read from the open note. It goes through
// ColumnValue as ReadItemColumns does, so both ways of building show an item alike.
std::string ItemColumn(NOTEHANDLE note, const std::string& name) {
  ItemRef ref{};
  if (ItemFind(note, name.data(), static_cast<uint16_t>(name.size()), &ref) != NOERROR) return {};
  const auto* p = static_cast<const uint8_t*>(LockBlock(ref.value));
  if (p == nullptr || ref.length < 2) return {};
  std::string value = ColumnValue(ref.type, p + 2, ref.length - 2);
  UnlockBlock(ref.value);
  return value;
}

// The responses a selection takes besides what it selects: with
// @AllChildren those whose parent it selected, with @AllDescendants those
// with any selected ancestor.
std::vector<bool> TakenResponses(const std::vector<Doc>& docs, const std::vector<bool>& opened,
                                 const std::vector<bool>& selected, uint16_t asked) {
  std::vector<bool> taken(docs.size(), false);
  if (!(asked & (VIEW_ASKED_ALL_CHILDREN | VIEW_ASKED_ALL_DESCENDANTS))) return taken;
  std::map<std::string, size_t> by_unid;
  for (size_t i = 0; i < docs.size(); ++i)
    by_unid[std::string(reinterpret_cast<const char*>(&docs[i].unid), sizeof(UNIVERSALNOTEID))] = i;
  // Gives the index of the parent among the candidates, or SIZE_MAX when there is none. A parent
  // outside the candidate list, such as one not filed in the folder, counts as none.
  auto parent_of = [&](size_t i) -> size_t {
    if (!docs[i].has_parent) return SIZE_MAX;
    auto found = by_unid.find(
        std::string(reinterpret_cast<const char*>(&docs[i].parent), sizeof(UNIVERSALNOTEID)));
    return found == by_unid.end() ? SIZE_MAX : found->second;
  };
  const int depth = asked & VIEW_ASKED_ALL_DESCENDANTS ? 32 : 1;  // positions hold 32 levels
  for (size_t i = 0; i < docs.size(); ++i) {
    if (selected[i] || !opened[i]) continue;
    size_t up = parent_of(i);
    // Climbs from parent to parent until it meets a selected document. If A is selected, B answers
    // A and C answers B, then @AllChildren takes only B, while @AllDescendants also reaches A from
    // C on the second step. The step limit ends the climb when references form a loop that does
    // not come back to i.
    for (int step = 0; step < depth && up != SIZE_MAX && up != i; ++step, up = parent_of(up)) {
      if (selected[up]) {
        taken[i] = true;
        break;
      }
    }
  }
  return taken;
}

// Evaluates the selection on every candidate and the columns on what it
// takes; `place` receives the columns that asked for the entry's place.
[[nodiscard]] STATUS EvaluateNotes(DBHANDLE db, const Design& d, std::vector<Doc>* docs, std::vector<bool>* place) {
  Computation selection(d.selection);
  std::vector<std::unique_ptr<Computation>> columns;
  // Formulas are started once and reused for every note, not once per note.
  for (const Column& c : d.columns) columns.push_back(std::make_unique<Computation>(c.formula));
  place->assign(d.columns.size(), false);
  // The position is null in this pass because no entry has a place yet. A column that asks for one
  // is noted in place and evaluated again by PlaceColumns.
  ViewEvalContext context{db, 0, d.note_id, 0, nullptr};
  ContextScope scope(&context);
  auto evaluate_columns = [&](NOTEHANDLE note, Doc& doc) {
    for (size_t c = 0; c < d.columns.size(); ++c) {
      // Cleared before each column, so that a request for the place is charged to the column that
      // made it.
      context.asked = 0;
      doc.values[c] = columns[c]->ready() ? columns[c]->Evaluate(note)
                                          : ItemColumn(note, d.columns[c].item_name);
      if (context.asked & VIEW_ASKED_PLACE) (*place)[c] = true;
    }
  };
  std::vector<bool> opened(docs->size(), false), selected(docs->size(), false);
  uint16_t selection_asked = 0;
  for (size_t i = 0; i < docs->size(); ++i) {
    Doc& doc = (*docs)[i];
    NOTEHANDLE note = 0;
    // A note that cannot be opened stays neither opened nor selected, and so drops out of the
    // view.
    if (NoteOpen(db, doc.id, OPEN_DEFAULT, &note) != NOERROR) continue;  // gone meanwhile
    opened[i] = true;
    context.note_id = doc.id;
    // Stays true when there is no usable selection formula, which then selects every document.
    bool chosen = true;
    if (selection.ready()) {
      context.selection = true;
      context.asked = 0;
      selection.Evaluate(note, &chosen);
      // Gathered over all notes, since a formula may reach @AllChildren or @AllDescendants on only
      // some of them.
      selection_asked |= context.asked;
      context.selection = false;
    }
    selected[i] = chosen;
    if (chosen) evaluate_columns(note, doc);
    NoteClose(note);
  }
  // This has to wait until the loop is done: a response can come before its parent in note ID
  // order, and the parent's selection must be known.
  const std::vector<bool> taken = TakenResponses(*docs, opened, selected, selection_asked);
  std::vector<Doc> kept;
  for (size_t i = 0; i < docs->size(); ++i) {
    Doc& doc = (*docs)[i];
    // Taken responses were not selected, so their columns were not computed in the first pass and
    // the note is opened again for them.
    if (taken[i]) {
      NOTEHANDLE note = 0;
      if (NoteOpen(db, doc.id, OPEN_DEFAULT, &note) != NOERROR) continue;
      context.note_id = doc.id;
      evaluate_columns(note, doc);
      NoteClose(note);
    }
    if (selected[i] || taken[i]) kept.push_back(std::move(doc));
  }
  *docs = std::move(kept);
  return NOERROR;
}

// ---- the tree

// One place of a main document in the view: the document under one
// combination of its category values.
struct Row {
  // An index into docs. With keys category, plain, category, a row has two entries in categories
  // and three in sort.
  size_t doc = 0;
  std::vector<std::string> categories;  // per category key
  std::vector<std::string> sort;        // per key
};

// Turns the flat document list into entries in view order. Responses are found first, because only
// the remaining documents get rows. The rows are then sorted and written out together with their
// categories and responses, and descendants are counted last, when the tree is complete.
class TreeBuilder {
 public:
  TreeBuilder(const Design& d, std::vector<Doc>& docs, Collection* c) : d_(d), docs_(docs), c_(c) {
    for (const SortKey& k : d.keys) category_keys_ += k.category;
  }

  void Build() {
    FindResponses();
    std::vector<Row> rows = MainRows();
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const Row& a, const Row& b) { return Before(a.sort, b.sort); });
    EmitRows(rows);
    CountDescendants();
  }

 private:
  // Sort keys compare byte by byte, and the first one that differs decides. Equal rows give false
  // both ways, also under a descending key, so the stable sort leaves them in note ID order.
  bool Before(const std::vector<std::string>& a, const std::vector<std::string>& b) const {
    for (size_t k = 0; k < d_.keys.size(); ++k) {
      const int order = a[k].compare(b[k]);
      if (order != 0) return d_.keys[k].descending ? order > 0 : order < 0;
    }
    return false;
  }

  std::string KeyOf(const Doc& doc, size_t k) const {
    return ValueSortKey(doc.values[d_.keys[k].column], d_.keys[k].collate_flags);
  }

  void FindResponses() {
    std::map<std::string, size_t> by_unid;
    for (size_t i = 0; i < docs_.size(); ++i)
      by_unid[std::string(reinterpret_cast<const char*>(&docs_[i].unid), sizeof(UNIVERSALNOTEID))] = i;
    children_.resize(docs_.size());
    is_response_.assign(docs_.size(), false);
    for (size_t i = 0; i < docs_.size(); ++i) {
      // The design collection is a flat list, so references are ignored there.
      if (!docs_[i].has_parent || d_.design_collection) continue;
      is_response_[i] = true;  // shown under its parent, or not at all
      auto parent = by_unid.find(
          std::string(reinterpret_cast<const char*>(&docs_[i].parent), sizeof(UNIVERSALNOTEID)));
      // A document that names itself as parent is not made its own child, which would repeat it
      // down to the depth limit. It is still marked as a response and so gets no entry.
      if (parent != by_unid.end() && parent->second != i) children_[parent->second].push_back(i);
    }
    // Responses sort among their siblings by their own values.
    std::vector<std::vector<std::string>> keys(docs_.size());
    for (size_t i = 0; i < docs_.size(); ++i) {
      if (!is_response_[i]) continue;
      for (size_t k = 0; k < d_.keys.size(); ++k) keys[i].push_back(KeyOf(docs_[i], k));
    }
    for (auto& list : children_)
      std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) { return Before(keys[a], keys[b]); });
  }

  // Every combination of a document's category values.
  std::vector<std::vector<std::string>> CategoryCombinations(const Doc& doc) const {
    // Starts with one empty combination, so a view without categories still gives one row per
    // document. Two category keys with values A, B and X, Y, Z give six rows: AX, AY, AZ, BX, BY,
    // BZ.
    std::vector<std::vector<std::string>> combos(1);
    for (const SortKey& k : d_.keys) {
      if (!k.category) continue;
      std::vector<std::string> values = SplitValue(doc.values[k.column]);
      // The two bytes are the type word of TYPE_TEXT with no text behind it, the same form
      // WithType gives.
      if (values.empty()) values.push_back(std::string("\0\5", 2));  // the empty text
      std::vector<std::vector<std::string>> next;
      for (const auto& combo : combos) {
        for (const auto& v : values) {
          // The limit holds after every key. Two lists of 40 values would make 1,600 rows; the
          // first 1,024 are kept, which is 25 full groups of 40 and 24 rows of the next.
          if (next.size() >= kMaxRowsPerDocument) break;
          next.push_back(combo);
          next.back().push_back(v);
        }
      }
      combos = std::move(next);
    }
    return combos;
  }

  std::vector<Row> MainRows() const {
    std::vector<Row> rows;
    for (size_t i = 0; i < docs_.size(); ++i) {
      if (is_response_[i]) continue;
      for (auto& combo : CategoryCombinations(docs_[i])) {
        Row row;
        row.doc = i;
        row.categories = std::move(combo);
        size_t category = 0;
        for (size_t k = 0; k < d_.keys.size(); ++k) {
          const SortKey& key = d_.keys[k];
          // A category key sorts by the one value this row stands for, not by the document's whole
          // list; otherwise the rows of a document could not be spread over its categories. The
          // counter moves only on category keys, in step with how the combinations were made.
          row.sort.push_back(key.category ? ValueSortKey(row.categories[category++], key.collate_flags)
                                          : KeyOf(docs_[i], k));
        }
        rows.push_back(std::move(row));
      }
    }
    return rows;
  }

  // Appends an entry and links it to its parent, which must already be there. Since parents come
  // first and a subtree is finished before its next sibling, the order of the vector is the view
  // order.
  uint32_t AddEntry(Entry entry, uint32_t parent) {
    const uint32_t index = static_cast<uint32_t>(c_->entries.size());
    entry.parent = parent;
    std::vector<uint32_t>& siblings = parent == kNoEntry ? c_->roots : c_->entries[parent].children;
    // siblings may refer into an element of entries, so it is used up before the push_back below,
    // which can move the elements and leave the reference dangling.
    siblings.push_back(index);
    entry.ordinal = static_cast<uint32_t>(siblings.size());
    entry.level = parent == kNoEntry ? 0 : static_cast<uint16_t>(c_->entries[parent].level + 1);
    c_->entries.push_back(std::move(entry));
    return index;
  }

  void AddDocument(size_t doc_index, uint32_t parent, uint16_t indent, std::string first_key,
                   int depth) {
    const Doc& doc = docs_[doc_index];
    Entry entry;
    entry.note_id = doc.id;
    entry.unid = doc.unid;
    entry.note_class = doc.note_class;
    entry.indent = indent;
    // Copied and not moved, because a document filed under several categories is added once for
    // each of them.
    entry.values = doc.values;
    entry.first_key = std::move(first_key);
    entry.main = indent == 0;
    const uint32_t index = AddEntry(std::move(entry), parent);
    ++c_->documents;
    if (depth >= 30) return;  // positions hold 32 levels
    for (size_t child : children_[doc_index])
      AddDocument(child, index, static_cast<uint16_t>(indent + 1), FirstKeyOf(docs_[child]), depth + 1);
  }

  std::string FirstKeyOf(const Doc& doc) const {
    if (d_.keys.empty()) return {};
    std::vector<std::string> values = SplitValue(doc.values[d_.keys[0].column]);
    return values.empty() ? std::string() : values.front();
  }

  // Writes the sorted rows, opening a category entry only where a row leaves the categories of the
  // row before it. For rows AX, AY, BY the second row opens only Y under A. The third opens B and
  // a new Y below it, since a change at one level closes the levels under it.
  void EmitRows(const std::vector<Row>& rows) {
    const size_t levels = category_keys_;
    std::vector<uint32_t> open(levels, kNoEntry);  // the category entry open at each level
    const Row* previous = nullptr;
    for (const Row& row : rows) {
      size_t same = 0;  // leading category levels shared with the previous row
      if (previous) {
        size_t category = 0;
        // Stops at the first category level that differs. Sort keys are compared, not the values,
        // so values that collate alike share one category entry, which shows the value of its
        // first row.
        for (size_t k = 0; k < d_.keys.size() && same == category; ++k) {
          if (!d_.keys[k].category) continue;
          if (row.sort[k] == previous->sort[k]) ++same;
          ++category;
        }
      }
      size_t category = 0;
      for (size_t k = 0; k < d_.keys.size(); ++k) {
        if (!d_.keys[k].category) continue;
        if (category >= same) {
          Entry entry;
          entry.note_id = NOTEID_CATEGORY | ++categories_;
          // A category entry has a slot for every column but fills only its own.
          entry.values.resize(d_.columns.size());
          entry.values[d_.keys[k].column] = row.categories[category];
          entry.first_key = row.categories[category];
          // The level above was either kept or set in an earlier turn of this loop, so
          // open[category - 1] is the right parent.
          open[category] = AddEntry(std::move(entry), category ? open[category - 1] : kNoEntry);
        }
        ++category;
      }
      // Under a category the key is that category's value: a document with the list A, B has the
      // first key B in its row under B, where FirstKeyOf would give A.
      std::string first_key = d_.keys.empty()      ? std::string()
                              : d_.keys[0].category ? row.categories[0]
                                                    : FirstKeyOf(docs_[row.doc]);
      AddDocument(row.doc, levels ? open[levels - 1] : kNoEntry, 0, std::move(first_key), 0);
      previous = &row;
    }
  }

  void CountDescendants() {
    // Runs backwards because children stand behind their parent, so an entry's own count is final
    // when it is added to its parent. For a category holding a document with one response the
    // counts become 0 for the response, 1 for the document and 2 for the category.
    for (size_t i = c_->entries.size(); i-- > 0;) {
      const Entry& e = c_->entries[i];
      if (e.parent != kNoEntry) c_->entries[e.parent].descendants += e.descendants + 1;
    }
  }

  const Design& d_;
  std::vector<Doc>& docs_;
  Collection* c_;
  size_t category_keys_ = 0;
  uint32_t categories_ = 0;
  // Both vectors are indexed like docs_. A child list holds direct responses only; AddDocument
  // reaches the deeper ones by recursion.
  std::vector<std::vector<size_t>> children_;
  std::vector<bool> is_response_;
};

// Evaluates the columns that asked for their entry's place once more on
// every entry, now that the entries stand in order. A category entry has no
// note, and keeps the value of its own category column.
void PlaceColumns(Collection* c, const std::vector<bool>& place) {
  const Design& d = c->design;
  // Columns that did not ask for their place keep a null pointer here and their values from the
  // first pass.
  std::vector<std::unique_ptr<Computation>> columns(d.columns.size());
  bool any = false;
  for (size_t k = 0; k < d.columns.size(); ++k) {
    if (!place[k]) continue;
    columns[k] = std::make_unique<Computation>(d.columns[k].formula);
    any = any || columns[k]->ready();
  }
  if (!any) return;
  std::vector<size_t> category_columns;  // by category level
  for (const SortKey& k : d.keys)
    if (k.category) category_columns.push_back(k.column);
  COLLECTIONPOSITION position{};
  ViewEvalContext context{c->db, 0, d.note_id, 0, &position};
  ContextScope scope(&context);
  for (uint32_t i = 0; i < c->entries.size(); ++i) {
    Entry& e = c->entries[i];
    // The context points at this one position, so rewriting it for each entry is enough for the
    // formulas to see the new place.
    PositionOf(*c, i, &position);
    context.note_id = e.note_id;
    context.category = (e.note_id & NOTEID_CATEGORY) != 0;
    context.siblings = static_cast<uint32_t>(
        e.parent == kNoEntry ? c->roots.size() : c->entries[e.parent].children.size());
    context.children = static_cast<uint32_t>(e.children.size());
    context.descendants = e.descendants;
    NOTEHANDLE note = 0;
    // A category entry is evaluated with note handle 0. When a document's note cannot be opened
    // any more, its entry keeps the values of the first pass.
    if (!context.category && NoteOpen(c->db, e.note_id, OPEN_DEFAULT, &note) != NOERROR) continue;
    for (size_t k = 0; k < columns.size(); ++k) {
      if (!columns[k] || !columns[k]->ready()) continue;
      // A category entry at level 1 keeps the column of the second category key, because that
      // value is what the documents below it were grouped by.
      if (context.category && e.level < category_columns.size() && category_columns[e.level] == k)
        continue;
      // Only the shown value changes. The order and the first key still come from the pass without
      // a place, and nothing is sorted again.
      e.values[k] = columns[k]->Evaluate(note);
    }
    if (note) NoteClose(note);
  }
}

}  // namespace

// Searches the whole stack and not just its top, so a detour is noticed too: view A looking up B,
// whose formula looks up A again.
bool IsBeingBuilt(DBHANDLE db, NOTEID view_note_id) {
  if (g_building.empty()) return false;
  const std::string file = FileOf(db);
  for (const auto& [building_file, view] : g_building)
    if (view == view_note_id && building_file == file) return true;
  return false;
}

const ViewEvalContext* CurrentContext() { return g_context; }
// Keeps the pointer and not a copy, so whoever sets a context must put the earlier one back before
// its own goes away.
void SetContext(const ViewEvalContext* context) { g_context = context; }

// Old entries are dropped before reading starts, so a failure while reading leaves the collection
// without entries.
[[nodiscard]] STATUS BuildEntries(Collection* c) {
  store::Database* db = store::GetDatabase(c->db);
  if (db == nullptr) return ERR_INVALID_HANDLE;
  c->entries.clear();
  c->roots.clear();
  c->documents = 0;
  std::vector<Doc> docs;
  STATUS status = ListCandidates(*db, c->design, &docs);
  // Parents must be known before the formulas run, as TakenResponses follows them.
  if (status == NOERROR) status = ReadParents(*db, &docs);
  if (status != NOERROR) return status;
  std::vector<bool> place;  // columns that ask for their entry's place
  if (SimpleDesign(c->design)) {
    status = ReadItemColumns(*db, c->design, &docs);
  } else {
    // Only formulas can look up views, so the view is marked as being built just while they run,
    // here and again around PlaceColumns.
    BuildingScope building(c->db, c->design.note_id);
    status = EvaluateNotes(c->db, c->design, &docs, &place);
  }
  if (status != NOERROR) return status;
  TreeBuilder(c->design, docs, c).Build();
  // place stays empty for a design without formulas, so that path never gets to PlaceColumns,
  // which expects one flag per column.
  if (std::find(place.begin(), place.end(), true) != place.end()) {
    BuildingScope building(c->db, c->design.note_id);
    PlaceColumns(c, place);
  }
  return NOERROR;
}

}  // namespace plat::view

namespace plat {
const ViewEvalContext* CurrentViewEvalContext() { return view::CurrentContext(); }
}  // namespace plat
