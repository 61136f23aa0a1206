// The steps of the action driver around the walk.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/memory.h"
#include "richtext/engine/action.h"
#include "richtext/engine/record_window.h"
#include "richtext/engine/action_driver_steps.h"
#include "richtext/engine/append_resume.h"
#include "richtext/engine/action_edits.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action_sort.h"
#include "richtext/records/records.h"
#include "richtext/engine/locate_position.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

inline constexpr uint32_t kLongestWalkedRecord = 65536;
inline constexpr uint16_t kLowestSignature = 82;
inline constexpr int kMaxReadOnlyTableLevel = 9;

rtbackend_info* BackendOf(rtaction_info* c) { return c->chunk->Item->Backend; }

[[nodiscard]] plat::STATUS EnsureLoaded(rtaction_info* c) {
  KavelRTItem* item = c->chunk->Item;
  rtbackend_info* backend = item->Backend;
  if (backend->records || backend->container_type == kContainerMime) return 0;
  backend->records = LoadRichTextRecords(item, nullptr, int(backend->empty_text), 0, nullptr);
  return backend->records ? 0 : kStatusNoNote;
}

bool LoadedWhole(const rtbody_info* list) { return !list->load_status && RecordListIsComplete(list); }

bool UpperContains(const char* text, const char* word) {
  return text && std::strstr(text, word) != nullptr;
}

using Comparator = int (*)(const void*, const void*);
Comparator ChooseComparator(const char* upper_text) {
  const bool numeric = UpperContains(upper_text, "NUMERIC");
  const bool reverse = UpperContains(upper_text, "REVERSE");
  if (numeric) return reverse ? CompareSortRowsByNumberReverse : CompareSortRowsByNumber;
  return reverse ? CompareSortRowsByTextReverse : CompareSortRowsByText;
}

// A record a modifying walk must not re-emit: logged with the note's ID.
[[nodiscard]] plat::STATUS RefuseInvalidRecord(rtaction_info* c, const cdrecord_info* node) {
  if (node->record_type < kLowestSignature)
    LogText(kStatusBadInput, "Invalid RT record type of %ld", long(node->record_type));
  else
    LogText(kStatusBadInput, "Invalid RT record length of %ld", long(node->record_length));
  char unid[kUNIDTextSize];
  LogText(kStatusBadInput, "Error in note %s!", FormatNoteUNID(c->chunk->Item->Handle, unid));
  return kStatusBadInput;
}

void FreeFieldBuffers(rtaction_info* c) {
  ChunkContext* context = c->chunk->Context;
  if (!context) return;
  for (int i = 0; i < kFieldBufferCount; ++i) {
    if (context->FieldHandles[i]) {
      if (context->FieldBuffers[i]) plat::MemUnlock(context->FieldHandles[i]);
      plat::MemFree(context->FieldHandles[i]);
    }
    context->FieldHandles[i] = 0;
    context->FieldBuffers[i] = nullptr;
  }
}

bool OutputHasRecords(rtaction_info* c) {
  const rtbody_info* output = BackendOf(c)->OutputRecords;
  return output && output->first_record;
}

void FreeSortArray(RAZAviZiredod* session, rowsort_info* entries, uint16_t count) {
  if (!entries) return;
  for (uint16_t i = 0; i < count; ++i) TARNO_FREE(session, entries[i].key);
  TARNO_FREE(session, entries);
}

}  // namespace

[[nodiscard]] plat::STATUS FindAppendParagraphId(rtaction_info* c) {
  if (plat::STATUS status = EnsureLoaded(c)) return status;
  (void)FindCurrentParagraphDefinition(kAnyPabId, kPabSearchForward, c);  // always 0: a miss leaves the id 0, so 50 is taken
  c->session->Globals->PABID = c->found_pab_id ? c->found_pab_id : 50;
  return 0;
}

