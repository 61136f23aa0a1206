// ChangeDoclinks: the change request that the engine applies to every
// document link of the chunk whose values equal the match values given.
#include <cstring>

#include "KavelRTChunk.h"
#include "format/script_member_codes.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_search.h"
#include "session/session.h"

namespace {

constexpr size_t kReplicaDigits = 16;
constexpr size_t kUnidDigits = 32;

bool Given(const char* text) { return text && *text; }

// "*NONE*" stands for a single blank, as a new text and as a text to match.
const char* LinkText(const char* text) { return CompareAsciiNoCase(text, "*NONE*") == 0 ? " " : text; }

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

void TakeText(char* mark, const char** slot, const char* text) {
  *slot = nullptr;
  if (!Given(text)) return;
  *mark = 'Y';
  *slot = LinkText(text);
}

// The request lives for one call: the texts are the caller's.
void ResetRequest(DoclinkChange* r) {
  *r = DoclinkChange{};
  std::memset(r->new_marks, 'N', kDoclinkMarkCount);
  std::memset(r->match_marks, 'N', kDoclinkMarkCount);
}

// One link value set as a property: an ID only when its text is all of one
// (empty: all zeros), a text by reference, empty as the property reads it.
void TakeLinkProperty(DoclinkChange* r, uint16_t id, const char* value) {
  using namespace script_codes::chunk;
  const size_t length = std::strlen(value);
  switch (id) {
    case kPropLinkReplicaID:
      if ((length == 0 || length == kReplicaDigits) && ParseReplicaIDText(&r->new_replica, value, 1, 0))
        r->new_marks[kDoclinkReplica] = 'Y';
      break;
    case kPropLinkViewUNID:
      if ((length == 0 || length == kUnidDigits) && ParseUNIDText(&r->new_view, value, 1, 0, 0))
        r->new_marks[kDoclinkView] = 'Y';
      break;
    case kPropLinkNoteUNID:
      if ((length == 0 || length == kUnidDigits) && ParseUNIDText(&r->new_note, value, 1, 0, 0))
        r->new_marks[kDoclinkNote] = 'Y';
      break;
    case kPropLinkAnchorText:
      r->new_anchor = value;
      r->new_marks[kDoclinkAnchor] = 'Y';
      break;
    case kPropLinkHintServer:
      r->new_server_hint = length ? value : " ";
      r->new_marks[kDoclinkServerHint] = 'Y';
      break;
    case kPropLinkPopupText:
      r->new_comment = length ? value : " ";
      r->new_marks[kDoclinkComment] = 'Y';
      break;
    default: break;
  }
}

}  // namespace

uint16_t SetLinkProperty(KavelRTChunk* chunk, uint16_t id, const char* value, const char* sub_definition) {
  DoclinkChange& r = chunk->Session->Globals->doclink_change;
  ResetRequest(&r);
  TakeLinkProperty(&r, id, value ? value : "");
  chunk->Status = 0;
  chunk->AlterRichText(kActionChangeDoclinks, id, 0, 0, 0, nullptr, nullptr, sub_definition, nullptr);
  ResetRequest(&r);
  return chunk->Status;
}

uint16_t KavelRTChunk::ChangeDoclinks(const char* ReplicaID, const char* ViewUNID, const char* NoteUNID,
                                      const char* PopupText, uint16_t, const char* ServerHint,
                                      const char* MatchReplicaID, const char* MatchViewUNID,
                                      const char* MatchNoteUNID, const char* MatchPopupText, uint16_t,
                                      const char* MatchHintServer, const char* AnchorText, uint16_t,
                                      const char* MatchAnchorText, uint16_t) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals) return 0;
    DoclinkChange& r = Session->Globals->doclink_change;
    ResetRequest(&r);
    // A new ID that is not one is not applied. A match ID that is not one
    // would widen the match to every link: nothing is changed then.
    TakeReplica(&r.new_marks[kDoclinkReplica], &r.new_replica, ReplicaID);
    TakeUNID(&r.new_marks[kDoclinkView], &r.new_view, ViewUNID);
    TakeUNID(&r.new_marks[kDoclinkNote], &r.new_note, NoteUNID);
    if (!TakeReplica(&r.match_marks[kDoclinkReplica], &r.match_replica, MatchReplicaID) ||
        !TakeUNID(&r.match_marks[kDoclinkView], &r.match_view, MatchViewUNID) ||
        !TakeUNID(&r.match_marks[kDoclinkNote], &r.match_note, MatchNoteUNID)) {
      ResetRequest(&r);
      Status = kStatusMissingArgument;
      return 0;
    }
    TakeText(&r.new_marks[kDoclinkComment], &r.new_comment, PopupText);
    TakeText(&r.new_marks[kDoclinkServerHint], &r.new_server_hint, ServerHint);
    TakeText(&r.new_marks[kDoclinkAnchor], &r.new_anchor, AnchorText);
    TakeText(&r.match_marks[kDoclinkComment], &r.match_comment, MatchPopupText);
    TakeText(&r.match_marks[kDoclinkServerHint], &r.match_server_hint, MatchHintServer);
    TakeText(&r.match_marks[kDoclinkAnchor], &r.match_anchor, MatchAnchorText);
    Status = 0;
    AlterRichText(kActionChangeDoclinks, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ResetRequest(&r);
    return 0;
  });
}
