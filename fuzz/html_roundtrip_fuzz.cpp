// Fuzz entry point of the printed round trip: a page is parsed, cleaned up
// as a memory text import and printed as XHTML; the printed text parsed and
// printed again must give the first print's text, twice, and its parse must
// hold the same text as the page's, blank for blank.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/html_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const testsupport::RoundTripResult result = testsupport::RoundTrip(page);
  if (result.skipped) return 0;
  if (!result.stable || !result.text_kept) __builtin_trap();
  return 0;
}
