// Kept ends of a run of appends (see append_resume.h).
#include "richtext/engine/append_resume.h"

#include <cassert>
#include <cstring>
#include <type_traits>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/zero_runs.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

// Lets an append at the end of a chunk go on from the state saved when the previous append's walk
// ended. The saved state, an AppendPosition, hangs on the chunk's context and outlives the
// AppendResume that serves one append. The calls come in order: For, Resume, AfterRecord for each
// record walked, WalkEnded, Finish. WalkEnded fills the position, Finish seals it for the next
// append, and Resume uses it up. When a resumed append fails or is left early, PutListBack
// restores the item's list from the pointers Resume set aside.
static_assert(std::is_trivially_copyable_v<rtaction_info>);
// The matcher state inside a level is copied out and back as raw bytes, which is sound only for a
// trivially copyable type.
static_assert(std::is_trivially_copyable_v<chunkdef_info>);

// The item settings the record writer reads while it passes records on.
struct resume_writer_settings {
  uint16_t container_type = 0;
  int32_t image_data = 0;
  int32_t record_filter = 0;
  int32_t structure_check_override = 0;

  static resume_writer_settings Of(const rtbackend_info* b) {
    return {b->container_type, b->image_data, b->RecordFilter, b->structure_check_override};
  }
  // A difference in one of the four settings makes Resume decline, since the records already
  // passed on were written under the old values.
  bool operator==(const resume_writer_settings& o) const {
    return container_type == o.container_type && image_data == o.image_data && record_filter == o.record_filter &&
           structure_check_override == o.structure_check_override;
  }
};

namespace {

bool WritesAtTheEnd(uint16_t code) {
  return code == kActionAppendText || code == kActionAppendNewLines || code == kActionAppendField;
}

rtbackend_info* ResumedBackend(const rtaction_info* c) { return c->chunk->Item->Backend; }

// The chunk's one level, when it is the plain "Everything".
const chunkdef_info* EverythingLevel(const rtaction_info* c) {
  // A second level, another relation or a range would narrow the walk, so each of them gives null
  // and the append walks from the start.
  const chunkdef_info* level = c->first_level;
  if (!level || level->inner || level->relation != CHUNK_REL_EVERYTHING || level->range_count) return nullptr;
  return level;
}

// What the request sets before its walk, which a resumed walk keeps from
// the new request rather than from the kept state: the same names as in the
// action context, so that one copy serves both ways.
struct request_fields {
  RAZAviZiredod* session;
  KavelRTChunk* chunk;
  KavelRTChunk* other_chunk;
  chunkdef_info* first_level;
  uint16_t action_code;
  ActionFamily action_family;
  int32_t number1, number2, number3, number4;
  char* text1;
  char* text2;
  int32_t wildcards, implied_properties, modifies;
  plat::DBHANDLE database_handle;
  plat::NOTEHANDLE note_handle;
  FontSpecGiven font_masks[2];
  FontSpec fonts[2];
  pabstring_info paragraph_change;
  char wiki_left[3];
  char wiki_right[3];
  MD5Context* digest;
  LinkMatchingCache* link_cache;
  uint16_t sort_count, sort_cursor, sort_capacity;
  rowsort_info* sort_entries;
  uint32_t window_first, window_last;
  CarryingScope* carrying;  // the running action's own scopes, never a kept one's
  // The writer's other pointers are not carried over. They come from the kept image, where
  // HoldsNoWalkedNode has made sure that share_from and alternate_sink are null.
  struct {
    RAZAviZiredod* session;
    KavelRTItem* item;
    plat::NOTEHANDLE note_handle;
    const char* item_name;
  } writer;
};

// Runs twice in Resume, from the context to a request_fields and back. A field left out here would
// silently keep the value of the earlier append, which for a pointer may no longer be valid.
template <typename From, typename To>
void CopyRequest(const From& from, To* to) {
  to->session = from.session;
  to->chunk = from.chunk;
  to->other_chunk = from.other_chunk;
  to->first_level = from.first_level;
  to->action_code = from.action_code;
  to->action_family = from.action_family;
  to->number1 = from.number1;
  to->number2 = from.number2;
  to->number3 = from.number3;
  to->number4 = from.number4;
  to->text1 = from.text1;
  to->text2 = from.text2;
  to->wildcards = from.wildcards;
  to->implied_properties = from.implied_properties;
  to->modifies = from.modifies;
  to->database_handle = from.database_handle;
  to->note_handle = from.note_handle;
  std::memcpy(to->font_masks, from.font_masks, sizeof to->font_masks);
  std::memcpy(to->fonts, from.fonts, sizeof to->fonts);
  to->paragraph_change = from.paragraph_change;
  std::memcpy(to->wiki_left, from.wiki_left, sizeof to->wiki_left);
  std::memcpy(to->wiki_right, from.wiki_right, sizeof to->wiki_right);
  to->digest = from.digest;
  to->link_cache = from.link_cache;
  to->sort_count = from.sort_count;
  to->sort_cursor = from.sort_cursor;
  to->sort_capacity = from.sort_capacity;
  to->sort_entries = from.sort_entries;
  to->window_first = from.window_first;
  to->window_last = from.window_last;
  to->carrying = from.carrying;
  to->writer.session = from.writer.session;
  to->writer.item = from.writer.item;
  to->writer.note_handle = from.writer.note_handle;
  to->writer.item_name = from.writer.item_name;
}

// The state holds no pointer into the records it walked: they are gone by
// the next append (but for the one the state was kept after).
bool HoldsNoWalkedNode(const rtaction_info* c) {
  return !c->node && !c->copy_from && !c->copy_from_node && !c->group_start && !c->render_start &&
         !c->field_events_first && !c->field_events_last && !c->drop_node[0] && !c->drop_node[1] &&
         !c->writer.share_from && !c->writer.alternate_sink;
}

// The segment when it is one of the list's, else null: an output segment
// the kept state names may have been followed by others since.
rtsegment_info* SegmentOfList(const rtbody_info* list, const rtsegment_info* wanted) {
  // Only addresses are compared, so the wanted segment is not read before it is known to be in the
  // list.
  for (rtsegment_info* segment = list->first_segment; segment; segment = segment->next)
    if (segment == wanted) return segment;
  return nullptr;
}

void FreeSegments(rtsegment_info* segment) {
  while (segment) {
    rtsegment_info* next = segment->next;
    FreeListSegment(segment);
    segment = next;
  }
}

bool HoldsTheBytes(const cdrecord_info* node, const std::vector<uint8_t>& bytes) {
  // The length is compared first, which bounds the memcmp. The empty case skips it because data()
  // of an empty vector may be null.
  return node->record_length == bytes.size() &&
         (bytes.empty() || std::memcmp(node->data, bytes.data(), bytes.size()) == 0);
}

}  // namespace

