// The JSON operations of the database object: documents and views created
// and documents updated through the JSON import, and numbers counted over a
// JSON array.
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelDatabase.h"
#include "RAZAviZiredod.h"
#include "collection/database_package.h"
#include "json/json.h"
#include "session/session.h"

namespace {

enum : uint16_t { kSourceNone = 0, kSourceFile = 1, kSourceURL = 2, kSourceIn = 3, kSourceBody = 4 };
// Lies outside the unsigned kinds above, so SourceKind returns int. The methods test for it before
// they cast the kind to uint16_t, where -1 would turn into 65535.
constexpr int kInvalidSource = -1;
// Each limit counts the text without its terminator. The method's buffer is sized from the same
// constant plus one, so the limit and the buffer change together.
constexpr uint16_t kKeyMaxAdd = 63;
constexpr uint16_t kKeyMaxUpdate = 64;
constexpr uint16_t kViewTitleMax = 131;

// A missing or empty word means a file. A word that matches nothing gives kInvalidSource, which
// callers keep apart from the valid kind kSourceNone.
int SourceKind(const char* word) {
  if (!word || !*word) return kSourceFile;
  if (CompareAsciiNoCase(word, "URL") == 0) return kSourceURL;
  if (CompareAsciiNoCase(word, "FILE") == 0) return kSourceFile;
  if (CompareAsciiNoCase(word, "BodyContext") == 0) return kSourceBody;
  if (StartsWithNoCase(word, nullptr, "IN")) return kSourceIn;
  if (CompareAsciiNoCase(word, "NONE") == 0) return kSourceNone;
  return kInvalidSource;
}

// URL and NONE are accepted words that import nothing. The methods below answer 0 for them, but
// only after PreparePackage has run with the properties.
bool Imports(int kind) { return kind == kSourceFile || kind == kSourceIn || kind == kSourceBody; }

// The "Key=" value in key (room for maximum + 1), or null without one.
const char* KeyOption(const char* properties, char* key, uint16_t maximum) {
  // The result points into the caller's buffer, so that buffer must live until the import call
  // that receives the key has returned.
  return properties && GetOptionValueN(properties, "Key=", key, maximum) ? key : nullptr;
}

// The number a counted value stands for: a number, a string read from its
// start, anything else 0.
double ValueNumber(const cJSON* value) {
  if (cJSON_IsNumber(value)) return value->valuedouble;
  if (cJSON_IsString(value) && value->valuestring && *value->valuestring) return strtod(value->valuestring, nullptr);
  // True, false, null, arrays and objects end here. They still count as a 0, which lowers the
  // average and can become the minimum or maximum.
  return 0.0;
}

// Of several members whose names differ only in case, the first in document order wins.
const cJSON* MemberNoCase(const cJSON* object, const char* name) {
  for (const cJSON* member = object->child; member; member = member->next)
    if (member->string && CompareAsciiNoCase(member->string, name) == 0) return member;
  return nullptr;
}

struct tally {
  uint32_t count = 0;
  double sum = 0, maximum = 0, minimum = 0;
  void Add(double number) {
    // The first number sets both extremes, so the initial zeros never take part: -5 and then -2
    // give a maximum of -2, not 0.
    if (count == 0 || number > maximum) maximum = number;
    if (count == 0 || number < minimum) minimum = number;
    sum += number;
    count += 1;
  }
};

// An element that is no object, or lacks the item, is left out of the count altogether. With item
// "n", the elements {"n":4}, {"n":"6"} and {"x":1} give count 2, sum 10 and average 5. With
// skip_invalid the string "6" is dropped too, although ValueNumber could read it, which leaves
// count 1 and sum 4.
void CountElement(const cJSON* element, const char* item, bool skip_invalid, tally* t) {
  const cJSON* value = element;
  if (item && *item) {
    if (!cJSON_IsObject(element)) return;
    value = MemberNoCase(element, item);
    if (!value) return;
  }
  if (skip_invalid && !cJSON_IsNumber(value)) return;
  t->Add(ValueNumber(value));
}

}  // namespace

