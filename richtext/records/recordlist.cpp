// Nodes of the in-memory record list and their release.
#include "richtext/records/recordlist.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "format/record_signatures.h"
#include "richtext/records/node_slabs.h"
#include "richtext/records/record_copy.h"
#include "session/session.h"

namespace {

// Size of the side block a signature carries, 0 for none.
uint32_t SideBlockSize(uint16_t signature) {
  switch (signature) {
    case kSigText:
    case kSigTextRtl: return sizeof(text_side_block);
    case kSigTableBegin:
    case kSigNestedTableBegin: return sizeof(table_side_block);
    case kSigTableCell:
    case kSigNestedTableCell: return sizeof(cell_side_block);
    case kSigGraphic:
    case kSigBitmapHeader: return sizeof(offset_side_block);
    default: return 0;
  }
}

void ReleaseSegments(RAZAviZiredod* session, rtbody_info* list, rtsegment_info* segment) {
  while (segment) {
    rtsegment_info* next = segment->next;
    uint8_t* allocation = segment->start ? segment->start : segment->buffer;
    if (allocation == list->data_start || allocation == list->data_) {
      list->data_start = nullptr;
      list->data_ = nullptr;
    }
    if (segment == list->current_segment) list->current_segment = nullptr;
    TARNO_FREE(session, allocation);
    FreeListSegment(segment);
    segment = next;
  }
}

}  // namespace

// Every node and segment descriptor is preceded by four bytes that say
// where it lies: its distance from the header of the slab it was cut from
// (0 for a node of its own heap block) and the room it took there, prefix
// included, both in steps of the node alignment. A cut's prefix lies in
// the last bytes of the room before it (or of the slab's lead), so that the
// cut itself starts aligned without an aligned prefix in front of it.
struct CutPrefix {
  uint16_t from_slab;
  uint16_t room;
};

// Room a list's nodes gave back while the list lives, by size: the next
// node of that size (or a little smaller) takes it instead of new slab
// room, so a list that replaces its nodes again and again (a run of
// appends writes the last append's records anew each time) stays the size
// of what it holds. Rooms up to kFineRoom go by steps of the node
// alignment; larger ones up to kLargestKeptRoom (a node and the longest
// record kept behind one) are cut in steps of kCoarseStep, so each size
// class holds rooms of one size. Larger rooms are left to their slab.
constexpr uint32_t kFineStep = alignof(cdrecord_info);
constexpr uint32_t kFineRoom = 512;
constexpr uint32_t kCoarseStep = 64;
constexpr uint32_t kLargestKeptRoom = kFineRoom + 64 * kCoarseStep;

// A free room: its prefix still says its size, the link follows.
struct FreeRoom {
  FreeRoom* next;
};

// The rooms of one size class.
struct ShelfClass {
  uint32_t room_class;
  FreeRoom* rooms;  // null: none now
};

// The classes a list gave rooms back in, in the order of their sizes,
// behind this head in the same heap block; it grows with the classes used
// (a list uses a few of them), not with the classes there are.
struct RoomShelf {
  uint32_t count;
  uint32_t capacity;
};

struct NodeSlab {
  NodeSlab* next;
  NodeSlab* first;     // the list's first slab, which holds the shelf
  RoomShelf* shelf;    // on the first slab: the list's free rooms (null: none yet)
  uint32_t capacity;   // bytes behind the slab header
  uint32_t used;
  uint32_t live;       // nodes and segment descriptors cut from it, not returned yet
  int32_t released;    // its list let go of it (and of the shelf)
};

