// Members kept for hosts written against earlier versions: they take their
// old arguments and do nothing.
#include "KavelRTItem.h"

namespace {
char kSuggestedFormat[] = "html";
}

void KavelRTItem::CleanupArgBuffer(uint16_t) {}

uint16_t KavelRTItem::ConvertFromHTML(char*, char*, uint32_t, char*, char*, uint16_t) {
  return 0;
}

uint16_t KavelRTItem::MapFontTable(char*, uint16_t, uint32_t, void*) { return 0; }

uint16_t KavelRTItem::ReplaceTextInFileResource(char*, char*) { return 0; }

char* KavelRTItem::SuggestOutputFormat(char*, char*, char*) { return kSuggestedFormat; }
