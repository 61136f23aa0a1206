// The item's font table, default chunk and clean-up.
#include "KavelRTItem.h"

// not built yet: the font table; nothing is loaded.
uint16_t KavelRTItem::InitialFontTable() { return 0; }

// not built yet: chunk definition; no chunk is made.
KavelRTChunk* KavelRTItem::DefineChunk(const char* /*definition*/) { return nullptr; }

// not built yet: dropping a borrowed connection; only the handles are let go.
void KavelRTItem::CleanupTraces() {
  IsConnected = 0;
  Handle = 0;
  DatabaseHandle = 0;
}
