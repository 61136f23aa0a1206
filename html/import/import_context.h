// The working context of one HTML import, zero-filled when the import
// starts. The fields the CSS engine and the record sink use are here; the
// tree walker and the element converters keep theirs beside them.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct cdrecord_info;
struct cdwriter_info;
struct css_stylesheet;
struct html_lexer;
struct html_node;
struct import_table_state;
struct mime_image_part;

inline constexpr uint16_t kImportFaces = 10;
inline constexpr uint32_t kImportFaceNameMax = 32;
inline constexpr uint32_t kImportBasePathMax = 2048;
inline constexpr uint16_t kImportFontStack = 10;
inline constexpr uint32_t kImportFontColourMax = 63;
// Import flags: the HTML was written by the alternate editor (its relative
// paths climb out of the editor's folders).
inline constexpr uint32_t kImportEditorPaths = 1;
// The caller asked for records that carry their HTML for the way back
// ("SupportRoundtrip=") and for the notes of images ("PreserveImageNotes=").
inline constexpr uint32_t kImportRoundtrip = 2;
inline constexpr uint32_t kImportImageNotes = 4;
inline constexpr uint32_t kImportIconFontMax = 63;
inline constexpr uint32_t kImportImageViewMax = 131;
inline constexpr uint32_t kImportReplicaTextMax = 27;
// Lists open at once whose paragraphs are remembered; deeper ones share
// the last entry.
inline constexpr uint16_t kImportListLevels = 50;

struct html_import_context {
  // Parse.
  RAZAviZiredod* session;
  html_lexer* lexer;            // its text buffer holds the characters of text nodes
  html_node* root;
  uint16_t charset;             // named by the caller or the page; 0: none named
  plat::STATUS status;
  char* options;                // the import's option text

  // The output record list: records go after the insertion point, else at
  // the end, which is found by walking forward from the list tail.
  cdrecord_info* insertion_point;
  cdrecord_info* list_tail;
  cdrecord_info* list_head;
  cdrecord_info* last_record;
  // While the writer is diverted to the import: that writer, whose output
  // list's slabs the import's nodes are cut from, where the write-out hands
  // them over (null: they come from the heap).
  cdwriter_info* node_writer;
  int32_t right_to_left;        // text records are written bidirectional
  int32_t paragraph_text;       // text bytes counted in the current paragraph
  uint8_t base_point_size;      // 8 to 16, default 10

  // Styles.
  css_stylesheet* style_sheet;  // the document's, made at its first rule
  css_stylesheet* second_sheet; // passed to every look-up; never filled
  uint32_t sheet_generation;    // counts the sheets' changes: what was read from them may be stale
  float pixel_multiplier;       // twips per pixel
  float em_multiplier;          // inches per em
  float cm_factor;              // inches per centimetre
  float mm_factor;              // inches per millimetre
  float point_factor;           // inches per point
  int32_t allow_zero;           // a bare 0 counts as a length
  int32_t suppress_black_background;
  int32_t retrieve_url_images;  // images named by URL are fetched for their size
  int32_t table_level;          // 0 outside tables, at most 9
  uint32_t import_flags;        // kImportEditorPaths ...
  // The folder that the host named for relative file references ('/'
  // separated, may end with its separator); empty when none.
  char base_path[kImportBasePathMax];

  // Fonts: the faces of family names met so far and the font number the
  // item gave each, the heading fonts (h1 to h6: attribute bits and point
  // size, 0 when not set), and the point size of the current text font,
  // which the tree walker keeps (0 before it sets one: the base size).
  char face_names[kImportFaces][kImportFaceNameMax + 1];
  uint8_t face_ids[kImportFaces];
  uint16_t face_count;
  uint8_t heading_attributes[6];
  uint8_t heading_sizes[6];
  uint8_t text_point_size;
  uint8_t size_points[7];       // HTML sizes 1 to 7 in points; 0: the default

  // The tree walk. `current_node` is the node being converted (the link
  // builders write a text node through it); the flags hold as the walker
  // and the head converter set and clear them.
  html_node* current_node;
  int32_t skip_children;        // the current node's children are not walked
  int32_t in_head;              // text produces nothing
  int32_t in_style;             // text nodes are CSS
  int32_t in_pre;               // preformatted text
  int32_t in_link;              // a link hotspot is open
  int32_t skip_link_text;       // the link converter wrote the link's text
  html_node* link_element;      // the `a` whose link is open or whose text was written; its end ends them
  int32_t skip_next_image;      // a Notes link stands for the next img met; cleared there
  int32_t attachment_icon;      // the open file hotspot shows an icon drawn for it
  int32_t body_first_paragraph; // the body's first block wrote no paragraph start of its own
  uint16_t walk_control;        // kWalk...: set by a start phase
  // The first shortage of memory a phase of the walk met: records were lost
  // even when a later phase ended well.
  plat::STATUS walk_shortage;
  uint16_t debug_level;
  // Fonts in force: the nested font elements' font IDs (entry 0 the font at
  // the start), the colour text of the innermost font element, and the font
  // a heading put in force.
  uint32_t font_stack[kImportFontStack];
  uint16_t font_depth;
  char font_colour[kImportFontColourMax + 1];
  // An open heading's font: the font in force when it started with the
  // level's bold and size; it is in force until the heading ends, and on a
  // page without a style sheet the heading's text takes it alone
  // (`heading_restore`).
  int32_t heading_restore;
  uint32_t heading_font;
  uint16_t heading_size;        // point size of the heading in force, 0 when none
  int32_t chunk_sheet_read;     // the chunk's style sheet was read
  int32_t owns_options;         // the option copy is released with the context
  // Tables: the grids, widths and per-level state, made at the first table.
  import_table_state* tables;

