// The time-zone texts of calendar documents ("Z=", "DO=", "DL=" and the
// zone's name) on any input: an entry or none, its parts always ended.
#include <cstdint>
#include <cstring>

#include "RAZAviZiredod.h"
#include "export/export.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const fuzzsupport::ExactText text(input.RestAsText());
  static RAZAviZiredod session;  // one pool for every input: each entry is freed
  timezone_ics_info* zone = BuildTimeZoneFromText(&session, text.get());
  if (zone) {
    char block[1024] = {};
    AppendTimeZoneBlock(zone, block, sizeof block);
    if (std::strlen(zone->standard) >= sizeof zone->standard) __builtin_trap();
    FreeICalNodeList(&session, zone);
  }
  return 0;
}
