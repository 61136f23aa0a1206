// The session's state block: creation, initialisation and the cached
// link-matching look-up.
#include "session/globals.h"
#include "session/guarded.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "session/client_preference.h"
#include "session/linkcache.h"
#include "session/state_block_memory.h"

namespace {

// The slots that carry results between the chunk methods and the engine.
void ClearResultSlots(SessionGlobals* g) {
  g->export_converter = nullptr;
  g->match_count = 0;
  g->lookup_time = 0;
  g->PropertyTruth = 0;
  g->TargetFirstRecord = 0;
  g->TargetLastRecord = 0;
  g->TargetRecordType = 0;
  g->insertion_marking = 0;
}

}  // namespace

void ClearLookupKeys(SessionGlobals* g) {
  g->server_key[0] = '\0';
  g->database_key[0] = '\0';
  g->view_key[0] = '\0';
  g->key_field_key[0] = '\0';
  g->link_properties_key[0] = '\0';
  g->view_oid_key = plat::ORIGINATORID{};
}

namespace {

// Fonts, chunk-to-engine arguments and the table areas.
void ClearBuildingSlots(SessionGlobals* g) {
  g->text_colour_flags = 0;
  g->font_remap_active = 0;
  std::memset(g->font_remap, 0, sizeof g->font_remap);
  g->PABID = 0;
  g->merge_margin_left = 0;
  g->merge_margin_right = 0;
  g->HotspotKind = 0;
  g->HotspotCodeKind = 0;
  g->GlobalProperties = nullptr;
  g->key_formula = 0;
  g->link_formula = 0;
  g->properties_formula = 0;
  g->pending_colour = 0;
  g->attachment_time = plat::TIMEDATE{{0, 0}};
  std::memset(g->ColumnWidths, 0, sizeof g->ColumnWidths);
  std::memset(g->ColumnWidthFlags, 0, sizeof g->ColumnWidthFlags);
  std::memset(g->CellTexts, 0, sizeof g->CellTexts);
  g->table_width = 0;
  g->lookup_db = 0;
  g->lookup_note = 0;
  g->ColorIndex = 0;
  g->ColorRGB = 0;
  g->lookup_view_oid = plat::ORIGINATORID{};
  g->doclink_change = DoclinkChange{};
}

void ClearSessionTexts(RAZAviZiredod* session) {
  session->ReturnLength = 0;
  std::memset(session->ReturnArea, 0, kReturnAreaSize);
  std::memset(session->MessageText, 0, kMessageTextSize);
  std::memset(session->ScratchText1, 0, kScratchTextSize);
  std::memset(session->ScratchText2, 0, kScratchTextSize);
  std::memset(session->ScratchText3, 0, kScratchTextSize);
}

void ReadMemorySwitches(SessionGlobals* g) {
  if (plat::EnvGetLong("RavelmontReleaseMemory") > 0) g->keep_locked = 0;
  if (plat::EnvGetLong("RavelmontOldMemoryModel") > 0) g->old_memory_model = 1;
}

// The state block is zeroed but for the segment buffers that nothing reads
// before writing them (the record writer's scratch copy, the renderer's work
// block), before handing them out (the one-segment buffer) or at all: a fresh
// session need not write them, and most sessions never touch them.
struct UnclearedSpan {
  size_t at;
  size_t size;
};
constexpr UnclearedSpan kUnclearedSpans[] = {
    {offsetof(SessionGlobals, record_scratch), sizeof(SessionGlobals::record_scratch)},
    {offsetof(SessionGlobals, one_segment), sizeof(SessionGlobals::one_segment)},
    {offsetof(SessionGlobals, second_segment), sizeof(SessionGlobals::second_segment)},
    {offsetof(SessionGlobals, export_text), sizeof(SessionGlobals::export_text)},
    {offsetof(SessionGlobals, encode_work), sizeof(SessionGlobals::encode_work)},
};
static_assert(std::is_trivially_default_constructible_v<SessionGlobals> &&
              std::is_trivially_destructible_v<SessionGlobals> && std::is_standard_layout_v<SessionGlobals>);
static_assert([] {
  for (size_t i = 1; i < std::size(kUnclearedSpans); ++i)
    if (kUnclearedSpans[i - 1].at + kUnclearedSpans[i - 1].size > kUnclearedSpans[i].at) return false;
  return true;
}(), "the uncleared spans stand in the block's order and do not overlap");

void ClearAllButUnclearedSpans(SessionGlobals* g) {
  auto* bytes = reinterpret_cast<unsigned char*>(g);
  size_t from = 0;
  for (const UnclearedSpan& span : kUnclearedSpans) {
    std::memset(bytes + from, 0, span.at - from);
    from = span.at + span.size;
  }
  std::memset(bytes + from, 0, sizeof(SessionGlobals) - from);
}

}  // namespace

SessionGlobals* NewSessionGlobals() {
  void* memory = std::malloc(sizeof(SessionGlobals));
  if (!memory) return nullptr;
  SessionGlobals* globals = new (memory) SessionGlobals;  // trivial: nothing is written
  ClearAllButUnclearedSpans(globals);
  globals->keep_locked = 1;
  globals->client_preference = kClientPreferenceNotes;
  return globals;
}

void DeleteSessionGlobals(SessionGlobals* globals) { std::free(globals); }

char* OneSegmentBuffer(SessionGlobals* g) {
  if (!g->one_segment_cleared) {
    std::memset(g->one_segment, 0, sizeof g->one_segment);
    g->one_segment_cleared = 1;
  }
  return g->one_segment;
}

void RAZAviZiredod::InitializeGlobalVariables() {
  Guarded(this, [&] {
    if (!Globals) Globals = NewSessionGlobals();
    ClearSessionTexts(this);
    if (!Globals) return;
    SessionGlobals* g = Globals;
    g->charset_info = plat::NlsProcessInfo();
    if (g->link_cache) CleanupCachedLinkMatching();
    ClearResultSlots(g);
    ClearLookupKeys(g);
    // A one-segment buffer handed out before may still be held: it is
    // cleared now; one never handed out is cleared when it first is.
    if (g->one_segment_cleared) std::memset(g->one_segment, 0, sizeof g->one_segment);
    ClearBuildingSlots(g);
    ReadMemorySwitches(g);
    if (!g->pool) {
      MemoryBlock* first = KavelAllocateBlock(this, __LINE__, __FILE__, kSegmentSize, 0);
      KavelReleaseBlock(this, first);
    }
  });
}

void RAZAviZiredod::CleanupCachedLinkMatching() {
  Guarded(this, [&] {
    if (!Globals) return;
    SessionGlobals* g = Globals;
    if (g->link_cache) {
      delete g->link_cache;  // its destructor releases what it holds
      g->link_cache = nullptr;
    }
    ClearLookupKeys(g);
    g->lookup_time = 0;
    g->match_count = 0;
    g->link_busy = 0;
  });
}