namespace {

// One count of record-node changes for the whole process, so that no list
// has to carry it: an append that kept its walk's end state goes on from it
// only while the count is what it was. A change on another session's thread
// makes the next append walk from the start (slower, never wrong). Atomic
// because every session's thread counts here.
std::atomic<uint64_t> g_records_generation{1};

constexpr uint32_t kSlabPrefix = sizeof(CutPrefix);
constexpr uint32_t kCutStep = alignof(cdrecord_info);
// The first cut of a slab starts one step into it: its prefix comes first.
constexpr uint32_t kSlabLead = kCutStep - kSlabPrefix;
// Distances and rooms a prefix can say; a larger cut is a heap block.
constexpr uint32_t kLargestCut = 0xFFFFu * kCutStep;
// A node of its own heap block starts one step into it, behind its prefix.
constexpr uint32_t kHeapLead = kCutStep;
// Each slab of a list is an eighth larger than the one before, up to the
// largest size: the room a list took but has not used yet stays within an
// eighth of what it holds, and within one slab of the largest size (beside
// the short ends a full slab leaves). A list of a few nodes or a segment
// descriptor takes one small slab.
constexpr uint32_t kFirstSlabSize = 2048;
constexpr uint32_t kLargestSlabSize = 1u << 14;
static_assert(sizeof(NodeSlab) % alignof(cdrecord_info) == 0);
static_assert(kSlabPrefix < kCutStep && kFineStep == kCutStep);
static_assert(kLargestSlabSize + sizeof(NodeSlab) <= kLargestCut);
static_assert(kCoarseStep % alignof(cdrecord_info) == 0);
static_assert(sizeof(FreeRoom) <= sizeof(cdrecord_info) && sizeof(FreeRoom) <= sizeof(rtsegment_info));

// The room a cut of `bytes` (prefix included) takes.
uint32_t RoomFor(uint32_t bytes) {
  const uint32_t step = bytes > kFineRoom && bytes <= kLargestKeptRoom ? kCoarseStep : kFineStep;
  return (bytes + step - 1) / step * step;
}

uint32_t RoomClass(uint32_t room) {
  return room <= kFineRoom ? room / kFineStep : kFineRoom / kFineStep + (room - kFineRoom) / kCoarseStep;
}

constexpr uint32_t kFirstShelfClasses = 8;
static_assert(sizeof(RoomShelf) % alignof(ShelfClass) == 0);

ShelfClass* ClassesOf(RoomShelf* shelf) { return reinterpret_cast<ShelfClass*>(shelf + 1); }

// The shelf's first class of at least that index (its end when none is).
ShelfClass* FirstClassFrom(RoomShelf* shelf, uint32_t index) {
  return std::lower_bound(ClassesOf(shelf), ClassesOf(shelf) + shelf->count, index,
                          [](const ShelfClass& c, uint32_t i) { return c.room_class < i; });
}

CutPrefix& PrefixOf(void* cut) {
  return *reinterpret_cast<CutPrefix*>(static_cast<unsigned char*>(cut) - kSlabPrefix);
}

void SetPrefix(void* cut, uint32_t from_slab, uint32_t room) {
  assert(from_slab % kCutStep == 0 && room % kCutStep == 0 && from_slab <= kLargestCut && room <= kLargestCut);
  PrefixOf(cut) = CutPrefix{uint16_t(from_slab / kCutStep), uint16_t(room / kCutStep)};
}

uint32_t RoomOf(void* cut) { return uint32_t(PrefixOf(cut).room) * kCutStep; }

// The slab a node or segment descriptor was cut from (null: the heap's).
NodeSlab* SlabOf(void* cut) {
  const uint32_t distance = uint32_t(PrefixOf(cut).from_slab) * kCutStep;
  if (!distance) return nullptr;
  return reinterpret_cast<NodeSlab*>(static_cast<unsigned char*>(cut) - distance);
}

// A new slab at the head of the list's chain with room for `need` bytes;
// slabs grow with the list.
NodeSlab* AddSlab(rtbody_info* list, uint32_t need) {
  NodeSlab* newest = list->node_slabs;
  uint32_t capacity = newest ? newest->capacity + newest->capacity / 8 : kFirstSlabSize;
  if (capacity > kLargestSlabSize) capacity = kLargestSlabSize;
  if (capacity < kSlabLead + need) capacity = kSlabLead + need;
  auto* slab = static_cast<NodeSlab*>(std::malloc(sizeof(NodeSlab) + capacity));
  if (!slab) return nullptr;
  *slab = NodeSlab{newest, nullptr, nullptr, capacity, kSlabLead, 0, 0};
  slab->first = newest ? newest->first : slab;
  list->node_slabs = slab;
  return slab;
}

// The smallest kept room of at least `need` bytes and at most an eighth
// more, taken off the shelf; null for none. A larger room would leave the
// rest of it unused while the node lives, and the list takes new room for
// the nodes of the size it fitted.
unsigned char* TakeKeptRoom(RoomShelf* shelf, uint32_t need) {
  if (!shelf || need > kLargestKeptRoom) return nullptr;
  const uint32_t first = RoomClass(need);
  const uint32_t last = RoomClass(RoomFor(need + need / 8 < kLargestKeptRoom ? need + need / 8 : kLargestKeptRoom));
  ShelfClass* const end = ClassesOf(shelf) + shelf->count;
  for (ShelfClass* c = FirstClassFrom(shelf, first); c != end && c->room_class <= last; ++c) {
    if (!c->rooms) continue;
    FreeRoom* room = c->rooms;
    c->rooms = room->next;
    return reinterpret_cast<unsigned char*>(room);
  }
  return nullptr;
}

// The shelf's entry of the class, made when the list gives its first room
// of that class back; null when there is no memory for it.
ShelfClass* ClassOnShelf(RoomShelf*& shelf, uint32_t index) {
  if (shelf) {
    ShelfClass* at = FirstClassFrom(shelf, index);
    if (at != ClassesOf(shelf) + shelf->count && at->room_class == index) return at;
  }
  if (!shelf || shelf->count == shelf->capacity) {
    const uint32_t capacity = shelf ? shelf->capacity * 2 : kFirstShelfClasses;
    auto* grown = static_cast<RoomShelf*>(std::realloc(shelf, sizeof(RoomShelf) + capacity * sizeof(ShelfClass)));
    if (!grown) return nullptr;
    if (!shelf) grown->count = 0;
    grown->capacity = capacity;
    shelf = grown;
  }
  ShelfClass* at = FirstClassFrom(shelf, index);
  ShelfClass* const end = ClassesOf(shelf) + shelf->count;
  std::memmove(at + 1, at, size_t(end - at) * sizeof(ShelfClass));
  *at = ShelfClass{index, nullptr};
  ++shelf->count;
  return at;
}

// Keeps the room of a cut returned to a slab its list still holds, for the
// list's next cut of that size. A room too large to keep, or a shelf there
// is no memory for, leaves the room unused until the slab goes.
void KeepRoom(NodeSlab* slab, unsigned char* cut) {
  const uint32_t room = RoomOf(cut);
  if (room > kLargestKeptRoom) return;
  ShelfClass* kept = ClassOnShelf(slab->first->shelf, RoomClass(room));
  if (!kept) return;
  auto* free_room = reinterpret_cast<FreeRoom*>(cut);
  free_room->next = kept->rooms;
  kept->rooms = free_room;
}

// A heap block of its own for a cut too large for a slab, its prefix set.
unsigned char* CutFromHeap(uint32_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(kHeapLead + size));
  if (!block) return nullptr;
  unsigned char* cut = block + kHeapLead;
  SetPrefix(cut, 0, 0);
  return cut;
}