[[nodiscard]] plat::STATUS TakeSortEntries(rtaction_info* c) {
  ChunkContext* context = c->chunk->Context;
  const uint16_t count = context ? context->SortKeyCount : 0;
  rowsort_info* entries = context ? context->SortKeys : nullptr;
  bool keyed = false;
  for (uint16_t i = 0; entries && i < count; ++i) keyed = keyed || (entries[i].key && entries[i].key_length);
  if (count < 2 || !keyed) return kStatusNothingToSort;
  c->sort_count = count;
  c->sort_entries = entries;
  const char* sort_by = c->text1;  // Sort's SortBy: "NUMERIC", "REVERSE" or both
  char upper[kScratchTextSize];
  std::strncpy(upper, sort_by ? sort_by : "", kScratchTextSize - 1);
  upper[kScratchTextSize - 1] = 0;
  for (char* p = upper; *p; ++p) *p = AsciiUpper(*p);
  SetSortCollation(uint16_t((c->chunk->AccentSensitive ? 1 : 0) | (c->chunk->CaseSensitive ? 2 : 0)));
  std::qsort(entries, count, sizeof(rowsort_info), ChooseComparator(upper));
  return 0;
}

void ReleaseSortEntries(rtaction_info* c) {
  if (!c->sort_count) return;
  FreeSortArray(c->session, c->sort_entries, c->sort_count);
  c->sort_entries = nullptr;
  c->sort_count = 0;
}

[[nodiscard]] plat::STATUS StartOutput(rtaction_info* c) {
  ReleaseRecordList(c->session, BackendOf(c)->OutputRecords);
  return StartOutputSegment(&c->writer);
}

[[nodiscard]] plat::STATUS LoadForWalk(rtaction_info* c) {
  c->walked_records = 0;
  if (plat::STATUS status = EnsureLoaded(c)) return status;
  const rtbody_info* list = BackendOf(c)->records;
  // A MIME item whose parts were not read into records has nothing to edit:
  // writing an empty list back would replace its content.
  if (c->modifies && !list) return kStatusWrongItemType;
  // Writing a partly loaded list back would lose the records the load left
  // out. However the load ended, the answer is 1027: the walk's own "not
  // found" (546) means "no target" and must never stand for this.
  if (c->modifies && !LoadedWhole(list)) return kStatusBadStructure;
  c->node = list ? list->first_record : nullptr;
  c->previous_record_type = 0;
  const uint16_t code = c->action_code;
  if (code == kActionParagraphHideFormula || code == kActionChangeParagraph || code == kActionAppendParagraph) {
    (void)FindCurrentParagraphDefinition(kAnyPabId, kPabSearchForward, c);  // always 0: a miss leaves the highest id 0
    c->max_pab_id = c->found_pab_id;
  }
  if (code == kActionPassthruHTML) TidyPassthruRecords(c);
  if (UsesRemovalMarks(code)) ClearRemovalMarks(BackendOf(c)->records);
  c->node = list ? list->first_record : nullptr;
  return 0;
}

[[nodiscard]] plat::STATUS WalkRecords(rtaction_info* c, LocateWalk* locate, AppendResume* appends) {
  c->begin_depth = 0;
  if (locate) locate->Resume(c);
  return WalkOn(c, locate, appends);
}

[[nodiscard]] plat::STATUS WalkOn(rtaction_info* c, LocateWalk* locate, AppendResume* appends) {
  plat::STATUS status = 0;
  while (c->node && c->node->record_length) {
    if (locate) locate->BeforeRecord(c);
    cdrecord_info* node = c->node;
    PrefetchAhead(node);
    const uint16_t signature = node->record_type;
    if (c->modifies && (node->record_length > kLongestWalkedRecord || signature < kLowestSignature))
      return RefuseInvalidRecord(c, node);
    if (!c->modifies && IsTableBeginSignature(signature) && c->writer.table_level < kMaxReadOnlyTableLevel)
      ++c->writer.table_level;
    status = ProcessRecordCallback(node->data, signature, node->record_length, c);
    if (status) return status;
    if (appends) appends->AfterRecord(c, node);
    if (!c->modifies && IsTableEndSignature(signature) && c->writer.table_level > 0) --c->writer.table_level;
    c->previous_record_type = signature;
    c->node = node->next;
    if (!locate && !appends && RestJoinsOpenRendering(c)) return WalkRestOfOpenRendering(c);
  }
  return status;
}

