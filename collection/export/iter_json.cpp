// Item values of the iteration export as members of a record's JSON
// object: the key, the typed value, arrays for lists, the typed wrapper of
// the Domino flavour, nested objects for grouped entries and the members of
// missing items. Every string goes through the JSON escaper.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "platform/types.h"
#include "render/render.h"
#include "session/session.h"

namespace {

const char kListJoin[] = "];[";

bool IsTextType(uint16_t type) { return type == plat::TYPE_TEXT || type == plat::TYPE_TEXT_LIST; }

bool IsListType(uint16_t type) {
  return type == plat::TYPE_TEXT_LIST || type == plat::TYPE_TIME_RANGE || type == plat::TYPE_NOTEREF_LIST;
}

// The text is in the output character set by now: escaped byte by byte.
void AppendEscaped(iter_run& run, const std::string& text) {
  const std::string escaped = JSONEscaped(text, EscapeSet::kUtf8);
  Append(run, escaped.c_str(), escaped.size());
}

// The characters of one string: blanks for NUL and tab, line breaks as
// "<br />", the other line and page control bytes dropped, and "&" as an
// entity in values that are not texts.
std::string StringCharacters(const char* text, uint32_t length, bool text_value) {
  std::string out;
  out.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0 || c == '\t') out += ' ';
    else if ((c >= 1 && c <= 8) || c == 12 || c == 13) continue;
    else if (c == '\n') out += "<br />";
    else if (c == '&' && !text_value) out += "&amp;";
    else out += static_cast<char>(c);
  }
  return out;
}

void AppendString(iter_run& run, const char* text, uint32_t length, bool text_value) {
  Append(run, "\"");
  AppendEscaped(run, StringCharacters(text, length, text_value));
  Append(run, "\"");
}

// A list joined by "];[" as an array of strings; other values (and lists of
// one entry) as one string. A plain text holding "];[" stays one string.
void AppendStringValue(iter_run& run, const item_value& value) {
  const std::string all(value.text, value.length);
  const bool text_value = IsTextType(value.type);
  if (!IsListType(value.type) || all.find(kListJoin) == std::string::npos) {
    AppendString(run, all.data(), static_cast<uint32_t>(all.size()), text_value);
    return;
  }
  Append(run, "[");
  size_t at = 0;
  for (bool first = true;; first = false) {
    const size_t cut = all.find(kListJoin, at);
    const size_t end = cut == std::string::npos ? all.size() : cut;
    if (!first) Append(run, ",");
    AppendString(run, all.data() + at, static_cast<uint32_t>(end - at), text_value);
    if (cut == std::string::npos) break;
    at = cut + 3;
  }
  Append(run, "]");
}

bool LooksLikeNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && number == number && number - number == 0;
}

// A number, or a list of numbers joined by ","; quoted with the T option.
void AppendNumberValue(iter_run& run, const iter_item& item, const item_value& value) {
  const std::string all(value.text, value.length);
  const bool quoted = (item.flags & kItemTrimmed) != 0;
  const bool list = all.find(',') != std::string::npos;
  if (list) Append(run, "[");
  if (quoted) {
    AppendString(run, all.data(), static_cast<uint32_t>(all.size()), false);
  } else {
    // A number JSON cannot hold (none, infinite) is written as 0.
    size_t at = 0;
    for (bool first = true;; first = false) {
      const size_t cut = all.find(',', at);
      const std::string one = all.substr(at, cut == std::string::npos ? std::string::npos : cut - at);
      if (!first) Append(run, ",");
      Append(run, LooksLikeNumber(one) ? one.c_str() : "0");
      if (cut == std::string::npos) break;
      at = cut + 1;
    }
  }
  if (list) Append(run, "]");
}

// The Domino flavour's wrapper around a value whose item flags are known:
// its opening, or false when the value is not wrapped.
bool OpenTypedWrapper(iter_run& run, const item_value& value) {
  if (run.flavour != json_flavour::domino || !value.flags_known || IsRichTextValue(value)) return false;
  const uint16_t flags = value.item_flags;
  const bool summary = (flags & plat::ITEM_SUMMARY) != 0;
  const bool text = IsTextType(value.type);
  if (summary && !(text && flags != plat::ITEM_SUMMARY)) return false;
  const char* names = (flags & plat::ITEM_READWRITERS) ? "authors"
                      : (flags & plat::ITEM_READERS) ? "readers"
                      : (flags & plat::ITEM_NAMES) ? "names" : nullptr;
  Append(run, "{");
  if (!text && names) AppendFormat(run, "\"%s\":true,", names);
  if (!summary) Append(run, "\"summary\":false,");
  const char* word = "";
  if (text) word = names ? names : "";
  else if (value.type == plat::TYPE_NUMBER || value.type == plat::TYPE_NUMBER_RANGE) word = "number";
  else if (value.type == plat::TYPE_TIME || value.type == plat::TYPE_TIME_RANGE) word = "time";
  AppendFormat(run, "\"type\":\"%s\", \"content\":", word);
  return true;
}

bool IsNumberValue(const iter_item& item, const item_value& value) {
  return (item.flags & kItemNumber) || value.type == plat::TYPE_NUMBER || value.type == plat::TYPE_NUMBER_RANGE;
}

void AppendValue(iter_run& run, const iter_item& item, item_value value) {
  // A rich text value is read first: its property, not the item's own text,
  // answers the Boolean option.
  if (IsRichTextValue(value)) {
    if (WriteRichTextValue(run, item, value) != 0) {
      run.collection->DocumentErrorMark = 42;  // the member stays an empty string
      Append(run, "\"\"");
    }
  } else if (item.flags & kItemBoolean) {
    Append(run, value.length == 4 && std::memcmp(value.text, "true", 4) == 0 ? "true" : "false");
  } else if (item.flags & kItemLiteral) {
    Append(run, value.text, value.length);  // the caller's literal JSON, unchanged
  } else if (value.length == 0) {
    Append(run, "\"\"");
  } else if (IsNumberValue(item, value)) {
    AppendNumberValue(run, item, value);
  } else {
    AppendStringValue(run, value);
  }
}

void WriteSeparator(iter_run& run) {
  if (run.separator_pending) Append(run, ",");
}

void WriteKey(iter_run& run, const iter_item& item) {
  WriteSeparator(run);
  if (run.pretty) Append(run, "\n    ");
  Append(run, "\"");
  AppendEscaped(run, EntryName(run, item));
  Append(run, "\":");
}

void EnterGroup(iter_run& run, const iter_item& item) {
  const std::string group = item.group ? item.group : "";
  if (!run.open_group.empty() && group != run.open_group) CloseOpenGroup(run);
  if (group.empty() || !run.open_group.empty()) return;
  if (run.separator_pending) Append(run, ", ");  // a group's key stands apart from the member before it
  Append(run, "\"");
  AppendEscaped(run, group);
  Append(run, "\": {");
  run.open_group = group;
  run.separator_pending = false;
}

}  // namespace

uint16_t WriteJSONMember(iter_run& run, const iter_item& item, const item_value& value) {
  if (item.flags & kItemKeep) return 0;
  if (value.status == kStatusBadInput) return 0;
  EnterGroup(run, item);
  WriteKey(run, item);
  if (value.status != 0) {
    Append(run, (item.flags & kItemBoolean) ? "false" : (item.flags & kItemNumber) ? "0" : "\"\"");
  } else {
    const bool wrapped = OpenTypedWrapper(run, value);
    AppendValue(run, item, value);
    if (wrapped) Append(run, "}");
  }
  run.separator_pending = true;
  return 0;
}
