/*
 * Writes a script as one event record that declares its length, followed by the blob parts that
 * carry its bytes, and stops at the first failing status.
 */
#include "richtext/construct/event_records.h"

#include <algorithm>

#include "format/field_layout.h"
#include "richtext/construct/record_buffer.h"

namespace construct_detail {

[[nodiscard]] plat::STATUS WriteScriptEvent(RAZAviZiredod* session, const ScriptEvent& e, cdwriter_info* writer) {
  RecordBuffer event(session, e.event_signature, cdevent::kLength);
  if (event.status()) return event.status();
  event.Word(cdevent::kEventType, e.event_type);
  event.Word(cdevent::kActionType, cdevent::kJavaScript);
  event.Dword(cdevent::kActionLength, e.action_length);
  if (plat::STATUS status = event.Write(writer)) return status;
  const uint32_t total = e.action_length + (e.action_length & 1);
  // A part maximum of 0 puts everything in one part. With a maximum of 8, an action length of 11
  // is rounded up to 12 and goes out as parts of 8 and 4 bytes.
  const uint32_t maximum = e.part_maximum ? e.part_maximum : total;
  // The done == 0 test gives an empty script one empty part; the break below then ends the loop,
  // since done never grows.
  for (uint32_t done = 0; done < total || done == 0;) {
    const uint32_t size = std::min(maximum, total - done);
    RecordBuffer part(session, e.part_signature, cdblobpart::kFixed + size);
    if (part.status()) return part.status();
    part.Word(cdblobpart::kOwner, e.event_signature);
    part.Word(cdblobpart::kDataLength, uint16_t(size));
    part.Word(cdblobpart::kMaximum, e.part_maximum);
    // Without the first test, code_length - done would wrap around once the code is used up.
    if (done < e.code_length) part.Bytes(cdblobpart::kFixed, e.code + done, std::min(size, e.code_length - done));
    if (plat::STATUS status = part.Write(writer)) return status;
    done += size;
    if (size == 0) break;
  }
  return 0;
}

}  // namespace construct_detail
