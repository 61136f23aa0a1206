// Builders of rich text construction that the inserting actions reach:
// each writes its construct through the record writer of the action context
// at the current point and returns a 16-bit status (0 on success).
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/types.h"

struct rtaction_info;
struct cdwriter_info;
struct cdrecord_info;

// A complete table of 1 to 64 columns and 1 to 255 rows, from the action's
// option text (text 1) and the table layout lent in the session state; its
// definitions hidden by the compiled formula when one is given and the
// session's switch asks for it.
[[nodiscard]] plat::STATUS CreateTable(uint16_t columns, uint16_t rows, rtaction_info* context,
                                       std::string_view hide_formula);
// The opening of a collapsible section titled by the action's text 1, its
// options lent through the session's current option string. The title font
// (null: the action's font settings alone) and its colour come from callers
// that computed them.
[[nodiscard]] plat::STATUS CreateSection(rtaction_info* context, const uint32_t* title_font, uint32_t colour);
// A layer: a positioned box with its z-index, the position text
// top;left;width;height (or none) and the options of the layer, its first
// paragraph (hidden by the compiled hide formula, when one is given) and its
// first text run.
[[nodiscard]] plat::STATUS CreateLayer(uint16_t z_index, rtaction_info* context, const char* options, const char* position,
                                       std::string_view hide_formula);
// A picture of a database's image resource (class 19), or with `background`
// the background picture of a table cell. Width and height of the caller
// (0: 100 or the options); the texts may be null.
[[nodiscard]] plat::STATUS ImportImage(uint16_t type, uint16_t resource_class, const char* name, const char* options,
                         uint32_t background, rtaction_info* context, uint16_t width = 0, uint16_t height = 0,
                         const char* alt_text = nullptr, const char* align = nullptr,
                         const char* hspace = nullptr, const char* vspace = nullptr,
                         const char* border_width = nullptr);
// A picture stored elsewhere: kind 2 a URL, any other an attachment of the
// note, by that name.
[[nodiscard]] plat::STATUS ApplyImageOptions(uint16_t kind, const char* name, const char* options, rtaction_info* context);
// A hotspot, button or control of the kind, with its label text, options
// and code (a compiled formula, script, popup text or view name, as the kind
// and style take it; may be empty).
[[nodiscard]] plat::STATUS CreateButton(uint16_t kind, uint32_t style, const char* text, uint16_t text_length,
                          const char* options, uint16_t options_length, std::string_view code,
                          rtaction_info* context);
[[nodiscard]] plat::STATUS CreateNotesLink(const char* text, uint16_t length, rtaction_info* context, int32_t link_kind,
                             int32_t begin);
[[nodiscard]] plat::STATUS AppendNotesLinkHotspot(const char* text, uint16_t length, rtaction_info* context, int32_t flag);
// The hotspot end record of the signature (174) and the END that closes the
// hotspot's group; the status of the END. EndImportHotspot is the same under
// the name the HTML import uses.
[[nodiscard]] plat::STATUS AppendHotspotEnd(rtaction_info* context, uint16_t end_signature, int32_t unused);
[[nodiscard]] plat::STATUS EndImportHotspot(rtaction_info* context, uint16_t end_signature, int32_t unused);
// One area of the image map of a graphic: its shape ("default", "rect",
// "circle", "poly"), coordinates text, link, id and target frame (each may be
// null), whether it is the first and the last area of its map, and the
// options; the map's framing records when the area starts a map. Without a
// link, the compiled formula is the area's action when the session's code
// kind is a formula. `unused` is not read.
[[nodiscard]] plat::STATUS CreateImageMapHotspot(const char* shape, const char* coordinates, const char* url, const char* id,
                                   const char* target, uint32_t first, uint32_t last, const char* options,
                                   uint32_t unused, std::string_view formula, rtaction_info* context);
// The last record of the image map that begins right after `anchor` which
// an area added at the anchor writes again (the caller goes on after it);
// null when no map follows.
const cdrecord_info* ImageMapCopiedThrough(const cdrecord_info* anchor);
// A popup (or mouse-over popup) hotspot around the visible text, holding
// the popup text; AppendPopupHotspot closes it, CreatePopupHotspot leaves it
// open and with `no_text` writes no visible text.
[[nodiscard]] plat::STATUS AppendPopupHotspot(const char* text, const char* popup, const char* options, rtaction_info* context);
[[nodiscard]] plat::STATUS CreatePopupHotspot(const char* text, const char* popup, const char* options, rtaction_info* context,
                                uint32_t no_text);
// Records of the HTML import: a table label (kind 2 tab label, 1 row name),
// the 18-byte value record of a one-byte signature, and a text run as
// pass-through HTML (length 0: measured).
[[nodiscard]] plat::STATUS AppendNameRecord(uint16_t kind, const char* label, uint16_t length, cdwriter_info* writer);
[[nodiscard]] plat::STATUS AppendCDValueRecord(uint8_t signature, uint32_t first, uint32_t second, cdwriter_info* writer);
[[nodiscard]] plat::STATUS AppendPassthruHTMLText(const char* text, uint16_t length, rtaction_info* context);
