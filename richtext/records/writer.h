// The record writer: every record the library emits into rich text goes
// through AppendCDRecord, which appends it to the item's output list.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "format/record_layout.h"

class RAZAviZiredod;
class KavelRTItem;

inline constexpr int kWriterLevels = 10;        // table nesting levels 0 (outside) to 9
inline constexpr int kCellPabColumns = 64;      // columns with a paragraph slot
inline constexpr int kBorderColumns = 30;       // columns whose bottom borders are kept
inline constexpr uint16_t kRefusedStructure = 20022;  // error_detail of a refused structure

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
};

// Text states.
enum : uint8_t {
  kTextOther = 0,
  kTextEmpty = 1,
  kTextWithText = 2,
  kTextEnded = 3,
};

// Zeroes the writer and binds it to the item (its note and name), with the
// default paragraph definition and reference (id 1); the switches stay off.
// The first output segment is started on the item's output list: 0 or 263.
[[nodiscard]] plat::STATUS InitRecordWriter(cdwriter_info* writer, RAZAviZiredod* session, KavelRTItem* item);

// Appends a record in host layout: 0 (also for a record a rule drops), 257
// without an item or its per-item state or for a record whose header's
// length field is not `length` (or, odd, `length` less its pad byte;
// nothing is written then), 263, 1027 for a refused structure
// (error_detail 20022), or the alternate sink's status. The caller's record
// is not changed. A failure is kept as the writer's first failure and on
// the output list it was writing (see RecordListBuildStatus).
[[nodiscard]] plat::STATUS AppendCDRecord(const void* record, uint16_t signature, uint32_t length,
                            cdwriter_info* writer);

// Small records.
[[nodiscard]] plat::STATUS AppendCDBegin(uint16_t element_signature, uint16_t version, cdwriter_info* writer);
[[nodiscard]] plat::STATUS AppendCDEnd(uint16_t element_signature, uint16_t version, cdwriter_info* writer);
[[nodiscard]] plat::STATUS AppendCDMarkerRecord(uint8_t signature, uint32_t value, uint16_t flags,
                                  cdwriter_info* writer);
// A text record in the given 8-byte header's font (face 1, 10 points without one).
[[nodiscard]] plat::STATUS AppendCDText(const char* text, uint16_t length, const void* font_header,
                          cdwriter_info* writer);
// Lays out a paragraph definition in the zeroed bytes `pab`: its signature,
// `length`, `id`, left and first-line margins of one inch and the first tab
// at half an inch.
void LayOutParagraphDefinition(uint8_t* pab, uint16_t length, uint16_t id);

// Readies a paragraph definition held in a working block of kPabRecordSize
// bytes to be written: its length is its own, unless that is shorter than
// the fixed part or longer than the block, when it is the whole block. The
// header gets that length (and the signature), so the record written says
// the length it has; returns the length.
uint16_t SettleParagraphDefinitionLength(uint8_t* pab);

// Takes back the record appended last when it has this signature and
// length and its bytes stand last in the open segment: 1, else 0.
int TakeBackLastRecord(cdwriter_info* writer, uint16_t signature, uint32_t length);

// The signature of the record appended last, by any writer of the process.
uint16_t LastAppendedRecordType();
