// The readers of the generation-option procedure.
#include "render/option_run.h"

#include <cstdlib>
#include <cstring>

#include "RAZAviZiredod.h"
#include "session/session.h"

// Looks up keys in the context's option pairs at the moment of each call and turns the values into
// text, flag bits, numbers or pool copies. Text, NonEmpty and PoolText share the buffer text_, so
// each of these calls may overwrite a value returned before. The flag and yes/no readers work in
// small_ instead and leave that value alone. A failed pool allocation is remembered in `failed`,
// which the steps test between calls.
option_run::option_run(render_info* context, RAZAviZiredod* s, int file, const char* name)
    : c(context), session(s), to_file(file != 0), file_name(name), small_{} {}

option_run::~option_run() { Free(default_url); }

bool option_run::Has(const char* key) const {
  const option_pairs_info& p = c->OptionPairs;
  return HasPairName(p.names, p.lengths, p.count, key) != 0;
}

const char* option_run::Text(const char* key) {
  const option_pairs_info& p = c->OptionPairs;
  if (!GetPairValue(p.names, p.lengths, p.count, key, text_)) return nullptr;
  return text_;
}

bool option_run::NonEmpty(const char* key) {
  const char* value = Text(key);
  return value && *value;
}

void option_run::Switch(const char* key, uint32_t& word, uint32_t mask) {
  const option_pairs_info& p = c->OptionPairs;
  word = GetPairFlag(p.names, p.lengths, p.count, key, small_, mask, word);
}

int option_run::YesNo(const char* key, int default_value) {
  const option_pairs_info& p = c->OptionPairs;
  return GetPairYesNo(p.names, p.lengths, p.count, key, small_, default_value);
}

void option_run::WordTest(const char* key, uint32_t& word, uint32_t mask, const char* yes,
                          const char* no) {
  const option_pairs_info& p = c->OptionPairs;
  word = GetPairFlagWords(p.names, p.lengths, p.count, key, small_, mask, word, yes, no);
}

char* option_run::Copy(const char* text) {
  char* copy = KavelAllocateString(session, __LINE__, __FILE__, text ? text : "", 0);
  if (!copy) failed = true;
  return copy;
}

char* option_run::PoolText(const char* key) {
  const char* value = Text(key);
  return value && *value ? Copy(value) : nullptr;
}

void option_run::Free(char*& field) {
  TARNO_FREE(session, field);
  field = nullptr;
}

long WholeNumber(const char* text) {
  if (!text) return 0;
  // Reading stops at the first character that is no digit: "12pt" gives 12. A negative result
  // turns into a very large number where callers cast it to unsigned.
  return std::strtol(text, nullptr, 10);
}

bool ContainsNoCase(const char* text, const char* word) {
  return text && word && FindNoCase(text, word) != nullptr;
}

bool EqualsNoCase(const char* text, const char* word) {
  return text && word && CompareAsciiNoCase(text, word) == 0;
}


void CopyCut(char* field, size_t size, const char* text) {
  if (!field || size == 0) return;
  // One byte is kept for the NUL: "abcdef" in a field of 4 bytes becomes "abc". A null text
  // empties the field.
  const size_t n = text ? strnlen(text, size - 1) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}
