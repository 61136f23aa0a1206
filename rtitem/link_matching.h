// The link-matching worker that the chunk's matching methods and the item's
// LinkMatching share: the look-up of keys from a lookup view (built, or the
// one the session kept reused) and the passes of the engine over a chunk.
#pragma once
#include <cstdint>

class KavelRTChunk;
class KavelRTItem;

// The six texts of a matching call and its method code.
struct MatchingCall {
  const char* server;
  const char* path;
  const char* view;        // a view name, or a selection formula ("SELECT ...")
  const char* field;       // the key field, or a key formula
  const char* field2;      // the value formula (or, for inserting methods, a rich text field)
  const char* properties;  // options, or a properties formula
  uint16_t code;           // 2386, or 2801 to 2806
};

// How the caller's worker differs: the chunk's waits for and sets the busy
// flag and cleans the look-up up after a failure; the item's only forgets
// the kept look-up's time.
enum class MatchingCaller { Chunk, Item };

// Runs link matching on the chunk (the item's default chunk for the item):
// 0, or the status of a failure; the outcome is in *status_word (the
// caller's Status).
uint16_t RunLinkMatching(KavelRTChunk* chunk, MatchingCaller caller, uint16_t* status_word, const MatchingCall& call);
