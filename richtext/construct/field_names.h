// Field names on a note: a free name for a new field, and the note's record
// of its fields ("$Fields" and a placeholder item per field).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/item.h"
#include "platform/types.h"

namespace construct_detail {

inline constexpr size_t kFieldNameMax = 63;
inline constexpr int kNumberedNamesMax = 9999;

// The note's item names and its "$Fields" list, read once for all the fields
// written while a FieldNameScope of the note is open. The fields written keep it up to date; the names are
// read again when anything else removed or replaced items, and only the items
// added when others were only added. The copy's "$Fields" entries are held
// and written in one go by Flush (nothing else writes "$Fields" meanwhile).
class FieldNameIndex {
 public:
  explicit FieldNameIndex(plat::NOTEHANDLE note) : note_(note) {}
  plat::NOTEHANDLE note() const { return note_; }

  // FreeFieldName through the index.
  [[nodiscard]] plat::STATUS FreeName(const std::string& name, std::string* free_name);
  // RegisterFieldName through the index.
  [[nodiscard]] plat::STATUS Register(const std::string& name);
  // StoreFieldScript through the index.
  [[nodiscard]] plat::STATUS StoreScript(const std::string& field_name, const std::string& script);
  // Writes the "$Fields" entries held.
  [[nodiscard]] plat::STATUS Flush();

 private:
  void ReadNames();
  void CatchUp();
  bool Taken(std::string_view name) const;
  void Scan(uint32_t skip);
  void Recount() { census_ = plat::ItemCount(note_); }

  plat::NOTEHANDLE note_;
  bool names_read_ = false;
  std::unordered_set<std::string> names_;  // folded
  plat::ItemCensus census_;                // of the items names_ reflects
  // The entries of "$Fields" once the first field went in, which makes it a
  // text list of at least that one entry; 0 before.
  uint32_t fields_count_ = 0;
  std::vector<std::string> pending_;       // entries not written yet
  // By name as given: the lowest number a numbered name of it may still be
  // free at (those below were all taken when last looked at, and names were
  // only added since); 1 when absent.
  std::unordered_map<std::string, int> next_number_;
};

// The name itself when no item of the note has it, else the first of name1,
// name2, ... (name_1, name_2, ... when the name ends in a digit) that no item
// has, its stem cut so that it keeps within 63 characters. 609 (exists) when
// all 9,999 are taken. The three functions here go through the note's index
// while a scope of the note is open.
[[nodiscard]] plat::STATUS FreeFieldName(plat::NOTEHANDLE note, const std::string& name, std::string* free_name);

// Appends the name to "$Fields" and adds the placeholder item of that name.
[[nodiscard]] plat::STATUS RegisterFieldName(plat::NOTEHANDLE note, const std::string& name);

// StoreFieldScript.
[[nodiscard]] plat::STATUS StoreFieldScriptItems(plat::NOTEHANDLE note, const std::string& field_name, const std::string& script);

}  // namespace construct_detail
