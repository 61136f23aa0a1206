// The property-text writers on any record: the first byte picks the
// property code and the value-only switch, the rest is the record, held in a
// block of exactly its size.
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/records/records.h"

// Runs each writer once on the same record, whatever its type, so a writer also meets records that
// are too short or of another kind. The output text and the flags are shared and not cleared
// between calls, so later writers start from what earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const std::vector<uint8_t> rest = input.Rest();
  const fuzzsupport::ExactBytes record(rest.data(), rest.size());
  const uint32_t length = uint32_t(rest.size());
  // The low five bits give a code from 0 to 31 and the top bit the switch: 0x85 means code 5 with
  // value_only 1.
  const uint16_t code = choice & 31;
  const int value_only = choice >> 7;
  char out[1024] = "";
  PropertyText output{out, sizeof out};
  uint32_t flags[kPropertyFlagCount] = {};
  FormatTableProperties(record.get(), length, output, code, flags, value_only);
  FormatBasicTableProperties(record.get(), length, output, code, flags, value_only);
  FormatTabProperties(record.get(), length, nullptr, output, code, flags, value_only);
  FormatRowCycleProperty(record.get(), length, output, code, flags, value_only);
  FormatHTMLAttributeProperties(record.get(), length, output, "Layer", code, 2, 17, flags, value_only);
  FormatAltTextProperty(record.get(), length, output, code, flags);
  FormatCaptionProperty(record.get(), length, output, code, flags);
  FormatLayerPosition(record.get(), length, output, code, flags);
  FormatLayerSize(record.get(), length, output, code, flags);
  // Value initialisation leaves the links null, so the record stands alone in its list.
  cdrecord_info node{};
  node.data = record.get();
  node.record_length = length;
  // The type is the first two bytes, low byte first: 0x81 0x02 gives 0x0281. A shorter record gets
  // type 0, which avoids reading beyond its block.
  node.record_type = length >= 2 ? uint16_t(record.get()[0] | record.get()[1] << 8) : 0;
  FormatGraphicProperties(&node, output, code, flags);
  FormatMapName(&node, output, code);
  FormatHotspotShape(&node, output, code);
  return 0;
}
