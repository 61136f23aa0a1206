// The in-memory list of CD records of a rich text item.
//
// Ownership: a node comes either from the node slabs of the list it is
// built into (the loader and the writer build nodes that way, with room for
// their record behind them) or from the ordinary heap (NewRecordNode); it
// goes back with DeleteRecordNode either way. A slab's memory goes when its
// list has released it (FreeRecordNodes) and its last node was deleted.
// Data owned by a node (flag kNodeOwnsData) is either embedded in the node's
// own allocation or a block of the session's tracked pool; ReleaseNodeData
// tells them apart. The text buffer owned by a side block (flag
// kNodeOwnsText) is a pool block. Side blocks come from the ordinary heap
// (NewSideBlock / FreeSideBlock); a node holds one's pointer only when it
// was made with the slot for it (kNodeSideSlot: loaded records of the
// signatures that keep one), so the many other nodes carry no room for it.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/cdrecord/cdrecord.h"

class RAZAviZiredod;

// Output segments of the record writer.
inline constexpr uint32_t kOutputSegmentSize = 64382;
struct cdwriter_info;

// A cleared node from the heap with `trailing` zeroed bytes behind it (data
// is left null; InitRecordNode points it there).
cdrecord_info* NewRecordNode(uint32_t trailing);
void DeleteRecordNode(cdrecord_info* node);
// A zeroed side block from the heap; FreeSideBlock(null) does nothing.
void* NewSideBlock(uint32_t size);
void FreeSideBlock(void* block);
// A zeroed segment descriptor cut from the list's node slabs, not the
// session's pool: a list takes and returns one per output segment on every
// edit. Null without a list or room. FreeListSegment(null) does nothing.
rtsegment_info* NewListSegment(rtbody_info* list);
void FreeListSegment(rtsegment_info* segment);
// Releases the side block of a node by its signature (and the owned text of
// a text side block); clears the node's side block.
void ReleaseSideBlock(RAZAviZiredod* session, cdrecord_info* node);

// A node that owns a copy of the record: `buffer_size` (at least `length`)
// bytes behind the node, the record copied in and the rest zeroed, flag
// kNodeOwnsData. It comes from the slabs of `list` (the list it is meant
// for), or from the heap when `list` is null. Null when there is no room.
cdrecord_info* NewOwningRecordNode(rtbody_info* list, const void* record, uint16_t signature,
                                   uint32_t length, uint32_t buffer_size);
inline cdrecord_info* NewOwningRecordNode(const void* record, uint16_t signature, uint32_t length,
                                          uint32_t buffer_size) {
  return NewOwningRecordNode(nullptr, record, signature, length, buffer_size);
}
// Records at least this long that the writer builds keep their bytes in a
// shared block: a list written again from them holds the same bytes.
inline constexpr uint32_t kShareableRecordLength = 4096;
// A node of `list` (or of the heap) whose data is a new shared block holding
// a copy of the record, `buffer_size` bytes with the rest zeroed (flag
// kNodeSharesData). Null when there is no room.
cdrecord_info* NewShareableRecordNode(rtbody_info* list, const void* record, uint16_t signature,
                                      uint32_t length, uint32_t buffer_size);
// A load's node of `list` holding a copy of the record, shared as
// NewShareableRecordNode makes it from kShareableRecordLength bytes on, else
// owned; with room for a side block's pointer when `side_slot` (flag
// kNodeSideSlot). It does not say that records changed: a load says so
// once, before its first node (MarkRecordsChanged), instead of once per record.
cdrecord_info* NewLoadedRecordNode(rtbody_info* list, const void* record, uint16_t signature, uint32_t length,
                                   uint32_t buffer_size, bool side_slot);
// A node of `list` (or of the heap) that holds the shared bytes of `source`
// too (which must have flag kNodeSharesData). Null when there is no room.
cdrecord_info* NewSharingRecordNode(rtbody_info* list, const cdrecord_info* source);
// The same with the record's bytes left for the caller to write: `length`
// bytes behind the node are not cleared, the rest of the buffer is.
cdrecord_info* NewRecordNodeFor(rtbody_info* list, uint16_t signature, uint32_t length,
                                uint32_t buffer_size);
// Data lives in the node's own allocation, right behind the node (and its
// side block slot).
bool NodeDataIsEmbedded(const cdrecord_info* node);
// Releases data the node owns (a pool block unless embedded; its hold on
// shared bytes) and clears the flags; data not owned is left alone.
void ReleaseNodeData(RAZAviZiredod* session, cdrecord_info* node);

cdrecord_info* ClearRecordNode(cdrecord_info* node);
// Numbers the node one above its old number, sets signature and length,
// points data at the bytes behind the node and zeroes `clear` of them.
cdrecord_info* InitRecordNode(cdrecord_info* node, uint16_t signature, uint32_t length,
                              uint16_t clear);
cdrecord_info* LinkRecordNodeAfter(cdrecord_info* a, cdrecord_info* b);
// Links b before a; when a was first the caller moves the list's first_record.
cdrecord_info* InsertRecordNodeBefore(cdrecord_info* a, cdrecord_info* b);
cdrecord_info* GetNextRecordNode(const rtbody_info* list, const cdrecord_info* node);
cdrecord_info* GetPreviousRecordNode(const rtbody_info* list, const cdrecord_info* node);
// A release: like the platform's, its status need not be looked at.
plat::STATUS FreeRecordNodes(RAZAviZiredod* session, rtbody_info* list);
// Releases what one node owns and the node itself; the caller has unlinked it.
void ReleaseRecordNode(RAZAviZiredod* session, cdrecord_info* node);

// A number that changes whenever a node is made or deleted anywhere, or a
// caller says that records changed in place (MarkRecordsChanged): what was
// learnt about a list under one number holds while the number stays.
uint64_t RecordsGeneration();
void MarkRecordsChanged();

// Unlinks one node from its list and releases it with what it owns; returns
// the node that followed it.
cdrecord_info* FreeRecordNode(RAZAviZiredod* session, cdrecord_info* node);
// Releases every node and segment of a list, then its two value buffers;
// the header stays with the caller. 0 for no list. A release: its status
// need not be looked at.
plat::STATUS FreeRecordList(RAZAviZiredod* session, rtbody_info* list);
// Links a new node holding a copy of the bytes (its buffer rounded up to
// even and zero-padded) after *position, which becomes the new node: 0 or 263.
[[nodiscard]] plat::STATUS AppendRecordNodeCopy(const void* bytes, uint16_t signature, uint32_t length,
                                  cdrecord_info** position);

// The list is whole: every stored byte became a node.
inline bool RecordListIsComplete(const rtbody_info* list) {
  return list && !list->load_incomplete;
}

// Output segments of a writer's list (the item's output list).
// The bytes of a MIME item's segments are its stored parts; rich text is
// written back from its nodes, and its segments serve for their record
// numbers and lengths alone, with no bytes of their own.
bool OutputSegmentsKeepBytes(const cdwriter_info* writer);
[[nodiscard]] plat::STATUS StartOutputSegment(cdwriter_info* writer);
[[nodiscard]] plat::STATUS CloseOutputSegment(cdwriter_info* writer);
