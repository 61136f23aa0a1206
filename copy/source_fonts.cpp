// The font table of the note a copy reads from, merged into the target's.
#include "copy/copy_services.h"
#include "format/statuses.h"
#include "session/session.h"

[[nodiscard]] plat::STATUS MergeSourceFonts(KavelRTItem* item, plat::NOTEHANDLE source_note) {
  if (!source_note) return 0;
  const plat::STATUS status = ItemCalls().MergeFontTables(item, source_note);
  return status == kStatusBadInput ? 0 : status;
}
