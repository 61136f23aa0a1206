// What the picture renderers share: the parts of one picture's record group,
// the state of its img element while it is written, and the writers of its
// source (image resources, stored pictures, files and resources written by
// the renderer) and of its image map.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/elements/elements.h"
#include "render/render_parts.h"

// One picture's group: the records from the graphic record to the first END,
// text or right-to-left text record after it (the last record of each kind
// counts), and the state of the element being written.
struct picture_group {
  cdrecord_info* graphic = nullptr;
  cdrecord_info* end = nullptr;  // the record that ended the group, or null
  cdrecord_info* image_header = nullptr;
  cdrecord_info* bitmap_header = nullptr;
  cdrecord_info* storage_link = nullptr;
  cdrecord_info* caption = nullptr;
  cdrecord_info* alt_text = nullptr;
  cdrecord_info* border = nullptr;
  cdrecord_info* html_attributes = nullptr;
  cdrecord_info* placement = nullptr;
  cdrecord_info* vertical_align = nullptr;
  cdrecord_info* image_map = nullptr;
  uint16_t image_type = 1;  // 1 GIF, 3 PNG, any other JPEG
  std::vector<char> extra;  // the extra attributes, NUL-terminated (empty: none)
  std::string name_text;    // the name text of the HTML attributes
  bool source_opened = false, source_done = false;
  bool height_done = false, width_done = false, border_done = false;
  bool no_size = false;  // a generated attachment icon: no size attributes
  bool alt_written = false;  // the element has its alt attribute
  bool withdrawn = false;  // the picture names what its book does not hold: no element
  std::string style;     // CSS declarations for the style attribute
  std::string db_path;   // the rendered item's database path below the data directory
};

// Scans the group that starts at the graphic record.
void ScanPictureGroup(render_info* context, cdrecord_info* graphic, picture_group* group);
// The text of an HTML attributes record (0xFF7A) at an index of
// html_attributes (kIdText ... kNameText), or empty when the record is short.
std::string HtmlAttributeText(const cdrecord_info* record, int index);
// The value of a key ("src=", "height=") of the extra attributes, or empty.
std::string ExtraValue(const picture_group& group, const char* key);
// Whether the extra attributes name the key, even with an empty value; its
// value then into *value when that is not null.
bool ExtraHas(const picture_group& group, const char* key, std::string* value = nullptr);
// Writes the text (up to `length` bytes or its NUL) as an attribute value:
// "&", "<", ">", the double quote and the apostrophe as character references.
void WriteAttributeText(render_info* context, const char* text, uint32_t length);
// A file path as a URL path when "URLEncodeFilenames" is on: "\" as "/" and
// a blank as "%20"; the path as it is otherwise.
std::string URLFilePath(const render_info* context, const std::string& path);


// Image type names (the file extension is in elements.h): data URI type,
// alternate-text name and content-ID number.
const char* ImageDataType(uint16_t type);
const char* ImageAltName(uint16_t type);
int ImageContentIdNumber(uint16_t type);

// The image folder (ImageDirectory, else the temporary folder) made ready:
// true when it exists or could be made now.
bool ImageFolderReady(render_info* context, std::string* folder);
// "file://" when the second character of ImageURLDirectory is ":", then
// ImageURLDirectory, then "/" when it is not empty.
std::string ImageURLPrefix(const render_info* context);
// The database path of the rendered item below the data directory, with
// "/" separators and without a server part.
std::string RenderedDatabasePath(render_info* context);
// The same path into `path`; ImageURLDirectory is set from it when not set.
// 0, or 263.
uint16_t PrepareLinkDatabasePath(render_info* context, std::string* path);
// The note's universal ID as 32 hexadecimal digits and its note part words.
std::string PictureUNID(render_info* context, uint32_t* note_high, uint32_t* note_low);
// The picture's location in its stored item: segment index and offset.
void PictureLocation(render_info* context, cdrecord_info* record, uint16_t* segment, uint32_t* offset);

// Hands the main buffer over (the renderer's flush steps) when its text, the
// coming text, or both together would crowd a block; the flush status.
uint16_t FlushPictureText(render_info* context, uint32_t coming);
// Writes base64 text in pieces of at most 1,024 characters, handing the main
// buffer over before a piece that would crowd it; the first flush status.
uint16_t WriteBase64Pieces(render_info* context, const char* text, uint32_t length);

// Sources: each writes the rest of the source (the opening " src=\"" is
// written where the step says) with its closing quote and returns a status.
uint16_t WriteResourceSources(render_info* context, picture_group* group);
uint16_t WriteStoredPictureSource(render_info* context, picture_group* group);
uint16_t WritePictureFileSource(render_info* context, picture_group* group);
uint16_t WritePictureResourceSource(render_info* context, picture_group* group);

// Writes the map element of the image map as ProcessXMLImageMap does; `usemap`
// receives what the picture's usemap names after its "#" (the map's name in
// HTML, its id in XHTML), empty when no map was written.
uint16_t WriteImageMap(render_info* context, cdrecord_info* map, std::string* usemap);
