// The icon of an attached file drawn with its caption.
#include "export/drawn_file_icon.h"

#include "platform/companion.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

// Sixty-four bytes more than kIconRoom, so the block reaches beyond the length the drawing call is
// told.
constexpr uint32_t kIconBlockSize = 65406;
constexpr uint32_t kIconRoom = 65342;

}  // namespace

std::string DrawFileTypeIcon(RAZAviZiredod* session, const char* caption, const char* extension, int point_size,
                             const char* face, plat::STATUS* status) {
  *status = 0;
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(session, kIconBlockSize, 1));
  if (!block) {
    *status = plat::ERR_NO_MEMORY;
    return {};
  }
  // Goes in as the room offered and is read afterwards as the GIF's length.
  uint32_t length = kIconRoom;
  *status = plat::AnnotateGifToBuffer(nullptr, caption, block, &length, 1, point_size, extension, nullptr, face,
                                      nullptr, nullptr);
  std::string icon;
  // A length above the room gives an empty icon even when the status is 0, so the copy stays
  // inside the block.
  if (*status == 0 && length <= kIconRoom) icon.assign(reinterpret_cast<const char*>(block), length);
  TARNO_FREE(session, block);
  return icon;
}
