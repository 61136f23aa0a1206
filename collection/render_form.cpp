// The form a collection's documents render with, found once per database
// and form name and kept open, and the count of the documents whose
// rendering this library improves.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection_node.h"
#include "collection/page_colour.h"
#include "collection/render_stats.h"
#include "render/render.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

namespace {

// Finds, opens and caches the form a document is rendered with, and counts the collection's
// documents that gain from the rendering. RenderFormHandle keeps one list of entries per database
// slot: a hit is answered from its entry, while a miss is appended and then filled by FindAndOpen,
// by UNID or by name. The counting methods use the same slots' database handles but not the cache;
// the one taking properties prepares a filter and calls the other, which opens each document and
// closes it again.
inline constexpr const char* kWhite = "#ffffff";
inline constexpr uint32_t kOpenForStatistics = 0x2000000;

// Compares without regard to ASCII case, so "Memo" and "memo" share an entry.
form_cache_entry* FindCached(form_cache_entry* entry, const char* form_name) {
  for (; entry; entry = entry->next)
    if (CompareAsciiNoCase(entry->form_name, form_name) == 0) return entry;
  return nullptr;
}

form_cache_entry* AppendEntry(form_cache_entry** head, const char* form_name) {
  // The zeroed memory leaves note, note_id and next at 0, which is also how a form that was not
  // found looks.
  auto* entry = static_cast<form_cache_entry*>(calloc(1, sizeof(form_cache_entry)));
  if (!entry) return nullptr;
  entry->form_name = strdup(form_name);
  if (!entry->form_name) {
    free(entry);
    return nullptr;
  }
  // Follows the address of each link, not the entry, so an empty list needs no case of its own:
  // the new entry then becomes the head.
  form_cache_entry** tail = head;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return entry;
}

// The form's note ID into `background` when the open form has a background
// image; else `background` is left as it is.
void NameBackground(const form_cache_entry* entry, char* background) {
  // The numbers are the lengths of the item names without terminator, 13 and 11, and must change
  // along with the names.
  if (background && entry->note &&
      (plat::ItemIsPresent(entry->note, "$BackgroundR5", 13) || plat::ItemIsPresent(entry->note, "$Background", 11)))
    sprintf(background, "%ld", static_cast<long>(entry->note_id));
}

// Colour and background of a form just opened.
void DescribeForm(form_cache_entry* entry, char* background) {
  snprintf(entry->colour, sizeof entry->colour, "%s", kWhite);
  GetFormBackgroundColorText(entry->note, entry->colour);
  NameBackground(entry, background);
}

void OpenByID(plat::DBHANDLE db, form_cache_entry* entry, char* background) {
  if (plat::NoteOpen(db, entry->note_id, 0, &entry->note) != 0) {
    entry->note = 0;
    // The ID is cleared with the handle so that RenderFormHandle does not try to open the form
    // again for each later document.
    entry->note_id = 0;
    return;
  }
  DescribeForm(entry, background);
}

// The name to look for, into `name`: the form name with the suffix, or the
// pattern with each "*" made the form name; *by_unid for a pattern that is
// a UNID.
std::string LookupName(const char* form_name, const char* suffix, const char* pattern,
                       plat::UNIVERSALNOTEID* unid, bool* by_unid) {
  *by_unid = false;
  // Without a pattern, "Memo" with the suffix "Web" gives "MemoWeb". With a pattern the suffix
  // plays no part.
  if (!pattern || !*pattern) return std::string(form_name) + (suffix ? suffix : "");
  if (strchr(pattern, '*')) {
    std::string name;
    // Each star is replaced: for "Memo", "Web*" gives "WebMemo" and "*-*" gives "Memo-Memo".
    for (const char* c = pattern; *c; ++c) name += *c == '*' ? std::string(form_name) : std::string(1, *c);
    return name;
  }
  *by_unid = ParseUNIDText(unid, pattern, 0, 0, 0) != 0;
  return pattern;
}

void FindAndOpen(KavelCollection* c, plat::DBHANDLE db, form_cache_entry* entry, const char* form_name,
                 const char* suffix, char* background) {
  plat::UNIVERSALNOTEID unid{};
  bool by_unid = false;
  // The name is looked up whole: cut short, it could name another form.
  const std::string name = LookupName(form_name, suffix, c->RenderWithFormPattern, &unid, &by_unid);
  if (by_unid) {
    if (plat::NoteOpenByUNID(db, &unid, 0, &entry->note) != 0) {
      entry->note = 0;
      return;
    }
    // Opening by UNID does not tell the note ID, which NameBackground writes out for the caller.
    if (plat::NoteGetHeader(entry->note, plat::NOTE_ID, &entry->note_id) != 0) entry->note_id = 0;
    DescribeForm(entry, background);
    return;
  }
  plat::NOTEID id = 0;
  // The second search runs only when the first finds nothing, so a missing "MemoWeb" falls back to
  // "Memo". A pattern that is a UNID has no such fallback.
  if (FindFormNote(c->Session, db, name.c_str(), &id) || FindFormNote(c->Session, db, form_name, &id)) {
    entry->note_id = id;
    OpenByID(db, entry, background);
  }
}

void CopyColour(char* out, const form_cache_entry* entry) {
  // Copies the whole array, so out must have room for all of it, not just for the text.
  if (out) memcpy(out, entry->colour, sizeof entry->colour);
}

}  // namespace

