// The script tables of the exported classes. Argument-name entries that
// name a descriptor point at the descriptor's own name, so that a host finds
// the descriptor by comparing pointers.
#include "json/script_tables.h"

#include <cstring>
#include <iterator>

#include "json/chunk_methods.h"
#include "session/session.h"

namespace script {
namespace {

constexpr argument_info kArgumentRows[] = {
    {u"AnchorText", "", "String to use as anchor in either HTML or rich text on a document or form.", {}, 0},
    {u"ClonedName", nullptr, "Name of the design element to clone.", {}, 0},
    {u"Definition", "Everything", "Definition of the rich text chunk, e.g., 'Table 2' or 'After Section 1'.", {}, 0},
    {u"Fieldname", "Body", "Name of the Notes item (defaults to 'Body' for rich text fields).", {}, 0},
    {u"Fieldname2", nullptr, "Name of a second Notes item.", {}, 0},
    {u"FilePath", nullptr, "File pathname to database, often relative to data directory.", {}, 0},
    {u"FontSpecs", "", "Loose description of text attributes, color, font face, and/or size.", {}, 0},
    {u"Formula", nullptr, "Notes formula which will be evaluated against the current Notes context.", {}, 0},
    {u"Handle", nullptr, "Internal note handle representing an open note in memory.", {}, 0},
    {u"HTMLProperties", "", "HTML generation properties", {}, 0},
    {u"HTMLType", "XHTML", "HTML type, usually either HTML or XHTML", {}, 0},
    {u"HyperlinkText", "", "The displayed text for a document or URL hyperlink.", {}, 0},
    {u"IdStr", nullptr, "Universal ID or Notes ID as a string. Assumed to be UNID if 32-byte hex string.", {}, 0},
    {u"ItemList", "", "Comma-separated list of items. Single asterisk includes all Notes items.", {}, 0},
    {u"ItemList", "", "Comma-separated list of items in addition to standard doc metadata items. Single asterisk includes all Notes items.", {}, 0},
    {u"LinkedItemList", "", "Comma-separated list of items to use with linked documents. Single asterisk includes all Notes items.", {}, 0},
    {u"MatchFontSpecs", "", "Description of text attributes, color, font face, or size to match against.", {}, 0},
    {u"Name", nullptr, "Name of the design element.", {}, 0},
    {u"NoteUNID", nullptr, "Universal ID of a note as a 32-byte hex string.", {}, 0},
    {u"Pathname", nullptr, "Pathname to the file, resource, or directory.", {}, 0},
    {u"PopupText", nullptr, "Popup text to display on mouseover of a link.", {}, 0},
    {u"Properties", "", "Property pairs such as attr='value' or JSON object representing the same properties.", {}, 0},
    {u"RepIdOrURL", nullptr, "Either a replica id or a URL.", {}, 0},
    {u"ReplicaID", nullptr, "Replica id for a Notes database as a 16-byte hex string.", {}, 0},
    {u"Server", "", "Domino server where a database resides, or \"\" for a local database.", {}, 0},
    {u"ServerHint", "", "Domino server to use for resolving doclink if no local replica. \"\" means there is no server hint.", {}, 0},
    {u"SubDef", "", "Subdefinition of a rich text chunk to narrow the scope, such as 'Row 2; Column 1' narrowing the scope of 'Table 2'.", {}, 0},
    {u"TargetType", nullptr, "One of the valid types of targets for rich text chunks, such as 'Table', 'Hotspot', 'Field'.", {}, 0},
    {u"Text", "", "A text string in UTF8 format.", {}, 0},
    {u"UNID", nullptr, "Universal ID as a 32-byte hex string.", {}, 0},
    {u"UNID", nullptr, "Either JSON doc object including id or universal ID as a 32-byte hex string.", {}, 0},
    {u"ViewName", nullptr, "Name of a view or folder. May be main view name or an alias.", {}, 0},
    {u"ViewUNID", nullptr, "Universal ID of a view or folder as a 32-byte hex string.", {}, 0},
};
constexpr uint32_t kSessionTypes1710[] = {0x18209u, 0xffff8209u};
constexpr uint32_t kSessionTypes1711[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x886};
constexpr const char16_t* kSessionNames1711[] = {kArgumentRows[8].name, u"FieldFilter", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1712[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1712[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"Notes class", u"NoteFilter", u"FieldFilter", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1713[] = {0x806, 0xffff8209u, 0x806, 0x806};
constexpr const char16_t* kSessionNames1713[] = {kArgumentRows[21].name, u"PropertyName"};
constexpr uint32_t kSessionTypes1714[] = {0x806, 0xffff8209u, 0x806, 0x806};
constexpr const char16_t* kSessionNames1714[] = {u"ODL_Filename", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1715[] = {0x28209u, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1715[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"Form_Name", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1716[] = {0x28209u, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1716[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"ImageResource", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1717[] = {0x28209u, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1717[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"Page_Name", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1718[] = {0x28209u, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1718[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"SharedField", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1719[] = {0x28209u, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1719[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"File_Name", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1720[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1720[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, u"FieldFilter", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1721[] = {0x28209u, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1721[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"File_Name", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1722[] = {0x806, 0xffff8209u, 0x806, 0x806};
constexpr const char16_t* kSessionNames1722[] = {kArgumentRows[24].name, kArgumentRows[5].name};
constexpr uint32_t kSessionTypes1723[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1723[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"Source_Type", u"Source", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1724[] = {0x806, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x801, 0x886};
constexpr const char16_t* kSessionNames1724[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[29].name, u"Script", u"SaveOnFinish", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1725[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1725[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"Source_Type", u"Source", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1726[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kSessionNames1726[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, u"Source_Type", u"Source", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1727[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x806, 0x4, 0x4, 0x4, 0x4, 0x886};
constexpr const char16_t* kSessionNames1727[] = {u"SourceType", u"Source", u"Item", u"Sum", u"Average", u"Maximum", u"Minimum", kArgumentRows[21].name};
constexpr uint32_t kSessionTypes1728[] = {0x801, 0xffff8209u, 0x802, 0x806, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2};
constexpr const char16_t* kSessionNames1728[] = {kArgumentRows[8].name, kArgumentRows[21].name, u"Doclinks", u"CellBorders", u"TabbedTables", u"HorizontalRules", u"StoredForm", u"LayoutRegions", u"HotspotButtons", u"HotspotText", u"ImagePadding", u"ImageBorder", u"TableBorder", u"ImageResources", u"Popups", u"Highlighteds", u"SimpleSection", u"FancySection", u"ComputedText", u"Checkmarks", u"RadioChecks", u"HideFlags", u"HideFormulas", u"DeferredImages", u"CaptionTables", u"Gradients", u"RowHeights"};
constexpr property_info kSessionProperties[] = {
    {"SystemDefinedFaces", 1701, 0x800, 0x10000, 0},
    {"Version", 1702, 0x803, 0x10000, 0},
    {"CompiledVersion", 1703, 0x803, 0x10000, 0},
    {"BatchRTItem", 1704, 0x28209u, 0x10000, 0},
};
constexpr method_info kSessionMethods[] = {
    {"New", 1710, kSessionTypes1710, nullptr, 1, 0x30, 0},
    {"BatchBackend", 1711, kSessionTypes1711, kSessionNames1711, 4, 0x20, 0},
    {"BatchProcess", 1712, kSessionTypes1712, kSessionNames1712, 7, 0x8020, 0},
    {"GetProperty", 1713, kSessionTypes1713, kSessionNames1713, 3, 0x20, 0},
    {"CreateODLFile", 1714, kSessionTypes1714, kSessionNames1714, 3, 0x8020, 0},
    {"CreateForm", 1715, kSessionTypes1715, kSessionNames1715, 5, 0x20, 0},
    {"CreateImageResource", 1716, kSessionTypes1716, kSessionNames1716, 5, 0x20, 0},
    {"CreatePage", 1717, kSessionTypes1717, kSessionNames1717, 5, 0x20, 0},
    {"CreateSharedField", 1718, kSessionTypes1718, kSessionNames1718, 5, 0x20, 0},
    {"CreateSubform", 1719, kSessionTypes1719, kSessionNames1719, 5, 0x20, 0},
    {"Batch", 1720, kSessionTypes1720, kSessionNames1720, 6, 0x20, 0},
    {"CreateFileResource", 1721, kSessionTypes1721, kSessionNames1721, 5, 0x20, 0},
    {"GetDefaultForm", 1722, kSessionTypes1722, kSessionNames1722, 3, 0x20, 0},
    {"UpdateWithJSON", 1723, kSessionTypes1723, kSessionNames1723, 6, 0x20, 0},
    {"JSONScript", 1724, kSessionTypes1724, kSessionNames1724, 7, 0x20, 0},
    {"AddDocsWithJSON", 1725, kSessionTypes1725, kSessionNames1725, 6, 0x20, 0},
    {"AddViewWithJSON", 1726, kSessionTypes1726, kSessionNames1726, 7, 0x20, 0},
    {"CalculateFromJSON", 1727, kSessionTypes1727, kSessionNames1727, 9, 0x20, 0},
    {"RenderingImproved", 1728, kSessionTypes1728, kSessionNames1728, 28, 0x20, 0},
};
constexpr uint32_t kItemTypes2101[] = {0x28209u, 0xffff8209u};
constexpr uint32_t kItemTypes2102[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x881, 0x886};
constexpr const char16_t* kItemNames2102[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, kArgumentRows[3].name, u"CreateFlag", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2103[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x881, 0x886};
constexpr const char16_t* kItemNames2103[] = {kArgumentRows[8].name, kArgumentRows[3].name, u"CreateFlag", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2104[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2104[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[17].name, kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2105[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x881};
constexpr const char16_t* kItemNames2105[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, kArgumentRows[3].name, u"OverwriteFlag"};
constexpr uint32_t kItemTypes2106[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x881};
constexpr const char16_t* kItemNames2106[] = {kArgumentRows[8].name, kArgumentRows[3].name, u"Overwrite_Flag"};
constexpr uint32_t kItemTypes2107[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x881};
constexpr const char16_t* kItemNames2107[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, kArgumentRows[3].name, u"Overwrite_Flag"};
constexpr uint32_t kItemTypes2108[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x881};
constexpr const char16_t* kItemNames2108[] = {kArgumentRows[8].name, kArgumentRows[3].name, u"OverwriteFlag"};
constexpr uint32_t kItemTypes2109[] = {0x38209u, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kItemNames2109[] = {kArgumentRows[2].name, u"NamedType"};
constexpr uint32_t kItemTypes2110[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2110[] = {u"Font_Name", u"Family", u"Pitch"};
constexpr uint32_t kItemTypes2111[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kItemNames2111[] = {kArgumentRows[17].name, kArgumentRows[2].name, u"NamedType"};
constexpr uint32_t kItemTypes2112[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kItemNames2112[] = {kArgumentRows[19].name, u"FormatOverride"};
constexpr uint32_t kItemTypes2113[] = {0xa, 0xffff8209u, 0x881};
constexpr const char16_t* kItemNames2113[] = {u"AllowMalformed"};
constexpr uint32_t kItemTypes2114[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2114[] = {kArgumentRows[28].name, u"Font", u"FontName"};
constexpr uint32_t kItemTypes2115[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2115[] = {kArgumentRows[28].name, u"Font", u"FontName"};
constexpr uint32_t kItemTypes2116[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2116[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[17].name, kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2117[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2117[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[17].name, kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2118[] = {0xa, 0xffff8209u};
constexpr uint32_t kItemTypes2119[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2119[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"ImageName", kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2120[] = {0xa, 0xffff8209u};
constexpr uint32_t kItemTypes2121[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2121[] = {u"StyleSpecs", kArgumentRows[21].name, u"StartString", u"EndString"};
constexpr uint32_t kItemTypes2122[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2122[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[3].name, kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2123[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2123[] = {kArgumentRows[3].name, u"Headers", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2124[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x881, 0x886};
constexpr const char16_t* kItemNames2124[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, kArgumentRows[3].name, u"OverwriteFlag", u"ImportFile"};
constexpr uint32_t kItemTypes2125[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x881, 0x886};
constexpr const char16_t* kItemNames2125[] = {kArgumentRows[8].name, kArgumentRows[3].name, u"OverwriteFlag", u"ImportFile"};
constexpr uint32_t kItemTypes2126[] = {0x1, 0xffff8209u, 0x806, 0x806};
constexpr const char16_t* kItemNames2126[] = {u"Value", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2127[] = {0x1, 0xffff8209u, 0x806};
constexpr const char16_t* kItemNames2127[] = {kArgumentRows[21].name};
constexpr uint32_t kItemTypes2128[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2128[] = {kArgumentRows[3].name, u"HTMLHeaders", u"TextHeaders", kArgumentRows[21].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2129[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2129[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2130[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2130[] = {u"Filename", kArgumentRows[10].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2131[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2131[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[17].name, kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2132[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x881, 0x886};
constexpr const char16_t* kItemNames2132[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, kArgumentRows[3].name, u"CreateFlag", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2133[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x881, 0x886};
constexpr const char16_t* kItemNames2133[] = {kArgumentRows[8].name, kArgumentRows[3].name, u"CreateFlag", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2134[] = {0x806, 0xffff8209u, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kItemNames2134[] = {u"HTMLHeaders", u"TextHeaders", u"MIMEProperties", kArgumentRows[9].name};
constexpr uint32_t kItemTypes2135[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2135[] = {kArgumentRows[3].name, kArgumentRows[10].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2136[] = {0xa, 0xffff8209u, 0x806, 0x806};
constexpr const char16_t* kItemNames2136[] = {kArgumentRows[3].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2137[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2137[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"ResourceName", kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2138[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2138[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"XPageName", kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2139[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2139[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"ControlName", kArgumentRows[1].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2140[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kItemNames2140[] = {u"Goal", kArgumentRows[21].name, u"DefaultFormat"};
constexpr uint32_t kItemTypes2141[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kItemNames2141[] = {kArgumentRows[21].name};
constexpr uint32_t kItemTypes2142[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kItemNames2142[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"ElementName", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2143[] = {0x806, 0xffff8209u, 0x886};
constexpr const char16_t* kItemNames2143[] = {u"Delimiter"};
constexpr uint32_t kItemTypes2144[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kItemNames2144[] = {kArgumentRows[28].name, u"Delimiter"};
constexpr uint32_t kItemTypes2145[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2145[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"Viewname", kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2146[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2146[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2147[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2147[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2148[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2148[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2149[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2149[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name, u"FormNameOverride", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2150[] = {0xa, 0xffff8209u, 0x802, 0x886, 0x886};
constexpr const char16_t* kItemNames2150[] = {kArgumentRows[8].name, u"FormNameOverride", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2151[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806};
constexpr const char16_t* kItemNames2151[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name};
constexpr uint32_t kItemTypes2152[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kItemNames2152[] = {u"SourceType", u"Source", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2153[] = {0x806, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kItemNames2153[] = {kArgumentRows[13].name, kArgumentRows[21].name};
constexpr uint32_t kItemTypes2154[] = {0x806, 0xffff8209u, 0x806, 0x801, 0x886};
constexpr const char16_t* kItemNames2154[] = {u"Script", u"SaveOnFinish", kArgumentRows[21].name};
constexpr uint32_t kItemTypes2155[] = {0x806, 0xffff8209u, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kItemNames2155[] = {u"Script", kArgumentRows[21].name, u"Col1Properties", u"Col2Properties"};
constexpr property_info kItemProperties[] = {
    {"AutoMergeText", 1801, 0x801, 0, 0},
    {"AutoSave", 1802, 0x801, 0, 0},
    {"ContainerType", 1803, 0x801, 0x10000, 0},
    {"FieldName", 1804, 0x806, 0x10000, 0},
    {"FilePath", 1805, 0x806, 0x10000, 0},
    {"FontColors", 1806, 0x800, 0x10000, 0},
    {"FontFaces", 1807, 0x800, 0x10000, 0},
    {"Handle", 1808, 0x802, 0x10000, 0},
    {"HighlightFont", 1809, 0x806, 0, 0},
    {"HyperLinkFont", 1810, 0x806, 0, 0},
    {"IsConnected", 1811, 0x801, 0x10000, 0},
    {"Modified", 1812, 0x801, 0, 0},
    {"NoteID", 1813, 0x806, 0x10000, 0},
    {"PermanentPen", 1814, 0x801, 0, 0},
    {"PermanentPenFont", 1815, 0x806, 0, 0},
    {"Server", 1816, 0x806, 0x10000, 0},
    {"TextAttributes", 1817, 0x800, 0x10000, 0},
    {"URLFont", 1818, 0x806, 0, 0},
    {"DefaultTableWidth", 1819, 0x803, 0, 0},
    {"ForceToWindow", 1820, 0x801, 0, 0},
    {"CacheRecords", 1821, 0x801, 0, 0},
    {"ImportNativeImages", 1822, 0x801, 0, 0},
    {"ImportExportFile", 1823, 0x806, 0, 0},
    {"ActionHotspotFont", 1824, 0x806, 0, 0},
    {"WebQueryOpen", 1825, 0x806, 0, 0},
    {"WebQuerySave", 1826, 0x806, 0, 0},
    {"SuppressMessages", 1827, 0x801, 0, 0},
    {"CacheLinkMatching", 1828, 0x801, 0, 0},
    {"WindowTitle", 1829, 0x806, 0, 0},
    {"PopUpFont", 1831, 0x806, 0, 0},
    {"ClientPreference", 1832, 0x806, 0, 0},
    {"AutoDecrypt", 1833, 0x801, 0, 0},
    {"HTMLHeadContent", 1834, 0x806, 0, 0},
    {"HTMLBodyAttributes", 1835, 0x806, 0, 0},
    {"NonStandardFonts", 1836, 0x806, 0, 0},
    {"Theme", 1837, 0x806, 0, 0},
    {"DefaultFormName", 1838, 0x806, 0, 0},
    {"FormName", 1839, 0x806, 0, 0},
    {"RTFields", 1840, 0x806, 0x10000, 0},
    {"Everything", 1830, 0x38209u, 0, 0},
};
constexpr method_info kItemMethods[] = {
    {nullptr, 2101, kItemTypes2101, nullptr, 1, 0x30, 0},
    {"Connect", 2102, kItemTypes2102, kItemNames2102, 7, 0x20, 0},
    {"ConnectBackend", 2103, kItemTypes2103, kItemNames2103, 5, 0x20, 0},
    {"ConnectSubformBody", 2104, kItemTypes2104, kItemNames2104, 6, 0x20, 0},
    {"Copy", 2105, kItemTypes2105, kItemNames2105, 6, 0x20, 0},
    {"CopyBackend", 2106, kItemTypes2106, kItemNames2106, 4, 0x20, 0},
    {"Create", 2107, kItemTypes2107, kItemNames2107, 6, 0x20, 0},
    {"CreateBackend", 2108, kItemTypes2108, kItemNames2108, 4, 0x20, 0},
    {"DefineChunk", 2109, kItemTypes2109, kItemNames2109, 3, 0x20, 0},
    {"DefineFont", 2110, kItemTypes2110, kItemNames2110, 4, 0x20, 0},
    {"DefineProperty", 2111, kItemTypes2111, kItemNames2111, 4, 0x8020, 0},
    {"Export", 2112, kItemTypes2112, kItemNames2112, 3, 0x20, 0},
    {"Save", 2113, kItemTypes2113, kItemNames2113, 2, 0x20, 0},
    {"SetFooter", 2114, kItemTypes2114, kItemNames2114, 4, 0x20, 0},
    {"SetHeader", 2115, kItemTypes2115, kItemNames2115, 4, 0x20, 0},
    {"ConnectFormBody", 2116, kItemTypes2116, kItemNames2116, 6, 0x20, 0},
    {"ConnectPageBody", 2117, kItemTypes2117, kItemNames2117, 6, 0x20, 0},
    {"Commit", 2118, kItemTypes2118, nullptr, 1, 0x20, 0},
    {"ConnectImageResource", 2119, kItemTypes2119, kItemNames2119, 6, 0x20, 0},
    {"ClearStyleMappings", 2120, kItemTypes2120, nullptr, 1, 0x20, 0},
    {"SetStyleMapping", 2121, kItemTypes2121, kItemNames2121, 5, 0x20, 0},
    {"ConnectSharedField", 2122, kItemTypes2122, kItemNames2122, 6, 0x20, 0},
    {"SaveAsMime", 2123, kItemTypes2123, kItemNames2123, 4, 0x20, 0},
    {"CreateMime", 2124, kItemTypes2124, kItemNames2124, 7, 0x20, 0},
    {"CreateMimeBackend", 2125, kItemTypes2125, kItemNames2125, 5, 0x20, 0},
    {"StoreForm", 2126, kItemTypes2126, kItemNames2126, 3, 0x20, 0},
    {"UnstoreForm", 2127, kItemTypes2127, kItemNames2127, 2, 0x20, 0},
    {"ConvertToMime", 2128, kItemTypes2128, kItemNames2128, 6, 0x20, 0},
    {"ExportToMime", 2129, kItemTypes2129, kItemNames2129, 5, 0x8020, 0},
    {"ExportToHTML", 2130, kItemTypes2130, kItemNames2130, 4, 0x20, 0},
    {"ConnectFrameSet", 2131, kItemTypes2131, kItemNames2131, 6, 0x8020, 0},
    {"ConvertFromMIME", 2132, kItemTypes2132, kItemNames2132, 7, 0x20, 0},
    {"ConvertFromMIMEBackend", 2133, kItemTypes2133, kItemNames2133, 5, 0x20, 0},
    {"GenerateMIMEForRTItem", 2134, kItemTypes2134, kItemNames2134, 5, 0x20, 0},
    {"ConvertToHTML", 2135, kItemTypes2135, kItemNames2135, 4, 0x8020, 0},
    {"ConvertFromHTML", 2136, kItemTypes2136, kItemNames2136, 3, 0x8020, 0},
    {"ConnectFileResource", 2137, kItemTypes2137, kItemNames2137, 6, 0x20, 0},
    {"ConnectXPage", 2138, kItemTypes2138, kItemNames2138, 6, 0x20, 0},
    {"ConnectCustomControl", 2139, kItemTypes2139, kItemNames2139, 6, 0x20, 0},
    {"SuggestOutputFormat", 2140, kItemTypes2140, kItemNames2140, 4, 0x20, 0},
    {"FindDependencies", 2141, kItemTypes2141, kItemNames2141, 2, 0x20, 0},
    {"CopyWithDependencies", 2142, kItemTypes2142, kItemNames2142, 5, 0x20, 0},
    {"GetAsText", 2143, kItemTypes2143, kItemNames2143, 2, 0x20, 0},
    {"SetAsText", 2144, kItemTypes2144, kItemNames2144, 3, 0x20, 0},
    {"LinkMatching", 2145, kItemTypes2145, kItemNames2145, 7, 0x20, 0},
    {"ExportToEPub", 2146, kItemTypes2146, kItemNames2146, 5, 0x20, 0},
    {"ExportToEML", 2147, kItemTypes2147, kItemNames2147, 5, 0x20, 0},
    {"ExportToMHT", 2148, kItemTypes2148, kItemNames2148, 5, 0x20, 0},
    {"RenderNote", 2149, kItemTypes2149, kItemNames2149, 6, 0x20, 0},
    {"RenderNoteBackend", 2150, kItemTypes2150, kItemNames2150, 4, 0x20, 0},
    {"ExportToICS", 2151, kItemTypes2151, kItemNames2151, 5, 0x8020, 0},
    {"UpdateWithJSON", 2152, kItemTypes2152, kItemNames2152, 4, 0x20, 0},
    {"GetJSON", 2153, kItemTypes2153, kItemNames2153, 3, 0x20, 0},
    {"JSONScript", 2154, kItemTypes2154, kItemNames2154, 4, 0x20, 0},
    {"AppendFieldsWithJSON", 2155, kItemTypes2155, kItemNames2155, 5, 0x20, 0},
};
constexpr uint32_t kChunkTypes2350[] = {0x38209u, 0xffff8209u};
constexpr uint32_t kChunkTypes2351[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2351[] = {kArgumentRows[0].name};
constexpr uint32_t kChunkTypes2352[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2352[] = {kArgumentRows[19].name, u"DocTypeOverride"};
constexpr uint32_t kChunkTypes2353[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2353[] = {kArgumentRows[11].name, kArgumentRows[22].name, kArgumentRows[32].name, kArgumentRows[18].name, kArgumentRows[20].name, kArgumentRows[25].name, kArgumentRows[0].name};
constexpr uint32_t kChunkTypes2354[] = {0xa, 0xffff8209u, 0x801, 0x881};
constexpr const char16_t* kChunkNames2354[] = {u"Count", u"NewParagraph"};
constexpr uint32_t kChunkTypes2355[] = {0x801, 0xffff8209u, 0x881, 0x881, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2355[] = {u"CopyContents", u"RowToCopy", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypes2356[] = {0xa, 0xffff8209u, 0x38209u, 0x881};
constexpr const char16_t* kChunkNames2356[] = {u"Chunk", u"RespectParagraphStyles"};
constexpr uint32_t kChunkTypes2357[] = {0xa, 0xffff8209u, 0x800, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2357[] = {u"ServerOrRTItem", kArgumentRows[5].name, u"NoteID", kArgumentRows[3].name};
constexpr uint32_t kChunkTypes2358[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2358[] = {kArgumentRows[17].name};
constexpr uint32_t kChunkTypes2359[] = {0xa, 0xffff8209u, 0x801, 0x801, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880};
constexpr const char16_t* kChunkNames2359[] = {u"RowCount", u"ColumnCount", u"TableProperties", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypes2360[] = {0xa, 0xffff8209u, 0x801};
constexpr const char16_t* kChunkNames2360[] = {u"Count"};
constexpr uint32_t kChunkTypes2361[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2361[] = {kArgumentRows[28].name, kArgumentRows[6].name};
constexpr uint32_t kChunkTypes2362[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2362[] = {kArgumentRows[23].name, kArgumentRows[32].name, kArgumentRows[18].name, kArgumentRows[20].name, kArgumentRows[25].name, u"MatchReplicaID", u"MatchViewUNID", u"MatchNoteUNID", u"MatchPopupText", u"MatchHintServer", kArgumentRows[0].name, u"MatchAnchorText"};
constexpr uint32_t kChunkTypes2363[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x881};
constexpr const char16_t* kChunkNames2363[] = {kArgumentRows[6].name, kArgumentRows[16].name, u"IncludeNonTextFlag"};
constexpr uint32_t kChunkTypes2364[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x881};
constexpr const char16_t* kChunkNames2364[] = {u"ParagraphSpecs", u"MatchParagraphSpecs", u"ForceSetFlag"};
constexpr uint32_t kChunkTypes2365[] = {0x38209u, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2365[] = {kArgumentRows[2].name, u"NamedType"};
constexpr uint32_t kChunkTypes2366[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2367[] = {0x6, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2367[] = {kArgumentRows[19].name, u"FormatOverride"};
constexpr uint32_t kChunkTypes2368[] = {0x801, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2368[] = {kArgumentRows[6].name};
constexpr uint32_t kChunkTypes2369[] = {0x801, 0xffff8209u};
constexpr uint32_t kChunkTypes2370[] = {0x801, 0xffff8209u};
constexpr uint32_t kChunkTypes2371[] = {0x806, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2371[] = {kArgumentRows[26].name};
constexpr uint32_t kChunkTypes2372[] = {0xa, 0xffff8209u, 0x881};
constexpr const char16_t* kChunkNames2372[] = {u"IncludeNonText"};
constexpr uint32_t kChunkTypes2373[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2373[] = {kArgumentRows[28].name};
constexpr uint32_t kChunkTypes2374[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2374[] = {kArgumentRows[0].name};
constexpr uint32_t kChunkTypes2375[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2375[] = {kArgumentRows[19].name, u"DocTypeOverride"};
constexpr uint32_t kChunkTypes2376[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2376[] = {kArgumentRows[11].name, kArgumentRows[22].name, kArgumentRows[32].name, kArgumentRows[18].name, kArgumentRows[20].name, kArgumentRows[25].name, kArgumentRows[0].name};
constexpr uint32_t kChunkTypes2377[] = {0xa, 0xffff8209u, 0x801, 0x881};
constexpr const char16_t* kChunkNames2377[] = {u"Count", u"NewParagraph"};
constexpr uint32_t kChunkTypes2378[] = {0x801, 0xffff8209u, 0x881, 0x881, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2378[] = {u"CopyContents", u"RowToCopy", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypes2379[] = {0xa, 0xffff8209u, 0x38209u, 0x881};
constexpr const char16_t* kChunkNames2379[] = {u"Chunk", u"RespectParagraphStyles"};
constexpr uint32_t kChunkTypes2380[] = {0xa, 0xffff8209u, 0x800, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2380[] = {u"ServerOrRTItem", kArgumentRows[5].name, u"NoteID", kArgumentRows[3].name};
constexpr uint32_t kChunkTypes2381[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2381[] = {kArgumentRows[17].name};
constexpr uint32_t kChunkTypes2382[] = {0xa, 0xffff8209u, 0x801, 0x801, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880, 0x880};
constexpr const char16_t* kChunkNames2382[] = {u"RowCount", u"ColumnCount", u"TableProperties", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypes2383[] = {0xa, 0xffff8209u, 0x801};
constexpr const char16_t* kChunkNames2383[] = {u"Count"};
constexpr uint32_t kChunkTypes2384[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2384[] = {kArgumentRows[28].name, kArgumentRows[6].name};
constexpr uint32_t kChunkTypes2385[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2385[] = {u"WildcardString"};
constexpr uint32_t kChunkTypes2386[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2386[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2387[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2387[] = {kArgumentRows[22].name, kArgumentRows[32].name, kArgumentRows[18].name, kArgumentRows[20].name, kArgumentRows[25].name, kArgumentRows[0].name};
constexpr uint32_t kChunkTypes2388[] = {0xa, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2388[] = {u"WildcardString"};
constexpr uint32_t kChunkTypes2389[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2390[] = {0xa, 0xffff8209u, 0x881};
constexpr const char16_t* kChunkNames2390[] = {u"ExcludeURLs"};
constexpr uint32_t kChunkTypes2391[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2392[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2392[] = {u"Target", u"ReplaceWith", u"Include_Filter"};
constexpr uint32_t kChunkTypes2393[] = {0xa, 0xffff8209u, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2393[] = {u"Top", u"Bottom", u"Left", u"Right"};
constexpr uint32_t kChunkTypes2394[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2394[] = {u"Color"};
constexpr uint32_t kChunkTypes2395[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2395[] = {kArgumentRows[26].name, kArgumentRows[28].name, kArgumentRows[6].name};
constexpr uint32_t kChunkTypes2396[] = {0xa, 0xffff8209u, 0x806, 0x881, 0x881};
constexpr const char16_t* kChunkNames2396[] = {u"SortBy", u"NumericSort", u"ReverseSort"};
constexpr uint32_t kChunkTypes2397[] = {0xa, 0xffff8209u, 0x801, 0x881, 0x881, 0x881, 0x886};
constexpr const char16_t* kChunkNames2397[] = {u"Row", u"SkipTitle", u"NumericSort", u"ReverseSort", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2398[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2398[] = {u"MatchString"};
constexpr uint32_t kChunkTypes2399[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2399[] = {u"Target", u"IncludeFilter"};
constexpr uint32_t kChunkTypes2400[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2400[] = {kArgumentRows[2].name};
constexpr uint32_t kChunkTypes2401[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2401[] = {u"PropertyName"};
constexpr uint32_t kChunkTypes2402[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2403[] = {0x38209u, 0xffff8209u, 0x881};
constexpr const char16_t* kChunkNames2403[] = {u"InsideChunkFlag"};
constexpr uint32_t kChunkTypes2404[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2404[] = {u"Title", kArgumentRows[6].name, u"FontColor"};
constexpr uint32_t kChunkTypes2405[] = {0x801, 0xffff8209u, 0x801, 0x801, 0x801, 0x801};
constexpr const char16_t* kChunkNames2405[] = {u"Top", u"Left", u"Bottom", u"Right"};
constexpr uint32_t kChunkTypes2406[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2407[] = {0x806, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2407[] = {u"BorderEdge"};
constexpr uint32_t kChunkTypes2409[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2410[] = {0xa, 0xffff8209u};
constexpr uint32_t kChunkTypes2411[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2411[] = {kArgumentRows[3].name, u"FieldType", u"EditType", u"DefaultFormula", u"InputTranslation", u"InputValidation", kArgumentRows[6].name, u"Choices", u"Description", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2412[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886, 0x881, 0x881};
constexpr const char16_t* kChunkNames2412[] = {u"PropertyName", u"ToValue", u"FromValue", u"ToFlags", u"FromFlags"};
constexpr uint32_t kChunkTypes2413[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2413[] = {u"TableProperties"};
constexpr uint32_t kChunkTypes2414[] = {0x6, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2414[] = {u"PropertyName"};
constexpr uint32_t kChunkTypes2415[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2415[] = {kArgumentRows[3].name, u"FieldType", u"EditType", u"DefaultFormula", u"InputTranslation", u"InputValidation", kArgumentRows[6].name, u"Choices", u"Description", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2416[] = {0xa, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2416[] = {u"FieldSpec"};
constexpr uint32_t kChunkTypes2417[] = {0x1, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2417[] = {u"ParagraphStyle", kArgumentRows[6].name, u"HideFormula"};
constexpr uint32_t kChunkTypes2418[] = {0x806, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2418[] = {kArgumentRows[26].name};
constexpr uint32_t kChunkTypes2419[] = {0x806, 0xffff8209u, 0x886, 0x886, 0x886, 0x886, 0x880};
constexpr const char16_t* kChunkNames2419[] = {kArgumentRows[2].name, u"XML_type", kArgumentRows[21].name, u"Reserved1", u"Reserved2"};
constexpr uint32_t kChunkTypes2420[] = {0xa, 0xffff8209u, 0x802, 0x806, 0x806, 0x806, 0x806, 0x801, 0x801, 0x801, 0x886, 0x886};
constexpr uint32_t kChunkTypes2421[] = {0x806, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2421[] = {u"Tagname", kArgumentRows[27].name};
constexpr uint32_t kChunkTypes2422[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2422[] = {u"Tagname", u"Value", kArgumentRows[27].name};
constexpr uint32_t kChunkTypes2423[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2423[] = {u"HotspotType", u"Value", kArgumentRows[21].name, u"Title"};
constexpr uint32_t kChunkTypes2424[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2424[] = {u"ResourceType", u"ResourceName", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2425[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2425[] = {u"HotspotType", u"Value", kArgumentRows[21].name, u"Title"};
constexpr uint32_t kChunkTypes2426[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2426[] = {u"ResourceType", u"ResourceName", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2427[] = {0x38209u, 0xffff8209u, 0x881, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2427[] = {u"InsideChunkFlag", kArgumentRows[28].name, u"MatchRules", u"MatchFont"};
constexpr uint32_t kChunkTypes2428[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2428[] = {u"ResourceType", u"ResourceName", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2429[] = {0x1, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2429[] = {u"ParagraphStyle", kArgumentRows[6].name, u"HideFormula"};
constexpr uint32_t kChunkTypes2430[] = {0xa, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2430[] = {u"FieldSpec"};
constexpr uint32_t kChunkTypes2431[] = {0x806, 0xffff8209u, 0x886, 0x886, 0x886, 0x886, 0x880};
constexpr const char16_t* kChunkNames2431[] = {kArgumentRows[2].name, kArgumentRows[10].name, kArgumentRows[21].name, u"Reserved1", u"Reserved2"};
constexpr uint32_t kChunkTypes2432[] = {0x801, 0xffff8209u};
constexpr uint32_t kChunkTypes2433[] = {0x806, 0xffff8209u, 0x886, 0x886};
constexpr const char16_t* kChunkNames2433[] = {u"Source", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2434[] = {0x806, 0xffff8209u, 0x886, 0x886};
constexpr const char16_t* kChunkNames2434[] = {u"Source", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2435[] = {0x802, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2435[] = {kArgumentRows[27].name};
constexpr uint32_t kChunkTypes2436[] = {0x6, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2436[] = {kArgumentRows[27].name, u"PropertyName"};
constexpr uint32_t kChunkTypes2437[] = {0xa, 0xffff8209u, 0x806, 0x806};
constexpr const char16_t* kChunkNames2437[] = {kArgumentRows[27].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2438[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2438[] = {u"ImageType", u"Value", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2439[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2439[] = {u"ImageType", u"Value", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2440[] = {0xa, 0xffff8209u, 0x800, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2440[] = {u"ServerOrRTItem", kArgumentRows[5].name, u"NoteID", kArgumentRows[3].name, u"HeaderFragment"};
constexpr uint32_t kChunkTypes2441[] = {0xa, 0xffff8209u, 0x800, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2441[] = {u"ServerOrRTItem", kArgumentRows[5].name, u"NoteID", kArgumentRows[3].name, u"HeaderFragment"};
constexpr uint32_t kChunkTypes2442[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x801, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2442[] = {u"Top", u"Left", u"Height", u"Width", u"ZIndex", kArgumentRows[21].name, u"ParagraphStyle", u"HideFormula"};
constexpr uint32_t kChunkTypes2443[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2443[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, u"Selection", u"TableProperties", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypes2444[] = {0x38209u, 0xffff8209u, 0x801, 0x806, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2444[] = {u"InsideChunkFlag", kArgumentRows[27].name, u"MatchStr", u"MatchRules", u"MatchAdditional"};
constexpr uint32_t kChunkTypes2445[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x801, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2445[] = {u"Top", u"Left", u"Height", u"Width", u"ZIndex", kArgumentRows[21].name, u"ParagraphStyle", u"HideFormula"};
constexpr uint32_t kChunkTypes2446[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2446[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, u"Selection", u"TableProperties", u"Col1", u"Col2", u"Col3", u"Col4", u"Col5", u"Col6", u"Col7", u"Col8", u"Col9", u"Col10", u"Col11", u"Col12", u"Col13", u"Col14", u"Col15", u"Col16", u"Col17", u"Col18", u"Col19", u"Col20"};
constexpr uint32_t kChunkTypes2447[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2447[] = {u"HotspotType", u"Value", kArgumentRows[21].name, u"Coordinates"};
constexpr uint32_t kChunkTypes2448[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2448[] = {u"SourceType", u"Source", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2449[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2449[] = {u"SourceType", u"Source", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2801[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2801[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2802[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2802[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, u"Reserved", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2803[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2803[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2804[] = {0x806, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2804[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2805[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2805[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2806[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2806[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[4].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2807[] = {0xa, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2807[] = {kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2808[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2808[] = {kArgumentRows[17].name};
constexpr uint32_t kChunkTypes2809[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2809[] = {kArgumentRows[17].name};
constexpr uint32_t kChunkTypes2810[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2810[] = {kArgumentRows[17].name};
constexpr uint32_t kChunkTypes2811[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kChunkNames2811[] = {kArgumentRows[17].name};
constexpr uint32_t kChunkTypes2812[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2812[] = {kArgumentRows[19].name, u"DisplayFileName", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2813[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2813[] = {kArgumentRows[19].name, u"DisplayFileName", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2814[] = {0xa, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2814[] = {kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2815[] = {0xa, 0xffff8209u, 0x886, 0x886};
constexpr const char16_t* kChunkNames2815[] = {u"DisplayFileName", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2816[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2816[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, kArgumentRows[3].name, kArgumentRows[7].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2817[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2817[] = {u"RegularExpression", u"Pattern", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2818[] = {0x806, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2818[] = {u"RegularExpression", u"KeywordPattern", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2819[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2819[] = {u"RegularExpression", u"URLPattern", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2820[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2820[] = {u"RegularExpression", u"PopupPattern", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2821[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2821[] = {u"RegularExpression", u"ReplacementPattern", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2822[] = {0x801, 0xffff8209u, 0x801, 0x886};
constexpr const char16_t* kChunkNames2822[] = {u"Mode", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2823[] = {0x801, 0xffff8209u, 0x801, 0x886};
constexpr const char16_t* kChunkNames2823[] = {u"Mode", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2824[] = {0xa, 0xffff8209u, 0x806, 0x886, 0x886, 0x886};
constexpr const char16_t* kChunkNames2824[] = {u"ISOLanguage", u"LanguageStyleName", u"MatchISOLanguage", u"MatchLanguageStyleName"};
constexpr uint32_t kChunkTypes2825[] = {0x806, 0xffff8209u, 0x882, 0x886, 0x886};
constexpr const char16_t* kChunkNames2825[] = {u"ApproximateBufferMaximum", u"ObjectToEncode", u"Encoding"};
constexpr uint32_t kChunkTypes2826[] = {0x6, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2826[] = {kArgumentRows[19].name, kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2827[] = {0xa, 0xffff8209u, 0x886};
constexpr const char16_t* kChunkNames2827[] = {kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2828[] = {0x801, 0xffff8209u, 0x801, 0x886};
constexpr const char16_t* kChunkNames2828[] = {u"Mode", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2829[] = {0xa, 0xffff8209u, 0x802, 0x886, 0x886};
constexpr const char16_t* kChunkNames2829[] = {kArgumentRows[8].name, u"RenderWithForm", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2830[] = {0x806, 0xffff8209u, 0x806, 0x801, 0x886};
constexpr const char16_t* kChunkNames2830[] = {u"Script", u"SaveOnFinish", kArgumentRows[21].name};
constexpr uint32_t kChunkTypes2831[] = {0x806, 0xffff8209u, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kChunkNames2831[] = {u"JSONDef", kArgumentRows[21].name, u"Col1Properties", u"Col2Properties"};
constexpr uint32_t kChunkTypes2832[] = {0x38209u, 0xffff8209u, 0x28209u, 0x806};
constexpr const char16_t* kChunkNames2832[] = {u"RTItem", kArgumentRows[2].name};
constexpr uint32_t kChunkTypes2833[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kChunkNames2833[] = {u"JSONDef", kArgumentRows[21].name, u"Include_Filter"};
constexpr uint32_t kChunkTypes2834[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2834[] = {kArgumentRows[28].name, kArgumentRows[6].name};
constexpr uint32_t kChunkTypes2835[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kChunkNames2835[] = {kArgumentRows[28].name, kArgumentRows[6].name};
constexpr property_info kChunkProperties[] = {
    {"ActionFormula", 2301, 0x806, 0, 0},
    {"AnchorText", 2302, 0x806, 0, 0},
    {"ButtonText", 2303, 0x806, 0, 0},
    {"ContainsSomething", 2304, 0x801, 0x10000, 0},
    {"ContainsText", 2305, 0x801, 0x10000, 0},
    {"Definition", 2306, 0x806, 0x10000, 0},
    {"EventRetshort1", 2307, 0x801, 0, 0},
    {"EventRetShort2", 2308, 0x801, 0, 0},
    {"EventretString1", 2309, 0x806, 0, 0},
    {"EventretString2", 2310, 0x806, 0, 0},
    {"EventRetString3", 2311, 0x806, 0, 0},
    {"EventRetstring4", 2312, 0x806, 0, 0},
    {"EventRetString5", 2313, 0x806, 0, 0},
    {"EventretString6", 2314, 0x806, 0, 0},
    {"Exists", 2315, 0x801, 0x10000, 0},
    {"FileName", 2337, 0x806, 0x10000, 0},
    {"FirstRecord", 2316, 0x802, 0x10000, 0},
    {"Font", 2317, 0x806, 0, 0},
    {"FontColor", 2318, 0x806, 0, 0},
    {"FontFace", 2319, 0x806, 0, 0},
    {"HotSpotBorder", 2320, 0x801, 0, 0},
    {"LastRecord", 2321, 0x802, 0x10000, 0},
    {"LinkAnchorText", 2338, 0x806, 0, 0},
    {"LinkHintServer", 2339, 0x806, 0, 0},
    {"LinkNoteUNID", 2322, 0x806, 0, 0},
    {"LinkPopupText", 2340, 0x806, 0, 0},
    {"LinkReplicaID", 2323, 0x806, 0, 0},
    {"LinkURL", 2341, 0x806, 0, 0},
    {"LinkViewUNID", 2324, 0x806, 0, 0},
    {nullptr, 2325, 0x806, 0x10000, 0},
    {"OLEFileName", 2326, 0x806, 0x10000, 0},
    {"ParagraphStyle", 2327, 0x806, 0, 0},
    {"PointSize", 2328, 0x801, 0, 0},
    {"PopUpText", 2329, 0x806, 0, 0},
    {"RecordType", 2330, 0x802, 0x10000, 0},
    {"SectionTitle", 2331, 0x806, 0, 0},
    {"Text", 2332, 0x806, 0, 0},
    {"TextAttributes", 2333, 0x806, 0, 0},
    {"TextWildcards", 2334, 0x801, 0, 0},
    {"UnzoomedDefinition", 2335, 0x806, 0x10000, 0},
    {"HideFormula", 2342, 0x806, 0, 0},
    {"PABID", 2343, 0x802, 0x10000, 0},
    {"StyleName", 2344, 0x806, 0x10000, 0},
    {"GraphicHeight", 2345, 0x803, 0, 0},
    {"GraphicWidth", 2346, 0x803, 0, 0},
    {"TableFitToWindow", 2347, 0x801, 0, 0},
    {"TargetType", 2348, 0x806, 0x10000, 0},
    {"CellIsMerged", 2601, 0x801, 0x10000, 0},
    {"TargetColumn", 2602, 0x801, 0x10000, 0},
    {"TargetRow", 2603, 0x801, 0x10000, 0},
    {"MaxRightMargin", 2604, 0x803, 0x10000, 0},
    {"MinLeftMargin", 2605, 0x803, 0x10000, 0},
    {"CellColor", 2606, 0x806, 0, 0},
    {"ImageInPixels", 2607, 0x801, 0, 0},
    {"RowLabel", 2608, 0x806, 0, 0},
    {"TargetFrame", 2609, 0x806, 0, 0},
    {"UnformattedText", 2610, 0x806, 0, 0},
    {"CaseSensitive", 2611, 0x801, 0, 0},
    {"PassthruHTML", 2612, 0x801, 0, 0},
    {"SearchWordBoundaries", 2613, 0x801, 0, 0},
    {"SimpleParagraphStyle", 2614, 0x806, 0, 0},
    {"InsideHotspot", 2615, 0x801, 0x10000, 0},
    {"SetImpliedProperties", 2616, 0x801, 0, 0},
    {"GraphicFormat", 2617, 0x806, 0x10000, 0},
    {"GraphicOffset", 2618, 0x806, 0x10000, 0},
    {"Graphicratio", 2619, 0x803, 0x10000, 0},
    {"GraphicUnit", 2620, 0x806, 0x10000, 0},
    {"OriginalFileName", 2621, 0x806, 0x10000, 0},
    {"AccentSensitive", 2622, 0x801, 0, 0},
    {"TargetNth", 2623, 0x802, 0x10000, 0},
    {"GraphicContentID", 2624, 0x806, 0x10000, 0},
    {"ClientJavaScript", 2625, 0x806, 0, 0},
    {"WebJavaScript", 2626, 0x806, 0, 0},
    {"FileCreated", 2627, 0x800, 0x10000, 0},
    {"FileModified", 2628, 0x800, 0x10000, 0},
    {"FileSize", 2629, 0x802, 0x10000, 0},
    {"GraphicStorage", 2630, 0x806, 0, 0},
    {"CompressedFileSize", 2631, 0x802, 0x10000, 0},
    {"RegularExpression", 2632, 0x801, 0, 0},
    {"ComplexText", 2644, 0x801, 0x10000, 0},
    {"LanguageTag", 2645, 0x806, 0, 0},
    {"LanguageStyle", 2646, 0x806, 0, 0},
    {"OnlyAttachments", 2647, 0x801, 0x10000, 0},
    {"GraphicMD5", 2648, 0x806, 0x10000, 0},
    {"AttachmentMD5", 2649, 0x806, 0x10000, 0},
    {"TextMD5", 2650, 0x806, 0x10000, 0},
    {"RichTextMD5", 2651, 0x806, 0x10000, 0},
    {"TextLen", 2652, 0x802, 0x10000, 0},
    {"RichTextLen", 2653, 0x802, 0x10000, 0},
    {"FileCompression", 2654, 0x806, 0x10000, 0},
    {"GraphicLen", 2655, 0x802, 0x10000, 0},
    {"Resourcename", 2656, 0x806, 0x10000, 0},
    {"SubformName", 2657, 0x806, 0x10000, 0},
    {"ParagraphType", 2658, 0x806, 0x10000, 0},
    {"ListType", 2659, 0x806, 0x10000, 0},
    {"RTItem", 2336, 0x28209u, 0, 0},
};
constexpr method_info kChunkMethods[] = {
    {"New", 2350, kChunkTypes2350, nullptr, 1, 0x30, 0},
    {"AppendAnchor", 2351, kChunkTypes2351, kChunkNames2351, 2, 0x20, 0},
    {"AppendImportFile", 2352, kChunkTypes2352, kChunkNames2352, 3, 0x20, 0},
    {"AppendLink", 2353, kChunkTypes2353, kChunkNames2353, 8, 0x20, 0},
    {"AppendNewLines", 2354, kChunkTypes2354, kChunkNames2354, 3, 0x20, 0},
    {"AppendRow", 2355, kChunkTypes2355, kChunkNames2355, 23, 0x20, 0},
    {"AppendRTChunk", 2356, kChunkTypes2356, kChunkNames2356, 3, 0x20, 0},
    {"AppendRTItem", 2357, kChunkTypes2357, kChunkNames2357, 5, 0x20, 0},
    {"AppendSubformBody", 2358, kChunkTypes2358, kChunkNames2358, 2, 0x20, 0},
    {"AppendTable", 2359, kChunkTypes2359, kChunkNames2359, 24, 0x20, 0},
    {"AppendTabs", 2360, kChunkTypes2360, kChunkNames2360, 2, 0x20, 0},
    {"AppendText", 2361, kChunkTypes2361, kChunkNames2361, 3, 0x20, 0},
    {"ChangeDoclinks", 2362, kChunkTypes2362, kChunkNames2362, 13, 0x20, 0},
    {"ChangeFont", 2363, kChunkTypes2363, kChunkNames2363, 4, 0x20, 0},
    {"ChangeParagraph", 2364, kChunkTypes2364, kChunkNames2364, 4, 0x20, 0},
    {"DefineSubChunk", 2365, kChunkTypes2365, kChunkNames2365, 3, 0x20, 0},
    {"Remove", 2366, kChunkTypes2366, nullptr, 1, 0x20, 0},
    {"ExportGraphic", 2367, kChunkTypes2367, kChunkNames2367, 3, 0x20, 0},
    {"FontInUse", 2368, kChunkTypes2368, kChunkNames2368, 2, 0x20, 0},
    {"GetNextTarget", 2369, kChunkTypes2369, nullptr, 1, 0x20, 0},
    {"GetPreviousTarget", 2370, kChunkTypes2370, nullptr, 1, 0x20, 0},
    {"GetTextValue", 2371, kChunkTypes2371, kChunkNames2371, 2, 0x20, 0},
    {"Highlight", 2372, kChunkTypes2372, kChunkNames2372, 2, 0x20, 0},
    {"HighlightText", 2373, kChunkTypes2373, kChunkNames2373, 2, 0x20, 0},
    {"InsertAnchor", 2374, kChunkTypes2374, kChunkNames2374, 2, 0x20, 0},
    {"InsertImportFile", 2375, kChunkTypes2375, kChunkNames2375, 3, 0x20, 0},
    {"InsertLink", 2376, kChunkTypes2376, kChunkNames2376, 8, 0x20, 0},
    {"InsertNewLines", 2377, kChunkTypes2377, kChunkNames2377, 3, 0x20, 0},
    {"InsertRow", 2378, kChunkTypes2378, kChunkNames2378, 23, 0x20, 0},
    {"InsertRTChunk", 2379, kChunkTypes2379, kChunkNames2379, 3, 0x20, 0},
    {"InsertRTItem", 2380, kChunkTypes2380, kChunkNames2380, 5, 0x20, 0},
    {"InsertSubformBody", 2381, kChunkTypes2381, kChunkNames2381, 2, 0x20, 0},
    {"InsertTable", 2382, kChunkTypes2382, kChunkNames2382, 24, 0x20, 0},
    {"InsertTabs", 2383, kChunkTypes2383, kChunkNames2383, 2, 0x20, 0},
    {"InsertText", 2384, kChunkTypes2384, kChunkNames2384, 3, 0x20, 0},
    {"LinkByData", 2385, kChunkTypes2385, kChunkNames2385, 2, 0x20, 0},
    {"LinkMatching", 2386, kChunkTypes2386, kChunkNames2386, 7, 0x20, 0},
    {"MakeLink", 2387, kChunkTypes2387, kChunkNames2387, 7, 0x20, 0},
    {"MakeLinkByData", 2388, kChunkTypes2388, kChunkNames2388, 2, 0x20, 0},
    {"RemoveHotspots", 2389, kChunkTypes2389, nullptr, 1, 0x20, 0},
    {"RemoveLinks", 2390, kChunkTypes2390, kChunkNames2390, 2, 0x20, 0},
    {"RemoveSections", 2391, kChunkTypes2391, nullptr, 1, 0x20, 0},
    {"ReplaceText", 2392, kChunkTypes2392, kChunkNames2392, 4, 0x20, 0},
    {"SetCellBorders", 2393, kChunkTypes2393, kChunkNames2393, 5, 0x20, 0},
    {"SetCellColor", 2394, kChunkTypes2394, kChunkNames2394, 2, 0x20, 0},
    {"SetTextValue", 2395, kChunkTypes2395, kChunkNames2395, 4, 0x20, 0},
    {"Sort", 2396, kChunkTypes2396, kChunkNames2396, 4, 0x20, 0},
    {"SortByRow", 2397, kChunkTypes2397, kChunkNames2397, 6, 0x20, 0},
    {"UserActOnText", 2398, kChunkTypes2398, kChunkNames2398, 2, 0x20, 0},
    {"UserReplaceText", 2399, kChunkTypes2399, kChunkNames2399, 3, 0x20, 0},
    {"ZoomIn", 2400, kChunkTypes2400, kChunkNames2400, 2, 0x20, 0},
    {"ZoomOnProperty", 2401, kChunkTypes2401, kChunkNames2401, 2, 0x8020, 0},
    {"ZoomOut", 2402, kChunkTypes2402, nullptr, 1, 0x20, 0},
    {"GetNextChunk", 2403, kChunkTypes2403, kChunkNames2403, 2, 0x20, 0},
    {"MakeSection", 2404, kChunkTypes2404, kChunkNames2404, 4, 0x20, 0},
    {"MergeCells", 2405, kChunkTypes2405, kChunkNames2405, 5, 0x20, 0},
    {"SplitCells", 2406, kChunkTypes2406, nullptr, 1, 0x20, 0},
    {"GetCellBorder", 2407, kChunkTypes2407, kChunkNames2407, 2, 0x20, 0},
    {"AppendPageBreak", 2409, kChunkTypes2409, nullptr, 1, 0x20, 0},
    {"InsertPageBreak", 2410, kChunkTypes2410, nullptr, 1, 0x20, 0},
    {"AppendField", 2411, kChunkTypes2411, kChunkNames2411, 11, 0x20, 0},
    {"ChangeProperty", 2412, kChunkTypes2412, kChunkNames2412, 6, 0x20, 0},
    {"ChangeTable", 2413, kChunkTypes2413, kChunkNames2413, 2, 0x20, 0},
    {"GetTableProperties", 2414, kChunkTypes2414, kChunkNames2414, 2, 0x20, 0},
    {"InsertField", 2415, kChunkTypes2415, kChunkNames2415, 11, 0x20, 0},
    {"UserModifyField", 2416, kChunkTypes2416, kChunkNames2416, 2, 0x20, 0},
    {"AppendParagraph", 2417, kChunkTypes2417, kChunkNames2417, 4, 0x20, 0},
    {"GetUnformattedText", 2418, kChunkTypes2418, kChunkNames2418, 2, 0x20, 0},
    {"GenerateXML", 2419, kChunkTypes2419, kChunkNames2419, 6, 0x20, 0},
    {"GenerateXXX", 2420, kChunkTypes2420, nullptr, 11, 0x8020, 0},
    {"GetHTMLValue", 2421, kChunkTypes2421, kChunkNames2421, 3, 0x20, 0},
    {"SetHTMLValue", 2422, kChunkTypes2422, kChunkNames2422, 4, 0x20, 0},
    {"AppendHotspot", 2423, kChunkTypes2423, kChunkNames2423, 5, 0x20, 0},
    {"AppendResource", 2424, kChunkTypes2424, kChunkNames2424, 4, 0x20, 0},
    {"InsertHotspot", 2425, kChunkTypes2425, kChunkNames2425, 5, 0x8020, 0},
    {"InsertResource", 2426, kChunkTypes2426, kChunkNames2426, 4, 0x20, 0},
    {"FindTextChunk", 2427, kChunkTypes2427, kChunkNames2427, 5, 0x20, 0},
    {"ChangeResource", 2428, kChunkTypes2428, kChunkNames2428, 4, 0x20, 0},
    {"InsertParagraph", 2429, kChunkTypes2429, kChunkNames2429, 4, 0x20, 0},
    {"RemoveFields", 2430, kChunkTypes2430, kChunkNames2430, 2, 0x20, 0},
    {"GenerateHTML", 2431, kChunkTypes2431, kChunkNames2431, 6, 0x20, 0},
    {"GetLastTarget", 2432, kChunkTypes2432, nullptr, 1, 0x20, 0},
    {"AppendXML", 2433, kChunkTypes2433, kChunkNames2433, 3, 0x8020, 0},
    {"InsertXML", 2434, kChunkTypes2434, kChunkNames2434, 3, 0x8020, 0},
    {"GetCount", 2435, kChunkTypes2435, kChunkNames2435, 2, 0x20, 0},
    {"GetTargetProperties", 2436, kChunkTypes2436, kChunkNames2436, 3, 0x20, 0},
    {"SetTargetProperties", 2437, kChunkTypes2437, kChunkNames2437, 3, 0x20, 0},
    {"AppendGraphic", 2438, kChunkTypes2438, kChunkNames2438, 4, 0x20, 0},
    {"InsertGraphic", 2439, kChunkTypes2439, kChunkNames2439, 4, 0x20, 0},
    {"AppendMimePart", 2440, kChunkTypes2440, kChunkNames2440, 6, 0x20, 0},
    {"InsertMimePart", 2441, kChunkTypes2441, kChunkNames2441, 6, 0x20, 0},
    {"AppendLayer", 2442, kChunkTypes2442, kChunkNames2442, 9, 0x20, 0},
    {"AppendViewAsTable", 2443, kChunkTypes2443, kChunkNames2443, 26, 0x20, 0},
    {"FindNamedChunk", 2444, kChunkTypes2444, kChunkNames2444, 6, 0x20, 0},
    {"InsertLayer", 2445, kChunkTypes2445, kChunkNames2445, 9, 0x20, 0},
    {"InsertViewAsTable", 2446, kChunkTypes2446, kChunkNames2446, 26, 0x20, 0},
    {"SetImageHotspot", 2447, kChunkTypes2447, kChunkNames2447, 5, 0x20, 0},
    {"AppendHTML", 2448, kChunkTypes2448, kChunkNames2448, 4, 0x20, 0},
    {"InsertHTML", 2449, kChunkTypes2449, kChunkNames2449, 4, 0x20, 0},
    {"AppendMatching", 2801, kChunkTypes2801, kChunkNames2801, 7, 0x20, 0},
    {"HighlightMatching", 2802, kChunkTypes2802, kChunkNames2802, 7, 0x20, 0},
    {"InsertMatching", 2803, kChunkTypes2803, kChunkNames2803, 7, 0x20, 0},
    {"KeywordMatching", 2804, kChunkTypes2804, kChunkNames2804, 7, 0x20, 0},
    {"PopupMatching", 2805, kChunkTypes2805, kChunkNames2805, 7, 0x20, 0},
    {"ReplaceMatching", 2806, kChunkTypes2806, kChunkNames2806, 7, 0x20, 0},
    {"ConvertBitmaps", 2807, kChunkTypes2807, kChunkNames2807, 2, 0x20, 0},
    {"AppendFormBody", 2808, kChunkTypes2808, kChunkNames2808, 2, 0x20, 0},
    {"AppendPageBody", 2809, kChunkTypes2809, kChunkNames2809, 2, 0x20, 0},
    {"InsertFormBody", 2810, kChunkTypes2810, kChunkNames2810, 2, 0x20, 0},
    {"InsertPageBody", 2811, kChunkTypes2811, kChunkNames2811, 2, 0x20, 0},
    {"AppendFileAttachment", 2812, kChunkTypes2812, kChunkNames2812, 4, 0x20, 0},
    {"InsertFileAttachment", 2813, kChunkTypes2813, kChunkNames2813, 4, 0x20, 0},
    {"RefreshAttachmentIcon", 2814, kChunkTypes2814, kChunkNames2814, 2, 0x20, 0},
    {"RenameAttachment", 2815, kChunkTypes2815, kChunkNames2815, 3, 0x20, 0},
    {"WikiMatching", 2816, kChunkTypes2816, kChunkNames2816, 7, 0x20, 0},
    {"RegexHighlight", 2817, kChunkTypes2817, kChunkNames2817, 4, 0x20, 0},
    {"RegexKeywords", 2818, kChunkTypes2818, kChunkNames2818, 4, 0x20, 0},
    {"RegexLink", 2819, kChunkTypes2819, kChunkNames2819, 4, 0x20, 0},
    {"RegexPopup", 2820, kChunkTypes2820, kChunkNames2820, 4, 0x20, 0},
    {"RegexReplace", 2821, kChunkTypes2821, kChunkNames2821, 4, 0x20, 0},
    {"FixupGraphics", 2822, kChunkTypes2822, kChunkNames2822, 3, 0x20, 0},
    {"VerifyGraphics", 2823, kChunkTypes2823, kChunkNames2823, 3, 0x20, 0},
    {"ChangeLanguage", 2824, kChunkTypes2824, kChunkNames2824, 5, 0x20, 0},
    {"GetEncodedValue", 2825, kChunkTypes2825, kChunkNames2825, 4, 0x20, 0},
    {"ExtractOLEFile", 2826, kChunkTypes2826, kChunkNames2826, 3, 0x20, 0},
    {"ResetGraphicDims", 2827, kChunkTypes2827, kChunkNames2827, 2, 0x20, 0},
    {"Fixup", 2828, kChunkTypes2828, kChunkNames2828, 3, 0x8020, 0},
    {"AppendRenderedNote", 2829, kChunkTypes2829, kChunkNames2829, 4, 0x20, 0},
    {"JSONScript", 2830, kChunkTypes2830, kChunkNames2830, 4, 0x20, 0},
    {"AppendFieldsWithJSON", 2831, kChunkTypes2831, kChunkNames2831, 5, 0x20, 0},
    {"DefineChunk", 2832, kChunkTypes2832, kChunkNames2832, 3, 0x8020, 0},
    {"ReplaceTextWithJSON", 2833, kChunkTypes2833, kChunkNames2833, 4, 0x20, 0},
    {"AppendPassthruHTML", 2834, kChunkTypes2834, kChunkNames2834, 3, 0x20, 0},
    {"InsertPassthruHTML", 2835, kChunkTypes2835, kChunkNames2835, 3, 0x20, 0},
};
constexpr uint32_t kCollectionTypes2851[] = {0x58209u, 0xffff8209u, 0x886, 0x886, 0x886, 0x886, 0x886};
constexpr uint32_t kCollectionTypes2852[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kCollectionNames2852[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[7].name, kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2853[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kCollectionNames2853[] = {kArgumentRows[24].name, kArgumentRows[5].name, u"SearchString", kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2854[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2854[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[31].name, u"Key", kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2855[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806};
constexpr const char16_t* kCollectionNames2855[] = {kArgumentRows[24].name, kArgumentRows[5].name, kArgumentRows[12].name};
constexpr uint32_t kCollectionTypes2856[] = {0x801, 0xffff8209u, 0x802};
constexpr const char16_t* kCollectionNames2856[] = {kArgumentRows[8].name};
constexpr uint32_t kCollectionTypes2857[] = {0x802, 0xffff8209u, 0x886};
constexpr const char16_t* kCollectionNames2857[] = {kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2858[] = {0x801, 0xffff8209u, 0x806, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2858[] = {kArgumentRows[19].name, kArgumentRows[13].name, kArgumentRows[21].name, kArgumentRows[15].name};
constexpr uint32_t kCollectionTypes2860[] = {0x801, 0xffff8209u, 0x806, 0x886, 0x28289u, 0x28289u};
constexpr const char16_t* kCollectionNames2860[] = {u"Filename", kArgumentRows[21].name, u"FrontPages", u"EndPages"};
constexpr uint32_t kCollectionTypes2861[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x886, 0x28289u, 0x28289u};
constexpr const char16_t* kCollectionNames2861[] = {u"Filename", u"HTML_Type", kArgumentRows[21].name, u"FrontPages", u"EndPages"};
constexpr uint32_t kCollectionTypes2862[] = {0x801, 0xffff8209u, 0x806, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2862[] = {kArgumentRows[19].name, kArgumentRows[13].name, kArgumentRows[21].name, kArgumentRows[15].name};
constexpr uint32_t kCollectionTypes2859[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x28289u, 0x28289u};
constexpr const char16_t* kCollectionNames2859[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name, u"FrontPages", u"EndPages"};
constexpr uint32_t kCollectionTypes2863[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806, 0x806, 0x28289u, 0x28289u};
constexpr const char16_t* kCollectionNames2863[] = {u"Filename", u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name, u"FrontPages", u"EndPages"};
constexpr uint32_t kCollectionTypes2864[] = {0x806, 0xffff8209u, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2864[] = {kArgumentRows[13].name, kArgumentRows[21].name, kArgumentRows[15].name};
constexpr uint32_t kCollectionTypes2865[] = {0x806, 0xffff8209u, 0x806, 0x886, 0x28289u, 0x28289u};
constexpr const char16_t* kCollectionNames2865[] = {kArgumentRows[10].name, kArgumentRows[21].name, u"FrontPages", u"EndPages"};
constexpr uint32_t kCollectionTypes2866[] = {0x806, 0xffff8209u, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2866[] = {kArgumentRows[13].name, kArgumentRows[21].name, kArgumentRows[15].name};
constexpr uint32_t kCollectionTypes2867[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806, 0x28289u, 0x28289u};
constexpr const char16_t* kCollectionNames2867[] = {u"HTMLHeaders", kArgumentRows[21].name, kArgumentRows[9].name, u"FrontPages", u"EndPages"};
constexpr uint32_t kCollectionTypes2868[] = {0x801, 0xffff8209u, 0x886, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2868[] = {u"Title", u"Category", u"Category2", kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2869[] = {0x801, 0xffff8209u, 0x806, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2869[] = {kArgumentRows[19].name, kArgumentRows[13].name, kArgumentRows[21].name, kArgumentRows[15].name};
constexpr uint32_t kCollectionTypes2870[] = {0x806, 0xffff8209u, 0x886, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2870[] = {kArgumentRows[13].name, kArgumentRows[21].name, kArgumentRows[15].name};
constexpr uint32_t kCollectionTypes2871[] = {0x806, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2871[] = {kArgumentRows[29].name, kArgumentRows[13].name, kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2872[] = {0x806, 0xffff8209u, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2872[] = {kArgumentRows[13].name, kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2873[] = {0x806, 0xffff8209u, 0x806, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2873[] = {kArgumentRows[29].name, kArgumentRows[13].name, kArgumentRows[21].name};
constexpr uint32_t kCollectionTypes2874[] = {0x802, 0xffff8209u, 0x806, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2, 0x2};
constexpr const char16_t* kCollectionNames2874[] = {kArgumentRows[21].name, u"Doclinks", u"CellBorders", u"TabbedTables", u"HorizontalRules", u"StoredForm", u"LayoutRegions", u"HotspotButtons", u"HotspotText", u"ImagePadding", u"ImageBorder", u"TableBorder", u"ImageResources", u"Popups", u"Highlighteds", u"SimpleSection", u"FancySection", u"ComputedText", u"Checkmarks", u"RadioChecks", u"HideFlags", u"HideFormulas", u"DeferredImages", u"CaptionTables", u"Gradientss", u"RowHeights"};
constexpr uint32_t kCollectionTypes2875[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806, 0x886, 0x886};
constexpr const char16_t* kCollectionNames2875[] = {kArgumentRows[19].name, kArgumentRows[31].name, u"HTML_Type", kArgumentRows[13].name, kArgumentRows[21].name};
constexpr property_info kCollectionProperties[] = {
    {"Count", 2841, 0x802, 0x1, 0},
    {"MaxToAdd", 2842, 0x802, 0, 0},
    {"SkipInitial", 2843, 0x802, 0, 0},
    {"MaxDocs", 2844, 0x802, 0, 0},
    {"EntriesProcessed", 2845, 0x802, 0x1, 0},
};
constexpr method_info kCollectionMethods[] = {
    {"New", 2851, kCollectionTypes2851, nullptr, 6, 0x30, 0},
    {"AddByFormula", 2852, kCollectionTypes2852, kCollectionNames2852, 5, 0x20, 0},
    {"AddByFTSearch", 2853, kCollectionTypes2853, kCollectionNames2853, 5, 0x20, 0},
    {"AddByView", 2854, kCollectionTypes2854, kCollectionNames2854, 6, 0x20, 0},
    {"AddDoc", 2855, kCollectionTypes2855, kCollectionNames2855, 4, 0x20, 0},
    {"AddDocBackend", 2856, kCollectionTypes2856, kCollectionNames2856, 2, 0x20, 0},
    {"AddLinked", 2857, kCollectionTypes2857, kCollectionNames2857, 2, 0x20, 0},
    {"ExportToCSV", 2858, kCollectionTypes2858, kCollectionNames2858, 5, 0x20, 0},
    {"ExportToEPub", 2860, kCollectionTypes2860, kCollectionNames2860, 5, 0x20, 0},
    {"ExportToHTML", 2861, kCollectionTypes2861, kCollectionNames2861, 6, 0x20, 0},
    {"ExportToJSON", 2862, kCollectionTypes2862, kCollectionNames2862, 5, 0x20, 0},
    {"ExportToEML", 2859, kCollectionTypes2859, kCollectionNames2859, 7, 0x20, 0},
    {"ExportToMHT", 2863, kCollectionTypes2863, kCollectionNames2863, 7, 0x20, 0},
    {"GenerateCSV", 2864, kCollectionTypes2864, kCollectionNames2864, 4, 0x20, 0},
    {"GenerateHTML", 2865, kCollectionTypes2865, kCollectionNames2865, 5, 0x20, 0},
    {"GenerateJSON", 2866, kCollectionTypes2866, kCollectionNames2866, 4, 0x20, 0},
    {"GenerateMHT", 2867, kCollectionTypes2867, kCollectionNames2867, 6, 0x8020, 0},
    {"SortCollection", 2868, kCollectionTypes2868, kCollectionNames2868, 5, 0x20, 0},
    {"ExportToXML", 2869, kCollectionTypes2869, kCollectionNames2869, 5, 0x20, 0},
    {"GenerateXML", 2870, kCollectionTypes2870, kCollectionNames2870, 4, 0x20, 0},
    {"GetDocByUNID", 2871, kCollectionTypes2871, kCollectionNames2871, 4, 0x20, 0},
    {"GetFirstDoc", 2872, kCollectionTypes2872, kCollectionNames2872, 3, 0x20, 0},
    {"GetNextDoc", 2873, kCollectionTypes2873, kCollectionNames2873, 4, 0x20, 0},
    {"RenderingImproved", 2874, kCollectionTypes2874, kCollectionNames2874, 27, 0x20, 0},
    {"ExportAsView", 2875, kCollectionTypes2875, kCollectionNames2875, 6, 0x20, 0},
};
constexpr uint32_t kDatabaseTypes2921[] = {0x78209u, 0xffff8209u};
constexpr uint32_t kDatabaseTypes2922[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kDatabaseNames2922[] = {u"Source_Type", u"Source", kArgumentRows[21].name};
constexpr uint32_t kDatabaseTypes2923[] = {0x801, 0xffff8209u, 0x806, 0x806, 0x806, 0x886};
constexpr const char16_t* kDatabaseNames2923[] = {kArgumentRows[31].name, u"Source_Type", u"Source", kArgumentRows[21].name};
constexpr uint32_t kDatabaseTypes2924[] = {0x802, 0xffff8209u, 0x806, 0x806, 0x806, 0x4, 0x4, 0x4, 0x4, 0x886};
constexpr const char16_t* kDatabaseNames2924[] = {u"SourceType", u"Source", u"Item", u"Sum", u"Average", u"Maximum", u"Minimum", kArgumentRows[21].name};
constexpr uint32_t kDatabaseTypes2925[] = {0xa, 0xffff8209u, 0x806, 0x806, 0x886};
constexpr const char16_t* kDatabaseNames2925[] = {u"Source_Type", u"Source", kArgumentRows[21].name};
constexpr property_info kDatabaseProperties[] = {
    {"DefaultForm", 2901, 0x806, 0, 0},
    {"FilePath", 2902, 0x806, 0x1, 0},
    {"Server", 2903, 0x806, 0x1, 0},
    {"Title", 2904, 0x806, 0x1, 0},
    {"DefaultView", 2905, 0x806, 0, 0},
};
constexpr method_info kDatabaseMethods[] = {
    {nullptr, 2921, kDatabaseTypes2921, nullptr, 1, 0x30, 0},
    {"AddDocsWithJSON", 2922, kDatabaseTypes2922, kDatabaseNames2922, 4, 0x20, 0},
    {"AddViewWithJSON", 2923, kDatabaseTypes2923, kDatabaseNames2923, 5, 0x20, 0},
    {"CalculateFromJSON", 2924, kDatabaseTypes2924, kDatabaseNames2924, 9, 0x20, 0},
    {"UpdateWithJSON", 2925, kDatabaseTypes2925, kDatabaseNames2925, 4, 0x20, 0},
};
constexpr uint32_t kDocumentTypes2971[] = {0x88209u, 0xffff8209u};
constexpr uint32_t kDocumentTypes2972[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kDocumentNames2972[] = {u"Folder"};
constexpr uint32_t kDocumentTypes2973[] = {0xa, 0xffff8209u, 0x806, 0x881};
constexpr const char16_t* kDocumentNames2973[] = {kArgumentRows[3].name, u"CreateFlag"};
constexpr uint32_t kDocumentTypes2974[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kDocumentNames2974[] = {kArgumentRows[2].name};
constexpr uint32_t kDocumentTypes2976[] = {0xa, 0xffff8209u, 0x806};
constexpr const char16_t* kDocumentNames2976[] = {u"Folder"};
constexpr uint32_t kDocumentTypes2975[] = {0xa, 0xffff8209u, 0x806, 0x886};
constexpr const char16_t* kDocumentNames2975[] = {u"Agent", kArgumentRows[21].name};
constexpr property_info kDocumentProperties[] = {
    {"Authors", 2951, 0x806, 0, 0},
    {"Readers", 2952, 0x806, 0, 0},
};
constexpr method_info kDocumentMethods[] = {
    {nullptr, 2971, kDocumentTypes2971, nullptr, 1, 0x30, 0},
    {"AddToFolder", 2972, kDocumentTypes2972, kDocumentNames2972, 2, 0x20, 0},
    {"ConnectRTItem", 2973, kDocumentTypes2973, kDocumentNames2973, 3, 0x20, 0},
    {"DefineRTChunk", 2974, kDocumentTypes2974, kDocumentNames2974, 2, 0x20, 0},
    {"RemoveFromFolder", 2976, kDocumentTypes2976, kDocumentNames2976, 2, 0x20, 0},
    {"RunAgent", 2975, kDocumentTypes2975, kDocumentNames2975, 3, 0x20, 0},
};

constexpr bool SameName(const char* a, const char* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The chunk's method table and its methods by name (chunk_methods.def, whose
// IDs are those of the table of actions) hold the same rows in the same order.
constexpr bool ChunkMethodsAgree() {
  if (std::size(kChunkMethods) != std::size(kChunkMethodRows)) return false;
  for (size_t i = 0; i < std::size(kChunkMethods); ++i) {
    const method_info& row = kChunkMethods[i];
    const chunk_method_row& named = kChunkMethodRows[i];
    if (row.id != named.id || !SameName(row.name, named.name)) return false;
  }
  return true;
}
static_assert(ChunkMethodsAgree(), "the chunk's method table and chunk_methods.def differ in a name or an ID");

constexpr script_class_info kClasses[] = {
    {kScriptSession, kSessionProperties, kSessionMethods},
    {kScriptItem, kItemProperties, kItemMethods},
    {kScriptChunk, kChunkProperties, kChunkMethods},
    {kScriptCollection, kCollectionProperties, kCollectionMethods},
    {kScriptDatabase, kDatabaseProperties, kDatabaseMethods},
    {kScriptDocument, kDocumentProperties, kDocumentMethods},
};

bool IsAccessorPrefix(const char* name, const char* prefix) {
  return std::strlen(name) > 3 && EqualNoCase(name, prefix, 3);
}

}  // namespace

const script_class_info* ScriptClassTables(uint16_t class_number) {
  for (const script_class_info& c : kClasses)
    if (c.number == class_number) return &c;
  return nullptr;
}

std::span<const argument_info> ArgumentInfoRows() { return kArgumentRows; }

const argument_info* FindArgumentInfo(const char16_t* name) {
  for (const argument_info& row : kArgumentRows)
    if (row.name == name) return &row;
  return nullptr;
}

uint32_t ResolveScriptName(uint16_t class_number, const char* name, ScriptMode* mode) {
  const script_class_info* tables = ScriptClassTables(class_number);
  if (!tables || !name) return 0;
  const bool get = IsAccessorPrefix(name, "get");
  if (get || IsAccessorPrefix(name, "set")) {
    for (const property_info& row : tables->properties) {
      if (row.name && CompareAsciiNoCase(row.name, name + 3) == 0) {
        if (mode) *mode = get ? ScriptMode::kGet : ScriptMode::kSet;
        return row.id;
      }
    }
  }
  for (const method_info& row : tables->methods) {
    if (row.name && CompareAsciiNoCase(row.name, name) == 0) {
      if (mode) *mode = ScriptMode::kMethod;
      return row.id;
    }
  }
  return 0;
}

const property_info* FindScriptProperty(uint16_t class_number, uint32_t id) {
  const script_class_info* tables = ScriptClassTables(class_number);
  if (!tables) return nullptr;
  for (const property_info& row : tables->properties)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace script
