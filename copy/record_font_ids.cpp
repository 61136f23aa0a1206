// Font IDs of records: the face number is their lowest byte.
#include "copy/record_font_ids.h"

#include "richtext/records/records.h"
#include "session/session.h"

int RecordFontIdOffset(uint16_t signature) {
  switch (signature) {
    case kSigStyleName: return 44;
    case kSigFontHolderB8:
    case kSigFontHolderBA: return 10;
    case kSigTabs: return 48;
    case kSigCaption: return 7;
    case kSigText:
    case kSigKeywordChoices:
    case kSigTextCompanion:
    case kSigTextRtl: return 4;
    case kSigField: return 18;
    case kSigFontHolderFF8E: return 37;
    case kSigButton: return 12;
    case kSigSectionTitle:
    case kSigEmbeddedElement: return 8;
    case kSigKeywordLayout: return 14;
    default: return -1;
  }
}

uint32_t FindRecordFontID(uint16_t signature, const uint8_t* record) {
  const int offset = RecordFontIdOffset(signature);
  if (offset < 0 || !record) return 0;
  return ReadDword(record + offset);
}

void SetRecordFontID(uint16_t signature, uint8_t* record, uint32_t font_id) {
  const int offset = RecordFontIdOffset(signature);
  if (offset < 0 || !record) return;
  WriteDword(record + offset, font_id);
}

uint8_t RemappedFace(const SessionGlobals* g, uint8_t face) {
  constexpr uint8_t kFirstNoteFace = 5;
  constexpr uint8_t kNoMapping = 255;
  if (!g || face < kFirstNoteFace) return face;
  const uint16_t count = g->font_remap_active < 255 ? g->font_remap_active : 255;
  // Every ID a merge gives (up to 254) is applied: a face left on its
  // source ID would name another face of the target.
  for (uint16_t i = 0; i < count; ++i) {
    if (g->font_remap[0][i] != face) continue;
    if (g->font_remap[1][i] != kNoMapping) return g->font_remap[1][i];
  }
  return face;
}
