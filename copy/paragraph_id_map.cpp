// The paragraph-ID pairs of one copy: which target ID each source paragraph
// definition was given. Every call runs on the host's thread and copies do
// not overlap, so one table serves the process.
#include <utility>
#include <vector>

#include "copy/copy_services.h"
#include "copy/paragraph_id_map.h"

namespace {

// Grows as needed: a definition without an equal always gets a shifted ID,
// however many the source holds.
std::vector<std::pair<uint16_t, uint16_t>>& Pairs() {
  static std::vector<std::pair<uint16_t, uint16_t>> pairs;
  return pairs;
}

}  // namespace

void ClearParagraphIdMap() { Pairs().clear(); }

uint16_t MappedParagraphId(uint16_t source_id) {
  for (const auto& pair : Pairs())
    if (pair.first == source_id) return pair.second;
  return 0;
}

bool FindMappedParagraphId(uint16_t source_id, uint16_t* target_id) {
  for (const auto& pair : Pairs()) {
    if (pair.first != source_id) continue;
    *target_id = pair.second;
    return true;
  }
  return false;
}

void RecordParagraphIdPair(uint16_t source_id, uint16_t target_id) {
  for (auto& pair : Pairs()) {
    if (pair.first != source_id) continue;
    pair.second = target_id;
    return;
  }
  Pairs().emplace_back(source_id, target_id);
}

size_t ParagraphIdPairCount() { return Pairs().size(); }
