// The per-parse reset, the reconciliation of dependent options and the
// option dictionary (137 hash chains over the option names).
#include "html/parser/options.h"

#include "html/parser/memory.h"
#include "html/parser/name_hash.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"

namespace {

// Holds the option dictionary, a chained hash table from option names to table rows, and adjusts
// the option variables around a parse. InitParserOptions must run before LookupOption can find a
// name, and FreeParserOptions empties the table so that a later InitParserOptions builds it again.
// ResetPerParseOptions comes before a set-up writes its options, ReconcileParserOptions after it.
// The table is per thread.
struct OptionEntry {
  OptionEntry* next;
  const html_option* row;
};

thread_local OptionEntry* g_buckets[kOptionBuckets];
thread_local bool g_built = false;

void FreeOptionText(char*& text) {
  HtmlFree(text);
  text = nullptr;
}

}  // namespace

void ResetPerParseOptions() {
  parser_options& o = g_parser_options;
  o.no_markup = 0;
  o.write_back = 0;
  o.clean = 0;
  o.uppercase_tags = 0;
  o.hide_endtags = 0;
  o.output_xml = 0;
  o.input_xml = 0;
  FreeOptionText(o.error_file);
}

void ReconcileParserOptions() {
  parser_options& o = g_parser_options;
  // Order matters: the XHTML and XML input steps may turn output_xml on, and the last step tests
  // the result. With input_xml alone set, output_xml becomes 1, then quote_ampersand 1 and
  // hide_endtags 0.
  if (o.enclose_block_text) o.enclose_text = 1;
  if (o.smart_indent) o.indent = 1;
  // A width of 0 means no wrapping, expressed as the largest int32_t.
  if (o.wrap == 0) o.wrap = kNoWrap;
  if (o.word_2000) DeclareInlineTag("o:p");
  if (o.output_xhtml) {
    o.output_xml = 1;
    o.uppercase_tags = 0;
    o.uppercase_attributes = 0;
  }
  if (o.input_xml) {
    o.output_xml = 1;
    o.assume_xml_procins = 1;
  }
  if (o.output_xml) {
    o.quote_ampersand = 1;
    o.hide_endtags = 0;
  }
}

void InitParserOptions() {
  if (!g_built) {
    for (uint32_t i = 0; i < kOptionRowCount; ++i) RegisterOption(&kOptionRows[i]);
    g_built = true;
  }
  ResetOptionReader();
}

void FreeParserOptions() {
  // The reference makes each bucket end up null, not pointing at a freed entry. The rows belong to
  // the option table and are not freed.
  for (OptionEntry*& head : g_buckets) {
    while (OptionEntry* entry = head) {
      head = entry->next;
      HtmlFree(entry);
    }
  }
  g_built = false;
  parser_options& o = g_parser_options;
  FreeOptionText(o.slide_style);
  FreeOptionText(o.doctype_text);
  FreeOptionText(o.error_file);
}

uint32_t OptionHash(const char* name) { return DictionaryHash(name, kOptionBuckets, true); }

const html_option* LookupOption(const char* name) {
  if (!name) return nullptr;
  for (OptionEntry* entry = g_buckets[OptionHash(name)]; entry; entry = entry->next) {
    if (HtmlStrCmp(entry->row->name, name) == 0) return entry->row;
  }
  return nullptr;
}

void RegisterOption(const html_option* row) {
  for (OptionEntry* entry = g_buckets[OptionHash(row->name)]; entry; entry = entry->next) {
    if (HtmlStrCmp(entry->row->name, row->name) == 0) {
      // A repeated name replaces the row in place, so a name has one entry at most.
      entry->row = row;
      return;
    }
  }
  auto* entry = static_cast<OptionEntry*>(HtmlAlloc(sizeof(OptionEntry)));
  OptionEntry*& head = g_buckets[OptionHash(row->name)];
  entry->row = row;
  entry->next = head;
  head = entry;
}

// Null for a bucket out of range and for an index past the chain's end.
const html_option* OptionBucketHead(uint32_t bucket, uint32_t index) {
  if (bucket >= kOptionBuckets) return nullptr;
  OptionEntry* entry = g_buckets[bucket];
  for (uint32_t i = 0; entry && i < index; ++i) entry = entry->next;
  return entry ? entry->row : nullptr;
}