// Passes through three states: not valid, valid but not sealed (after WalkEnded), and valid and
// sealed (after a successful Finish). Resume accepts only the last of these.
struct AppendPosition {
  bool valid = false;          // the fields below describe the list as it is after the append
  bool sealed = false;         // ... and the append that kept them has ended well
  // The value of RecordsGeneration when Finish sealed the position; a different value at the next
  // append means the records can't be relied on to be the same.
  uint64_t generation = 0;
  const rtbody_info* list = nullptr;
  const rtsegment_info* segment = nullptr;
  cdrecord_info* last_walked = nullptr;  // the record the state was kept after
  // Number, type and bytes are copies, so that Finish can tell whether the record was altered
  // while the append wrote its own content.
  uint32_t last_number = 0;
  uint16_t last_type = 0;
  std::vector<uint8_t> last_bytes;
  // Compared by address only, to see that the chunk still has the same level.
  const chunkdef_info* level = nullptr;
  resume_writer_settings settings;
  ZeroRunImage context;          // the whole action context at the walk's end
  std::vector<uint8_t> level_state;
  uint8_t text_template[sizeof(rtbackend_info::TextTemplate)] = {};
  uint16_t last_walked_type = 0;
  // Counted when the walk resumes, so an append that fails afterwards is included.
  uint32_t resumed = 0;          // appends that went on from here
};

void FreeAppendPosition(AppendPosition* position) { delete position; }
uint32_t AppendsResumedFrom(const AppendPosition* position) { return position ? position->resumed : 0; }

// The flag is stored inverted, so a zero value means positions are kept. Without session globals
// the call does nothing.
void SetAppendPositionsKept(RAZAviZiredod* session, bool on) {
  if (session && session->Globals) session->Globals->appends_from_start = on ? 0 : 1;
}
bool AppendPositionsKept(const RAZAviZiredod* session) {
  return session && session->Globals && !session->Globals->appends_from_start;
}

std::unique_ptr<AppendResume> AppendResume::For(rtaction_info* c, const chunkdef_info* sub_definition) {
  KavelRTChunk* chunk = c->chunk;
  const KavelRTItem* item = chunk->Item;
  // Each of these conditions must hold for the saved state to be usable later; otherwise the
  // caller gets null and walks the item without this help.
  if (!AppendPositionsKept(c->session) || sub_definition || !c->modifies || !WritesAtTheEnd(c->action_code) ||
      !chunk->AppendFlag || !chunk->Context || !item->CacheRecords || !EverythingLevel(c) ||
      item->Backend->container_type == kContainerMime)
    return nullptr;
  ChunkContext* context = chunk->Context;
  // Made at the first append that qualifies and reused by later ones. A new position is not valid,
  // so the first Resume returns false and the full walk fills it.
  if (!context->Appends) context->Appends = new AppendPosition();
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<AppendResume> resume(new AppendResume());
  resume->position_ = context->Appends;
  resume->context_ = c;
  return resume;
}

