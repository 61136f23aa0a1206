// Walking and reading parsed JSON for the imports.
#include "json/json_nodes.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "platform/charset.h"
#include "session/session.h"

namespace {

// Finds nodes in parsed JSON by name or path, and turns numbers, texts and names into the forms
// the imports store. The look-ups return pointers into the caller's tree, valid only until that
// tree is deleted. Nothing is kept between calls.
constexpr size_t kPathMax = kOptionValueMax;

bool IsPathSeparator(char c) { return c == '.' || c == '/' || c == '\\'; }

const cJSON* FirstObjectOf(const cJSON* node) {
  return cJSON_IsArray(node) && cJSON_IsObject(node->child) ? node->child : node;
}

}  // namespace

cJSON* ParseJSONValue(const char* text, const char** error_at) {
  const char* end = nullptr;
  // The last argument makes cJSON refuse text after the value, so "{} x" fails as a whole.
  cJSON* tree = text ? cJSON_ParseWithOpts(text, &end, 1) : nullptr;
  if (!tree && error_at) *error_at = end ? end : text;
  return tree;
}

// Among members of equal name the first in document order wins. Array elements carry no name, so a
// plain array yields null.
const cJSON* JSONMember(const cJSON* object, const char* name) {
  if (!object || !name || !(cJSON_IsObject(object) || cJSON_IsArray(object))) return nullptr;
  for (const cJSON* member = object->child; member; member = member->next)
    if (member->string && CompareAsciiNoCase(member->string, name) == 0) return member;
  return nullptr;
}

const cJSON* JSONPathNode(const cJSON* root, const char* path, json_path_arrays arrays) {
  const cJSON* node = root;
  if (!path || !*path) return node;
  std::string name;
  // The loop also handles the terminator, as that is what ends the last name. Empty names from
  // doubled separators are skipped. For {"rows":[{"id":7}]}, "rows.id" reaches 7 with
  // kIntoFirstObject but stops at the array with kKeep; "rows" alone gives the array either way.
  for (const char* p = path;; ++p) {
    if (*p && !IsPathSeparator(*p)) {
      name.push_back(*p);
      continue;
    }
    if (!name.empty()) {
      if (arrays == json_path_arrays::kIntoFirstObject) node = FirstObjectOf(node);
      if (const cJSON* member = JSONMember(node, name.c_str())) node = member;
      name.clear();
    }
    if (!*p) break;
  }
  return node;
}

const cJSON* JSONChildOfNode(const cJSON* root, const char* properties, json_path_arrays arrays) {
  std::string path(kPathMax + 1, '\0');
  if (!properties || !GetOptionValueN(properties, "ChildOf=", path.data(), kPathMax)) return root;
  return JSONPathNode(root, path.c_str(), arrays);
}

char* JSONNumberText(double value, char* text, size_t size) {
  // The range is tested before the cast, because converting a double that long cannot hold is
  // undefined. 42.0 gives "42", 2.5 gives "2.5" and 1e19 gives "1e+19".
  const bool whole = std::isfinite(value) && value >= -9.2e18 && value <= 9.2e18 &&
                     static_cast<double>(static_cast<long>(value)) == value;
  if (whole)
    snprintf(text, size, "%ld", static_cast<long>(value));
  else
    snprintf(text, size, "%g", value);
  return text;
}

std::string JSONTextToLMBCS(const char* text, size_t maximum) {
  if (!text || !*text) return std::string();
  // Translated whole, whatever its length: a caller that stores it measures
  // it and refuses a text too long for its item, rather than storing a cut.
  return CutToWholeCharacters(plat::Utf8ToLmbcs(text), maximum);
}

std::string CutToWholeCharacters(std::string lmbcs, size_t maximum) {
  if (lmbcs.size() > maximum) lmbcs.resize(plat::WholeCharacterLength(plat::CS_LMBCS, lmbcs, maximum));
  return lmbcs;
}

std::string LabelFromName(const char* name, const label_rules& rules) {
  std::string label;
  if (!name) return label;
  const size_t length = strlen(name);
  auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  bool after_lower = false;
  // Both the bytes read and the bytes written are bounded, since added blanks can make the label
  // longer than the name.
  for (size_t i = 0; i < length && i < rules.read_max && label.size() < rules.read_max;) {
    const size_t bytes = plat::NlsCharBytes(plat::NlsProcessInfo(), name + i, uint32_t(length - i));
    if (bytes > 1) {
      // A character of several bytes is read and written whole, or not at all.
      if (i + bytes > rules.read_max || label.size() + bytes > rules.read_max) break;
      label.append(name + i, bytes);
      i += bytes;
      after_lower = false;
      continue;
    }
    const char c = name[i];
    const bool first = i++ == 0;
    // Saved before after_lower is overwritten, as the blank rule below asks about the previous
    // character.
    const bool lower_before = after_lower;
    after_lower = is_lower(c);
    // "email" becomes "Email", but "eMail" keeps its small e and ends as "e Mail". For a
    // one-letter name, name[1] is the terminator.
    if (first && rules.raise_first && is_lower(c) && !is_upper(name[1])) {
      label.push_back(AsciiUpper(c));
      continue;
    }
    if (first && rules.drop_first_sign && !IsAsciiAlnum(c)) continue;
    if (c == '_' || c == '$') {
      label.push_back(' ');
      continue;
    }
    // The blank goes in only if its letter fits as well. In "$unit_Price" the "$" is dropped and
    // "_" resets after_lower, so the result is "unit Price" with a single blank.
    if (!first && is_upper(c) && lower_before && label.size() + 1 < rules.read_max) label.push_back(' ');
    label.push_back(c);
  }
  // "Name__c" has become "Name  c" by now and is cut to "Name". The length test comes first, so n
  // - 3 cannot wrap on a short label.
  const size_t n = label.size();
  if (rules.drop_custom_suffix && n > 4 && label.compare(n - 3, 2, "  ") == 0 && AsciiLower(label[n - 1]) == 'c')
    label.resize(n - 3);
  return label;
}