  // Set up by the entry points and the parse set-ups.
  int32_t word_html;            // the page was saved by a word processor
  int32_t editor_html;          // the page comes from an alternate browser editor
  int32_t resolve_doclinks;     // "ResolveDoclinks="
  int32_t resolve_local_resources;  // "ResolveLocalResources="
  int32_t auto_attach_files;    // "AutoAttachFiles=": files named by the page are attached
  char* doclink_text;           // marks an anchor as a document link; null: "Link"
  char* local_resource_prefix;  // "LocalResourcePrefix=", "/images/" by default
  char* blank_alt_text;         // "BlankAltString=", "*" by default (memory source)
  char* db_resource;            // "DBResource=" when its database opened, else null
  plat::DBHANDLE resource_db;   // that database, else the item's (closed only when opened here)
  char replica_id_text[kImportReplicaTextMax + 1];  // "ReplicaID=" and 16 hex digits, or empty
  char image_view[kImportImageViewMax + 1];
  char icon_font[kImportIconFontMax + 1];  // captions of attachment icons (editor pages)
  int32_t icon_point_size;
  uint16_t base_pab_id;         // paragraph definition given back to the writer after a table
  void* source_records;         // rich-text source: the record cursor the page was read from
  char* source_extra;           // and the caller's second word
  char* passthru_start;         // delimiters of pass-through HTML, during the rich-text set-up
  char* passthru_end;

  // Paragraphs and lists of the walk.
  int32_t in_passthru;          // a pass-through HTML run is open
  int32_t page_break_pending;   // the next paragraph starts a new page
  uint16_t pab_id;              // the paragraph definition in force
  uint16_t largest_pab_id;      // the largest ID in use (0: not looked up yet)
  uint16_t saved_pab;           // the paragraph a heading saved
  void* pab_index;              // the definitions written so far, for sharing equal ones
  void* map_index;              // the page's image maps by name, made at the first usemap
  void* block_fonts;            // the fonts that open blocks' font sizes stand in for
  void* style_chain;            // the walk's ancestors as the style look-ups read them (StyleChain)
  void* walk_memo;              // what the walk's converters read once per walk (WalkMemo)
  int32_t twisty_images;        // kTwistyImages...: whether the tree holds a section's twisty image
  uint16_t list_depth;          // lists open around the current node
  int32_t list_item_pending;    // the next li's paragraph is written already
  uint16_t list_pab_ids[kImportListLevels];  // the paragraph of each list; entry 0 the one outside
  uint8_t list_pabs[kImportListLevels][90];  // their definitions
  int32_t heading_saved;        // a heading saved the paragraph in force

  // The image parts of the MIME message the page came in, which "cid:"
  // sources name; set by the caller of a MIME conversion, not owned.
  const mime_image_part* image_parts;
};

// Whether the tree holds an image that is a collapsed section's twisty: not
// looked for yet, none, or some (looked for once per walk).
enum : int32_t { kTwistyImagesUnknown = 0, kTwistyImagesNone = 1, kTwistyImagesSome = 2 };

// What a start phase asks of the walk.
enum : uint16_t {
  kWalkOn = 0,          // descend into the children, then the closing phase
  kWalkNextSibling = 1, // go on with the next sibling at once
  kWalkEndLevel = 2,    // leave the sibling chain
};

// The base point size (10 until the set-up has read one).
inline uint8_t ImportBasePointSize(const html_import_context* import) {
  return import->base_point_size ? import->base_point_size : 10;
}
// The point size of the current text font.
inline uint8_t ImportTextPointSize(const html_import_context* import) {
  return import->text_point_size ? import->text_point_size : ImportBasePointSize(import);
}

// Sets the unit factors for a conversion: the pixel multiplier from
// "PixelMultiplier=" of `pixel_options` (1 to 99, else 15), the em
// multiplier from "EMMultiplier=" of the import's option text (0.05 to 1,
// else 0.15), and the centimetre, millimetre and point factors.
void SetImportUnitFactors(html_import_context* import, const char* pixel_options);

// The number a text begins with, as the C library reads it; false for
// "nan", which it reads as a number but which no length or option means.
bool LeadingNumber(const char* text, double* number);
// A CSS length in inches (the unit decided within the first token), or
// `fallback` when the text is no length.
float CssLengthToInches(const html_import_context* import, const char* text, float fallback);
// A CSS length in pixels, truncated toward zero, or `fallback`.
uint16_t CssLengthToPixels(const html_import_context* import, const char* text, uint16_t fallback);

// A percentage counts as its number times this many inches.
inline constexpr float kInchesPerPercent = 0.075f;
// A length in inches; a text with "%" counts as its number times
// kInchesPerPercent. 0 when it is no length.
float CssLengthOrPercentToInches(const html_import_context* import, const char* text);
// The leading characters of an address on the alternate editor's pages that
// climb out of its folders: "../../a.gif" and "../a.gif" both name "/a.gif",
// so 5 or 2 of them go; 0 for any other address or without the editor-paths
// flag.
uint32_t EditorParentSteps(const html_import_context* import, const char* address);
// A number as a 32-bit whole number, truncated toward zero; one past that
// range keeps to its nearer end, and what is no number gives 0.
int32_t ClampedWholeNumber(double value);
// A number as a 16-bit word, truncated toward zero: one below 0, or what is
// no number, gives 0; one past 65,535 gives 65,535.
uint16_t ClampedWord(double value);
// Inches as pixels of the import's pixel multiplier, truncated toward zero.
int32_t InchesToPixels(const html_import_context* import, float inches);
