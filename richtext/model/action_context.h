// The context of one chunk operation: what the action engine, and the
// builders and copies it runs, work on while an action walks an item.
#pragma once
#include <cstdint>

#include "format/record_layout.h"
#include "richtext/model/action_answer.h"
#include "platform/types.h"
#include "richtext/model/action_table.h"
#include "richtext/model/font_spec_values.h"
#include "richtext/model/paragraph_string.h"
#include "richtext/model/writer_state.h"

class RAZAviZiredod;
class KavelRTChunk;
struct cdrecord_info;
struct chunkdef_info;
struct rowsort_info;
struct MD5Context;
struct LinkMatchingCache;
struct StorageAttachments;
class CarryingScope;

// The written-marks of the property writers: one per property code.
inline constexpr int kPropertyFlagCount = 32;

inline constexpr int kBeginStackDepth = 100;
inline constexpr uint16_t kAnyPabId = 4095;


// The context of one chunk operation; one zeroed pool block per call.
inline constexpr uint32_t kMatchTextMax = 80;

// The key and matched-text buffers of link matching and wiki matching (80
// characters and a terminator each) and the note ID of the current key.
struct MatchBuffers {
  char key[kMatchTextMax + 1];
  char matched[kMatchTextMax + 1];
  plat::NOTEID note_id;
};

struct rtaction_info {
  RAZAviZiredod* session;
  cdwriter_info writer;
  int32_t orphan_table_end;
  uint16_t action_code;
  ActionFamily action_family;  // of action_code, from the table of actions
  int32_t number1;
  int32_t number2;
  int32_t number3;
  int32_t number4;
  char* text1;
  uint32_t walked_records;
  uint32_t record_mark;
  uint16_t previous_record_type;
  uint16_t sort_count;
  uint16_t sort_cursor;
  rowsort_info* sort_entries;
  uint32_t window_first;
  uint32_t window_last;
  int32_t hotspot_depth;
  int32_t layer_depth;
  int32_t begin_depth;
  int32_t table_depth;
  uint16_t in_ignore_group;
  int32_t target_table_depth;
  uint16_t begin_stack[kBeginStackDepth];
  int32_t pretable_open;
  int32_t done;
  int32_t before_ran;
  uint32_t skip_through;
  char* text2;
  int32_t target_open;
  uint32_t copy_from;
  chunkdef_info* first_level;
  chunkdef_info* open_level;
  chunkdef_info* next_level;
  uint8_t paragraph_record[2];
  int32_t pab_seen;
  uint16_t max_pab_id;
  uint8_t found_pab[kPabRecordSize];
  uint16_t found_pab_id;
  uint16_t wanted_pab_id;
  int32_t wildcards;
  int32_t implied_properties;
  int32_t modifies;
  int32_t record_handled;
  int32_t skip_action;
  int32_t stop_matching;
  plat::DBHANDLE database_handle;
  plat::NOTEHANDLE note_handle;
  FontSpecGiven font_masks[2];       // what the action font and the match font specify
  FontSpec fonts[2];                 // the action font and the match font
  KeptFontSpec kept_item_font;       // the item font last parsed into fonts[0]
  pabstring_info paragraph_change;   // the parsed paragraph strings
  char wiki_left[3];
  char wiki_right[3];
  MD5Context* digest;
  LinkMatchingCache* link_cache;
  cdrecord_info* node;
  KavelRTChunk* chunk;
  KavelRTChunk* other_chunk;

  // Working fields of particular actions and of the engine itself.
  cdrecord_info* group_start;     // the text group a text action is changing
  int32_t group_tail_written;     // the group's records after its text were written with it
  cdrecord_info* copy_from_node;  // the node numbered copy_from
  uint32_t last_level_highest;    // highest number the last level has counted so far
  MatchBuffers match;             // link and wiki matching: the key being matched

