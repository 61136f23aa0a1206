// The state of the record writer: where the records being written go, and
// what it keeps of the paragraphs, tables and open groups written so far.
// The action context holds one; AppendCDRecord and its helpers work on it.
#pragma once
#include <cstdint>

#include "format/record_layout.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelRTItem;
struct cdrecord_info;

inline constexpr int kWriterLevels = 10;        // table nesting levels 0 (outside) to 9
inline constexpr int kCellPabColumns = 64;      // columns with a paragraph slot
inline constexpr int kBorderColumns = 30;       // columns whose bottom borders are kept

#pragma pack(push, 1)
// The paragraph slots of one table level: one 90-byte definition per column
// of the first row, and a spare word.
struct cell_pab_slots {
  uint8_t pab[kCellPabColumns][kPabRecordSize];
  uint16_t spare;
};
#pragma pack(pop)

struct cdwriter_info {
  RAZAviZiredod* session;
  uint8_t* segment_start;
  uint8_t* write_pos;
  uint32_t segment_size;
  KavelRTItem* item;
  int32_t table_level;
  uint16_t last_pab_id;
  uint16_t pending_pab_id;
  uint16_t table_pab_id[kWriterLevels];
  uint16_t cell_column[kWriterLevels];
  uint16_t cell_row[kWriterLevels];
  uint16_t pending_ref_pab_id;
  uint16_t section_pab_id;
  cell_pab_slots cell_pabs[kWriterLevels];
  uint16_t cell_inset[kWriterLevels];
  uint16_t cell_left[kWriterLevels];
  uint16_t cell_right[kWriterLevels];
  int32_t cell_keeps_margins[kWriterLevels];
  int32_t cell_wide[kWriterLevels];
  uint16_t bottom_borders[kBorderColumns];
  int32_t harmonise_borders;
  int32_t in_table[kWriterLevels];
  int32_t section_hotspot_open;
  int32_t ffcc_group_open;
  int32_t awaiting_first_cell[kWriterLevels];
  int32_t cell_pab_pending[kWriterLevels];
  int32_t exact_cell_margins[kWriterLevels];
  uint16_t cell_pab_ref_id[kWriterLevels];
  int32_t hotlink_open;
  int32_t file_hotspot_open;
  int32_t file_hotspot_v4_open;
  int32_t popup_hotspot_open;
  int32_t text_begin_open;
  int32_t skip_checks;
  int32_t table_just_ended;
  uint8_t text_state;
  uint8_t row_counter[kWriterLevels];
  plat::NOTEHANDLE note_handle;
  const char* item_name;
  uint16_t error_detail;
  int32_t cell_margin_mode;
  uint8_t current_pab[kPabRecordSize];
  int32_t mark_before_pab_ref;
  uint8_t saved_pabs[kWriterLevels][kPabRecordSize];
  uint8_t current_pab_ref[4];
  uint8_t saved_pab_refs[kWriterLevels][4];
  // While the HTML import runs: its context, and how a record is handed to
  // it (the import lies above the record store and sets both).
  void* alternate_sink;
  plat::STATUS (*alternate_append)(const void* record, uint16_t signature, uint32_t length,
                                   void* import_context);
  // Set by the owner for one operation (the repair actions): structure
  // errors pass, as they do while the item's own override is on.
  int32_t structure_check_override;
  // The first failure of an append, kept until the writer is set up again:
  // a body whose build failed is not stored.
  plat::STATUS first_failure;
  // Set by a caller for one append that passes a node's record on as it is:
  // when the record reaches the list unchanged and the node's bytes are
  // shared, the new node holds them too instead of a copy.
  const cdrecord_info* share_from;
};

// Text states.
enum : uint8_t {
  kTextOther = 0,
  kTextEmpty = 1,
  kTextWithText = 2,
  kTextEnded = 3,
};
