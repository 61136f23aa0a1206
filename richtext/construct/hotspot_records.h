// Records that buttons, hotspots and links share: the hotspot begin record
// (signed when asked), the hotspot's close, the target frame record, the
// text runs of labels and link texts, and note links read from hexadecimal
// text.
#pragma once
#include <cstdint>

#include "format/record_layout.h"
#include "platform/types.h"

class RAZAviZiredod;
struct rtaction_info;
struct cdwriter_info;

namespace construct_detail {

// Room a signature block may take behind a signed hotspot's data.
inline constexpr uint32_t kSignatureRoom = 512;

struct HotspotBegin {
  uint16_t signature;
  uint16_t type;
  uint32_t flags;
  const void* data;
  uint32_t copy_length;   // bytes taken from `data`; zeros follow up to the data length
  uint32_t data_length;   // what the record declares
  uint32_t extra_zeros;   // zero bytes stored after the data, beyond its declared length
  bool sign;              // sign the data; without a key the record stays unsigned
};
// 0 or the status of the write (257 for a record that would pass the
// writer's limit).
[[nodiscard]] plat::STATUS WriteHotspotBegin(RAZAviZiredod* session, const HotspotBegin& begin, cdwriter_info* writer);

// The end record (170 or 174) of a hotspot and the END (naming 174) of its
// frame; the first failing status.
[[nodiscard]] plat::STATUS WriteHotspotClose(uint16_t end_signature, cdwriter_info* writer);

// The target frame record (0xFFF2): the target's length at 4, the target
// from 12.
[[nodiscard]] plat::STATUS WriteTargetRecord(RAZAviZiredod* session, const char* target, uint32_t length,
                               cdwriter_info* writer);

// The item's text template, with the action's font applied when `apply`.
void TextTemplateFont(rtaction_info* context, bool apply, uint8_t header[8]);
// A text record of the text in that font (257 when it would pass the limit).
[[nodiscard]] plat::STATUS WriteTextRun(rtaction_info* context, const char* text, uint32_t length, const uint8_t header[8]);

// A replica ID (16 hexadecimal digits) or UNID (32) as stored: per 16
// digits two 32-bit words, the value of the second 8 digits first. Each
// group of 8 is read as far as its hexadecimal digits go.
void HexIdToBytes(const char* text, uint32_t digits, uint8_t* out);

}  // namespace construct_detail
