// The properties of every target of a chunk as one JSON array or object, or
// a run of XML elements: for each target of the type the chunk definition's
// last level names, its further properties and then its main property,
// numbers as numbers and texts escaped for the format.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "platform/item.h"
#include "session/session.h"

namespace {

constexpr size_t kTypeMax = 63;
constexpr uint16_t kFurtherTextRead = 201;  // at most 200 characters
constexpr size_t kFurtherTextKept = 240;
constexpr uint16_t kMainTextRead = 2049;    // at most 2,048 characters

// The element type of the definition's last level, up to its first blank.
std::string TargetType(const std::string& definition) {
  const size_t semi = definition.rfind(';');
  std::string level = semi == std::string::npos || semi + 1 >= definition.size() ? definition : definition.substr(semi + 1);
  level.erase(0, std::min(level.size(), level.find_first_not_of(' ')));
  level = level.substr(0, level.find(' '));
  if (level.size() > kTypeMax) level.resize(kTypeMax);
  return level;
}

// A JSON string holds the text converted for HTML, as a text item's value;
// XML escapes the text its own way.
std::string Escaped(iter_run& run, const std::string& text) {
  return (run.format & kExportJSON) ? JSONEscaped(HTMLEscaped(run, text), EscapeSet::kUtf8)
                                    : XMLEscaped(run, InOutputCharset(run, text));
}

// A text property of one target, escaped; the text is shortened until its
// escaped form fits `kept` (so no escape is cut in two).
std::string TextValue(iter_run& run, KavelRTChunk* chunk, const char* name, const char* sub, uint16_t read,
                      size_t kept) {
  std::string buffer(read, '\0');
  const uint16_t answer = chunk->GetPropertyText(name, buffer.data(), read, sub);
  // The answer is a length, or a status when the read failed: the text
  // never runs past its terminator either way.
  std::string text(buffer.c_str(), std::min<size_t>(answer, std::strlen(buffer.c_str())));
  std::string escaped = Escaped(run, text);
  while (escaped.size() > kept && !text.empty()) {
    text.pop_back();
    escaped = Escaped(run, text);
  }
  return escaped;
}

std::string NumberValue(double number, bool boolean) {
  if (boolean) return static_cast<long long>(number) != 0 ? "true" : "false";
  char text[40];
  snprintf(text, sizeof text, "%g", number);
  return text;
}

struct property_value {
  std::string name;
  std::string value;
  bool number;
};

std::string Quoted(const property_value& p) { return p.number ? p.value : "\"" + p.value + "\""; }

std::string Element(const std::string& name, const std::string& value) {
  return "<" + name + ">" + value + "</" + name + ">";
}

// One target in JSON, by the table of the A, R and O options.
std::string JSONTarget(const iter_item& item, const std::string& type, int i, const std::vector<property_value>& further,
                       const property_value& main) {
  const bool array = (item.flags & kItemArray) != 0, plain = array && (item.flags & kItemOptionR) != 0;
  const std::string target_name = "\"" + type + "_" + std::to_string(i) + "\": ";
  std::string out;
  for (size_t k = 0; k < further.size(); ++k) {
    if (plain) {
      out += Quoted(further[k]) + ", ";
      continue;
    }
    if (k == 0) out += array ? "{" : target_name + "{";
    out += "\"" + further[k].name + "\": " + Quoted(further[k]) + ", ";
  }
  if (plain) return out + Quoted(main);
  if (!further.empty()) return out + "\"" + main.name + "\": " + Quoted(main) + "}";
  return array ? Quoted(main) : target_name + Quoted(main);
}

std::string XMLTarget(const iter_item& item, const std::string& type, int i, const std::vector<property_value>& further,
                      const property_value& main) {
  const bool wrapped = (item.flags & kItemArray) && !further.empty();
  const std::string target_name = type + "_" + std::to_string(i);
  std::string out = wrapped ? "<" + target_name + ">" : "";
  for (const property_value& p : further) out += Element(p.name, p.value);
  out += Element(main.name, main.value);
  return wrapped ? out + "</" + target_name + ">" : out;
}

// With the P option every target's values go into the list items
// "$$<name>.<property>" (emptied at the first target): texts as entries,
// numbers as numbers. A failed store leaves the entry out; the export goes on.
void KeepTargetValue(iter_run& run, const iter_item& item, const property_value& p, bool first_target) {
  const std::string name = KeptPropertyName(item, p.name);
  const auto length = static_cast<uint16_t>(std::min<size_t>(name.size(), 0xFFFF));
  if (first_target) (void)plat::ItemDelete(run.note, name.c_str(), length);  // none there is the same outcome
  if (p.number) {
    (void)AppendNumberToItem(run.session, run.note, name.c_str(), std::strtod(p.value.c_str(), nullptr), 1);
  } else if (!plat::ItemIsPresent(run.note, name.c_str(), length)) {
    (void)plat::ItemCreateTextList(run.note, name.c_str(), p.value.data(),
                                   static_cast<uint16_t>(std::min<size_t>(p.value.size(), 0xFFFF)));
  } else {
    (void)plat::ItemAppendTextListEntry(run.note, name.c_str(), p.value.data(),
                                        static_cast<uint16_t>(std::min<size_t>(p.value.size(), 0xFFFF)));
  }
}

// With the P option a value of the whole item goes into "$$<name>.<property>":
// a text as the item's text, a number as its number (the item emptied
// first). A failed store leaves the item out; the export goes on.
void KeepItemValue(iter_run& run, const iter_item& item, const property_value& p) {
  const std::string name = KeptPropertyName(item, p.name);
  const auto length = static_cast<uint16_t>(std::min<size_t>(name.size(), 0xFFFF));
  (void)plat::ItemDelete(run.note, name.c_str(), length);  // none there is the same outcome
  if (p.number)
    (void)AppendNumberToItem(run.session, run.note, name.c_str(), std::strtod(p.value.c_str(), nullptr), 1);
  else
    (void)plat::ItemSetText(run.note, name.c_str(), p.value.data(),
                            static_cast<uint16_t>(std::min<size_t>(p.value.size(), kItemValueMax)));
}

}  // namespace

