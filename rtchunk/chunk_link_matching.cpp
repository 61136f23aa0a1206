// The chunk's matching methods: link matching with its six variants, wiki
// matching's engine request, and the pattern methods kept as no-ops.
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

// Packs the arguments for RunLinkMatching, which is also handed the address of the chunk's Status.
// A call therefore has two results, the returned code and Status, and KeywordMatching below has to
// look at both.
uint16_t Matching(KavelRTChunk* chunk, uint16_t code, const char* server, const char* path, const char* view,
                  const char* field, const char* field2, const char* properties) {
  const MatchingCall call{server, path, view, field, field2, properties, code};
  return RunLinkMatching(chunk, MatchingCaller::Chunk, &chunk->Status, call);
}

}  // namespace

// The caller picks the variant: action is passed on unchecked as the request code, so
// kActionInsertMatching here runs the same request as InsertMatching. It is the last parameter
// here but the second one of Matching.
uint16_t KavelRTChunk::LinkMatching(const char* server, const char* path, const char* view, const char* field,
                                    const char* field2, const char* properties, uint16_t action) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, action, server, path, view, field, field2, properties);
  });
}

// The same as the overload above with the action fixed to kActionLinkMatching.
uint16_t KavelRTChunk::LinkMatching(const char* server, const char* path, const char* view, const char* field,
                                    const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, kActionLinkMatching, server, path, view, field, field2, properties);
  });
}

// This variant and those below differ from LinkMatching only in the action code they pass; the
// argument order is the same throughout.
uint16_t KavelRTChunk::AppendMatching(const char* server, const char* path, const char* view, const char* field,
                                      const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, kActionAppendMatching, server, path, view, field, field2, properties);
  });
}

uint16_t KavelRTChunk::HighlightMatching(const char* server, const char* path, const char* view, const char* field,
                                         const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, kActionHighlightMatching, server, path, view, field, field2, properties);
  });
}

uint16_t KavelRTChunk::InsertMatching(const char* server, const char* path, const char* view, const char* field,
                                      const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, kActionInsertMatching, server, path, view, field, field2, properties);
  });
}

// The one variant that answers with a text. Null stands for a failed call, a chunk without a
// session, or a Status of kStatusLockTimeout, which has to be tested apart because the returned
// code can be 0 then.
char* KavelRTChunk::KeywordMatching(const char* server, const char* path, const char* view, const char* field,
                                    const char* field2, const char* properties) {
  return Guarded(this, [&]() -> char* {
    // A call that found the session's matching busy ran nothing: the return
    // area holds an earlier call's list, which is not this call's answer.
    if (Matching(this, kActionKeywordMatching, server, path, view, field, field2, properties) || !Session ||
        Status == kStatusLockTimeout)
      return nullptr;
    // This is the session's own buffer and not a copy: a caller that needs the list longer must
    // copy it before another call writes to the return area, and must not free it.
    return Session->ReturnArea;
  }, nullptr);
}

uint16_t KavelRTChunk::PopupMatching(const char* server, const char* path, const char* view, const char* field,
                                     const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, kActionPopupMatching, server, path, view, field, field2, properties);
  });
}

uint16_t KavelRTChunk::ReplaceMatching(const char* server, const char* path, const char* view, const char* field,
                                       const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return Matching(this, kActionReplaceMatching, server, path, view, field, field2, properties);
  });
}

// The pattern methods do nothing.
uint16_t KavelRTChunk::RegexLink(const char*, const char*, const char*) {
  // The answer is 0 whatever the arguments hold, and the body leaves Status and Error alone.
  return Guarded(this, [&]() -> uint16_t { return 0; });
}
uint16_t KavelRTChunk::RegexLink(const char*, const char*, const char*, const char*) {
  return Guarded(this, [&]() -> uint16_t { return 0; });
}
uint16_t KavelRTChunk::RegexHighlight(const char*, const char*, const char*) {
  return Guarded(this, [&]() -> uint16_t { return 0; });
}
uint16_t KavelRTChunk::RegexPopup(const char*, const char*, const char*) {
  return Guarded(this, [&]() -> uint16_t { return 0; });
}
uint16_t KavelRTChunk::RegexReplace(const char*, const char*, const char*) {
  return Guarded(this, [&]() -> uint16_t { return 0; });
}
// Returns a pointer where the other pattern methods return a number, so Guarded is given null as
// its fallback, the same value as for a chunk without a session.
char* KavelRTChunk::RegexKeywords(const char*, const char*, const char*) {
  return Guarded(this, [&]() -> char* { return Session ? Session->ReturnArea : nullptr; }, nullptr);
}