// The context given to For must outlive this object, because undoing a resumed walk reads it here.
AppendResume::~AppendResume() {
  // An exception past the driver: the list must not stay the output list.
  if (resumed_ && !finished_) PutListBack(context_);
}

bool AppendResume::Resume(rtaction_info* c) {
  AppendPosition& kept = *position_;
  rtbackend_info* backend = ResumedBackend(c);
  rtbody_info* list = backend->records;
  // All checks come before the first change, so a false return leaves the context and the list as
  // they were. The generation is compared before the kept record is read through its pointer.
  // OutputRecords must be null because the item's own list is about to take that place.
  if (!kept.valid || !kept.sealed || kept.generation != RecordsGeneration() || kept.list != list || !list ||
      backend->OutputRecords || !kept.segment || !RecordListIsComplete(list) || list->load_status || list->build_status ||
      kept.level != EverythingLevel(c) || !(kept.settings == resume_writer_settings::Of(backend)) ||
      kept.context.size() != sizeof(rtaction_info))
    return false;
  rtsegment_info* segment = SegmentOfList(list, kept.segment);
  if (!segment) return false;
  // Set aside because PutBack below overwrites the whole context, the new request's fields
  // included.
  request_fields request;
  CopyRequest(*c, &request);
  kept.valid = false;  // whatever happens now, the kept state is used up
  cdrecord_info* last = kept.last_walked;
  // With records 1 to 10 and the state kept after 8, records 9 and 10 are taken off, 8 becomes the
  // last, and the walk goes on at 9. When nothing follows the kept record this is null and no
  // record is left to walk.
  taken_off_ = last->next;
  taken_off_last_ = taken_off_;
  while (taken_off_last_ && taken_off_last_->next) taken_off_last_ = taken_off_last_->next;
  last->next = nullptr;
  list->last_record = last;
  resumed_after_ = last;
  // The segments begun after the kept one are taken off with the records:
  // the walk counts their records again from the kept segment on.
  resumed_segment_ = segment;
  // Kept so that PutListBack can undo what the resumed walk counts into this segment.
  segment_used_ = segment->used;
  segment_last_number_ = segment->last_record_number;
  taken_segments_ = segment->next;
  current_before_ = list->current_segment;
  segment->next = nullptr;
  list->current_segment = segment;

  kept.context.PutBack(c);
  // Must follow PutBack: in the other order the old append's texts, numbers and handles would
  // replace the new ones.
  CopyRequest(request, c);
  // The matcher state lives in the level, outside the context image, so it is put back separately.
  // The checks above made sure that first_level is the level it was taken from.
  std::memcpy(reinterpret_cast<uint8_t*>(c->first_level) + kLevelMatcherStateAt, kept.level_state.data(),
              kLevelMatcherStateSize);
  // The text template and the last walked type belong to the backend and the session, so the
  // context image does not cover them either.
  std::memcpy(backend->TextTemplate, kept.text_template, sizeof kept.text_template);
  SetLastWalkedRecordType(c->session, kept.last_walked_type);
  backend->OutputRecords = list;
  c->node = taken_off_;
  // From here on the list is cut, and the destructor puts it back unless Finish has run.
  resumed_ = true;
  ++kept.resumed;
  return true;
}

// One record that fails the test settles it for the whole walk, since unchanged_ is not set back
// to true.
void AppendResume::AfterRecord(const rtaction_info* c, const cdrecord_info* walked) {
  if (!unchanged_) return;
  const rtbody_info* output = ResumedBackend(c)->OutputRecords;
  const cdrecord_info* out = output ? output->last_record : nullptr;
  // The output's last record must be another node with the same type, length and bytes, and its
  // number must equal the count walked. If one of five walked records became two, the last output
  // number would be 6 against 5 and the test fails. Shared data needs no byte comparison.
  unchanged_ = out && out != walked && out->record_number == c->walked_records &&
               out->record_type == walked->record_type && out->record_length == walked->record_length &&
               (out->data == walked->data || std::memcmp(out->data, walked->data, walked->record_length) == 0);
}

