// The paragraph-ID map of a running copy (ClearParagraphIdMap and
// MappedParagraphId are in copy_services.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The target ID recorded for the source ID: true, else false.
bool FindMappedParagraphId(uint16_t source_id, uint16_t* target_id);
// Records the pair: the entry of that source ID changes, else one is added.
void RecordParagraphIdPair(uint16_t source_id, uint16_t target_id);
size_t ParagraphIdPairCount();

struct rtbody_info;
struct cdrecord_info;

// The target item's paragraph definitions, in list order, gathered once for
// the length of one copy: the target's records do not change while a copy
// writes its output. The scope before it is back when this one ends; a copier
// outside any scope, or asked about another list, walks the list itself.
class TargetDefinitionsScope {
 public:
  explicit TargetDefinitionsScope(const rtbody_info* target);
  ~TargetDefinitionsScope();
  TargetDefinitionsScope(const TargetDefinitionsScope&) = delete;
  TargetDefinitionsScope& operator=(const TargetDefinitionsScope&) = delete;
  // The gathered definitions of `list`, or null when none were gathered for it.
  static const std::vector<const cdrecord_info*>* Of(const rtbody_info* list);

 private:
  const rtbody_info* list_;
  std::vector<const cdrecord_info*> nodes_;
  TargetDefinitionsScope* outer_;
};
