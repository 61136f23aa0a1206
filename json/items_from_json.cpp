// One JSON member written as one item of a note, only when it differs from
// what the note holds.
#include <cjson/cJSON.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "json/json_import.h"
#include "json/json_nodes.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr uint32_t kExistingTextMax = 4096;
constexpr size_t kNumberTextSize = 64;

struct item_target {
  std::string name;
  const cJSON* value;
};

bool IsRichTextWord(const cJSON* type) {
  return cJSON_IsString(type) && type->valuestring &&
         (CompareAsciiNoCase(type->valuestring, "html") == 0 || CompareAsciiNoCase(type->valuestring, "richtext") == 0);
}

// A member's name without its "@", as the JSON text gives it (UTF-8).
std::string MemberNameOf(const char* member_name) {
  std::string name = member_name ? member_name : "";
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  return name;
}

// The item a name from JSON writes: in the Notes character set, held to the
// longest item name at a whole character.
std::string ItemNameOf(const std::string& utf8) { return JSONTextToLMBCS(utf8.c_str(), kJSONItemNameMax); }

// The items a member writes: the "content" of a typed value, each member of
// an object value under "name.member", or the value itself.
std::vector<item_target> TargetsOf(const cJSON* member, const std::string& name, bool* rich_text) {
  const cJSON* value = member;
  const cJSON* type = JSONMember(value, "type");
  const cJSON* content = JSONMember(value, "content");
  *rich_text = false;
  if (cJSON_IsObject(value) && type && content) {
    *rich_text = IsRichTextWord(type);
    return {{ItemNameOf(name), content}};
  }
  if (cJSON_IsObject(value) && value->child) {
    std::vector<item_target> targets;
    for (const cJSON* sub = value->child; sub; sub = sub->next)
      targets.push_back({ItemNameOf(name + "." + (sub->string ? sub->string : "")), sub});
    return targets;
  }
  return {{ItemNameOf(name), value}};
}

std::string ExistingText(plat::NOTEHANDLE note, const std::string& name, uint32_t room) {
  std::string text(room, '\0');
  const uint32_t length = plat::ItemConvertToText(note, name.c_str(), text.data(), room, ",");
  text.resize(length);
  return text;
}

bool TextIsOneOf(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (CompareAsciiNoCase(text.c_str(), word) == 0) return true;
  return false;
}

bool NumberDiffers(plat::NOTEHANDLE note, const std::string& name, uint16_t existing_type, double wanted) {
  if (existing_type == plat::TYPE_NUMBER) {
    double stored = 0;
    return !plat::ItemGetNumber(note, name.c_str(), &stored) || stored != wanted;
  }
  // The text is read whole: one cut short could read as another number.
  return strtod(ItemTextAll(note, name.c_str(), ",").c_str(), nullptr) != wanted;
}

[[nodiscard]] uint16_t WriteText(plat::NOTEHANDLE note, const std::string& name, const std::string& text) {
  if (text.size() > 0xFFFF) return kStatusValueTooLarge;
  return plat::ItemSetText(note, name.c_str(), text.data(), static_cast<uint16_t>(text.size()));
}

std::string EntryText(const cJSON* element, bool* adds) {
  char number[kNumberTextSize];
  *adds = true;
  if (cJSON_IsFalse(element)) return "false";
  if (cJSON_IsTrue(element)) return "true";
  if (cJSON_IsNumber(element)) return JSONNumberText(element->valuedouble, number, sizeof number);
  if (cJSON_IsString(element)) return JSONTextToLMBCS(element->valuestring);
  *adds = false;
  return std::string();
}

[[nodiscard]] uint16_t WriteTextList(plat::NOTEHANDLE note, const std::string& name, const cJSON* array) {
  std::vector<std::string> entries;
  for (const cJSON* element = array->child; element; element = element->next) {
    bool adds = false;
    std::string text = EntryText(element, &adds);
    if (adds) entries.push_back(std::move(text));
  }
  const plat::STATUS deleted = plat::ItemDelete(note, name.c_str(), static_cast<uint16_t>(name.size()));
  if (deleted != 0 && deleted != plat::ERR_ITEM_NOT_FOUND) return static_cast<uint16_t>(deleted);
  if (entries.empty()) return 0;
  for (const std::string& entry : entries)
    if (entry.size() > 0xFFFF) return kStatusValueTooLarge;
  const std::string& first = entries.front();
  if (plat::STATUS status = plat::ItemCreateTextList(note, name.c_str(), first.data(), static_cast<uint16_t>(first.size())))
    return static_cast<uint16_t>(status);
  std::vector<std::string_view> rest(entries.begin() + 1, entries.end());
  return rest.empty() ? 0 : static_cast<uint16_t>(plat::ItemAppendTextListEntries(note, name.c_str(), rest));
}

// The stored items of one name (type word first) with their flags, kept to
// be put back when rewriting the name fails.
struct kept_item {
  uint16_t flags;
  std::vector<uint8_t> value;
};

std::vector<kept_item> KeepItems(plat::NOTEHANDLE note, const std::string& name) {
  std::vector<kept_item> kept;
  const uint16_t length = static_cast<uint16_t>(name.size());
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(note, name.c_str(), length, &ref); s == plat::NOERROR;
       s = plat::ItemFindNext(note, ref.item, name.c_str(), length, &ref)) {
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    kept.push_back({ref.flags, std::vector<uint8_t>(value, value + ref.length)});
    plat::UnlockBlock(ref.value);
  }
  return kept;
}

