// The element renderers: what the renderer and the rest of the library may
// call of render/elements/.
#pragma once
#include <cstdint>
#include <string>

#include "render/elements/link_icons.h"

struct render_info;
struct cdrecord_info;

// Hands the element renderers to the renderer's record loop; the library's
// start-up calls it once, and it stays in force for the life of the process.
void RegisterElementRendering();

// Renders the table that starts at CurrentRecord (a table begin, a pre-table
// record, or a cell when the range starts inside a table) and leaves
// CurrentRecord where the record loop goes on; 0, 257 or 263.
[[nodiscard]] uint16_t ProcessXMLTable(render_info* context, uint16_t nested_kind, uint16_t level);
// Copies the HTML-marked text that begins at CurrentRecord (an HTML-begin
// record) into the output unescaped, computed-text hotspots evaluated, and
// leaves CurrentRecord at the record where the copy stopped (the HTML end).
// The element type is the caller's and not used. Returns 0.
uint16_t ProcessXMLPassthru(render_info* context, uint16_t nested_kind);
// Writes the Notes link of the link record at CurrentRecord; `complete`
// writes the whole anchor, same_note (may be null) receives whether it
// points into the note being rendered. Always 0.
uint16_t ProcessXMLDoclink(render_info* context, uint16_t enclosing, uint16_t level, int complete,
                           int* same_note);
// Renders the layout region at CurrentRecord and moves CurrentRecord past
// it; the status of the last element renderer it called (0 for none): an
// element renderer that fails is the last one called.
[[nodiscard]] uint16_t ProcessXMLLayout(render_info* context, uint16_t level);
// Writes the choices of a keyword record (the record given, or CurrentRecord
// for null: the record loop's call) as read-only form controls. Control
// type 0 none, 1 combo box, 2 list box; selection kind 0 the selected
// choices only, 1 single, 2 multiple selection. CurrentRecord does not move.
// 257 when there is no record; 263 when the output did not fit; else 0.
[[nodiscard]] uint16_t ProcessXMLChoiceField(render_info* context, cdrecord_info* record,
                                             uint16_t control_type, uint16_t selection_kind);
// Renders the picture at CurrentRecord (a graphic record, or a BEGIN that
// wraps one); CurrentRecord is left for the caller to step past.
uint16_t ProcessXMLGraphic(render_info* context, uint16_t nested_kind, uint16_t level);
// Renders the hotspot that begins at CurrentRecord with the records inside
// it and leaves CurrentRecord past its end record.
[[nodiscard]] uint16_t ProcessXMLHotspot(render_info* context, uint16_t enclosing, uint16_t level);
// Renders the field at CurrentRecord (a field record, an embedded control,
// or a BEGIN that wraps either); a group is left behind its END.
[[nodiscard]] uint16_t ProcessXMLField(render_info* context, uint16_t nested_kind);
// Renders the layer whose BEGIN (wrapping 108) is CurrentRecord and leaves
// CurrentRecord where the loop goes on.
[[nodiscard]] uint16_t ProcessXMLLayer(render_info* context, uint16_t nested_kind, uint16_t level);
// Writes the map element of a picture's image map (the map record, or the
// BEGIN of its group) with one area per area record; the element type of
// the caller is not used; CurrentRecord does not move. Returns 0.
[[nodiscard]] uint16_t ProcessXMLImageMap(render_info* context, cdrecord_info* map, uint16_t nested_kind,
                            uint16_t level);
// Renders the button record at CurrentRecord (signature given) as a button
// or its text form.
[[nodiscard]] uint16_t ProcessXMLButton(render_info* context, uint16_t signature);
// Render the embedded control or the embedded view whose hotspot begin
// record (signature given) is CurrentRecord. 0; for the view 263 when
// working memory cannot be had (kept as the run's write status too), for the
// control a bad-input status when its records do not read.
[[nodiscard]] uint16_t ProcessXMLEmbeddedCtl(render_info* context, uint16_t signature);
[[nodiscard]] uint16_t ProcessXMLEmbeddedView(render_info* context, uint16_t signature);

// The file extension of a picture type (1 GIF, 3 PNG, else JPEG), without
// its dot.
const char* ImageExtension(uint16_t type);
