// Labelled fields, or a table of labels and fields, appended from a JSON
// description: at a chunk (real fields on a design element's body, the
// values as text elsewhere) or at the end of a rich text item.
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "json/json.h"
#include "json/json_nodes.h"
#include "richtext/engine/engine.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

enum class layout { kPlain, kAcross, kDown };

constexpr uint16_t kChunkAcrossMax = 20;
constexpr uint16_t kItemAcrossMax = 10;
constexpr uint16_t kDownMax = 254;
constexpr uint16_t kColumnTexts = 20;
constexpr size_t kDescriptionNameMax = 63;
constexpr size_t kValueNameMax = 131;
constexpr uint16_t kValueRowsMax = 200;
constexpr size_t kLabelForOpenBracket = 58;
constexpr size_t kLabelForCloseBracket = 62;

// What differs between the chunk's form and the item's plainer one.
struct fields_mode {
  bool on_item;  // the item's own form: description form at the root, real fields, no fonts
  uint16_t across_max;
};

struct field_entry {
  std::string name;       // empty: the entry holds its position but makes no field
  std::string label;
  const cJSON* value = nullptr;        // value form: the member's value
  const cJSON* description = nullptr;  // description form: the describing object
  bool label_only = false;             // an Items= entry naming no member
};

struct field_attributes {
  std::string type = "Text", edit = "Editable", default_formula, translation, validation, choices, description;
};

std::string Cut(std::string text, size_t maximum) { return CutToWholeCharacters(std::move(text), maximum); }

std::string Translated(const char* text, size_t maximum) { return JSONTextToLMBCS(text, maximum); }

// The text of a describing member, the first of the names that is a text.
std::string DescribingText(const cJSON* object, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const cJSON* member = JSONMember(object, name);
    if (cJSON_IsString(member) && member->valuestring) return JSONTextToLMBCS(member->valuestring);
  }
  return std::string();
}

bool IsTypedRichText(const cJSON* value) {
  const cJSON* type = JSONMember(value, "type");
  if (!cJSON_IsObject(value) || !cJSON_IsString(type) || !type->valuestring) return false;
  const char* word = type->valuestring;
  return CompareAsciiNoCase(word, "richtext") == 0 || CompareAsciiNoCase(word, "html") == 0 ||
         CompareAsciiNoCase(word, "multipart") == 0;
}

// Holds the item's records in memory for a whole run, so that the note takes
// them in one commit at the end and a failed step leaves the item as it was.
class held_edit {
 public:
  explicit held_edit(KavelRTItem* item) : item_(item), cache_records_(item->CacheRecords), modified_(item->Modified) {}
  held_edit(const held_edit&) = delete;
  held_edit& operator=(const held_edit&) = delete;

  // Earlier edits the item holds in memory go to the note first: they are
  // not the run's to drop.
  [[nodiscard]] uint16_t Begin() {
    if (item_->Backend && item_->Backend->records)
      if (const uint16_t status = item_->Commit()) return status;
    modified_ = item_->Modified;
    item_->CacheRecords = 1;
    return 0;
  }
  // Commits the run's records, or drops them after a failure; the status of
  // the run, else that of the commit.
  [[nodiscard]] uint16_t End(uint16_t status) {
    item_->CacheRecords = cache_records_;
    if (!status) return item_->Commit();
    if (item_->Backend) ReleaseRecordList(item_->Session, item_->Backend->records);
    item_->Modified = modified_;
    return status;
  }

 private:
  KavelRTItem* item_;
  uint16_t cache_records_;
  uint16_t modified_;
};

class fields_run {
 public:
  fields_run(KavelRTChunk* chunk, const fields_mode& mode, const char* properties, const char* col1,
             const char* col2)
      : chunk_(chunk), item_(chunk->Item), mode_(mode), properties_(properties ? properties : ""),
        col1_(col1 ? col1 : ""), col2_(col2 ? col2 : "") {}
  ~fields_run() { delete table_; }
  fields_run(const fields_run&) = delete;
  fields_run& operator=(const fields_run&) = delete;

