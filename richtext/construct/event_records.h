// Script events written as records: a CDEVENT followed by the blob parts
// that carry the script.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct cdwriter_info;

namespace construct_detail {

struct ScriptEvent {
  uint16_t event_signature;  // 0xFFF9, or 0xFF66 for the common copy
  uint16_t part_signature;   // 0xFFDC, or 0xFF65
  uint16_t event_type;       // 1 on-click, ... (see the field events)
  const char* code;
  uint32_t code_length;      // bytes of code given
  uint32_t action_length;    // what the CDEVENT declares (the code, or the code and its terminator)
  uint16_t part_maximum;     // the declared maximum data of one part (even)
};

// The CDEVENT, then the code in blob parts of at most `part_maximum` bytes:
// together they hold the action length rounded up to even, the code first
// and zeros after it. 0 or the first failing write.
[[nodiscard]] plat::STATUS WriteScriptEvent(RAZAviZiredod* session, const ScriptEvent& event, cdwriter_info* writer);

}  // namespace construct_detail