// `size` bytes of the list's slabs behind their prefix, which is set: a kept
// room when one fits, else new room (a block of its own when the size is
// more than a slab's prefix can say). Null when there is no room.
unsigned char* CutFromSlab(rtbody_info* list, uint32_t size) {
  const uint32_t need = RoomFor(kSlabPrefix + size);
  if (need > kLargestCut) return CutFromHeap(size);
  NodeSlab* slab = list->node_slabs;
  if (slab)
    if (unsigned char* kept = TakeKeptRoom(slab->first->shelf, need)) {
      ++SlabOf(kept)->live;
      return kept;
    }
  if (!slab || slab->capacity - slab->used < need) slab = AddSlab(list, need);
  if (!slab) return nullptr;
  unsigned char* cut = reinterpret_cast<unsigned char*>(slab + 1) + slab->used + kSlabPrefix;
  slab->used += need;
  ++slab->live;
  SetPrefix(cut, uint32_t(cut - reinterpret_cast<unsigned char*>(slab)), need);
  return cut;
}

// Memory for a node with `trailing` bytes behind it, its slab pointer set.
cdrecord_info* CutNode(rtbody_info* list, uint32_t trailing) {
  unsigned char* at = CutFromSlab(list, uint32_t(sizeof(cdrecord_info)) + trailing);
  return at ? new (at) cdrecord_info : nullptr;
}

// A slab goes back to the heap once its list let go of it and nothing cut
// from it is held any more.
void FreeSlabIfDone(NodeSlab* slab) {
  if (slab->released && slab->live == 0) std::free(slab);
}

// One piece cut from the slab goes back to it: onto its list's shelf while
// the list holds the slab.
void ReturnToSlab(NodeSlab* slab, unsigned char* cut) {
  --slab->live;
  if (!slab->released) {
    KeepRoom(slab, cut);
    return;
  }
  FreeSlabIfDone(slab);
}

// The list lets go of its slabs: each goes now, or with its last node.
void ReleaseSlabs(rtbody_info* list) {
  NodeSlab* slab = list->node_slabs;
  list->node_slabs = nullptr;
  if (slab) {
    std::free(slab->first->shelf);
    slab->first->shelf = nullptr;
  }
  while (slab) {
    NodeSlab* next = slab->next;
    slab->released = 1;
    FreeSlabIfDone(slab);
    slab = next;
  }
}

}  // namespace