  // 0, or the status of the first step that failed (the pass stops there).
  // The run takes apart the tree it is given (see PlacePlain).
  [[nodiscard]] uint16_t Run(cJSON* root) {
    design_ = mode_.on_item || (item_->Backend && IsDesignBody());
    cJSON* source = ChooseForm(StartNode(root));
    if (!source) return 0;
    layout_ = ReadLayout();
    // A table holds its cells' entries (at most a row or a column of them);
    // the plain layout places each entry as it is read.
    if (layout_ != layout::kPlain) {
      entries_ = TableEntries(source, layout_ == layout::kAcross ? mode_.across_max : kDownMax);
      if (entries_.empty()) return 0;
    }
    held_edit edit(item_);
    if (const uint16_t status = edit.Begin()) return status;
    return edit.End(Fill(source));
  }

 private:
  // The node "ChildOf=" names, else the root; a node within the run's tree.
  cJSON* StartNode(cJSON* root) const {
    std::string path(kOptionValueMax + 1, '\0');
    if (mode_.on_item || !GetOptionValueN(properties_, "ChildOf=", path.data(), kOptionValueMax) || !path[0])
      return root;
    auto* node = const_cast<cJSON*>(JSONPathNode(root, path.c_str(), json_path_arrays::kIntoFirstObject));
    while (cJSON_IsArray(node) && node->child && !cJSON_IsObject(node->child)) node = node->child;
    return node;
  }

  [[nodiscard]] uint16_t Fill(cJSON* source) {
    if (layout_ != layout::kPlain)
      if (const uint16_t status = StartTable()) return status;
    ReadFonts();
    if (layout_ == layout::kPlain) return PlacePlain(source);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (const uint16_t status = Place(entries_[i], static_cast<uint16_t>(i + 1))) return status;
    if (value_form_ && from_array_ && layout_ == layout::kAcross && !design_) return FurtherRows(source);
    return 0;
  }

  // Each element of the source is placed as it is read and then taken off
  // the tree and freed: the run does not hold the whole parsed text beside
  // the records it makes.
  [[nodiscard]] uint16_t PlacePlain(cJSON* source) {
    uint16_t status = 0;
    auto place = [&](const field_entry& e) {
      status = Place(e, 0);
      return status == 0;
    };
    while (cJSON* element = source->child) {
      const bool go_on = VisitElement(element, place);
      cJSON_Delete(cJSON_DetachItemViaPointer(source, element));
      if (!go_on) break;
    }
    return status;
  }

  bool IsDesignBody() const {
    const char* name = item_->FieldName ? item_->FieldName : "";
    return StartsNoCase(name, "$Body") || CompareAsciiNoCase(name, "$ImageData") == 0;
  }

  cJSON* ChooseForm(cJSON* node) {
    char scratch[kOptionValueMax + 1];
    if (cJSON_IsArray(node) && cJSON_IsObject(node->child) && !mode_.on_item &&
        GetOptionYesNo(properties_, "AsObjectArray=", scratch, 0)) {
      value_form_ = from_array_ = true;
      return node->child;
    }
    if (cJSON_IsArray(node)) return node->child ? node : nullptr;
    if (cJSON_IsObject(node) && !mode_.on_item) {
      value_form_ = true;
      return node->child ? node : nullptr;
    }
    return nullptr;
  }

  layout ReadLayout() const {
    char word[kOptionValueMax + 1] = {};
    if (!GetOptionValueN(properties_, "AsTable=", word, kOptionValueMax) || !*word ||
        CompareAsciiNoCase(word, "No") == 0)
      return layout::kPlain;
    return StartsNoCase(word, "horiz") ? layout::kAcross : layout::kDown;
  }

  label_rules LabelRules(bool first_stays, size_t read_max) const {
    label_rules rules;
    rules.read_max = read_max;
    if (mode_.on_item) rules.drop_first_sign = rules.drop_custom_suffix = false;
    rules.raise_first = !mode_.on_item && !first_stays;
    return rules;
  }