unsigned int KavelCollection::RenderFormHandle(const char* form_name, const char* suffix, char* colour,
                                               char* background) {
  return Guarded(this, [&]() -> unsigned int {
    // Set ahead of the checks, so that the early returns below leave the caller with a colour.
    if (colour) snprintf(colour, 8, "%s", kWhite);
    if (CurrentSlot >= kCollectionDatabases || !DatabaseHandles[CurrentSlot]) return 0;
    const char* name = form_name ? form_name : "";
    // An empty form name is accepted only with a pattern, which can name the form by itself.
    if (!*name && (!RenderWithFormPattern || !*RenderWithFormPattern)) return 0;
    const plat::DBHANDLE db = DatabaseHandles[CurrentSlot];
    // The key is the plain form name; the suffix and the pattern count only when the entry is
    // first filled.
    form_cache_entry* entry = FindCached(FormCaches[CurrentSlot], name);
    // An entry with an ID but no handle is opened again. One with neither is a remembered miss and
    // is not searched for again.
    if (entry) {
      // Each document rendered with the cached form learns of its background.
      if (entry->note_id && !entry->note) OpenByID(db, entry, background);
      else NameBackground(entry, background);
    } else {
      form_cache_entry* cache = FormCaches[CurrentSlot];  // by value: the host's layout leaves the table unaligned
      entry = AppendEntry(&cache, name);
      // The head changes only when the list was empty, and a failed append leaves it as it was, so
      // it can be stored before the null check.
      FormCaches[CurrentSlot] = cache;
      if (!entry) return 0;
      FindAndOpen(this, db, entry, name, suffix, background);
    }
    CopyColour(colour, entry);
    // The cache keeps this note open and gives the same handle to later calls, so the caller must
    // not close it.
    return entry->note;
  }, 0);
}

// The counters, improved and read may each be null. They are added to, not set, so the caller
// gives them their starting values.
int KavelCollection::RenderingImproved(const char* filter, unsigned long* counters, int per_document,
                                       unsigned long* improved, unsigned long* read) {
  return Guarded(this, [&]() -> int {
    if (!FirstNode) return 0;
    for (kavel_collection* node = kavel_collection::GetNext(FirstNode, 1, 1); node;
         node = kavel_collection::GetNext(node, 0, 1)) {
      if (!GetAvailableDatabase(&node->key.replica_id, 1) || !DatabaseHandles[CurrentSlot]) continue;
      // Read anew for each node, after GetAvailableDatabase, since the documents may come from
      // different replicas.
      const plat::DBHANDLE db = DatabaseHandles[CurrentSlot];
      plat::NOTEID id = 0;
      plat::NOTEHANDLE note = 0;
      if (plat::NoteIDFromUNID(db, &node->key.note_unid, &id) != 0 ||
          plat::NoteOpen(db, id, kOpenForStatistics, &note) != 0)
        continue;
      int32_t stats[kRenderingCategories] = {};
      if (CountRenderingElements(note, filter, stats) != 0) {
        plat::NoteClose(note);
        continue;
      }
      if (read) *read += 1;
      bool any = false;
      for (int i = 0; i < kRenderingCategories; ++i) {
        if (!stats[i]) continue;
        any = true;
        // A document with 3 elements of one category adds 1 to its counter when per_document is
        // set, otherwise 3.
        if (counters) counters[i] += per_document ? 1 : static_cast<unsigned long>(stats[i]);
      }
      if (improved && any) *improved += 1;
      plat::NoteClose(note);
    }
    // The answer rests on the caller's improved total, so it is 0 when that pointer is null.
    return improved && *improved > 0 ? 1 : 0;
  }, 0);
}

unsigned long KavelCollection::RenderingImproved(const char* properties, unsigned long* counters[25]) {
  return Guarded(this, [&]() -> unsigned long {
    char filter[kRenderingCategories + 1];
    memset(filter, 'Y', kRenderingCategories);
    filter[kRenderingCategories] = '\0';
    char value[kOptionValueMax + 1];
    // "Filter=NNY" switches off the first two categories and leaves the others at 'Y'. The copy is
    // limited to the number of categories, so the terminator set above survives a longer value.
    if (GetOptionValue(properties, "Filter=", value) && *value)
      memcpy(filter, value, strnlen(value, kRenderingCategories));
    unsigned long working[kRenderingCategories];
    // Starts from the caller's totals, so that storing the sums back adds to them; a null counter
    // starts at 0 and is skipped at the end.
    for (int i = 0; i < kRenderingCategories; ++i) working[i] = counters && counters[i] ? *counters[i] : 0;
    unsigned long improved = 0, read = 0;
    // Nothing improved means no total has changed, so there is nothing to store back.
    if (!RenderingImproved(filter, working, 1, &improved, &read)) return improved;
    for (int i = 0; i < kRenderingCategories; ++i)
      if (counters && counters[i]) *counters[i] = working[i];
    return improved;
  }, 0);
}

void NotePageColourText(plat::NOTEHANDLE note, char* text) {
  std::strcpy(text, kWhite);
  if (plat::ItemIsPresent(note, "$Info", 5)) GetFormBackgroundColorText(note, text);
  else PaperColorToHTML(note, text);
}
