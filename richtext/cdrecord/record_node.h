// The in-memory record node and record list: a node holds one CD record of
// a rich text item, linked to its neighbours, with the side block some
// signatures keep; a list holds the nodes and output segments of one item.
// How nodes are made, linked and released is in richtext/records/recordlist.h.
#pragma once
#include <cassert>
#include <cstdint>

#include "format/record_signatures.h"
#include "platform/types.h"
#include "richtext/cdrecord/record_bytes.h"

class ItemReplacement;
class KavelRTItem;

// Node flags.
enum : uint16_t {
  kNodeMarked = 1,
  kNodeOwnsData = 2,
  kNodeInserted = 4,
  kNodeOwnsText = 8,
  // Data is a block of shared bytes other nodes may point at too (the
  // copies a re-written list makes of records it passes unchanged); it goes
  // when the last of them is released.
  kNodeSharesData = 16,
  // The node has room for a side block's pointer right behind it (see
  // SideBlockOf): a loaded node of a signature that may keep one.
  kNodeSideSlot = 32,
};

struct cdrecord_info {
  uint16_t record_type;     // signature (low byte alone for byte-form records)
  uint32_t record_length;   // host length, header included
  uint32_t record_number;   // 1-based position in the list it was built into
  uint16_t flags;
  uint8_t* data;            // record bytes in host layout
  cdrecord_info* next;
  cdrecord_info* prev;
};
static_assert(sizeof(cdrecord_info) == 40, "a list holds one node per record: it carries no room it rarely uses");

// A side block's pointer lies in a slot right behind the node, before any
// record bytes kept there, on the nodes made with one (flag kNodeSideSlot);
// most nodes of a list (every one the writer makes) have none.
inline constexpr uint32_t kSideSlotSize = sizeof(void*);

inline void* SideBlockOf(const cdrecord_info* node) {
  return (node->flags & kNodeSideSlot) ? *reinterpret_cast<void* const*>(node + 1) : nullptr;
}

// Sets or clears the node's side block; only a node with a slot takes one.
inline void SetSideBlock(cdrecord_info* node, void* block) {
  assert(((node->flags & kNodeSideSlot) || !block) && "a side block goes to a node made with its slot");
  if (node->flags & kNodeSideSlot) *reinterpret_cast<void**>(node + 1) = block;
}

// Where the bytes a node keeps behind itself begin: past its slot, if any.
inline const uint8_t* BytesBehind(const cdrecord_info* node) {
  return reinterpret_cast<const uint8_t*>(node + 1) + ((node->flags & kNodeSideSlot) ? kSideSlotSize : 0);
}
inline uint8_t* BytesBehind(cdrecord_info* node) {
  return const_cast<uint8_t*>(BytesBehind(static_cast<const cdrecord_info*>(node)));
}

#pragma pack(push, 1)
// Side block of text records (0xFF85, 0xFFE4): 18 bytes.
struct text_side_block {
  char* text;
  uint16_t length;
  uint8_t reserved[8];
};
// Side block of table begins (163, 207): 4 bytes.
struct table_side_block {
  uint16_t rows;
  uint16_t columns;
};
// Side block of table cells (164, 208): 16 bytes.
struct cell_side_block {
  cdrecord_info* pretable;
  cdrecord_info* table_begin;
};
// Side block of graphics (153) and bitmap headers (149): 6 bytes.
struct offset_side_block {
  uint32_t offset;
  uint16_t segment_index;
};
#pragma pack(pop)
static_assert(sizeof(text_side_block) == 18);
static_assert(sizeof(table_side_block) == 4);
static_assert(sizeof(cell_side_block) == 16);
static_assert(sizeof(offset_side_block) == 6);

// The loader's note of the tables around a cell; null for another record or
// a cell without one.
inline const cell_side_block* CellSideBlockOf(const cdrecord_info* node) {
  return node && IsTableCellSignature(node->record_type) ? static_cast<const cell_side_block*>(SideBlockOf(node))
                                                         : nullptr;
}

struct rtsegment_info {
  uint8_t* buffer;
  uint8_t* start;           // start of the allocation that holds the bytes
  uint32_t used;
  uint16_t index;
  uint32_t first_record_number;
  uint32_t last_record_number;
  rtsegment_info* next;
};

struct NodeSlab;

struct rtbody_info {
  plat::NOTEHANDLE note_handle;
  const char* item_name;    // not owned
  plat::BLOCKID value_block;
  plat::BLOCKID item_block;
  plat::BLOCKID previous_item_block;
  uint32_t value_length;
  uint16_t data_type;
  uint8_t* data_;           // read position; on an output list the current segment buffer
  uint8_t* data_start;
  uint32_t record_length;
  uint16_t record_type;
  uint32_t remaining_length;
  int32_t output_flag;
  cdrecord_info* last_record;
  void* html_document;
  void* html_nodes;
  // Set with the parsed document: a text printed at the start of the body's
  // content of the first HTML part written, emptied once printed. Null or
  // empty: nothing is inserted.
  char* html_insert_text;
  // Set by whoever sets the parsed document above (the HTML parser, which
  // lies above the record store): writes one stored MIME part back. Null:
  // each part goes back as it was loaded.
  plat::STATUS (*mime_part_writer)(rtbody_info* list, KavelRTItem* item, rtsegment_info* segment,
                                   ItemReplacement& target);
  rtsegment_info* first_segment;
  rtsegment_info* current_segment;
  cdrecord_info* first_record;
  // How the load of this list ended: the status, and 1 when bytes of the
  // stored values were left out of the nodes (a partial list must not be
  // written back over the stored item).
  uint16_t load_status;
  int32_t load_incomplete;
  NodeSlab* node_slabs;     // memory of the nodes built into this list, newest first
  // On an output list: the first failure of the writer that built it (0:
  // none). A list whose build failed is never written to a note.
  uint16_t build_status;
};

// The nodes of a loaded list lie in its slabs in list order, so a walk that
// asks for the memory a few kilobytes past the node it stands on streams
// through the list instead of waiting on each node in turn. A hint only: it
// never faults, and a node kept elsewhere merely gains nothing.
inline void PrefetchAhead(const cdrecord_info* node) {
  constexpr uintptr_t kAhead = 4096;
  // An address computed as a number: a pointer that far past the node would
  // point outside its object.
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(node) + kAhead));  // NOLINT(performance-no-int-to-ptr)
}

// Fields of a record that may be shorter than its layout: 0 past its end.
inline uint16_t RecordWord(const cdrecord_info* r, uint32_t offset) {
  return r && r->data && offset + 2 <= r->record_length ? ReadWord(r->data + offset) : 0;
}
inline uint32_t RecordDword(const cdrecord_info* r, uint32_t offset) {
  return r && r->data && offset + 4 <= r->record_length ? ReadDword(r->data + offset) : 0;
}
