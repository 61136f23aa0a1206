// Repair and check of a graphic group: the passes over the group, and the
// writing of what they leave.
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "copy/graphics_repair.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace repair {

[[nodiscard]] plat::STATUS WriteGroup(Run& run, const Group& g, Keep keep) {
  if (!run.c->modifies) return 0;
  for (const cdrecord_info* n = g.start; n; n = n->next) {
    if (!keep || keep(g, n))
      if (plat::STATUS status = AppendCDRecord(n->data, n->record_type, n->record_length, &run.c->writer))
        return status;
    if (n == g.stop) break;
  }
  return 0;
}

namespace {

// The ordinal of the last original record from the group's start through
// its stop (created records carry 0).
uint32_t LastOrdinal(const Group& g) {
  uint32_t last = 0;
  for (const cdrecord_info* n = g.start; n; n = n->next) {
    if (n->record_number > last) last = n->record_number;
    if (n == g.stop) break;
  }
  return last;
}

void Consumed(Run& run, const Group& g) {
  const uint32_t last = LastOrdinal(g);
  if (last > run.skip) run.skip = last;
}

// What the checks leave of the group goes to the output: 0, 257 at an
// unfixable defect, or the writer's status. The group of the first pass
// stays for the engine to copy as it is; a picture split off it has a
// graphic the engine never copies, so its records are written as they
// stand.
[[nodiscard]] plat::STATUS Finish(Run& run, const Group& g, Outcome outcome, bool split_off) {
  const bool output = run.c->modifies != 0;
  switch (outcome) {
    case Outcome::kStop:
      CountUnfixed(run);
      AddToList(run);
      if (split_off) {
        if (plat::STATUS status = WriteGroup(run, g, nullptr)) return status;
        if (output) Consumed(run, g);
      }
      return kStatusBadInput;
    case Outcome::kGraphicOnly:
      if (output && g.graphic && g.graphic->record_number > run.skip) run.skip = g.graphic->record_number;
      return 0;
    case Outcome::kLeftOut:
    case Outcome::kWritten:
      break;
    case Outcome::kWrite:
      if (plat::STATUS status = WriteGroup(run, g, nullptr)) return status;
      break;
  }
  if (output) Consumed(run, g);
  return 0;
}

// A split-off picture that cannot be mended was written as it stands: the
// pictures split off after it still need their graphics written.
bool WrittenAsItStands(bool split_off, plat::STATUS status) { return split_off && status == kStatusBadInput; }

// One pass over the group at `start` (a graphic that a split inserted
// unless it is the first pass); `next` receives the graphic the next split
// inserted, which the next pass starts at.
[[nodiscard]] plat::STATUS Pass(Run& run, cdrecord_info* start, bool split_off, cdrecord_info** next) {
  Group g;
  g.start = start;
  ScanGroup(run, g);
  *next = g.next_pass;
  const Outcome outcome = run.fixup ? FixupChecks(run, g) : VerifyChecks(run, g);
  const plat::STATUS status = Finish(run, g, outcome, split_off);
  if ((!status || WrittenAsItStands(split_off, status)) && g.next_pass && run.c->modifies) {
    // The empty text that parts the split-off picture from this one.
    const cdrecord_info* text = g.next_pass->prev;
    if (plat::STATUS appended = AppendCDRecord(text->data, text->record_type, text->record_length, &run.c->writer))
      return appended;
  }
  return status;
}

}  // namespace
}  // namespace repair

[[nodiscard]] plat::STATUS RepairGraphics(const uint8_t*, uint16_t signature, uint32_t, rtaction_info* c) {
  if (!c || !c->node || signature != kSigGraphic || !c->chunk || !c->chunk->Item) return kStatusBadInput;
  repair::Run run;
  run.c = c;
  run.list = c->chunk->Item->Backend ? c->chunk->Item->Backend->records : nullptr;
  run.fixup = c->action_code == kActionFixupGraphics;
  run.level = c->number1;
  FormatNoteUNID(c->chunk->Item->Handle, run.unid);
  c->skip_through = 0;
  plat::STATUS status = 0;
  for (cdrecord_info* start = c->node; start;) {
    cdrecord_info* next = nullptr;
    const bool split_off = start != c->node;
    const plat::STATUS pass = repair::Pass(run, start, split_off, &next);
    if (pass) status = pass;
    // An unfixable first picture ends the call: the engine keeps it as it was.
    if (pass && !repair::WrittenAsItStands(split_off, pass)) break;
    start = next;
  }
  c->skip_through = run.skip;
  return status;
}
