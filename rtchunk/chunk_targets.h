// The chunk's target as the engine's locate request finds it.
#pragma once
#include <cstdint>

class KavelRTChunk;

// The first and last record numbers of the chunk's first target; first is 0
// when the chunk has none.
struct LocatedRecords {
  uint32_t first;
  uint32_t last;
  bool found() const { return first != 0; }
};

// Sends the locate request (number 1 = the selector, narrowed by the
// sub-definition when one is given) with the session's located-target
// counters cleared first, and answers what the engine left in them. The
// chunk's Status is the request's.
LocatedRecords LocateTarget(KavelRTChunk* chunk, uint32_t selector, const char* sub_definition = nullptr);
