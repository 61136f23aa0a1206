// The attribute dictionary: 398 hash chains over the attribute names, and
// an index of the same entries that look-ups read.
#include "html/parser/attributes.h"

#include <cstring>
#include <initializer_list>

#include "html/parser/memory.h"
#include "html/parser/name_hash.h"
#include "html/parser/name_index.h"
#include "html/parser/node.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"

// Keeps one dictionary of attribute definitions per thread. The hash chains own the entries and
// are walked to free them, while the index holds the same pointers and answers look-ups by name.
// InitAttributeTable has to run on a thread before its look-ups find the static attributes; it
// also fills g_attrs, whose pointers let other code recognise a definition by comparing addresses.
// FreeAttributeTable ends the life of the entries, so a definition pointer kept in an attribute
// record must not be used after it.
thread_local cached_attributes g_attrs{};

namespace {

thread_local html_attribute_def* g_buckets[kAttributeBuckets];
thread_local NameIndex<html_attribute_def> g_index;  // the same entries, for look-ups

// Does not look for an existing entry; both callers do that first. Without copy_name the entry
// keeps the caller's pointer, which must then outlive the table.
html_attribute_def* NewAttributeEntry(const char* name, bool copy_name) {
  auto* entry = static_cast<html_attribute_def*>(HtmlAlloc(sizeof(html_attribute_def)));
  std::memset(entry, 0, sizeof *entry);
  entry->name = name;
  if (copy_name) {
    entry->name = HtmlStrDup(name);
    entry->owns_name = 1;
  }
  html_attribute_def*& head = g_buckets[AttributeHash(name)];
  entry->next = head;
  head = entry;
  g_index.Insert(entry);
  return entry;
}

// Needs the static rows registered first: a name not yet in the table would leave a null slot.
void FillCachedAttributes() {
  for (uint32_t i = 0; i < kCachedAttributeSlotCount; ++i)
    g_attrs.*kCachedAttributeSlots[i].slot = LookupAttribute(kCachedAttributeSlots[i].name);
}

bool HasChecker(const char* name, AttributeChecker checker) {
  const html_attribute_def* entry = LookupAttribute(name);
  return entry && entry->checker == checker;
}

}  // namespace

void InitAttributeTable() {
  // Lets the table be set up again without leaking or doubling entries; marks and names added
  // since the last set-up are lost.
  FreeAttributeTable();
  for (uint32_t i = 0; i < kStaticAttributeRowCount; ++i) {
    const static_attribute_row& row = kStaticAttributeRows[i];
    RegisterAttribute(row.name, row.versions, row.checker);
  }
  FillCachedAttributes();
  // Must follow the registration, because RegisterAttribute sets no_wrap back to 0.
  for (const char* name : {"alt", "value", "content"}) SetAttributeNoWrap(LookupAttribute(name));
}

void FreeAttributeTable() {
  // The index is emptied first because it points to the entries freed below.
  g_index.Clear();
  for (html_attribute_def*& head : g_buckets) {
    while (html_attribute_def* entry = head) {
      head = entry->next;
      // Only names copied by MarkAttribute belong to the entry; static names are left alone.
      if (entry->owns_name) HtmlFree(const_cast<char*>(entry->name));
      HtmlFree(entry);
    }
  }
  g_attrs = cached_attributes{};
}

uint32_t AttributeHash(const char* name) { return DictionaryHash(name, kAttributeBuckets); }

html_attribute_def* LookupAttribute(const char* name) {
  return name ? g_index.Find(name) : nullptr;
}

// A known name is updated in place, so pointers to its entry stay valid, but its no_wrap and mark
// are cleared.
html_attribute_def* RegisterAttribute(const char* name, uint32_t versions, AttributeChecker checker) {
  html_attribute_def* entry = LookupAttribute(name);
  if (!entry) entry = NewAttributeEntry(name, false);
  entry->versions = versions;
  entry->checker = checker;
  entry->no_wrap = 0;
  entry->mark = 0;
  return entry;
}

const html_attribute_def* GetAttributeDefinition(const html_attribute* attribute) {
  return attribute && attribute->name ? LookupAttribute(attribute->name) : nullptr;
}

html_attribute* GetNodeAttribute(const html_node* node, const char* name) {
  if (!node || !name) return nullptr;
  for (html_attribute* record = node->attributes; record; record = record->next) {
    if (record->name && HtmlStrCmp(record->name, name) == 0) return record;
  }
  return nullptr;
}

bool HasNamedAttribute(const html_node* node) {
  for (const html_attribute* record = node->attributes; record; record = record->next)
    if (record->name) return true;
  return false;
}

// Appends without looking for the same name. GetNodeAttribute returns the first match, so an
// earlier namesake would still be the one found. The definition stays null for an unknown name.
html_attribute* AddNodeAttribute(html_node* node, const char* name, const char* value) {
  html_attribute* record = NewAttributeRecord();
  record->name = HtmlStrDup(name);
  record->value = HtmlStrDup(value);
  record->quote = '"';
  record->definition = LookupAttribute(name);
  html_attribute** tail = &node->attributes;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  return record;
}

int IsBoolAttribute(const html_attribute* attribute) {
  const html_attribute_def* entry = attribute ? attribute->definition : nullptr;
  return entry && entry->checker == CheckBoolAttribute;
}

int IsScriptAttribute(const char* name) { return HasChecker(name, CheckScriptAttribute); }

int IsUrlAttribute(const char* name) { return HasChecker(name, CheckUrlAttribute); }

void SetAttributeNoWrap(html_attribute_def* entry) {
  if (entry) entry->no_wrap = 1;
}

void MarkAttribute(const char* name) {
  if (!name) return;
  html_attribute_def* entry = LookupAttribute(name);
  if (!entry) {
    // The name is copied because the caller's string may not last as long as the table. The new
    // entry has no checker; a known attribute keeps its versions and gets only the mark.
    entry = NewAttributeEntry(name, true);
    entry->versions = kVersionProprietary;
  }
  entry->mark = 1;
}

int IsMarkedAttribute(const char* name) {
  const html_attribute_def* entry = LookupAttribute(name);
  return entry && entry->mark;
}

const html_attribute_def* AttributeBucketHead(uint32_t bucket) {
  return bucket < kAttributeBuckets ? g_buckets[bucket] : nullptr;
}
