// A font specification applied to a font ID, its faces from the item's table.
#include "richtext/construct/font_spec.h"
#include "richtext/model/model.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

uint32_t FontIdWithSpec(const KavelRTItem* item, const char* spec, uint32_t font_id) {
  if (!spec) return font_id;
  const FontFaceList faces = ItemFontFaces(item);
  FontSpec specs[2];
  FontSpecGiven given[2];
  if (ParseFontSpec(spec, nullptr, &faces, specs, given) != 0) return font_id;
  uint32_t rgb = 0;
  uint16_t effects = 0;
  ApplyFontSpec(&font_id, &rgb, &effects, &specs[0], &given[0]);
  return font_id;
}
