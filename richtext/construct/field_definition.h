// Field definitions: the records of one field built from the arguments of an
// append-field call and its property string, held in the chunk context's
// five field blocks until the append-field action writes them.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTItem;
class KavelRTChunk;
struct ChunkContext;
struct rtaction_info;
namespace construct_detail {
class FieldNameIndex;
}

// The five field blocks of a chunk context, in this order.
enum : int {
  kFieldBlockField = 0,        // CDFIELD 0xFF8A
  kFieldBlockExtension = 1,    // CDEXTFIELD 0xFFB0
  kFieldBlockExtension2 = 2,   // CDEXT2FIELD 0xFFFE
  kFieldBlockControl = 3,      // CDEMBEDDEDCTL 0xFFF7
  kFieldBlockAttributes = 4,   // CDIDNAME 0xFF7A
};

// What an append-field call gives. The callers supply the defaults ("Untitled",
// "Text", "Editable"); a missing formula or choices text has length 0, a
// missing description is empty.
struct FieldArguments {
  const char* name;
  const char* type;
  const char* kind;
  const char* default_formula;
  uint16_t default_length;
  const char* translation_formula;
  uint16_t translation_length;
  const char* validation_formula;
  uint16_t validation_length;
  const char* choices;
  uint16_t choices_length;
  const char* description;
  const char* properties;
};

// Takes the chunk's five field blocks, zero-filled and large enough for the
// fixed part of each record; a block grows to the record put into it
// (ReserveFieldBlock). A failure frees the blocks already taken and returns
// its status.
[[nodiscard]] plat::STATUS AllocateFieldBlocks(KavelRTChunk* chunk);
// Makes one of the context's field blocks hold at least `bytes` bytes (at
// most 65,406): it keeps its content, what it gains is zero-filled, and its
// pointer in the context follows it when it moves. 0, the allocator's
// status, or 257 for a size past the largest block or a block not taken.
[[nodiscard]] plat::STATUS ReserveFieldBlock(ChunkContext* context, int which, uint32_t bytes);
// The bytes one of the context's field blocks holds, 0 when it is not taken.
uint32_t FieldBlockSize(const ChunkContext* context, int which);
// Gives the five blocks back; handles and pointers become zero.
void FreeFieldBlocks(KavelRTChunk* chunk);
// The locked bytes of one of the chunk's field blocks, or null when the
// blocks are not taken.
uint8_t* FieldBlockOf(KavelRTChunk* chunk, int which);

// Builds the field's records into the chunk's field blocks: 0, the formula
// compiler's status for a formula that does not compile, 257 for a
// definition whose records would not fit their blocks or length words, 257
// without blocks. On failure the blocks hold nothing usable.
[[nodiscard]] plat::STATUS BuildFieldDefinition(KavelRTItem* item, const FieldArguments& field, KavelRTChunk* chunk);

// Writes the field held in the chunk's field blocks at the current point
// of the action (its records between a BEGIN and an END when `begin_end` is
// set), under a name unique on the note. Modes: "Add" and "Copy" number a
// taken name, "Raw" keeps it (both register the name on the note), "Modify"
// leaves the name and the note's items alone. Returns 0 or the first
// failure, after which the note's items are as they were.
[[nodiscard]] plat::STATUS AppendFieldRecords(const char* field_name, const char* font_spec, int32_t begin_end,
                                const char* mode, rtaction_info* context);

// For the length of one copy: the fields written into the note look up and
// register their names in one index of the note's item names and "$Fields"
// instead of reading the note for every field. A scope opened while one for
// the same note is open leaves the work to that one. Finish writes the
// "$Fields" entries held; the destructor finishes an unfinished scope.
class FieldNameScope {
 public:
  explicit FieldNameScope(plat::NOTEHANDLE note);
  ~FieldNameScope();
  FieldNameScope(const FieldNameScope&) = delete;
  FieldNameScope& operator=(const FieldNameScope&) = delete;
  [[nodiscard]] plat::STATUS Finish();

 private:
  construct_detail::FieldNameIndex* index_;
};
