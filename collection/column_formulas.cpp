// A view's columns as the item list of a collection export.
#include <cstdio>
#include <cstring>
#include <string>

#include "collection/design_collection.h"
#include "collection/view_reading.h"
#include "session/session.h"

namespace {

inline constexpr uint32_t kLeastCapacity = 32;
inline constexpr size_t kDoWrapperLength = 5;  // "@Do(" and ")"
inline constexpr size_t kLeastResultName = 2;  // "=" and a first character

// The list under construction; it never passes its capacity.
class ItemList {
 public:
  ItemList(char* out, uint32_t capacity) : out_(out), capacity_(capacity) { out_[0] = '\0'; }
  uint32_t Length() const { return length_; }
  bool Fits(size_t more) const { return length_ + more < capacity_; }
  // Whether an element of `more` characters fits whole after its separator.
  bool FitsElement(size_t more) const { return Fits(more + (length_ > 0 ? 1 : 0)); }
  void Separator() {
    if (length_ > 0) Put(',');
  }
  void Put(char c) {
    if (length_ + 1 >= capacity_) return;
    out_[length_++] = c;
    out_[length_] = '\0';
  }
  void Put(const char* text) {
    while (*text) Put(*text++);
  }

 private:
  char* out_;
  uint32_t capacity_;
  uint32_t length_ = 0;
};

bool NameCharacter(unsigned char c) { return IsAsciiAlnum(static_cast<char>(c)) || c == '$'; }

// "$" and a digit: a name the platform made up for a column without one.
bool GeneratedName(const char* name) {
  return name[0] == '$' && IsAsciiDigit(name[1]);
}

// The title as a result name: its letters, digits and "$", each blank as "_".
std::string TitleName(const char* title) {
  std::string name;
  for (const char* c = title; *c; ++c) {
    if (*c == ' ') name.push_back('_');
    else if (NameCharacter(static_cast<unsigned char>(*c))) name.push_back(*c);
  }
  return name;
}

// The item name as a result name: its letters, digits and "$".
std::string ItemName(const char* item_name) {
  std::string name;
  for (const char* c = item_name; *c; ++c)
    if (NameCharacter(static_cast<unsigned char>(*c))) name.push_back(*c);
  return name;
}

// An item list reads "=" and a name as the entry's output name only when
// the name begins with a letter; after anything else the "=" is a
// comparison in the formula.
bool ReadsAsRename(const std::string& name) { return !name.empty() && IsAsciiLetter(name[0]); }

void PutResultName(ItemList& list, const view_column& column, int position) {
  list.Put('=');
  const size_t title_length = strlen(column.title);
  const size_t item_length = strlen(column.item_name);
  const std::string title = TitleName(column.title);
  const std::string item = ItemName(column.item_name);
  if (title_length && list.Fits(title_length + 1) && ReadsAsRename(title)) {
    list.Put(title.c_str());
  } else if (item_length && list.Fits(item_length + 1) && !GeneratedName(column.item_name) && ReadsAsRename(item)) {
    list.Put(item.c_str());
  } else {
    char name[24];
    snprintf(name, sizeof name, "Column%d", position);
    list.Put(name);
  }
}

// A column's element goes in whole or not at all; only the result name of a
// formula may be cut at the capacity, after its first character.
void PutColumn(ItemList& list, const view_column& column, int position, int skip_quoted) {
  if (column.formula) {
    const char* formula = column.formula;
    if (skip_quoted && (strchr(formula, '"') || strchr(formula, '='))) return;
    const bool wrapped = strchr(formula, '=') != nullptr;
    if (!*formula || !list.FitsElement(strlen(formula) + (wrapped ? kDoWrapperLength : 0) + kLeastResultName)) return;
    list.Separator();
    if (wrapped) {
      list.Put("@Do(");
      list.Put(formula);
      list.Put(')');
    } else {
      list.Put(formula);
    }
    PutResultName(list, column, position);
  } else if (column.constant) {
    if (!*column.constant || !list.FitsElement(strlen(column.constant) + 2)) return;
    list.Separator();
    list.Put('"');
    list.Put(column.constant);
    list.Put('"');
  } else if (column.item_name[0] && list.FitsElement(strlen(column.item_name))) {
    list.Separator();
    list.Put(column.item_name);
  }
}

}  // namespace

[[nodiscard]] plat::STATUS BuildColumnFormulas(RAZAviZiredod* session, plat::DBHANDLE db, const char* view_name,
                                 char* output, uint32_t capacity, int skip_quoted, int skip_first_categorized) {
  if (!db || !view_name || !output || capacity == 0) return 0;
  output[0] = '\0';
  if (capacity < kLeastCapacity) return 0;
  view_format format{};
  plat::STATUS shortage = 0;
  view_column* columns = ReadViewColumns(session, db, view_name, &format, 1, skip_first_categorized, &shortage);
  // A view that cannot be read leaves the list empty; a shortage is a
  // failure, never an empty list answered as success.
  if (!columns) return shortage;
  ItemList list(output, capacity);
  int position = 1;
  for (const view_column* column = columns; column; column = column->next, ++position)
    PutColumn(list, *column, position, skip_quoted);
  FreeViewColumns(session, columns);
  return 0;
}