  // Calls visit with each entry of the source in order, in the form read,
  // until it answers false.
  template <class Visit>
  void ForEachEntry(const cJSON* source, Visit&& visit) const {
    for (const cJSON* element = source->child; element; element = element->next)
      if (!VisitElement(element, visit)) return;
  }

  // The entries of one element of the source; false when visit asked to stop.
  template <class Visit>
  bool VisitElement(const cJSON* element, Visit& visit) const {
    return value_form_ ? VisitValueMember(element, visit) : VisitDescriptionElement(element, visit);
  }

  // The first `cap` entries of the source, at most.
  std::vector<field_entry> FirstEntries(const cJSON* source, size_t cap) const {
    std::vector<field_entry> entries;
    if (cap == 0) return entries;
    ForEachEntry(source, [&](const field_entry& e) {
      entries.push_back(e);
      return entries.size() < cap;
    });
    return entries;
  }

  template <class Visit>
  bool VisitDescriptionElement(const cJSON* element, Visit& visit) const {
    field_entry e;
    if (cJSON_IsString(element)) {
      e.name = Translated(element->valuestring, kDescriptionNameMax);
      e.label = LabelFromName(e.name.c_str(), LabelRules(false, kDescriptionNameMax));
    } else if (cJSON_IsObject(element)) {
      e.description = element;
      const std::string name = DescribingText(element, {"FieldName"});
      const std::string text = DescribingText(element, {"Text"});
      if (!name.empty()) {
        e.name = Cut(name, kDescriptionNameMax);
        e.label = text.empty() ? LabelFromName(name.c_str(), LabelRules(false, kDescriptionNameMax + 1))
                               : Cut(text, kDescriptionNameMax);
      }
    } else {
      return true;
    }
    return visit(e);
  }

  template <class Visit>
  bool VisitValueMember(const cJSON* member, Visit& visit) const {
    if (!member->string || !*member->string || member->string[0] == '@') return true;
    const std::string name = Translated(member->string, kValueNameMax);
    const std::string label = LabelFromName(name.c_str(), LabelRules(false, kValueNameMax));
    if (cJSON_IsObject(member) && !IsTypedRichText(member)) return ForEachSubEntry(member, name, label, visit);
    return visit(field_entry{Cut(name, kDescriptionNameMax), label, member, nullptr, false});
  }

  // False when visit asked to stop.
  template <class Visit>
  bool ForEachSubEntry(const cJSON* member, const std::string& name, const std::string& label, Visit& visit) const {
    for (const cJSON* sub = member->child; sub; sub = sub->next) {
      if (!sub->string || !*sub->string || cJSON_IsObject(sub) || CompareAsciiNoCase(sub->string, "type") == 0)
        continue;
      const std::string sub_name = Translated(sub->string, kValueNameMax);
      std::string sub_label = label;
      if (sub_label.size() < kLabelForOpenBracket) sub_label += " (";
      sub_label += LabelFromName(sub_name.c_str(), LabelRules(true, kValueNameMax));
      if (sub_label.size() < kLabelForCloseBracket) sub_label += ")";
      if (!visit(field_entry{Cut(Cut(name, kDescriptionNameMax - 1) + "." + sub_name, kDescriptionNameMax),
                             Cut(sub_label, kValueNameMax), sub, nullptr, false}))
        return false;
    }
    return true;
  }

  // The entries of a table's cells, at most `cap`: with a table in the value
  // form, "Items=" picks the members and labels; else the source's entries.
  std::vector<field_entry> TableEntries(const cJSON* object, size_t cap) const {
    std::vector<field_entry> chosen = ChosenEntries(object, cap);
    if (chosen.size() > cap) chosen.resize(cap);
    return chosen;
  }

