// What an img (or v:imagedata) element asks of its picture: size, source,
// map, border, alignment, alternative text and spacing, gathered once per
// element from its attributes and styles.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

struct image_attributes {
  uint16_t width = 0;
  uint16_t height = 0;
  bool width_given = false;
  bool height_given = false;
  std::string src;  // without its leading blanks and line ends
  std::string usemap;
  uint16_t border = 0;
  std::optional<std::string> border_text;  // the border attribute as written
  std::optional<std::string> align;
  std::optional<std::string> alt;
  std::optional<std::string> hspace;
  std::optional<std::string> vspace;
};

image_attributes ReadImageAttributes(html_import_context* import, html_node* node);

// A line of how a picture was resolved, to the log when the import's debug
// level (read as each picture starts) is above kImageTraceLevel.
inline constexpr uint16_t kImageTraceLevel = 2;
void TraceImage(const html_import_context* import, const char* text);

// A text of the attributes for the graphic writers: null when absent.
inline const char* TextOrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Image types of the graphic writers: 1 GIF, 2 JPEG, 3 PNG; 0 unknown.
// From a name's extension (any case), else from the picture's first bytes.
uint16_t ImageTypeOfName(const std::string& name);
uint16_t ImageTypeOfBytes(const uint8_t* bytes, uint32_t length);

// The picture's bytes written as a graphic, framed (begin, graphic, border
// record, end) when the element has a border, alt, align or spacing.
[[nodiscard]] plat::STATUS WriteImageBytes(rtaction_info* context, html_import_context* import, html_node* node,
                                           const image_attributes& image, const uint8_t* bytes, uint32_t length,
                                           uint16_t type);

// The note's attachment of that name written as a graphic with the
// element's size and texts; one too short to hold a picture is left out
// (nothing written, 0) and the page goes on.
[[nodiscard]] plat::STATUS WriteAttachedPicture(rtaction_info* context, plat::DBHANDLE db, plat::NOTEHANDLE note,
                                                const char* name, uint16_t type, const image_attributes& image);

// The graphic that the renderer's image URL in src names in the source
// item's loaded records, copied with the element's size and texts; `found`
// is cleared when the src names none (the loaded records are not changed).
[[nodiscard]] plat::STATUS CopyRenderedGraphic(rtaction_info* context, html_import_context* import,
                                               html_node* element, const image_attributes& image, bool* found);

// Pictures that are image resources of a database (attachment icons inside
// a file link, resource paths and URLs, the editor's round-trip
// references): true when one of these claims src, with the status of the
// writing.
[[nodiscard]] bool WriteResourceImage(rtaction_info* context, html_import_context* import, html_node* node,
                                      const image_attributes& image, plat::STATUS* status);
// The first attachment of the document that the editor's profile URL names
// by universal ID: true when src is such a URL.
[[nodiscard]] bool WriteEditorNoteImage(rtaction_info* context, html_import_context* import,
                                        const image_attributes& image, plat::STATUS* status);
// The attachment of a document of the image view (of the resource database
// or of the item's): true when src is such a URL.
[[nodiscard]] bool WriteImageViewImage(rtaction_info* context, html_import_context* import,
                                       const image_attributes& image, plat::STATUS* status);

// The areas of the map that usemap names ("#name") as image-map hotspots
// after the picture: the status of the last hotspot, 0 with none.
// Frees the index of the page's image maps.
void ReleaseImageMapIndex(html_import_context* import);
[[nodiscard]] plat::STATUS ConvertImageMap(rtaction_info* context, html_import_context* import,
                                           const std::string& usemap);
