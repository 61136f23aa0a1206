// The item list of the view front ends, made from a view's columns when the
// caller gives none.
#pragma once
#include <cstdint>

class KavelCollection;
struct MemoryBlock;

class view_item_list {
 public:
  explicit view_item_list(KavelCollection* collection) : collection_(collection) {}
  ~view_item_list();
  view_item_list(const view_item_list&) = delete;
  view_item_list& operator=(const view_item_list&) = delete;

  // The Export form: may open the current slot's database by its path.
  // False when the front end must return 0 (the status word tells why).
  bool PrepareForExport(uint32_t db, const char* view_name, const char* item_list, const char* properties);
  // The Generate form: opens nothing; without a database the caller's list
  // is used. False when the writer must not run.
  bool PrepareForGenerate(uint32_t db, const char* view_name, const char* item_list, const char* properties);
  // The list built, or the caller's.
  const char* Items(const char* item_list) const;

 private:
  uint32_t SlotHandle() const;
  bool Build(uint32_t db, const char* view_name, const char* properties, bool status_on_no_memory);

  KavelCollection* collection_;
  MemoryBlock* block_ = nullptr;
};