uint32_t KavelDatabase::AddDocsWithJSON(const char* source_type, const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    const int kind = SourceKind(source_type);
    if (kind == kInvalidSource) return 0;
    // Status is cleared only once the word is accepted, so a refused word leaves the earlier
    // Status in place.
    Status = 0;
    if (!Handle) return 0;
    PreparePackage(Session, properties);
    if (!Imports(kind)) return 0;
    char key[kKeyMaxAdd + 1];
    uint32_t count = 0;
    // The count answers how many were added; a failure is kept in Status.
    Status = AddDocsFromJSON(Session, Handle, static_cast<uint16_t>(kind), source,
                             KeyOption(properties, key, kKeyMaxAdd), properties, &count, nullptr);
    return count;
  }, 0);
}

int KavelDatabase::AddViewWithJSON(const char* view_name, const char* source_type, const char* source,
                                   const char* properties) {
  return Guarded(this, [&]() -> int {
    const int kind = SourceKind(source_type);
    if (kind == kInvalidSource || !source || !*source) return 0;
    Status = 0;
    if (!Handle) return 0;
    PreparePackage(Session, properties);
    if (!Imports(kind)) return 0;
    // The tree belongs to this method. A return added between here and cJSON_Delete would have to
    // free it as well.
    cJSON* tree = cJSON_Parse(source);
    if (!tree) return 0;
    char name[kViewTitleMax + 1] = {};
    // A "ViewTitle=" property takes precedence over view_name. The fallback is cut at 131 bytes,
    // and a null view_name gives an empty title.
    if (!properties || !GetOptionValueN(properties, "ViewTitle=", name, kViewTitleMax))
      snprintf(name, sizeof name, "%s", view_name ? view_name : "");
    Status = AddViewFromJSON(Session, Handle, name, tree, properties);
    cJSON_Delete(tree);
    return Status == 0 ? 1 : 0;
  }, 0);
}

uint16_t KavelDatabase::UpdateWithJSON(const char* source_type, const char* source, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    const int kind = SourceKind(source_type);
    if (kind == kInvalidSource) return kStatusBadArgument;
    Status = 0;
    // Unlike the two Add methods, this one opens the database itself when none is open. Handle is
    // set only on success and then stays with the object, whose destructor closes it. The outcome
    // of the opening and of the update is returned to the caller, while Status stays 0.
    if (!Handle) {
      plat::DBHANDLE db = 0;
      const plat::STATUS status = OpenDatabaseByName(Session, Server, Path, &db);
      if (status != 0) return static_cast<uint16_t>(status);
      Handle = db;
    }
    PreparePackage(Session, properties);
    if (!Imports(kind)) return 0;
    char key[kKeyMaxUpdate + 1];
    return UpdateDocsFromJSON(Session, Handle, static_cast<uint16_t>(kind), source,
                              KeyOption(properties, key, kKeyMaxUpdate), properties, nullptr);
  });
}

uint32_t KavelDatabase::CalculateFromJSON(const char* source_type, const char* source, const char* item,
                                          double* sum, double* average, double* maximum, double* minimum,
                                          const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    if (source_type && SourceKind(source_type) == kInvalidSource) return kStatusBadArgument;
    // The results are zeroed before parsing, so unreadable JSON or an empty count leaves zeros
    // rather than the caller's old values. Each pointer may be null.
    for (double* out : {sum, average, maximum, minimum})
      if (out) *out = 0;
    cJSON* tree = source ? cJSON_Parse(source) : nullptr;
    if (!tree) return 0;
    char scratch[kOptionValueMax + 1];
    const bool skip_invalid = GetOptionYesNo(properties, "SkipInvalid=", scratch, 0) != 0;
    tally t;
    // Only the first element decides whether the array is walked; CountElement judges the later
    // ones singly. An empty array has no child, fails this test and counts nothing.
    if (cJSON_IsArray(tree) && cJSON_IsObject(tree->child)) {
      for (const cJSON* element = tree->child; element; element = element->next)
        CountElement(element, item, skip_invalid, &t);
    } else if (cJSON_IsObject(tree)) {
      CountElement(tree, item, skip_invalid, &t);
    }
    // The tally holds plain numbers and nothing that points into the tree, so the tree can go
    // before the results are written.
    cJSON_Delete(tree);
    if (sum) *sum = t.sum;
    // Without a counted value the division is skipped, and average, maximum and minimum keep the
    // zeros set above.
    if (average && t.count) *average = t.sum / t.count;
    if (t.count) {
      if (maximum) *maximum = t.maximum;
      if (minimum) *minimum = t.minimum;
    }
    return t.count;
  }, 0);
}
