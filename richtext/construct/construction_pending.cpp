// Builders of rich text construction reached by the inserting actions.
#include "richtext/construct/construction.h"

#include "session/session.h"

// not built yet: layers (nothing is written)
plat::STATUS CreateLayer(int32_t, rtaction_info*, const char*, const char*) { return 0; }
// not built yet: imported images and image resources (nothing is written)
plat::STATUS ImportImage(uint16_t, uint16_t, const char*, const char*, uint32_t, rtaction_info*, uint16_t, uint16_t,
                         const char*, const char*, const char*, const char*, const char*) {
  return 0;
}
// not built yet: image options (nothing is written)
plat::STATUS ApplyImageOptions(int32_t, const char*, const char*, rtaction_info*) { return 0; }
// not built yet: buttons, action hotspots and controls (nothing is written)
plat::STATUS CreateButton(uint16_t, uint32_t, const char*, uint16_t, const char*, uint16_t, rtaction_info*) {
  return 0;
}
// not built yet: document, view and database links (nothing is written)
plat::STATUS CreateNotesLink(const char*, uint16_t, rtaction_info*, int32_t, int32_t) { return 0; }
// not built yet: link hotspots (nothing is written)
plat::STATUS AppendNotesLinkHotspot(const char*, uint16_t, rtaction_info*, int32_t) { return 0; }
// not built yet: image-map areas (nothing is written)
plat::STATUS CreateImageMapHotspot(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                   const char*, uint16_t, rtaction_info*) {
  return 0;
}
// not built yet: field records (nothing is written)
plat::STATUS AppendFieldRecords(const char*, const char*, int32_t, const char*, rtaction_info*) { return 0; }
// not built yet: file attachments with icons (nothing is attached)
plat::STATUS AttachFileWithIcon(const char*, const char*, const char*, int32_t, const char*, rtaction_info*) {
  return 0;
}
