// Attachment names handed out in buffers of a set size.
#include "copy/attachment_names.h"

#include <cstring>

#include "platform/charset.h"

std::string NameCut(const std::string& name, size_t most) {
  return name.substr(0, plat::WholeCharacterLength(plat::CS_LMBCS, name, most));
}

void CopyNameInto(const std::string& name, char* out, size_t size) {
  if (!out || size == 0) return;
  const std::string cut = NameCut(name, size - 1);
  std::memcpy(out, cut.data(), cut.size());
  out[cut.size()] = '\0';
}
