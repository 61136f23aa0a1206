// Kept ends of a run of appends. An append at the end of the "Everything"
// chunk walks every record of the item, passing each on to the new list,
// and writes its content behind the last; a run of such appends, one after
// the other, would walk the whole item again for each of them. While the
// item keeps its records in memory between the appends (CacheRecords), the
// walk's whole state at its end is kept with the chunk instead, and the next
// append starts from there: only the records written behind that point are
// taken off the list and walked again, and the list stays where it is. The
// next append starts there when the walk up to that point cannot have gone
// differently:
// - the same records: the same list, no record made, deleted or changed in
//   place since the append ended (RecordsGeneration), the record the state
//   was kept after still in its place with the same bytes, and the output
//   segment it was kept in still the list's (the segments begun after it
//   are counted again with the records);
// - the walk passed every record on unchanged, one node each, so the list
//   holds the very records it walked;
// - the same chunk, whose one level is the plain "Everything", nothing
//   narrowing it, the same item settings that the record writer reads;
// - both appends write text, line breaks or a field at the end.
// Results are those of a walk from the first record.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types.h"

class RAZAviZiredod;
struct rtaction_info;
struct chunkdef_info;
struct cdrecord_info;
struct rtsegment_info;
struct AppendPosition;

// Frees a chunk's kept append position (null does nothing).
void FreeAppendPosition(AppendPosition* position);
// How many appends went on from the position instead of walking from the
// first record (0 for none).
uint32_t AppendsResumedFrom(const AppendPosition* position);

// Off: every append of the session walks from the first record (the tests
// compare). On for a new session.
void SetAppendPositionsKept(RAZAviZiredod* session, bool on);
bool AppendPositionsKept(const RAZAviZiredod* session);

// One append's use of the kept position.
class AppendResume {
 public:
  // Null when the action is no append at the end that may keep its position.
  static std::unique_ptr<AppendResume> For(rtaction_info* c, const chunkdef_info* sub_definition);
  ~AppendResume();
  AppendResume(const AppendResume&) = delete;
  AppendResume& operator=(const AppendResume&) = delete;

  // Puts the walk where the chunk's kept position is, when it fits: the
  // records written after it are taken off the list, which becomes the
  // output list, and the walk goes on over them. True when the walk resumed.
  bool Resume(rtaction_info* c);
  // After each record walked: whether it reached the new list unchanged.
  void AfterRecord(const rtaction_info* c, const cdrecord_info* walked);
  // The walk ended (with its status): its state is kept when every record
  // went on unchanged.
  void WalkEnded(const rtaction_info* c, plat::STATUS status);
  // After the write-back: on success the records taken off are released
  // and the kept state holds for the list as it now is; after a failure a
  // resumed walk's list is put back as it was and nothing is kept.
  void Finish(rtaction_info* c, plat::STATUS status);

 private:
  AppendResume() = default;
  void PutListBack(rtaction_info* c);
  void ReleaseTakenOff(RAZAviZiredod* session);

  AppendPosition* position_ = nullptr;  // the chunk's
  rtaction_info* context_ = nullptr;
  bool resumed_ = false;
  bool finished_ = false;
  bool unchanged_ = true;      // every record walked went on as it was
  bool kept_now_ = false;      // WalkEnded kept the state
  cdrecord_info* resumed_after_ = nullptr;  // the kept record a resumed walk goes on behind
  rtsegment_info* resumed_segment_ = nullptr;
  cdrecord_info* taken_off_ = nullptr;  // the records after it, while walked again
  cdrecord_info* taken_off_last_ = nullptr;
  rtsegment_info* taken_segments_ = nullptr;  // the segments after it, while counted again
  rtsegment_info* current_before_ = nullptr;  // the list's current segment before the walk
  uint32_t segment_used_ = 0;
  uint32_t segment_last_number_ = 0;
};
