// The tag dictionary: 397 hash chains over the element names, and an index
// of the same entries that look-ups read.
#include "html/parser/tags.h"

#include <cstring>

#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/name_hash.h"
#include "html/parser/name_index.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"
#include "html/parser/tree_builder.h"

// Holds one tag dictionary per thread, so each thread that looks up tags must run InitTagTable
// itself. The bucket chains own the entries, the index finds them by name, and the cached tags are
// plain pointers to them. Static rows and run-time declarations both pass through Register, which
// updates an entry in place or adds a new one. FreeTagTable ends the life of all entries, and of
// every tag pointer a node still holds.
thread_local cached_tags g_tags{};
thread_local const html_tag* g_xml_tag = nullptr;

namespace {

thread_local html_tag* g_buckets[kTagBuckets];
thread_local NameIndex<html_tag> g_index;  // the same entries, for look-ups

constexpr uint32_t kDeclaredVersions = kVersionProprietary;
constexpr uint32_t kDeclaredModel = kModelUserDeclared | kModelNoIndent;

html_tag* NewTagEntry(const char* name, bool copy_name) {
  auto* entry = static_cast<html_tag*>(HtmlAlloc(sizeof(html_tag)));
  // Register later combines bits into the model, so it has to start from zero.
  std::memset(entry, 0, sizeof *entry);
  entry->name = name;
  // Without a copy the entry keeps the caller's pointer, which must then outlive it; owns_name
  // tells FreeTagTable which names to free.
  if (copy_name) {
    entry->name = HtmlStrDup(name);
    entry->owns_name = 1;
  }
  html_tag*& head = g_buckets[TagHash(name)];
  entry->next = head;
  head = entry;
  g_index.Insert(entry);
  return entry;
}

html_tag* Register(const char* name, uint32_t versions, uint32_t model, TagBuildRoutine build,
                   ElementChecker checker, bool copy_name) {
  html_tag* entry = LookupTag(name);
  if (!entry) entry = NewTagEntry(name, copy_name);
  entry->versions = versions;
  entry->build = build;
  entry->checker = checker;
  // Bits accumulate while the other fields are replaced: an entry with model 0x8 declared inline
  // becomes 0x140018. The entry keeps its address, so cached pointers to it stay valid.
  entry->model |= model;
  return entry;
}

// Passes no checker, so declaring a known name also clears the one it had.
html_tag* Declare(const char* name, uint32_t model, TagBuildRoutine build) {
  if (!name || !*name) return nullptr;
  return Register(name, kDeclaredVersions, kDeclaredModel | model, build, nullptr, true);
}

void FillCachedTags() {
  for (uint32_t i = 0; i < kCachedTagSlotCount; ++i)
    g_tags.*kCachedTagSlots[i].slot = LookupTag(kCachedTagSlots[i].name);
}

// This entry is in neither the chains nor the index, so LookupTag cannot return it and
// FreeTagTable frees it separately.
void CreateXmlTag() {
  auto* entry = static_cast<html_tag*>(HtmlAlloc(sizeof(html_tag)));
  std::memset(entry, 0, sizeof *entry);
  entry->versions = kVersionHtml20 | kVersionHtml32 | kVersionHtml40 | kVersionFrameset;
  entry->model = kModelBlock;
  g_xml_tag = entry;
}

}  // namespace

uint32_t TagHash(const char* name) { return DictionaryHash(name, kTagBuckets); }

html_tag* LookupTag(const char* name) {
  return name ? g_index.Find(name) : nullptr;
}

html_tag* RegisterTag(const char* name, uint32_t versions, uint32_t model, TagBuildRoutine build,
                      ElementChecker checker) {
  return Register(name, versions, model, build, checker, false);
}

html_tag* DeclareInlineTag(const char* name) { return Declare(name, kModelInline, BuildBlockContent); }
html_tag* DeclareBlockTag(const char* name) { return Declare(name, kModelBlock, BuildBlockContent); }
html_tag* DeclareEmptyTag(const char* name) { return Declare(name, kModelEmpty, BuildBlockContent); }
html_tag* DeclarePreTag(const char* name) { return Declare(name, kModelBlock, BuildPreformattedContent); }

void InitTagTable() {
  // A repeated call starts afresh, and run-time declarations are lost.
  FreeTagTable();
  for (uint32_t i = 0; i < kStaticTagRowCount; ++i) {
    const static_tag_row& row = kStaticTagRows[i];
    RegisterTag(row.name, row.versions, row.model, row.build, row.checker);
  }
  // Needs all rows registered first; a name not found leaves its slot null.
  FillCachedTags();
  CreateXmlTag();
}

void FreeTagTable() {
  HtmlFree(const_cast<html_tag*>(g_xml_tag));
  g_xml_tag = nullptr;
  // Emptied before the entries it refers to are freed.
  g_index.Clear();
  for (html_tag*& head : g_buckets) {
    while (html_tag* entry = head) {
      head = entry->next;
      if (entry->owns_name) HtmlFree(const_cast<char*>(entry->name));
      HtmlFree(entry);
    }
  }
  g_tags = cached_tags{};
}

// With XML input the name is not looked at. When the answer is 0, the node's tag is left as it
// was.
int AssignNodeTag(html_node* node) {
  if (g_parser_options.input_xml) {
    node->tag = g_xml_tag;
    return 1;
  }
  if (!node->element) return 0;
  const html_tag* entry = LookupTag(node->element);
  if (!entry) return 0;
  node->tag = entry;
  return 1;
}

TagBuildRoutine GetTagBuildRoutine(const html_node* node) {
  if (!node || !node->element) return nullptr;
  const html_tag* entry = LookupTag(node->element);
  return entry ? entry->build : nullptr;
}

// Returns the lowest version bit still allowed: 0x1C gives 0x04. Proprietary bits lie above the
// loop's range, so they alone give 0.
uint32_t LikelyHtmlVersion(const html_lexer* lexer) {
  for (uint32_t bit = kVersionHtml20; bit <= kVersionFrameset; bit <<= 1) {
    if (lexer->versions & bit) return bit;
  }
  return 0;
}

int IsKnownTagName(const char* name) {
  if (!name) return 0;
  // Scans the static rows instead of the index, so run-time declarations do not count.
  for (uint32_t i = 0; i < kVersionTagRowCount; ++i) {
    if (std::strcmp(kStaticTagRows[i].name, name) == 0) return 1;
  }
  return 0;
}

const html_tag* TagBucketHead(uint32_t bucket) {
  return bucket < kTagBuckets ? g_buckets[bucket] : nullptr;
}
