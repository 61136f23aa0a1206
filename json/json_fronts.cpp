// The fronts of the JSON imports shared by the session and the database
// object: the source type word, the package step, the key, and the counting
// of values.
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "collection/collection.h"
#include "json/json.h"
#include "json/json_nodes.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

// Gives the JSON imports of a database their shared entry points, and works out totals over JSON
// values. The import fronts run the package step first and test the source kind after it, so a
// kind that imports nothing has still had its package step. Past that test the document fronts
// take the key from the options and hand the source on unparsed, while the view front parses it
// and lends out the tree. Counting needs neither session nor database: it parses the text and
// gathers its results in a local tally.
constexpr uint16_t kKeyMaxAdd = 63;
constexpr uint16_t kKeyMaxUpdate = 64;

bool Imports(int kind) { return kind == kJSONSourceFile || kind == kJSONSourceInline || kind == kJSONSourceBody; }

// The "Key=" value in key (room for maximum + 1), or null without one.
const char* KeyOption(const char* properties, char* key, uint16_t maximum) {
  // The result points into the caller's buffer, so it lasts only as long as that array does.
  return properties && GetOptionValueN(properties, "Key=", key, maximum) ? key : nullptr;
}

// The status of a source that imports nothing: none for "NONE" (only the
// package was asked for), 1028 for "URL", which cannot be read.
uint16_t NothingImported(int kind) { return kind == kJSONSourceURL ? kStatusBadArgument : 0; }

// The number a counted value stands for: a number, the decimal number a
// string begins with, anything else 0.
double ValueNumber(const cJSON* value) {
  if (cJSON_IsNumber(value)) return value->valuedouble;
  if (cJSON_IsString(value) && value->valuestring) return LeadingDecimal(value->valuestring);
  return 0.0;
}

// The first value sets both extremes, so the zeros they start with never compete: -5 and then -2
// give maximum -2, minimum -5 and sum -7.
struct tally {
  uint32_t count = 0;
  double sum = 0, maximum = 0, minimum = 0;
  void Add(double number) {
    if (count == 0 || number > maximum) maximum = number;
    if (count == 0 || number < minimum) minimum = number;
    sum += number;
    count += 1;
  }
};

// With an item name, an element that is no object or lacks the member is left out of the count; a
// member that is present but not numeric still counts, as 0, unless skip_invalid is set.
void CountElement(const cJSON* element, const char* item, bool skip_invalid, tally* t) {
  const cJSON* value = element;
  if (item && *item) {
    if (!cJSON_IsObject(element)) return;
    value = JSONMember(element, item);
    if (!value) return;
  }
  // This tests the JSON type, so a string such as "4" is skipped too, though ValueNumber could
  // read it.
  if (skip_invalid && !cJSON_IsNumber(value)) return;
  t->Add(ValueNumber(value));
}

}  // namespace

int JSONSourceKind(const char* word) {
  if (!word || !*word) return kJSONSourceFile;
  if (CompareAsciiNoCase(word, "URL") == 0) return kJSONSourceURL;
  if (CompareAsciiNoCase(word, "FILE") == 0) return kJSONSourceFile;
  if (CompareAsciiNoCase(word, "BodyContext") == 0) return kJSONSourceBody;
  // The one prefix match among exact ones: "INLINE" and "input" are both taken, while "files" is
  // refused.
  if (StartsWithNoCase(word, nullptr, "IN")) return kJSONSourceInline;
  if (CompareAsciiNoCase(word, "NONE") == 0) return kJSONSourceNone;
  return kJSONSourceRefused;
}

uint16_t AddDocsWithJSONFront(RAZAviZiredod* session, uint32_t db, int source_kind, const char* source,
                              const char* properties, uint32_t* count) {
  if (count) *count = 0;
  PrepareSessionPackage(session, properties);
  if (!Imports(source_kind)) return NothingImported(source_kind);
  char key[kKeyMaxAdd + 1];
  // Imports has let only 1, 3 or 4 through, so narrowing the kind to 16 bits loses nothing.
  return AddDocsFromJSON(session, db, static_cast<uint16_t>(source_kind), source,
                         KeyOption(properties, key, kKeyMaxAdd), properties, count, nullptr);
}

uint16_t UpdateWithJSONFront(RAZAviZiredod* session, uint32_t db, int source_kind, const char* source,
                             const char* properties) {
  PrepareSessionPackage(session, properties);
  if (!Imports(source_kind)) return NothingImported(source_kind);
  char key[kKeyMaxUpdate + 1];
  return UpdateDocsFromJSON(session, db, static_cast<uint16_t>(source_kind), source,
                            KeyOption(properties, key, kKeyMaxUpdate), properties, nullptr);
}

uint16_t AddViewWithJSONFront(RAZAviZiredod* session, uint32_t db, const char* view_name, int source_kind,
                              const char* source, const char* properties) {
  PrepareSessionPackage(session, properties);
  if (!Imports(source_kind)) return kStatusBadArgument;  // no view is built from "URL" or "NONE"
  // The tree stays owned here and is deleted on return; AddViewFromJSON only borrows it.
  std::unique_ptr<cJSON, void (*)(cJSON*)> tree(ParseJSONValue(source), cJSON_Delete);
  if (!tree) return kStatusBadInput;
  return AddViewFromJSON(session, db, view_name, tree.get(), properties);
}

uint32_t CalculateWithJSON(const char* source_type, const char* source, const char* item, double* sum,
                           double* average, double* maximum, double* minimum, const char* properties) {
  if (source_type && JSONSourceKind(source_type) == kJSONSourceRefused) return kStatusBadArgument;
  // Cleared before parsing, so a text that does not parse or holds nothing to count leaves zeros.
  for (double* out : {sum, average, maximum, minimum})
    if (out) *out = 0;
  std::unique_ptr<cJSON, void (*)(cJSON*)> tree(ParseJSONValue(source), cJSON_Delete);
  if (!tree) return 0;
  char scratch[kOptionValueMax + 1];
  const bool skip_invalid = GetOptionYesNo(properties, "SkipInvalid=", scratch, 0) != 0;
  tally t;
  // The first element decides: an array that begins with anything but an object counts nothing.
  // For item "n", [{"n":3},{"n":"4"},{"x":1}] gives count 2, sum 7 and average 3.5.
  if (cJSON_IsArray(tree.get()) && cJSON_IsObject(tree->child)) {
    for (const cJSON* element = tree->child; element; element = element->next)
      CountElement(element, item, skip_invalid, &t);
  } else if (cJSON_IsObject(tree.get())) {
    CountElement(tree.get(), item, skip_invalid, &t);
  }
  if (sum) *sum = t.sum;
  // Without a counted value the average keeps its 0, which avoids dividing by zero.
  if (average && t.count) *average = t.sum / t.count;
  if (t.count) {
    if (maximum) *maximum = t.maximum;
    if (minimum) *minimum = t.minimum;
  }
  return t.count;
}