uint64_t RecordsGeneration() { return g_records_generation.load(std::memory_order_relaxed); }
// Every change takes a number of its own: a load and a store apart could let a
// thread that loaded long ago put back a number an append kept as its stamp.
void MarkRecordsChanged() { g_records_generation.fetch_add(1, std::memory_order_relaxed); }

cdrecord_info* NewRecordNode(uint32_t trailing) {
  MarkRecordsChanged();
  void* memory = std::calloc(1, kHeapLead + sizeof(cdrecord_info) + trailing);
  if (!memory) return nullptr;
  auto* node = new (static_cast<unsigned char*>(memory) + kHeapLead) cdrecord_info;
  SetPrefix(node, 0, 0);
  return ClearRecordNode(node);
}

namespace {

// The memory of a node goes back to its slab or to the heap.
inline void ReturnNodeMemory(cdrecord_info* node) {
  NodeSlab* slab = SlabOf(node);
  if (!slab) {
    std::free(reinterpret_cast<unsigned char*>(node) - kHeapLead);
    return;
  }
  ReturnToSlab(slab, reinterpret_cast<unsigned char*>(node));
}

// The head of a block of shared record bytes: how many nodes hold it. The
// bytes follow the head.
struct alignas(16) SharedBytes {
  uint32_t holders;
};

SharedBytes* SharedHead(uint8_t* bytes) { return reinterpret_cast<SharedBytes*>(bytes) - 1; }

// A new block of `size` bytes held once, or null.
uint8_t* NewSharedBytes(uint32_t size) {
  auto* head = static_cast<SharedBytes*>(std::malloc(sizeof(SharedBytes) + (size ? size : 1)));
  if (!head) return nullptr;
  head->holders = 1;
  return reinterpret_cast<uint8_t*>(head + 1);
}

void DropSharedBytes(uint8_t* bytes) {
  SharedBytes* head = SharedHead(bytes);
  assert(head->holders > 0 && "shared bytes are released once per holder");
  if (--head->holders == 0) std::free(head);
}

// A node with no bytes behind it (but room for a side block's pointer when
// `side_slot`, which the caller flags), its fields set from the signature
// and length.
cdrecord_info* CutBareNode(rtbody_info* list, uint16_t signature, uint32_t length, bool side_slot = false) {
  const uint32_t trailing = side_slot ? kSideSlotSize : 0;
  cdrecord_info* node = list ? CutNode(list, trailing) : NewRecordNode(trailing);
  if (!node) return nullptr;
  ClearRecordNode(node);
  node->record_type = signature;
  node->record_length = length;
  return node;
}

}  // namespace

// What a node owns besides its own memory: its side block and data kept apart.
inline void ReleaseOwned(RAZAviZiredod* session, cdrecord_info* node) {
  if (SideBlockOf(node)) ReleaseSideBlock(session, node);
  if ((node->flags & kNodeSharesData) || ((node->flags & kNodeOwnsData) && !NodeDataIsEmbedded(node)))
    ReleaseNodeData(session, node);
}

void DeleteRecordNode(cdrecord_info* node) {
  if (!node) return;
  MarkRecordsChanged();
  ReturnNodeMemory(node);
}

void ReleaseRecordNode(RAZAviZiredod* session, cdrecord_info* node) {
  MarkRecordsChanged();
  ReleaseOwned(session, node);
  ReturnNodeMemory(node);
}

