// The paragraph-ID map of a running copy (ClearParagraphIdMap and
// MappedParagraphId are in copy_services.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

// The target ID recorded for the source ID: true, else false.
bool FindMappedParagraphId(uint16_t source_id, uint16_t* target_id);
// Records the pair: the entry of that source ID changes, else one is added.
void RecordParagraphIdPair(uint16_t source_id, uint16_t target_id);
size_t ParagraphIdPairCount();

struct rtbody_info;
struct cdrecord_info;

// The target item's paragraph definitions, indexed once for the length of
// one copy by what makes two definitions equal, each key keeping the ID of
// its first definition in list order: the target's records do not change
// while a copy writes its output. The scope before it is back when this one
// ends; a copier outside any scope, or asked about another list, walks the
// list itself.
class TargetDefinitionsScope {
 public:
  explicit TargetDefinitionsScope(const rtbody_info* target);
  ~TargetDefinitionsScope();
  TargetDefinitionsScope(const TargetDefinitionsScope&) = delete;
  TargetDefinitionsScope& operator=(const TargetDefinitionsScope&) = delete;
  // The scope gathered for `list`, or null when none was.
  static const TargetDefinitionsScope* Of(const rtbody_info* list);
  // The ID of the first gathered definition equal to `key` (a
  // ParagraphDefinitionEqualityKey): true, else false.
  bool FindEqual(const std::string& key, uint16_t* id) const;

 private:
  const rtbody_info* list_;
  std::unordered_map<std::string, uint16_t> first_ids_;
  TargetDefinitionsScope* outer_;
};