  std::vector<field_entry> ChosenEntries(const cJSON* object, size_t cap) const {
    std::string items(kOptionValueMax + 1, '\0');
    if (!value_form_ || !GetOptionValueN(properties_, "Items=", items.data(), kOptionValueMax) || !items[0])
      return FirstEntries(object, cap);
    items.resize(strlen(items.c_str()));
    std::vector<field_entry> chosen;
    size_t at = 0;
    while (at <= items.size() && chosen.size() < kDownMax) {
      size_t end = items.find(',', at);
      if (end == std::string::npos) end = items.size();
      std::string entry = items.substr(at, end - at);
      at = end + 1;
      entry.erase(0, entry.find_first_not_of(' ') == std::string::npos ? entry.size() : entry.find_first_not_of(' '));
      if (entry.empty()) continue;
      const size_t equals = entry.find('=');
      const std::string name = entry.substr(0, equals);
      std::string label = equals == std::string::npos || equals + 1 == entry.size() ? name : entry.substr(equals + 1);
      for (char& c : label)
        if (!IsAsciiAlnum(c) && c != ' ' && c != '_' && c != '-' && c != '(' && c != ')') c = ' ';
      const cJSON* member = JSONMember(object, name.c_str());
      // A member's label is made from the entry's label (its first letter as
      // it is); a missing member's label cell shows the entry's label as given.
      const std::string given = Translated(label.c_str(), kValueNameMax);
      field_entry e{Translated(label.c_str(), kDescriptionNameMax),
                    member ? LabelFromName(given.c_str(), LabelRules(true, kValueNameMax)) : given, member, nullptr,
                    member == nullptr};
      chosen.push_back(std::move(e));
    }
    return chosen;
  }

  // Appends the table at the chunk and defines table_ on it: the first table
  // of the item that begins after the chunk's last record, which is the new
  // one even where later tables follow.
  [[nodiscard]] uint16_t StartTable() {
    const uint16_t count = static_cast<uint16_t>(entries_.size());
    const char* texts[kColumnTexts] = {};
    const uint16_t columns = layout_ == layout::kAcross ? count : 2;
    for (uint16_t c = 0; c < columns && c < kColumnTexts; ++c)
      texts[c] = layout_ == layout::kAcross || c == 0 ? col1_ : col2_;
    const double chunk_end = chunk_->GetPropertyNumber("LastRecord");
    if (const uint16_t status = chunk_->AppendTable(1, columns, 0, properties_, texts, 1)) return status;
    table_ = item_->DefineChunk("Table 1");
    if (!table_) return kStatusNotATable;
    for (double first = table_->GetPropertyNumber("FirstRecord"); first <= chunk_end;
         first = table_->GetPropertyNumber("FirstRecord"))
      if (first <= 0 || !table_->GetNextTarget()) return kStatusNotATable;
    if (layout_ != layout::kAcross) return 0;
    char* cells[kColumnTexts] = {};
    for (uint16_t c = 0; c < columns && c < kColumnTexts; ++c) cells[c] = const_cast<char*>(col2_);
    return table_->AppendRow(0, 1, cells, 1);
  }

  // Read whole: a cut specification is another font.
  std::string FontOption(const char* options, const char* key) const {
    std::string spec(kOptionValueMax + 1, '\0');
    if (!GetOptionValue(options, key, spec.data())) return std::string();
    spec.resize(std::strlen(spec.c_str()));
    return spec;
  }

  void ReadFonts() {
    if (mode_.on_item) return;
    const bool table = layout_ != layout::kPlain;
    label_font_ = FontOption(properties_, "TitleFont=");
    if (label_font_.empty()) label_font_ = FontOption(col1_, "TextFont=");
    if (label_font_.empty()) label_font_ = FontOption(properties_, "Font=");
    if (label_font_.empty()) label_font_ = table ? "Bold 10pt" : "Plain 10pt";
    value_font_ = FontOption(properties_, "ColumnFont=");
    if (value_font_.empty()) value_font_ = FontOption(col2_, "TextFont=");
    if (value_font_.empty()) value_font_ = FontOption(properties_, "Font=");
    if (value_font_.empty()) value_font_ = table ? "-Bold 10pt" : "Plain 10pt";
  }

  const char* LabelFont() const { return mode_.on_item ? nullptr : label_font_.c_str(); }
  const char* ValueFont() const { return mode_.on_item ? nullptr : value_font_.c_str(); }

