// Builders of the records that the editing actions change: hotspots,
// section bars, buttons, resources, document links and their link table,
// hide-when formulas, names and colour markers (canonical layout).
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/cd_records.h"
#include "tests/support/test_database.h"

namespace testsupport {

// A compiled formula (fails the running test when it does not compile).
std::string CompiledFormula(const char* formula);

// Hotspot begin 0xFFAD of the type with its flags and data.
Bytes HotspotWithData(uint16_t type, uint32_t flags, const std::string& data);
// OLE object begin 0xFFA7 naming the object (padded to even).
Bytes OleObjectRecord(const std::string& name);
// Section bar 0xFFAC: flags, font ID, the title.
Bytes SectionBarRecord(const std::string& title, uint32_t font_id = 0x0A000001, uint32_t flags = 0);
// Button 0xFFAB: width, wrap, flags, font ID at 12, the label from 16.
Bytes ButtonRecord(const std::string& label, uint32_t font_id = 0x0A000001);
// Resource 0xFFF6: flags, type, class, server hint, pop-up text, then
// `between` (the link or its index), then the main text.
Bytes ResourceRecord(uint32_t flags, uint16_t type, uint16_t link_class, const std::string& hint,
                     const std::string& popup, const Bytes& between, const std::string& main);
// Document links: indexed 0xFF91 (index, then the zero-ended texts) and
// inline 0xFF92 (the 40-byte link, then the texts).
Bytes IndexedLinkRecord(uint16_t index, const std::string& texts);
Bytes InlineLinkRecord(const Bytes& link, const std::string& texts);
// The 40-byte link: replica ID, view UNID, note UNID, each word counting
// up from `seed` * 0x11111111.
Bytes LinkBytes(uint32_t seed = 1);
// The "$Links" item holding the given links in order.
ItemSpec LinkTableItem(const std::vector<Bytes>& links);
// Hide-when formula 0xFFBB: paragraph ID, eight zero bytes, the compiled formula.
Bytes HideWhenRecord(uint16_t pab_id, const std::string& compiled);
// A name record 0xFFE3 of 140 bytes holding the text.
Bytes NameRecord(const std::string& text);
// Colour marker 210 with the RGB colour.
Bytes ColourMarkerRecord(uint32_t rgb);

}  // namespace testsupport
