// Host events of a collection: the ActOnText handler and its default, and
// raising ActOnText, ActOnResult, QueryLinkData and QueryExportNames.
#include <cstring>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

// Stores the host's ActOnText handler and passes events on to the handlers that are set; an event
// without a handler does nothing. The raising methods hand the caller's text pointers straight to
// the handler, along with the collection itself. ActOnTextDefault has the same parameters as a
// handler and copies the text into the session.
void KavelCollection::SetActOnText(ActOnTextHandler handler) {
  Guarded(this, [&] {
    ActOnText = handler;
  });
}

// The result is 0 whether or not a handler ran, so it tells the caller nothing about that.
uint16_t KavelCollection::RaiseActOnText(char* text, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    if (ActOnText) ActOnText(this, text, length);
    return 0;
  });
}

void KavelCollection::RaiseActOnResult(KavelRTItem* item) {
  Guarded(this, [&] {
    if (item && ActOnResult) ActOnResult(this, item);
  });
}

void KavelCollection::RaiseQueryExportNames(char* text1, char* text2, char* text3) {
  Guarded(this, [&] {
    if (QueryExportNames) QueryExportNames(this, text1, text2, text3);
  });
}

// The leading text and number are ignored. The ID texts are converted only once a handler is known
// to exist.
void KavelCollection::RaiseQueryLinkData(const char*, uint16_t, uint16_t link_kind, char* replica_text,
                                         char* view_unid_text, char* note_unid_text, char* text1,
                                         char* text2, char* text3) {
  Guarded(this, [&] {
    if (!QueryLinkData) return;
    const plat::TIMEDATE replica_id = ReplicaIdFromLinkText(replica_text);
    const plat::UNIVERSALNOTEID view_unid = UnidFromLinkText(view_unid_text);
    const plat::UNIVERSALNOTEID note_unid = UnidFromLinkText(note_unid_text);
    QueryLinkData(this, link_kind, replica_text, ShortTextLength(replica_text), replica_id, view_unid, note_unid,
                  text1, ShortTextLength(text1), text2, ShortTextLength(text2), text3, ShortTextLength(text3));
  });
}

// Works on the collection passed as object; if that, its session or the text is null, nothing is
// copied and the result is still 0.
uint16_t KavelCollection::ActOnTextDefault(void* object, char* text, uint16_t length) {
  return Guarded(static_cast<KavelCollection*>(nullptr), [&]() -> uint16_t {
    auto* collection = static_cast<KavelCollection*>(object);
    if (collection && collection->Session && text)
      collection->Session->CopyToCachedStuff(length, "ActOnText", text, 0);
    return 0;
  });
}