// The name's items as they were before a failed rewrite.
void PutItemsBack(plat::NOTEHANDLE note, const std::string& name, std::vector<kept_item>& kept) {
  const uint16_t length = static_cast<uint16_t>(name.size());
  (void)plat::ItemDelete(note, name.c_str(), length);  // none left is what is wanted
  for (kept_item& item : kept)
    if (plat::ItemAppendValue(note, item.flags, name.c_str(), length, std::move(item.value))) return;
}

// The options of rich text imported from a JSON text: the JSON's own UTF-8,
// and the session's package (which an import without "Package=" would
// close), so the HTML's pictures and style sheets are read from it and the
// package stays for the calls after this one.
std::string RichTextImportOptions(RAZAviZiredod* session) {
  std::string options = "Charset='utf8'";
  const zipstorage* package = session && session->Globals ? session->Globals->SessionPackage : nullptr;
  const char* path = package ? package->GetPathName() : nullptr;
  if (!path || !*path) return options;
  // The path was named by an option once, so one delimiter encloses it.
  const char quote = ChooseOptionQuote(path, uint32_t(std::strlen(path)));
  if (!std::strchr(path, quote)) options += std::string(" Package=") + quote + path + quote;
  return options;
}

// Rich text takes the text as HTML in place of its value. A failed import
// leaves the stored value as it was.
[[nodiscard]] uint16_t WriteRichText(RAZAviZiredod* session, plat::NOTEHANDLE note, const std::string& name,
                                     const char* html, bool* wrote) {
  std::vector<kept_item> kept = KeepItems(note, name);
  KavelRTItem item(session);
  uint16_t status = 0;
  if (item.CreateBackend(note, name.c_str(), 1) != 0 || !item.IsConnected) {
    status = item.Status ? item.Status : static_cast<uint16_t>(kStatusBadInput);
  } else {
    if (!item.Everything) item.Everything = item.DefineChunk("Everything");
    status = item.Everything ? item.Everything->AppendHTML("INLINE", html, RichTextImportOptions(session).c_str())
                             : static_cast<uint16_t>(kStatusBadInput);
    if (!status) status = item.Commit();
  }
  if (status) {
    PutItemsBack(note, name, kept);
    return status;
  }
  *wrote = true;
  return 0;
}

// Writes one value under the name; *wrote when the note was changed.
[[nodiscard]] uint16_t WriteValue(RAZAviZiredod* session, plat::NOTEHANDLE note, const std::string& name,
                                  const cJSON* value, uint16_t existing_type, bool exists, bool* wrote) {
  if (cJSON_IsBool(value)) {
    const bool truth = cJSON_IsTrue(value);
    if (exists) {
      const std::string old = ExistingText(note, name, kExistingTextMax);
      if (truth ? TextIsOneOf(old, {"true", "1", "-1"}) : TextIsOneOf(old, {"false", "0"})) return 0;
    }
    *wrote = true;
    return WriteText(note, name, truth ? "true" : "false");
  }
  if (cJSON_IsNumber(value)) {
    if (exists && !NumberDiffers(note, name, existing_type, value->valuedouble)) return 0;
    *wrote = true;
    return static_cast<uint16_t>(plat::ItemSetNumber(note, name.c_str(), value->valuedouble));
  }
  if (cJSON_IsString(value)) {
    const char* text = value->valuestring ? value->valuestring : "";
    if (existing_type == plat::TYPE_COMPOSITE || existing_type == plat::TYPE_MIME_PART)
      return WriteRichText(session, note, name, text, wrote);
    const std::string translated = JSONTextToLMBCS(text);
    // Read one byte more than the new text: a longer stored text differs.
    if (exists && ExistingText(note, name, static_cast<uint32_t>(translated.size() + 2)) == translated) return 0;
    *wrote = true;
    return WriteText(note, name, translated);
  }
  if (cJSON_IsArray(value) && value->child) {
    *wrote = true;
    return WriteTextList(note, name, value);
  }
  return 0;
}

}  // namespace

uint16_t UpdateItemFromJSON(RAZAviZiredod* session, plat::NOTEHANDLE note, const cJSON* member, bool allow_new_items,
                            bool* changed) {
  if (!note || !member) return kStatusBadInput;
  bool rich_text = false;
  const std::vector<item_target> targets = TargetsOf(member, MemberNameOf(member->string), &rich_text);
  uint16_t status = 0;
  for (const item_target& target : targets) {
    if (target.name.empty()) continue;
    plat::ItemRef ref{};
    const bool exists = plat::ItemFind(note, target.name.c_str(), static_cast<uint16_t>(target.name.size()), &ref) == 0;
    if (!exists && !allow_new_items) return kStatusBadArgument;
    uint16_t existing_type = exists ? ref.type : 0;
    if (rich_text) existing_type = plat::TYPE_COMPOSITE;
    bool wrote = false;
    status = WriteValue(session, note, target.name, target.value, existing_type, exists, &wrote);
    if (wrote && changed) *changed = true;
  }
  return status;
}
