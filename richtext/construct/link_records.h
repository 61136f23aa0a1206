// The records of links: the link hotspot (0xFF7E), the resource record of a
// note link or URL (0xFFF6), and the link record CDLINKEXPORT2 (0xFF92),
// around the 40-byte NOTELINK (replica ID, view UNID, note UNID).
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

class RAZAviZiredod;
struct cdwriter_info;

namespace construct_detail {

inline constexpr uint32_t kNoteLinkSize = 40;
struct NoteLink {
  uint8_t bytes[kNoteLinkSize];
};

// The CDRESOURCE of a note link: flags 0x02, type 2, class 1.
inline constexpr uint32_t kResourceFixed = 26;
inline constexpr uint32_t NoteLinkResourceLength(size_t hint, size_t comment, size_t anchor) {
  return uint32_t(kResourceFixed + hint + comment + kNoteLinkSize + anchor);
}
// The CDLINKEXPORT2: the NOTELINK, then the comment, the server hint and
// the anchor, each with its zero (an empty anchor without one).
inline constexpr uint32_t LinkExportLength(size_t comment, size_t hint, size_t anchor) {
  return uint32_t(4 + kNoteLinkSize + comment + 1 + hint + 1 + (anchor ? anchor + 1 : 0));
}

[[nodiscard]] plat::STATUS WriteLinkHotspotRecord(RAZAviZiredod* session, cdwriter_info* writer);
[[nodiscard]] plat::STATUS WriteNoteLinkResource(RAZAviZiredod* session, std::string_view hint, std::string_view comment,
                                   const NoteLink& link, std::string_view anchor, cdwriter_info* writer);
[[nodiscard]] plat::STATUS WriteUrlResource(RAZAviZiredod* session, std::string_view url, cdwriter_info* writer);
[[nodiscard]] plat::STATUS WriteLinkExport(RAZAviZiredod* session, const NoteLink& link, std::string_view comment,
                             std::string_view hint, std::string_view anchor, cdwriter_info* writer);

}  // namespace construct_detail
