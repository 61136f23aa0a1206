// The session's state block: what the library keeps between calls of one
// session and what its parts hand to each other through the session.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/charset.h"
#include "platform/types.h"
#include "session/pool.h"

class RAZAviZiredod;
class KavelRTChunk;
class zipstorage;
struct LinkMatchingCache;
struct render_info;
struct cachedstuff_info;
struct capsule_handle;
struct ChunkRequest;

// Sees a request of one of the session's chunks before it runs (what the
// session lends is still in place then); set by tests, null for none.
using ChunkRequestWatcher = void (*)(KavelRTChunk* chunk, const ChunkRequest& request, void* context);

// The marks of a document-link change: which of the six values are given.
enum : int {
  kDoclinkReplica = 0,
  kDoclinkView = 1,
  kDoclinkNote = 2,
  kDoclinkComment = 3,      // the link's pop-up text
  kDoclinkServerHint = 4,
  kDoclinkAnchor = 5,
  kDoclinkMarkCount = 6,
};

// A change of document links: the new values and the values a link must
// have to be changed, each with its mark ('Y' given, 'N' not). ChangeDoclinks
// fills it for the engine, which changes the links; the link builder leaves
// in the new values what it wrote (the texts then point at the request's own
// texts, valid for that request only).
struct DoclinkChange {
  char new_marks[kDoclinkMarkCount];
  const char* new_comment;
  const char* new_server_hint;
  const char* new_anchor;
  char match_marks[kDoclinkMarkCount];
  const char* match_comment;
  const char* match_server_hint;
  const char* match_anchor;
  plat::TIMEDATE new_replica;
  plat::UNIVERSALNOTEID new_view;
  plat::UNIVERSALNOTEID new_note;
  plat::TIMEDATE match_replica;
  plat::UNIVERSALNOTEID match_view;
  plat::UNIVERSALNOTEID match_note;
};
inline constexpr uint32_t kNameTableSize = 3300;
inline constexpr uint32_t kAddressListSize = 4096;

struct SessionGlobals {
  // Process and conversion.
  plat::NlsInfo* charset_info;       // the process's character set
  plat::NlsInfo* export_converter;   // converter of a running collection export, or null

  // Link matching: the look-up kept between calls.
  LinkMatchingCache* link_cache;
  int32_t link_busy;
  uint16_t lookup_view;
  char server_key[256];
  char database_key[256];
  char view_key[256];
  char key_field_key[64];
  char link_properties_key[64];
  uint16_t match_count;
  int64_t lookup_time;               // seconds; 0 when none
  plat::ORIGINATORID view_oid_key;   // the lookup view of the kept look-up

  // Generation options kept between runs ("CacheContext=").
  render_info* cached_render;

  // Segment-sized buffers.
  char record_scratch[kSegmentSize];
  // The host's one-segment buffer: cleared when first handed out after the
  // block is made (OneSegmentBuffer), as most sessions never ask for it.
  char one_segment[kSegmentSize];
  int32_t one_segment_cleared;       // 1: one_segment has been cleared (and may be handed out)

  // Fonts.
  uint16_t text_colour_flags;
  uint16_t font_remap_active;
  uint8_t font_remap[2][255];

  // Chunk-to-engine slots.
  uint16_t PABID;                    // the paragraph definition ID for a new element
  uint16_t merge_margin_left;
  uint16_t merge_margin_right;
  uint16_t HotspotKind;
  uint32_t HotspotCodeKind;           // the kind of a hotspot's code
  const char* GlobalProperties;      // an option text lent for one request, or null
  char* epub_manifest;
  uint64_t key_formula;
  uint64_t link_formula;        // the value formula of link matching: a running computation, or 0
  uint64_t properties_formula;  // the properties formula of link matching: a running computation, or 0
  uint32_t pending_colour;
  ChunkRequestWatcher chunk_request_watcher;  // and what it is handed
  void* chunk_request_context;
  uint8_t ColumnWidths[1280];          // see TableColumnWidth below
  uint8_t ColumnWidthFlags[1280];
  char* CellTexts[64];                 // the cell or column option texts (first 20 used)
  uint16_t table_width;                // twips
  plat::TIMEDATE attachment_time;
  plat::DBHANDLE lookup_db;
  uint8_t lookup_replica[20];
  plat::NOTEHANDLE lookup_note;      // also the rendered note
  plat::ORIGINATORID lookup_view_oid;  // the lookup view note; document links take its UNID
  DoclinkChange doclink_change;
  uint16_t ColorIndex;
  uint32_t ColorRGB;
  int32_t cell_colour_found;         // 1: the last cell-colour read found a colour
  uint16_t ColorIndex2;              // a second colour of that form (a section's second border colour)
  uint32_t ColorRGB2;
  char second_segment[kSegmentSize];
  uint16_t PropertyTruth;            // also the repair count
  void* appended_item;
  const char* source_item_name;      // the item or form name lent to the copy requests (not owned)
  const char* text_field_name;       // the text items' name of an HTML export into text items, during the call (not owned)
  KavelRTChunk* output_chunk;        // the chunk an HTML export appends its text to, during the call (not owned)
  uint32_t TargetFirstRecord;        // the located-target counters: the first and
  uint32_t TargetLastRecord;         // last record of the chunk's target
  uint16_t TargetRecordType;
  int32_t insertion_marking;
  uint16_t last_walked_type;         // the signature of the record the session's walks took last
  uint16_t last_appended_type;       // the signature of the record the session's writers appended last
  int32_t target_tests_from_start;   // 1: target tests keep no positions and walk from the first record
  int32_t appends_from_start;        // 1: appends at the end keep no positions and walk from the first record

