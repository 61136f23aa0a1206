// Builders of rich text construction reached by the inserting actions.
#include "richtext/construct/construction.h"

#include "session/session.h"

namespace {
int32_t g_table_view_switch = 0;
}

// not built yet: tables (nothing is written)
plat::STATUS CreateTable(uint16_t, uint16_t, rtaction_info*) { return 0; }
// not built yet: collapsible sections (nothing is written)
plat::STATUS CreateSection(rtaction_info*, const char*, int32_t) { return 0; }
// not built yet: buttons, action hotspots and controls (nothing is written)
plat::STATUS CreateButton(uint16_t, uint32_t, const char*, uint16_t, const char*, uint16_t, rtaction_info*) {
  return 0;
}
// not built yet: document, view and database links (nothing is written)
plat::STATUS CreateNotesLink(const char*, uint16_t, rtaction_info*, int32_t, int32_t) { return 0; }
// not built yet: link hotspots (nothing is written)
plat::STATUS AppendNotesLinkHotspot(const char*, uint16_t, rtaction_info*, int32_t) { return 0; }
// not built yet: hotspot ends (nothing is written)
plat::STATUS AppendHotspotEnd(rtaction_info*, uint16_t, int32_t) { return 0; }
// not built yet: field records (nothing is written)
plat::STATUS AppendFieldRecords(const char*, const char*, int32_t, const char*, rtaction_info*) { return 0; }
// not built yet: file attachments with icons (nothing is attached)
plat::STATUS AttachFileWithIcon(const char*, const char*, const char*, int32_t, const char*, rtaction_info*) {
  return 0;
}
// not built yet: border properties (the record is left as it is)
plat::STATUS ParseBorderProperties(RAZAviZiredod*, uint16_t, uint8_t*, const char*, int32_t) { return 0; }
void SetTableViewSwitch(int32_t on) { g_table_view_switch = on; }