  [[nodiscard]] uint16_t Place(const field_entry& e, uint16_t position) {
    const bool truth = cJSON_IsBool(e.value);
    if (layout_ == layout::kPlain) {
      if (e.name.empty() || e.label_only) return 0;
      const std::string label = e.label + (mode_.on_item ? ": " : truth ? "? " : ": ");
      if (const uint16_t status = chunk_->AppendText(label.c_str(), Length(label), LabelFont())) return status;
      if (const uint16_t status = AppendValue(chunk_, e)) return status;
      return mode_.on_item ? 0 : chunk_->AppendNewLines(1, 0);
    }
    if (layout_ == layout::kDown && position < entries_.size()) {
      char* cells[kColumnTexts] = {const_cast<char*>(col1_), const_cast<char*>(col2_)};  // the row reads 20 cells
      if (const uint16_t status = table_->AppendRow(0, 1, cells, 1)) return status;
    }
    if (e.name.empty() && !e.label_only) return 0;
    std::string label = e.label;
    if (layout_ == layout::kDown && !mode_.on_item && !e.label_only) label += truth ? "?" : ":";
    char at[64];
    if (layout_ == layout::kAcross) snprintf(at, sizeof at, "Row 1; Column %u", unsigned(position));
    else snprintf(at, sizeof at, "Row %u; Column 1", unsigned(position));
    if (const uint16_t status = table_->SetTextValue(at, label.c_str(), Length(label), LabelFont())) return status;
    if (e.label_only) return 0;
    if (layout_ == layout::kAcross) snprintf(at, sizeof at, "Row 2; Inside Column %u", unsigned(position));
    else snprintf(at, sizeof at, "Row %u; Inside Column 2", unsigned(position));
    if (!table_->ZoomIn(at)) return table_->Status ? table_->Status : uint16_t{kStatusBadArgument};
    const uint16_t status = AppendValue(table_, e);
    table_->ZoomOut();
    return status;
  }

  field_attributes AttributesOf(const field_entry& e) const {
    field_attributes a;
    if (mode_.on_item) return a;
    if (e.description) {
      const std::string type = DescribingText(e.description, {"fieldtype"});
      const std::string edit = DescribingText(e.description, {"edittype"});
      if (!type.empty()) a.type = type;
      if (!edit.empty()) a.edit = edit;
      a.default_formula = DescribingText(e.description, {"DVFormula", "formula", "defaultformula"});
      a.translation = DescribingText(e.description, {"ITFormula", "inputtranslation"});
      a.validation = DescribingText(e.description, {"IVFormula", "inputvalidation"});
      a.choices = DescribingText(e.description, {"choices"});
      a.description = DescribingText(e.description, {"description"});
    } else if (cJSON_IsBool(e.value)) {
      a.type = "Radio button";
      a.choices = "true,false";
      a.default_formula = "\"false\"";
    } else if (cJSON_IsNumber(e.value)) {
      a.type = "Number";
    } else if (IsTypedRichText(e.value)) {
      a.type = "Rich Text";
    }
    return a;
  }