  // The note IDs of the last selection asked to keep them: at most 16,350 in
  // a heap block of 65,400 bytes (std::malloc) that the caller who asked for
  // it frees and sets to null before its operation ends; the session frees
  // one left over.
  plat::NOTEID* selected_note_ids;
  uint16_t selected_note_count;

  // Switches the session's items and exporters set, the last writer winning:
  // other sessions (on other threads) keep their own.
  uint16_t messages_suppressed;      // 1: the messages that consult it are held back
  uint32_t client_preference;        // the colour names in use: 1 Notes, 0 Web
  double compiled_version;           // 0 until the session records the library's version
  uint16_t record_trace_level;       // the record store's trace level, read when a load starts

  // Memory switches.
  int32_t old_memory_model;          // 1: one-segment blocks are memory handles
  int32_t keep_locked;               // 1: freed blocks keep their data pointer

  // Paragraph definitions kept by the record writer: a list of
  // saved_pab_capacity entries, grown by AppendSavedParagraph.
  char** saved_pabs;
  uint32_t saved_pab_count;
  uint32_t saved_pab_capacity;

  // Lists and objects.
  MemoryBlock* constant_block;
  KavelRTChunk* text_callback_target;
  char* text_callback_field;
  cachedstuff_info* caches;          // named-cache segments
  zipstorage* SessionPackage;        // open package kept between JSON imports
  // A host's reader of a script run's responses, handed each response (one
  // JSON object) as it is made; null: they are only gathered for the run's
  // result.
  void (*script_response_reader)(void* context, const char* response, size_t length);
  // A host's reader of the rich text items a run connects to on its
  // document, handed each item's name as the run connects it (so that the
  // host can say what it finds wrong with them); null: none.
  void (*script_item_reader)(void* context, const char* item_name);
  void* script_response_context;     // handed to both readers
  MemoryBlock* pool;                 // every pool block, largest first
  PoolIndex* pool_index;             // where sizes, free blocks and data pointers stand in it
  char* name_table;                  // host buffer lent by SetBXNameSpace
  uint16_t name_count;
  char mail_domain[256];
  char* address_list;
  char export_text[kSegmentSize];
  // The renderer's work block: its output encoder, translator and line
  // wrapper build their text here before it goes back into the output block.
  char encode_work[kSegmentSize];
  int64_t export_text_length;
  // The handles a running combined export lends its page's document
  // markers, during the page's rendering (not owned); null when none.
  const capsule_handle* lent_capsule_handles;
  size_t lent_capsule_count;
  // The table renderer's column widths (twips) per table nesting level, from
  // the table's first row; a 0 ends a level's list.
  uint16_t table_render_widths[10][64];
};

// A state block cleared but for the four work buffers that nothing reads
// before writing (record_scratch, second_segment, export_text, encode_work)
// and the one-segment buffer that is cleared when first handed out, with its
// defaults (keep_locked on); null when the heap has no room.
SessionGlobals* NewSessionGlobals();

// The one-segment buffer, cleared first if it has not been since the block
// was made.
char* OneSegmentBuffer(SessionGlobals* g);

// Forgets the names the kept link-matching look-up was built for.
void ClearLookupKeys(SessionGlobals* g);

// The table layout that the table methods lend to the table builder: the
// width of each of up to 64 columns and its fixed-width flag, as 16-bit
// words at the front of the two column areas.
inline constexpr int kTableLayoutColumns = 64;
inline uint16_t TableLayoutWord(const SessionGlobals* g, int area, int column) {
  const uint8_t* at = (area ? g->ColumnWidthFlags : g->ColumnWidths) + 2 * ptrdiff_t(column);
  return uint16_t(at[0] | at[1] << 8);
}
inline void SetTableLayoutWord(SessionGlobals* g, int area, int column, uint16_t value) {
  uint8_t* at = (area ? g->ColumnWidthFlags : g->ColumnWidths) + 2 * ptrdiff_t(column);
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}
inline uint16_t TableColumnWidth(const SessionGlobals* g, int column) { return TableLayoutWord(g, 0, column); }
inline uint16_t TableColumnFixed(const SessionGlobals* g, int column) { return TableLayoutWord(g, 1, column); }
inline void SetTableColumn(SessionGlobals* g, int column, uint16_t width, uint16_t fixed) {
  SetTableLayoutWord(g, 0, column, width);
  SetTableLayoutWord(g, 1, column, fixed);
}