std::string KeptPropertyName(const iter_item& item, const std::string& property) {
  std::string name = ItemOutputName(item);
  if (name.rfind("$$", 0) != 0) name = "$$" + name;
  return name + "." + property;
}

bool WantsPropertyList(const iter_run& run, const iter_item& item) {
  return (run.format & (kExportJSON | kExportXML)) && (item.flags & (kItemArray | kItemObject)) && item.property &&
         !(item.flags & kItemCount) && CompareAsciiNoCase(item.property, "Convertible") != 0;
}

std::string ChunkPropertyList(iter_run& run, KavelRTChunk* chunk, const iter_item& item, const std::string& definition) {
  const bool json = (run.format & kExportJSON) != 0;
  const bool array = (item.flags & kItemArray) != 0;
  const std::string type = TargetType(definition);
  std::string out = json ? (array ? "[" : "{") : "";
  const long count = type.empty() ? 0 : chunk->GetCount(type.c_str());
  for (long i = 1; i <= count; ++i) {
    const std::string sub = type + " " + std::to_string(i);
    std::vector<property_value> further;
    for (const char* p : item.more_properties) {
      if (!p || !p[1]) continue;
      const bool number = p[0] == '%';
      further.push_back({p + 1,
                         number ? NumberValue(chunk->GetPropertyNumber(p + 1, sub.c_str()), false)
                                : TextValue(run, chunk, p + 1, sub.c_str(), kFurtherTextRead, kFurtherTextKept),
                         number});
    }
    const bool number = (item.flags & kItemPropertyNumber) != 0;
    const property_value main{item.property,
                              number ? NumberValue(chunk->GetPropertyNumber(item.property, sub.c_str()),
                                                   (item.flags & kItemBoolean) != 0)
                                     : TextValue(run, chunk, item.property, sub.c_str(), kMainTextRead, kItemValueMax),
                              number};
    const int n = static_cast<int>(i);
    if ((item.flags & kItemKeep) && run.note) {
      for (const property_value& p : further) KeepTargetValue(run, item, p, i == 1);
      KeepTargetValue(run, item, main, i == 1);
      continue;
    }
    out += json ? JSONTarget(item, type, n, further, main) : XMLTarget(item, type, n, further, main);
    if (json && i < count) out += ",";
  }
  if (item.flags & kItemKeep) return std::string();  // kept in the "$$" items, not written
  // The whole list is kept: a list cut short would not be well-formed.
  if (json) out += array ? "]" : "}";
  return out;
}

std::string ItemPropertyList(iter_run& run, KavelRTChunk* chunk, const iter_item& item) {
  const bool json = (run.format & kExportJSON) != 0;
  const bool array = (item.flags & kItemArray) != 0, plain = array && (item.flags & kItemOptionR) != 0;
  std::vector<property_value> further;
  for (const char* p : item.more_properties) {
    if (!p || !p[1]) continue;
    const bool number = p[0] == '%';
    further.push_back({p + 1,
                       number ? NumberValue(chunk->GetPropertyNumber(p + 1, nullptr), false)
                              : TextValue(run, chunk, p + 1, nullptr, kFurtherTextRead, kFurtherTextKept),
                       number});
  }
  const bool number = (item.flags & kItemPropertyNumber) != 0;
  const property_value main{item.property,
                            number ? NumberValue(chunk->GetPropertyNumber(item.property, nullptr),
                                                 (item.flags & kItemBoolean) != 0)
                                   : TextValue(run, chunk, item.property, nullptr, kMainTextRead, kItemValueMax),
                            number};
  if (item.flags & kItemKeep) {
    // Kept in the "$$" items, not written.
    if (run.note) {
      for (const property_value& p : further) KeepItemValue(run, item, p);
      if (!main.number) KeepItemValue(run, item, main);
    }
    return std::string();
  }
  std::string out = json ? (array ? "[" : "{") : "";
  bool first = true;
  for (const property_value& p : further) {
    if (!json) {
      // Attribute values are quoted, numbers too, so that the element is well-formed.
      out += (first ? "<Obj " : " ") + p.name + "=\"" + p.value + "\"";
    } else if (plain) {
      out += Quoted(p) + ", ";
    } else {
      out += std::string(array && first ? "{" : "") + "\"" + p.name + "\": " + Quoted(p) + ", ";
    }
    first = false;
  }
  if (!json) return out + (first ? "<Obj>" : ">") + main.value + "</Obj>";
  if (array && (first || plain)) out += Quoted(main);
  else if (array) out += "\"" + main.name + "\": " + Quoted(main) + "}";
  else out += "\"" + main.name + "\": " + Quoted(main);
  return out + (array ? "]" : "}");
}
