// ChangeDoclinks: the change request that the engine applies to every
// document link of the chunk whose values equal the match values given.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_search.h"
#include "session/session.h"

namespace {

bool Given(const char* text) { return text && *text; }

// "*NONE*" as a new text stands for a single blank.
const char* NewText(const char* text) { return CompareAsciiNoCase(text, "*NONE*") == 0 ? " " : text; }

// False when a text is given that is no ID.
bool TakeReplica(char* mark, plat::TIMEDATE* id, const char* text) {
  if (!Given(text)) return true;
  if (!ParseReplicaIDText(id, text, 0, 1)) return false;
  *mark = 'Y';
  return true;
}

bool TakeUNID(char* mark, plat::UNIVERSALNOTEID* id, const char* text) {
  if (!Given(text)) return true;
  if (!ParseUNIDText(id, text, 0, 1, 1)) return false;
  *mark = 'Y';
  return true;
}

void TakeText(char* mark, const char** slot, const char* text, bool is_new) {
  *slot = nullptr;
  if (!Given(text)) return;
  *mark = 'Y';
  *slot = is_new ? NewText(text) : text;
}

// The request lives for one call: the texts are the caller's.
void ResetRequest(DoclinkChange* r) {
  *r = DoclinkChange{};
  std::memset(r->new_marks, 'N', kDoclinkMarkCount);
  std::memset(r->match_marks, 'N', kDoclinkMarkCount);
}

}  // namespace

uint16_t KavelRTChunk::ChangeDoclinks(const char* replica_id, const char* view_unid, const char* note_unid,
                                      const char* popup_text, uint16_t, const char* server_hint,
                                      const char* match_replica_id, const char* match_view_unid,
                                      const char* match_note_unid, const char* match_popup_text, uint16_t,
                                      const char* match_server_hint, const char* anchor_text, uint16_t,
                                      const char* match_anchor_text, uint16_t) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals) return 0;
    DoclinkChange& r = Session->Globals->doclink_change;
    ResetRequest(&r);
    // A new ID that is not one is not applied. A match ID that is not one
    // would widen the match to every link: nothing is changed then.
    TakeReplica(&r.new_marks[kDoclinkReplica], &r.new_replica, replica_id);
    TakeUNID(&r.new_marks[kDoclinkView], &r.new_view, view_unid);
    TakeUNID(&r.new_marks[kDoclinkNote], &r.new_note, note_unid);
    if (!TakeReplica(&r.match_marks[kDoclinkReplica], &r.match_replica, match_replica_id) ||
        !TakeUNID(&r.match_marks[kDoclinkView], &r.match_view, match_view_unid) ||
        !TakeUNID(&r.match_marks[kDoclinkNote], &r.match_note, match_note_unid)) {
      ResetRequest(&r);
      Status = kStatusMissingArgument;
      return 0;
    }
    TakeText(&r.new_marks[kDoclinkComment], &r.new_comment, popup_text, true);
    TakeText(&r.new_marks[kDoclinkServerHint], &r.new_server_hint, server_hint, true);
    TakeText(&r.new_marks[kDoclinkAnchor], &r.new_anchor, anchor_text, true);
    TakeText(&r.match_marks[kDoclinkComment], &r.match_comment, match_popup_text, false);
    TakeText(&r.match_marks[kDoclinkServerHint], &r.match_server_hint, match_server_hint, false);
    TakeText(&r.match_marks[kDoclinkAnchor], &r.match_anchor, match_anchor_text, false);
    Status = 0;
    AlterRichText(kActionChangeDoclinks, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ResetRequest(&r);
    return 0;
  });
}
