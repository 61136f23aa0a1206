// The entity dictionary (797 hash chains) and the look-ups between
// characters and entity names.
#include "html/parser/entities.h"

#include <cstdio>
#include <cstring>

#include "html/parser/char_classes.h"
#include "html/parser/memory.h"
#include "html/parser/name_hash.h"
#include "html/parser/strings.h"
#include "platform/charset.h"

namespace {

// Names are turned into codes through hash chains, while characters and codes are turned into
// names by scanning the static list from its start. The chains belong to the thread, so
// InitEntityTable has to run on each thread before LookupEntity or a named reference finds the
// standard names there. The scans and the symbol-font look-up do not use the chains and work
// without it.
thread_local html_entity_node* g_buckets[kEntityBuckets];

constexpr uint8_t kLatinGroup = 0x01;

bool IsHexDigit(int c) {
  return IsDigitChar(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t HexValue(int c) {
  if (IsDigitChar(c)) return uint32_t(c - '0');
  // Valid only for characters IsHexDigit accepts: 'F' is lowered to 'f' and gives 5 + 10 = 15.
  return uint32_t(LowerAsciiLetter(c) - 'a' + 10);
}

// Past the last code point: a numeric reference that names no character.
constexpr uint32_t kBeyondCodePoints = 0x110000;

// Digits of a numeric reference; a value past the last code point stays
// there, however many digits follow (it does not wrap into a character).
uint32_t NumericValue(const char* digits, bool hexadecimal) {
  uint32_t value = 0;
  for (const char* p = digits; *p; ++p) {
    const int c = static_cast<unsigned char>(*p);
    // The first character that is no digit ends the number: "65x" gives 65, and no digits at all
    // give 0.
    if (hexadecimal ? !IsHexDigit(c) : !IsDigitChar(c)) break;
    value = hexadecimal ? value * 16 + HexValue(c) : value * 10 + uint32_t(c - '0');
    // Clamping in every round keeps the next step in range: 0x110000 * 16 + 15 is 17825807, far
    // below the 32-bit limit.
    if (value > kBeyondCodePoints) value = kBeyondCodePoints;
  }
  return value;
}

// The list is shared by every thread and never written: the length is
// measured for the character set asked about.
uint16_t HostLength(plat::NlsInfo* info, const html_entity& row) {
  return plat::NlsCharBytes(info, row.host_text, row.host_size);
}

const char* Matched(const html_entity& row, char* out) {
  // Twelve bytes hold the longest result: "#", ten digits and the terminator.
  if (out && row.code) std::snprintf(out, 12, "#%u", row.code);
  return row.name;
}

}  // namespace

void InitEntityTable() {
  // Emptying first makes a repeated call rebuild the table rather than build on old entries.
  FreeEntityTable();
  for (const html_entity* row = g_entity_list; row->name; ++row) RegisterEntity(row->name, row->code);
  // Registered second, so a name in both lists would end with this list's code.
  for (const html_entity_name* row = g_more_entity_names; row->name; ++row) RegisterEntity(row->name, row->code);
}

void FreeEntityTable() {
  for (html_entity_node*& head : g_buckets) {
    while (html_entity_node* entry = head) {
      // The head moves on before the entry is freed; the bucket ends null and can be filled again.
      head = entry->next;
      HtmlFree(entry);
    }
  }
}

uint32_t EntityHash(const char* name) { return DictionaryHash(name, kEntityBuckets); }

html_entity_node* LookupEntity(const char* name) {
  if (!name) return nullptr;
  for (html_entity_node* entry = g_buckets[EntityHash(name)]; entry; entry = entry->next) {
    if (HtmlStrCmp(entry->name, name) == 0) return entry;
  }
  return nullptr;
}

html_entity_node* RegisterEntity(const char* name, uint32_t code) {
  html_entity_node* entry = LookupEntity(name);
  if (!entry) {
    entry = static_cast<html_entity_node*>(HtmlAlloc(sizeof(html_entity_node)));
    html_entity_node*& head = g_buckets[EntityHash(name)];
    // The pointer is kept, not the text, so a name must outlive its entry. The static lists meet
    // this.
    entry->name = name;
    entry->next = head;
    head = entry;
  }
  // Also reached for a known name, which gets the new code without a second entry.
  entry->code = code;
  return entry;
}

uint32_t EntityCodeFromText(const char* text) {
  if (!text || text[0] != '&') return 0;
  if (text[1] == '#') {
    // "&#x41" is read from its fourth character: 4 * 16 + 1 = 65, the same code as "&#65".
    if (text[2] == 'x') return NumericValue(text + 3, true);
    return NumericValue(text + 2, false);
  }
  const html_entity_node* entry = LookupEntity(text + 1);
  return entry ? entry->code : 0;
}

const char* EntityNameFromCode(uint32_t code) {
  // Names known only from g_more_entity_names are not searched, so they are never returned.
  for (const html_entity* row = g_entity_list; row->name; ++row) {
    if (row->code == code) return row->name;
  }
  return nullptr;
}

const char* EntityNameFromChar(plat::NlsInfo* info, const char* bytes, uint32_t length, char* out) {
  if (out) out[0] = '\0';
  if (!bytes || length == 0) return nullptr;
  if (!info) info = plat::NlsProcessInfo();
  for (const html_entity* row = g_entity_list; row->name; ++row) {
    if (!row->host_text) continue;
    // The lengths are compared first, so memcmp runs only on texts of equal length.
    if (HostLength(info, *row) == length && std::memcmp(row->host_text, bytes, length) == 0)
      return Matched(*row, out);
  }
  // A lone byte gets a second try as the second byte of a Latin-group text: 0xE9 matches a row
  // holding 0x01 0xE9. Exact matches have already won.
  if (length != 1) return nullptr;
  for (const html_entity* row = g_entity_list; row->name; ++row) {
    if (row->host_text && row->host_size == 2 && uint8_t(row->host_text[0]) == kLatinGroup &&
        row->host_text[1] == bytes[0])
      return Matched(*row, out);
  }
  return nullptr;
}

const char* EntityNameFromCodePageChar(uint8_t byte, int32_t kind, int prefer_name) {
  const symbol_char_row* row = SymbolFontTable(kind);
  if (!row) return nullptr;
  for (; row->byte; ++row) {
    // Stopping here relies on rows sorted by ascending byte; a row out of order would not be
    // found.
    if (row->byte > byte) break;
    // A row without a name falls back to its reference even when a name is preferred.
    if (row->byte == byte) return prefer_name && row->name ? row->name : row->reference;
  }
  return prefer_name && byte == ' ' ? "nbsp" : nullptr;
}

const html_entity_node* EntityBucketHead(uint32_t bucket) {
  return bucket < kEntityBuckets ? g_buckets[bucket] : nullptr;
}