  // Work at the edges of targets.
  int32_t passthru_reopen;      // a pass-through group closed before the target reopens after it
  uint16_t hide_pab_id;         // paragraph definition a hide-when formula record names
  int32_t hide_written;         // such a record was written
  uint16_t hide_ref_id;         // the ID the new paragraph reference points to
  uint16_t changed_pab_id;      // the ID given to a changed paragraph definition
  cdrecord_info* render_start;  // first node of the range GenerateXML renders
  uint16_t max_right_margin;    // twips
  uint16_t min_left_margin;
  int32_t alt_text_done;        // marks of SetTargetProperties
  int32_t caption_done;
  int32_t graphic_html_done;
  int32_t border_done;
  int32_t layer_html_done;
  int32_t group_153_open;
  int32_t graphic_pending;      // a graphic of the target still waits for the records it lacks

  // Paragraph values.
  uint16_t hide_old_pab_id;  // the ID a reference had before the hide formula renumbered it
  int32_t left_margin_seen;  // min_left_margin holds a margin of the target

  // The option text a builder lends to the copy engine for one copy.
  const char* copy_options;

  // Added to the paragraph IDs of copied records (0: none).
  uint16_t pab_id_offset;
  // Table, graphic and field values.
  int32_t fit_to_window[kWriterLevels];       // TableFitToWindow: per table depth, cells are refitted
  uint16_t fit_right_edge[kWriterLevels];     // ... the right edge of the cell before
  int32_t row_label_open;                     // RowLabel: a row of the target table has begun
  int32_t field_marked;                       // the last field extension marked its field for the HTML editor
  uint32_t field_kept_through;                // fields rendered or rewritten: the group left as it is ends here
  uint32_t field_rewritten_through;           // UserModifyField: the group of the field being rewritten ends here
  // UserModifyField: the event and code records right after the field record
  // being rewritten; written again inside its new group unless the chunk
  // gives the field events of its own.
  const cdrecord_info* field_events_first;
  const cdrecord_info* field_events_last;
  uint16_t sort_capacity;                     // entries the row-sort array has room for
  uint32_t drop_first;                        // GraphicStorage: records dropped when the walk reaches them
  uint32_t drop_last;
  cdrecord_info* drop_node[2];
  StorageAttachments* storage_attachments;    // GraphicStorage: attachments made and emptied, settled at the end
  // Table and element edits.
  int32_t merge_paragraph_open;                     // MergeCells: the merged cell's paragraph is written
  int32_t merge_cells_met;                          // MergeCells: cells of the rectangle met so far
  uint8_t merge_pab[kPabRecordSize];                // MergeCells: the merged cell's paragraph definition
  uint32_t table_property_flags[kPropertyFlagCount];  // GetTableProperties: properties written so far
  int32_t attachment_hotspot_open;                  // OnlyAttachments: the walk is inside a file hotspot

  // Target properties, attachment icons and repairs.
  uint32_t property_written[kPropertyFlagCount];  // GetTargetProperties: one flag per property of the type
  int32_t link_html_done;        // SetTargetProperties: the link being walked has its HTML attributes
  int32_t bitmap_kept;           // ConvertBitmaps: the bitmap being walked keeps its records
  const char* checkmark_prefix;  // Fixup 11: the text put before the paragraph's first run
  char attachment_name[256];     // RefreshAttachmentIcon, RenameAttachment: the name the icon shows

  // The record copier: the element the last CDBEGIN of a foreign copy named
  // (0 again at its CDEND).
  uint16_t copy_group_signature;
  // The innermost scope noting what the action's copies carry into the note
  // (files, OLE objects); null outside any.
  CarryingScope* carrying;

  // Row copies of AppendRow with the cell texts: the template cell's first
  // paragraph, reference and text not met yet (1), its column, and the depth
  // of the tables nested in the template's cells.
  int32_t row_first_paragraph;
  int32_t row_first_reference;
  int32_t row_first_text;
  uint16_t row_column;
  uint16_t row_nesting;

  // What the caller handed the operation and what it answers (the driver's
  // own when the caller wants no answer; null in a context a builder is
  // called with directly, which hands nothing).
  ActionAnswer* answer;
};

// The text the operation's caller handed it; empty when none.
inline std::string_view HandedText(const rtaction_info* context) {
  if (!context->answer || !context->answer->handed.data()) return "";
  return context->answer->handed;
}
