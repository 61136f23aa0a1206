// What the renderers of embedded controls and embedded views share: the
// records of the element that follows a hotspot begin, and the style
// declarations of its placeholder.
#pragma once
#include <string>

struct render_info;
struct cdrecord_info;

struct embedded_parts {
  cdrecord_info* control = nullptr;      // an embedded control record (0xFFF7)
  cdrecord_info* choices = nullptr;      // the last keyword record (0xFF8F)
  cdrecord_info* placeholder = nullptr;  // the last placeholder (0xFFEA)
  cdrecord_info* text = nullptr;         // the last text record
  cdrecord_info* view = nullptr;         // the first embedded view record (0xFFED)
};

// True when the record ends the element's records: a hotspot end, a table
// end or a cell.
bool EndsEmbeddedElement(const cdrecord_info* record);
// The element's records after the hotspot begin, up to its end, or with
// stop_at_control up to its first control record (the records a control is
// decided by).
embedded_parts FindEmbeddedParts(cdrecord_info* begin, bool stop_at_control);
// The placeholder's colour, width, height and scrolling declarations.
std::string PlaceholderStyle(const cdrecord_info* placeholder);
// The placeholder's size in pixels, as the colour and time-zone pickers use it.
int PlaceholderWidthPixels(const cdrecord_info* placeholder);
int PlaceholderHeightPixels(const cdrecord_info* placeholder);
// Writes the texts of the element's text records at the main cursor,
// converted to HTML: line ends left out, or kept as the line ends of a text
// area's content (markup there would be shown as it stands).
void WriteEmbeddedTexts(render_info* context, cdrecord_info* begin, int line_ends);
// " class=\"domino-field\"" when "OpenFormElement=" is on, else "".
const char* EmbeddedClassText(const render_info* context);

// The category of an embedded view: its restriction formula (compiled, in
// the embedded view record) evaluated on the rendered note, without quotes
// and apostrophes, at most 131 characters; empty without a formula or when
// it fails.
std::string EmbeddedViewCategory(render_info* context, const cdrecord_info* view);
// The options the view's collection is built and written with: a copy of
// the run's options (which stay as they are) with "MaxToAdd=30" unless the
// run names a MaxToAdd, the embedded view's switches and, for a category,
// its restriction.
std::string EmbeddedViewOptions(render_info* context, const std::string& category);
