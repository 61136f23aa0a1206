// A view design note made from a sample JSON object: one column for each
// member, showing the item of that name.
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "collection/collection.h"
#include "copy/copy.h"
#include "json/json.h"
#include "json/json_import.h"
#include "json/json_nodes.h"
#include "platform/view.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint16_t kFormMax = kOptionValueMax;
constexpr uint16_t kNarrowWidth = 64;
constexpr uint16_t kCharacterWidth = 8;
constexpr uint16_t kWideViewWidthMax = 112;
constexpr size_t kWideViewColumns = 5;
constexpr uint16_t kCategoryWidth = 4;
constexpr uint16_t kTruthFlags2 = 0x0082;
constexpr size_t kLongTitle = 15;  // in a wide view such a title takes two lines
constexpr uint8_t kFirstFace = 1;
constexpr uint8_t kPoints = 10;

struct column_text {
  std::string item_name;
  std::string title;
};

bool MakesColumn(const cJSON* member) {
  return member->string && member->string[0] != '@' && !cJSON_IsObject(member) && !cJSON_IsNull(member);
}

// The item a member's documents hold: its name cut as the item import cuts
// it, so the column shows that item.
std::string ItemNameOf(const char* name) { return JSONTextToLMBCS(name, kJSONItemNameMax); }

uint16_t WidthOf(const std::string& title, const cJSON* member, size_t column_count) {
  size_t w = title.size();
  if (cJSON_IsString(member) && member->valuestring) w = std::max(w, strlen(member->valuestring));
  uint32_t width = w <= 8 ? kNarrowWidth : static_cast<uint32_t>(kCharacterWidth * w);
  if (column_count > kWideViewColumns && width > kWideViewWidthMax) width = kWideViewWidthMax;
  return static_cast<uint16_t>(std::min<uint32_t>(width, 0xFFFF));
}

// The form name as a formula string: backslashes and double quotes escaped,
// so that the name cannot end the string and change the formula.
std::string SelectionFor(const char* form) {
  if (!form || !*form) return std::string();
  std::string quoted;
  for (const char* p = form; *p; ++p) {
    if (*p == '"' || *p == '\\') quoted.push_back('\\');
    quoted.push_back(*p);
  }
  return "SELECT Form = \"" + quoted + "\"";
}

// The font ID with the first of the options present applied to it (font
// specifications reach this folder through the engine's seam; the faces
// are the standard ones, no item's table names them). An empty value
// applies nothing.
uint32_t FontFromOptions(const char* properties, const char* own_key, uint32_t font_id) {
  std::string spec(kOptionValueMax + 1, '\0');  // read whole: a cut specification is another font
  if (!properties) return font_id;
  if (!GetOptionValue(properties, own_key, spec.data()) && !GetOptionValue(properties, "Font=", spec.data()))
    return font_id;
  return spec[0] ? FontIdWithSpec(nullptr, spec.c_str(), font_id) : font_id;
}

view_note_table TableOf(const char* properties, const std::vector<column_text>& texts) {
  view_note_table table;
  table.title_font = FontFromOptions(properties, "TitleFont=", MakeFontId(kFirstFace, kFontBold, 0, kPoints));
  table.totals_font = MakeFontId(kFirstFace, 0, 0, kPoints);
  table.header_lines = 0;
  if (texts.size() > kWideViewColumns)
    for (const column_text& t : texts)
      if (t.title.size() >= kLongTitle) table.header_lines = 2;
  return table;
}

bool ViewExists(RAZAviZiredod* session, plat::DBHANDLE db, const char* name) {
  plat::NOTEID id = 0;
  return FindViewNote(session, db, name, &id) || plat::ViewFindByName(db, name, &id) == 0;
}

}  // namespace

uint16_t AddViewFromJSON(RAZAviZiredod* session, uint32_t db, const char* view_name, cJSON* tree,
                         const char* properties) {
  if (!db || !tree) return kStatusBadInput;
  if (!view_name || !*view_name) return kStatusBadArgument;
  if (ViewExists(session, db, view_name)) {
    LogText(0, "View '%s' already exists. To overwrite, delete existing view first.", view_name);
    return 0;
  }
  std::string key(kOptionValueMax + 1, '\0');
  char cats[kOptionValueMax + 1] = {};
  std::string form(kFormMax + 1, '\0');
  if (properties) {
    GetOptionValue(properties, "Key=", key.data());
    GetOptionValueN(properties, "Cats=", cats, kOptionValueMax);
    GetOptionValueN(properties, "Form=", form.data(), kFormMax);
  }
  const bool categorized = atoi(cats) > 0;
  const uint32_t column_font = FontFromOptions(properties, "ColumnFont=", MakeFontId(kFirstFace, 0, 0, kPoints));
  const cJSON* node = JSONChildOfNode(tree, properties, json_path_arrays::kKeep);
  if (cJSON_IsArray(node) && cJSON_IsObject(node->child)) node = node->child;
  std::vector<const cJSON*> members;
  for (const cJSON* member = node ? node->child : nullptr; member && cJSON_IsObject(node); member = member->next)
    if (MakesColumn(member)) members.push_back(member);
  if (members.size() > 0xFFFF) return kStatusValueTooLarge;
  std::vector<column_text> texts(members.size());
  std::vector<view_note_column> columns(members.size());
  // The key names a column by the item it shows, cut as item names are.
  std::string sort_key = CutToWholeCharacters(key.c_str(), kJSONItemNameMax);
  for (size_t i = 0; i < members.size(); ++i) {
    const cJSON* member = members[i];
    texts[i].item_name = ItemNameOf(member->string);
    texts[i].title = LabelFromName(texts[i].item_name.c_str(), label_rules{});
    if (sort_key.empty()) sort_key = texts[i].item_name;
    view_note_column& c = columns[i];
    c.sorted = !texts[i].item_name.empty() && CompareAsciiNoCase(texts[i].item_name.c_str(), sort_key.c_str()) == 0;
    c.categorized = c.sorted && categorized;
    if (c.categorized) texts[i].title.clear();
    c.width = c.categorized ? kCategoryWidth : WidthOf(texts[i].title, member, members.size());
    c.flags2 = cJSON_IsBool(member) ? kTruthFlags2 : 0;
    c.font_id = column_font;
    c.number = cJSON_IsNumber(member);
  }
  for (size_t i = 0; i < members.size(); ++i) {
    columns[i].item_name = texts[i].item_name.c_str();
    columns[i].title = texts[i].title.c_str();
  }
  const std::string selection = SelectionFor(form.c_str());
  const view_note_table table = TableOf(properties, texts);
  plat::NOTEID id = 0;
  const plat::STATUS status = CreateViewNote(session, db, view_name, selection.empty() ? nullptr : selection.c_str(),
                                             columns.data(), static_cast<uint16_t>(columns.size()), &id, &table);
  if (status) return static_cast<uint16_t>(status);
  // The view is stored: a design collection that could not be refreshed
  // does not undo it (the next refresh lists it), and is said in the log.
  if (const plat::STATUS refreshed = RefreshDesignCollection(db))
    LogText(refreshed, "The design collection could not be refreshed after the view '%s' was made", view_name);
  return 0;
}
