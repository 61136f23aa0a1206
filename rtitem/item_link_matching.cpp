// Link matching over the whole item: the chunk's worker run on the item's
// default chunk, without the busy flag, its outcome in the item's Status.
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "richtext/engine/engine.h"
#include "rtitem/link_matching.h"
#include "session/session.h"

uint16_t KavelRTItem::LinkMatching(const char* server, const char* path, const char* view, const char* field,
                                   const char* field2, const char* properties, uint16_t action) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Everything) return kStatusNotConnected;
    const MatchingCall call{server, path, view, field, field2, properties, action};
    return RunLinkMatching(Everything, MatchingCaller::Item, &Status, call);
  });
}

uint16_t KavelRTItem::LinkMatching(const char* server, const char* path, const char* view, const char* field,
                                   const char* field2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    return LinkMatching(server, path, view, field, field2, properties, kActionLinkMatching);
  });
}
