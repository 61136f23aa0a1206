// Fuzz entry point for bitmap groups: the input is split into records
// (canonical headers: signature byte, zero, 32-bit length) that are handed
// to a graphic conversion, which is run and freed. Every outcome is a
// status or a GIF of the header's size, never a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/graphic.h"
#include "platform/status.h"

namespace {

[[nodiscard]] plat::STATUS CheckGif(void* ctx, const void* data, uint32_t length, void*) {
  const auto* header = static_cast<const uint8_t*>(ctx);
  const auto* gif = static_cast<const uint8_t*>(data);
  if (length < 10 || std::memcmp(gif, "GIF", 3) != 0) std::abort();
  if (header != nullptr && (gif[6] != header[22] || gif[7] != header[23] || gif[8] != header[24] ||
                            gif[9] != header[25]))
    std::abort();
  return plat::NOERROR;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  plat::GRAPHICHANDLE conversion = 0;
  const uint8_t* header = nullptr;
  plat::STATUS status = plat::NOERROR;
  for (size_t pos = 0; pos + 6 <= size && status == plat::NOERROR;) {
    uint32_t length;
    std::memcpy(&length, data + pos + 2, 4);
    if (length < 6 || length > size - pos) break;
    if (data[pos] == 149 && length >= 38) header = data + pos;
    status = plat::GraphicConvertAddRecord(&conversion, data[pos], data + pos, length);
    if (status == plat::ERR_RECORD_NOT_CONVERTED) status = plat::NOERROR;
    pos += length + (length & 1);
  }
  if (conversion != 0) {
    // A run over bad records may fail with a status; what it writes is checked by CheckGif.
    if (status == plat::NOERROR) (void)plat::GraphicConvertRun(conversion, CheckGif, const_cast<uint8_t*>(header));
    if (plat::GraphicConvertFree(conversion) != plat::NOERROR) std::abort();
  }
  return 0;
}
