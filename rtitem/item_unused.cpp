// Members kept for hosts written against earlier versions: they take their
// old arguments and do nothing.
#include "KavelRTItem.h"
#include "session/session.h"

namespace {
char kSuggestedFormat[] = "html";
}

void KavelRTItem::CleanupArgBuffer(uint16_t) {
  Guarded(this, [&] {});
}

uint16_t KavelRTItem::ConvertFromHTML(char*, char*, uint32_t, char*, char*, uint16_t) {
  return Guarded(this, [&]() -> uint16_t {
    return 0;
  });
}

uint16_t KavelRTItem::MapFontTable(char*, uint16_t, uint32_t, void*) {
  return Guarded(this, [&]() -> uint16_t {
    return 0;
  });
}

uint16_t KavelRTItem::ReplaceTextInFileResource(char*, char*) {
  return Guarded(this, [&]() -> uint16_t {
    return 0;
  });
}

char* KavelRTItem::SuggestOutputFormat(char*, char*, char*) {
  return Guarded(this, [&]() -> char* {
    return kSuggestedFormat;
  }, nullptr);
}