void AppendResume::WalkEnded(const rtaction_info* c, plat::STATUS status) {
  AppendPosition& kept = *position_;
  // Cleared first, so that each early return below leaves nothing kept.
  kept.valid = kept.sealed = false;
  const rtbackend_info* backend = ResumedBackend(c);
  const rtbody_info* output = backend->OutputRecords;
  const SessionGlobals* g = c->session->Globals;
  cdrecord_info* last = output ? output->last_record : nullptr;
  // An empty output has no last record to resume after, so nothing is kept for it. The other tests
  // refuse a state that has pointers into walked records, saved paragraph settings, a closed
  // target or a further level pending.
  if (status || !unchanged_ || !last || last->record_number != c->walked_records || !HoldsNoWalkedNode(c) ||
      g->saved_pab_count || !c->target_open || c->next_level)
    return;
  kept.list = output;
  kept.segment = output->current_segment;
  kept.last_walked = last;
  kept.last_number = last->record_number;
  kept.last_type = last->record_type;
  kept.last_bytes.assign(last->data, last->data + last->record_length);
  kept.level = EverythingLevel(c);
  kept.settings = resume_writer_settings::Of(backend);
  // Taken at the end of the walk, before the append's own content changes the context.
  kept.context.Take(c, sizeof(rtaction_info));
  kept.level_state.resize(kLevelMatcherStateSize);
  std::memcpy(kept.level_state.data(), reinterpret_cast<const uint8_t*>(kept.level) + kLevelMatcherStateAt,
              kLevelMatcherStateSize);
  std::memcpy(kept.text_template, backend->TextTemplate, sizeof kept.text_template);
  kept.last_walked_type = LastWalkedRecordType(c->session);
  // Valid but still unsealed: the append may yet fail while it writes its content.
  kept.valid = true;
  kept_now_ = true;
}

void AppendResume::Finish(rtaction_info* c, plat::STATUS status) {
  // Tells the destructor that the outcome has been dealt with here.
  finished_ = true;
  AppendPosition& kept = *position_;
  if (status) {
    kept.valid = kept.sealed = false;
    if (resumed_) PutListBack(c);
    return;
  }
  // The walk has written these records anew behind the kept one, so the old nodes and segments can
  // go.
  if (resumed_) ReleaseTakenOff(c->session);
  if (!kept_now_ || !kept.valid) return;
  // The append's own records follow the kept one; it must still stand
  // where it stood, with the same bytes, and the list be the item's.
  const rtbody_info* list = ResumedBackend(c)->records;
  // Stays off through the checks, so a return from one of them leaves no usable position.
  kept.valid = false;
  if (list != kept.list || !list || !SegmentOfList(list, kept.segment)) return;
  // Steps back over what was written after the walk: with a kept number of 8 and a list ending at
  // 11, it passes 11, 10 and 9.
  const cdrecord_info* node = list->last_record;
  while (node && node->record_number > kept.last_number) node = node->prev;
  // The kept pointer is not null, so a search that ran off the front fails the first comparison
  // before node is read.
  if (node != kept.last_walked || node->record_number != kept.last_number || node->record_type != kept.last_type ||
      !HoldsTheBytes(node, kept.last_bytes))
    return;
  // Read after the append's own records were made and the old ones released, so that those changes
  // do not count against the next append.
  kept.generation = RecordsGeneration();
  kept.valid = kept.sealed = true;
}

void AppendResume::ReleaseTakenOff(RAZAviZiredod* session) {
  for (cdrecord_info* node = taken_off_; node;) {
    // Read before the release, after which the node may not be touched.
    cdrecord_info* next = node->next;
    ReleaseRecordNode(session, node);
    node = next;
  }
  taken_off_ = taken_off_last_ = nullptr;
  FreeSegments(taken_segments_);
  taken_segments_ = nullptr;
}

void AppendResume::PutListBack(rtaction_info* c) {
  // Set here too, so the destructor does not undo the list a second time.
  finished_ = true;
  position_->valid = position_->sealed = false;
  rtbackend_info* backend = ResumedBackend(c);
  rtbody_info* list = backend->records;
  if (backend->OutputRecords == list) backend->OutputRecords = nullptr;
  cdrecord_info* last = resumed_after_;
  assert(list && last && resumed_segment_ && "a resumed walk writes behind the kept record of the item's list");
  // Drops all that the failed append put behind the kept record, before the old records are linked
  // in again.
  for (cdrecord_info* node = last->next; node;) {
    cdrecord_info* next = node->next;
    ReleaseRecordNode(c->session, node);
    node = next;
  }
  last->next = taken_off_;
  // When nothing had been taken off, the kept record is the list's end again.
  list->last_record = taken_off_ ? taken_off_last_ : last;
  taken_off_ = taken_off_last_ = nullptr;
  rtsegment_info* segment = resumed_segment_;
  // The segments begun by the failed walk are freed before the link to them is overwritten with
  // the old ones.
  FreeSegments(segment->next);
  segment->next = taken_segments_;
  segment->used = segment_used_;
  segment->last_record_number = segment_last_number_;
  list->current_segment = current_before_;
  taken_segments_ = nullptr;
  list->build_status = 0;
}