namespace {

// A node of `list` (or of the heap) with room for `buffer_size` bytes behind
// it, and before them for a side block's pointer when `side_slot`; the
// caller says that records changed.
cdrecord_info* CutRecordNodeFor(rtbody_info* list, uint16_t signature, uint32_t length, uint32_t buffer_size,
                                bool side_slot = false) {
  if (buffer_size < length) buffer_size = length;
  const uint32_t trailing = buffer_size + (side_slot ? kSideSlotSize : 0);
  cdrecord_info* node = list ? CutNode(list, trailing) : NewRecordNode(trailing);
  if (!node) return nullptr;
  node->record_type = signature;
  node->record_length = length;
  node->record_number = 0;
  node->flags = side_slot ? kNodeOwnsData | kNodeSideSlot : kNodeOwnsData;
  SetSideBlock(node, nullptr);
  node->data = BytesBehind(node);
  node->next = nullptr;
  node->prev = nullptr;
  if (list) {  // slab memory is not cleared: the bytes past the record are
    for (uint8_t *p = node->data + length, *end = node->data + buffer_size; p < end; ++p) *p = 0;
  }
  return node;
}

cdrecord_info* CutOwningRecordNode(rtbody_info* list, const void* record, uint16_t signature, uint32_t length,
                                   uint32_t buffer_size, bool side_slot = false) {
  cdrecord_info* node = CutRecordNodeFor(list, signature, length, buffer_size, side_slot);
  if (node && length) CopyRecordBytes(node->data, record, length);
  return node;
}

cdrecord_info* CutShareableRecordNode(rtbody_info* list, const void* record, uint16_t signature,
                                      uint32_t length, uint32_t buffer_size, bool side_slot = false) {
  if (buffer_size < length) buffer_size = length;
  uint8_t* bytes = NewSharedBytes(buffer_size);
  if (!bytes) return nullptr;
  cdrecord_info* node = CutBareNode(list, signature, length, side_slot);
  if (!node) {
    DropSharedBytes(bytes);
    return nullptr;
  }
  if (length) CopyRecordBytes(bytes, record, length);
  std::memset(bytes + length, 0, buffer_size - length);
  node->data = bytes;
  node->flags = side_slot ? kNodeSharesData | kNodeSideSlot : kNodeSharesData;
  SetSideBlock(node, nullptr);
  return node;
}

}  // namespace

cdrecord_info* NewRecordNodeFor(rtbody_info* list, uint16_t signature, uint32_t length,
                                uint32_t buffer_size) {
  MarkRecordsChanged();
  return CutRecordNodeFor(list, signature, length, buffer_size);
}

cdrecord_info* NewOwningRecordNode(rtbody_info* list, const void* record, uint16_t signature,
                                   uint32_t length, uint32_t buffer_size) {
  MarkRecordsChanged();
  return CutOwningRecordNode(list, record, signature, length, buffer_size);
}

cdrecord_info* NewShareableRecordNode(rtbody_info* list, const void* record, uint16_t signature,
                                      uint32_t length, uint32_t buffer_size) {
  MarkRecordsChanged();
  return CutShareableRecordNode(list, record, signature, length, buffer_size);
}

cdrecord_info* NewLoadedRecordNode(rtbody_info* list, const void* record, uint16_t signature, uint32_t length,
                                   uint32_t buffer_size, bool side_slot) {
  return length >= kShareableRecordLength
             ? CutShareableRecordNode(list, record, signature, length, buffer_size, side_slot)
             : CutOwningRecordNode(list, record, signature, length, buffer_size, side_slot);
}

cdrecord_info* NewSharingRecordNode(rtbody_info* list, const cdrecord_info* source) {
  assert(source && (source->flags & kNodeSharesData) && "only shared bytes are held twice");
  MarkRecordsChanged();
  cdrecord_info* node = CutBareNode(list, source->record_type, source->record_length);
  if (!node) return nullptr;
  ++SharedHead(source->data)->holders;
  node->data = source->data;
  node->flags = kNodeSharesData;
  return node;
}

void* NewSideBlock(uint32_t size) { return std::calloc(1, size); }

void FreeSideBlock(void* block) { std::free(block); }

static_assert(alignof(rtsegment_info) <= alignof(cdrecord_info));

rtsegment_info* NewListSegment(rtbody_info* list) {
  if (!list) return nullptr;
  unsigned char* at = CutFromSlab(list, uint32_t(sizeof(rtsegment_info)));
  return at ? new (at) rtsegment_info{} : nullptr;
}

void FreeListSegment(rtsegment_info* segment) {
  if (!segment) return;
  NodeSlab* slab = SlabOf(segment);
  assert(slab && "a segment descriptor is cut from its list's slabs");
  ReturnToSlab(slab, reinterpret_cast<unsigned char*>(segment));
}

void ReleaseSideBlock(RAZAviZiredod* session, cdrecord_info* node) {
  void* block = SideBlockOf(node);
  if (!block || SideBlockSize(node->record_type) == 0) return;
  if (IsTextSignature(node->record_type) &&
      (node->flags & kNodeOwnsText)) {
    auto* side = static_cast<text_side_block*>(block);
    char* text = side->text;
    TARNO_FREE(session, text);
    node->flags &= static_cast<uint16_t>(~kNodeOwnsText);
  }
  FreeSideBlock(block);
  SetSideBlock(node, nullptr);
}