void FinishWalk(rtaction_info* c, plat::STATUS* status) {
  // After a failed walk nothing more is written: the edit is dropped whole.
  if (*status == kStatusNotFound) *status = 0;
  if (*status) return;
  if (c->modifies && c->copy_from && c->copy_from <= c->walked_records)
    *status = CopyUntouchedRecords(c, 0, 1);
  if (*status || !c->target_open) return;
  const uint8_t* pseudo_text = BackendOf(c)->TextTemplate;
  *status = PerformActionAfterRecord(pseudo_text, kSigText, 8, c);
  if (*status == kStatusNotFound) *status = 0;
}

void WriteBack(rtaction_info* c, plat::STATUS* status) {
  if (!c->modifies) return;
  rtbackend_info* backend = BackendOf(c);
  if (!*status && !OutputHasRecords(c)) *status = AppendCDText("", 0, backend->TextTemplate, &c->writer);
  FreeFieldBuffers(c);
  const plat::STATUS closed = CloseOutputSegment(&c->writer);
  if (!*status) *status = closed;
  // An append that failed on the way fails the edit, even where its caller
  // went on: the half-built output is dropped and the item stays as it was.
  const rtbody_info* output = backend->OutputRecords;
  if (!*status && output && output->build_status) *status = output->build_status;
  // A resumed append writes on behind the records it kept, in the loaded
  // list itself: that list is neither released nor swapped, and after a
  // failure the resume puts it back as it was.
  const bool in_place = backend->OutputRecords == backend->records;
  if (*status) {
    if (in_place) backend->OutputRecords = nullptr;
    else ReleaseRecordList(c->session, backend->OutputRecords);
    return;
  }
  assert(!backend->records || LoadedWhole(backend->records));
  rtbody_info* replaced = nullptr;
  if (!in_place) {
    replaced = backend->records;
    backend->records = backend->OutputRecords;
  }
  backend->OutputRecords = nullptr;
  if (!c->chunk->Item->CacheRecords) *status = ItemCalls().Commit(c->chunk->Item);
  // Remove's objects go only now that its records are gone: the walk may
  // delete files before it fails, and no record is left naming them.
  if (!*status && c->action_code == kActionRemove && c->window_first && replaced)
    (void)WalkItemRecordWindow(c->chunk, c, replaced);
  ReleaseRecordList(c->session, replaced);
}

void FinishAction(rtaction_info* c, plat::STATUS* status) {
  KavelRTChunk* chunk = c->chunk;
  const uint16_t code = c->action_code;
  if (c->digest) {
    // The digest text is the answer, read up to its end.
    char digest[kMD5TextSize] = "";
    const plat::STATUS final_status = MD5Final(c->digest, digest);
    c->answer->returned.Put(digest);
    c->answer->returned.with_length = false;
    if (!*status) *status = final_status;
    TARNO_FREE(c->session, c->digest);
    c->digest = nullptr;
  }
  ChunkContext* context = chunk->Context;
  if (context && !*status && (code == kActionSortKeys || code == kActionSortKeysByRow)) {
    FreeSortArray(c->session, context->SortKeys, context->SortKeyCount);
    context->SortKeys = c->sort_entries;
    context->SortKeyCount = c->sort_count;
    c->sort_entries = nullptr;
    c->sort_count = 0;
  }
  if (context && (code == kActionSort || code == kActionSortByRow) && c->sort_count) {
    context->SortKeys = nullptr;
    context->SortKeyCount = 0;
  }
  if (!c->modifies && (!*status || !chunk->Status)) chunk->Status = kStatusReadOnlyDone;
  if (c->writer.error_detail) chunk->Error = c->writer.error_detail;
}