  static const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }
  static uint16_t Length(const std::string& text) { return static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF)); }

  [[nodiscard]] uint16_t AppendValue(KavelRTChunk* at, const field_entry& e) {
    if (design_) {
      const field_attributes a = AttributesOf(e);
      return at->AppendField(e.name.c_str(), a.type.c_str(), a.edit.c_str(), OrNull(a.default_formula),
                            Length(a.default_formula), OrNull(a.translation), Length(a.translation),
                            OrNull(a.validation), Length(a.validation), ValueFont(), OrNull(a.choices),
                            Length(a.choices), OrNull(a.description), col2_);
    }
    const std::string text = value_form_ ? ValueText(e.value) : NoteValue(e.name);
    return text.empty() ? 0 : at->AppendText(text.c_str(), Length(text), ValueFont());
  }

  static std::string ValueText(const cJSON* value) {
    char number[64];
    if (cJSON_IsString(value)) return JSONTextToLMBCS(value->valuestring);  // whole: a text record takes or refuses it
    if (cJSON_IsNumber(value)) return JSONNumberText(value->valuedouble, number, sizeof number);
    if (cJSON_IsFalse(value)) return "False";
    if (cJSON_IsTrue(value)) return "True";
    return std::string();
  }

  std::string NoteValue(const std::string& name) const {
    if (!item_->Handle || name.empty()) return std::string();
    return ItemTextAll(item_->Handle, name.c_str(), ",");
  }

  // Each object after the first of the array fills one more row of values.
  [[nodiscard]] uint16_t FurtherRows(const cJSON* first) {
    char* cells[kColumnTexts] = {};
    for (uint16_t c = 0; c < entries_.size() && c < kColumnTexts; ++c) cells[c] = const_cast<char*>(col2_);
    uint16_t row = 2;
    for (const cJSON* element = first->next; element; element = element->next) {
      if (row == 0xFFFF) break;
      ++row;
      if (const uint16_t status = table_->AppendRow(0, 2, cells, 1)) return status;
      if (row > kValueRowsMax || !cJSON_IsObject(element)) continue;
      const std::vector<field_entry> values = TableEntries(element, entries_.size());
      for (size_t c = 0; c < values.size() && c < entries_.size(); ++c) {
        const std::string text = ValueText(values[c].value);
        if (text.empty()) continue;  // the new row's cell is empty already
        char at[64];
        snprintf(at, sizeof at, "Row %u; Inside Column %u", unsigned(row), unsigned(c + 1));
        if (const uint16_t status = table_->SetTextValue(at, text.c_str(), Length(text), ValueFont())) return status;
      }
    }
    return 0;
  }

  KavelRTChunk* chunk_;
  KavelRTItem* item_;
  fields_mode mode_;
  const char* properties_;
  const char* col1_;
  const char* col2_;
  bool design_ = false, value_form_ = false, from_array_ = false;
  layout layout_ = layout::kPlain;
  std::vector<field_entry> entries_;
  std::string label_font_, value_font_;
  KavelRTChunk* table_ = nullptr;
};

}  // namespace

char* AppendFieldsFromJSON(KavelRTChunk* chunk, cJSON* json, const char* properties, const char* col1,
                           const char* col2) {
  if (!chunk || !chunk->Item || !chunk->Item->Backend || !json) return nullptr;
  if (!(cJSON_IsArray(json) || cJSON_IsObject(json)) || !json->child) return nullptr;
  fields_run run(chunk, fields_mode{false, kChunkAcrossMax}, properties, col1, col2);
  chunk->Status = run.Run(json);
  return nullptr;
}

char* KavelRTItem::AppendFieldsWithJSON(const char* script, const char* properties, const char* label_properties,
                                        const char* field_properties) {
  return Guarded(this, [&]() -> char* {
    if (!script || !*script) return nullptr;
    const char* error_at = nullptr;
    std::unique_ptr<cJSON, void (*)(cJSON*)> json(ParseJSONValue(script, &error_at), cJSON_Delete);
    if (!json) return JSONParseFailure(Session, script, error_at);
    if (!Everything && IsConnected) Everything = DefineChunk("Everything");
    if (!Everything || !cJSON_IsArray(json.get()) || !json->child) return nullptr;
    fields_run run(Everything, fields_mode{true, kItemAcrossMax}, properties, label_properties, field_properties);
    Status = run.Run(json.get());
    return nullptr;
  }, nullptr);
}

char* KavelRTChunk::AppendFieldsWithJSON(const char* JSONDef, const char* text1, const char* text2,
                                         const char* text3) {
  return Guarded(this, [&]() -> char* {
    if (!JSONDef || !*JSONDef || !Item || !Item->Backend) return nullptr;
    const char* error_at = nullptr;
    if (cJSON* json = ParseJSONValue(JSONDef, &error_at)) {
      char* result = AppendFieldsFromJSON(this, json, text1, text2, text3);
      cJSON_Delete(json);
      return result;
    }
    return JSONParseFailure(Session, JSONDef, error_at);
  }, nullptr);
}