bool NodeDataIsEmbedded(const cdrecord_info* node) { return node->data == BytesBehind(node); }

void ReleaseNodeData(RAZAviZiredod* session, cdrecord_info* node) {
  if (node->flags & kNodeSharesData) {
    DropSharedBytes(node->data);
    node->data = nullptr;
    node->flags &= static_cast<uint16_t>(~(kNodeSharesData | kNodeOwnsData));
    return;
  }
  if (!(node->flags & kNodeOwnsData)) return;
  if (!NodeDataIsEmbedded(node)) TARNO_FREE(session, node->data);
  node->data = nullptr;
  node->flags &= static_cast<uint16_t>(~kNodeOwnsData);
}

cdrecord_info* ClearRecordNode(cdrecord_info* node) {
  node->record_type = 0;
  node->record_length = 0;
  node->record_number = 0;
  node->flags = 0;
  node->data = nullptr;
  node->next = nullptr;
  node->prev = nullptr;
  return node;
}

cdrecord_info* InitRecordNode(cdrecord_info* node, uint16_t signature, uint32_t length,
                              uint16_t clear) {
  node->record_number += 1;
  node->record_type = signature;
  node->record_length = length;
  node->flags = 0;
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  std::memset(node->data, 0, clear);
  return node;
}

cdrecord_info* InsertRecordNodeBefore(cdrecord_info* a, cdrecord_info* b) {
  b->next = a;
  b->prev = a->prev;
  if (a->prev) a->prev->next = b;
  a->prev = b;
  return a;
}

cdrecord_info* GetNextRecordNode(const rtbody_info* list, const cdrecord_info* node) {
  if (!list) return nullptr;
  return node ? node->next : list->first_record;
}

cdrecord_info* GetPreviousRecordNode(const rtbody_info* list, const cdrecord_info* node) {
  if (!list || !node) return nullptr;
  return node->prev;
}

cdrecord_info* LinkRecordNodeAfter(cdrecord_info* a, cdrecord_info* b) {
  b->next = a->next;
  b->prev = a;
  if (a->next) a->next->prev = b;
  a->next = b;
  return a;
}

void LetNodeSlabsGoWithTheirNodes(rtbody_info* list) {
  if (list) ReleaseSlabs(list);
}

plat::STATUS FreeRecordNodes(RAZAviZiredod* session, rtbody_info* list) {
  if (!list) return 0;
  if (list->first_record) MarkRecordsChanged();
  // The slabs are let go of first: the nodes' room then goes with them
  // instead of onto the shelf of a list that is going.
  ReleaseSlabs(list);
  while (cdrecord_info* node = list->first_record) {
    list->first_record = node->next;
    ReleaseOwned(session, node);
    ReturnNodeMemory(node);
  }
  list->last_record = nullptr;
  ReleaseSegments(session, list, list->first_segment);
  list->first_segment = nullptr;
  // A chain that still hangs from the current segment (when it was not
  // reached from the first one) goes the same way.
  if (list->current_segment) ReleaseSegments(session, list, list->current_segment);
  list->current_segment = nullptr;
  return 0;
}

cdrecord_info* FreeRecordNode(RAZAviZiredod* session, cdrecord_info* node) {
  if (!node) return nullptr;
  cdrecord_info* next = node->next;
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  ReleaseSideBlock(session, node);
  ReleaseNodeData(session, node);
  DeleteRecordNode(node);
  return next;
}

plat::STATUS FreeRecordList(RAZAviZiredod* session, rtbody_info* list) {
  if (!list) return 0;
  plat::STATUS status = FreeRecordNodes(session, list);
  if (list->data_start) {
    TARNO_FREE(session, list->data_start);
    list->data_start = nullptr;
  }
  if (list->data_) {
    TARNO_FREE(session, list->data_);
    list->data_ = nullptr;
  }
  return status;
}

[[nodiscard]] plat::STATUS AppendRecordNodeCopy(const void* bytes, uint16_t signature, uint32_t length,
                                  cdrecord_info** position) {
  // The buffer is the length rounded up to even: for the largest length no
  // 32-bit size holds it.
  const uint32_t buffer_length = length + (length & 1);
  cdrecord_info* node = buffer_length < length ? nullptr : NewRecordNode(buffer_length);
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  node->data = reinterpret_cast<uint8_t*>(node + 1);
  if (bytes && length) std::memcpy(node->data, bytes, length);
  node->record_type = signature;
  node->record_length = length;
  if (*position) LinkRecordNodeAfter(*position, node);
  *position = node;
  return 0;
}
