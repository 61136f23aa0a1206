// The paragraph-ID pairs of one copy: which target ID each source paragraph
// definition was given. The copies of one thread do not overlap, so one
// table serves each thread (a host may copy on several threads at once).
#include <unordered_map>

#include "copy/copy_services.h"
#include "copy/paragraph_id_map.h"

namespace {

// One entry per source ID, however many the source holds: a definition
// without an equal always gets a shifted ID.
std::unordered_map<uint16_t, uint16_t>& Pairs() {
  thread_local std::unordered_map<uint16_t, uint16_t> pairs;
  return pairs;
}

}  // namespace

void ClearParagraphIdMap() { Pairs().clear(); }

uint16_t MappedParagraphId(uint16_t source_id) {
  const auto found = Pairs().find(source_id);
  return found == Pairs().end() ? 0 : found->second;
}

bool FindMappedParagraphId(uint16_t source_id, uint16_t* target_id) {
  const auto found = Pairs().find(source_id);
  if (found == Pairs().end()) return false;
  *target_id = found->second;
  return true;
}

void RecordParagraphIdPair(uint16_t source_id, uint16_t target_id) { Pairs()[source_id] = target_id; }

size_t ParagraphIdPairCount() { return Pairs().size(); }
