/*
 * Hands a text to a caller's buffer through store::CopyOut and works out the length to report,
 * which stays 0 on a bad argument.
 */
#include "platform/text_out.h"

#include <algorithm>

#include "platform/status.h"
#include "platform/store_paths.h"

namespace plat {

[[nodiscard]] STATUS CopyText(const std::string& text, char* out, uint16_t size, uint16_t* length) {
  if (length) *length = 0;
  const STATUS status = store::CopyOut(text, out, size);
  if (status != ERR_BAD_ARGUMENT && length) *length = static_cast<uint16_t>(std::min<size_t>(text.size(), size - 1u));
  return status;
}

}  // namespace plat
