// Kept positions of the target test. The target test (a locate request that
// asks whether a target exists) stops at the first target; counting the
// targets, or stepping through them one index after the other, would walk
// the records from the first one again for every index. Instead the walk
// keeps a checkpoint of its whole state every few records, and when it
// finds its target the last checkpoint before it is kept with the chunk.
// The next target test of the chunk starts from there when the walk up to
// that point cannot have gone differently:
// - the same records (the same list, and no record made, deleted or
//   changed in place since: RecordsGeneration),
// - the same request and the same levels, but for the indexes of the last
//   level, whose relation is the plain one,
// - every index the last level now asks for is above every number it had
//   counted by the checkpoint, so none of the records before it started a
//   target then or would now.
// Results are those of a walk from the first record.
#pragma once
#include <cstdint>
#include <memory>

class RAZAviZiredod;
struct rtaction_info;
struct chunkdef_info;
struct LocatePosition;

// Frees a chunk's kept position (null does nothing).
void FreeLocatePosition(LocatePosition* position);

// The target test: a locate request that asks whether a target exists.
bool IsTargetTest(uint16_t action_code, int32_t number1);

// Off: every target test of the session walks from the first record (the
// tests compare). On for a new session.
void SetLocatePositionsKept(RAZAviZiredod* session, bool on);
bool LocatePositionsKept(const RAZAviZiredod* session);

// One target test's use of kept positions.
class LocateWalk {
 public:
  // Null when the action is no target test that may keep positions.
  static std::unique_ptr<LocateWalk> For(rtaction_info* c, const chunkdef_info* sub_definition);

  // Puts the walk where the chunk's kept position is, when it fits; true
  // when the walk now starts there.
  bool Resume(rtaction_info* c);
  // Before each record: every few records the state is kept.
  void BeforeRecord(rtaction_info* c);
  // The walk stopped at its first target: the last checkpoint goes to the chunk.
  void Found(rtaction_info* c);

  struct Checkpoint;

 private:
  LocateWalk() = default;
  LocatePosition* position_ = nullptr;  // the chunk's
  bool resumed_ = false;
  bool checkpointed_ = false;
};
