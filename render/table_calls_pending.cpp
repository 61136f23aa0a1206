// Table navigation that the cell-border classes use.
#include "render/style_classes.h"

int CompareNeighbourCellBorder(render_info* /*context*/, cdrecord_info* /*cell*/,
                               uint16_t /*mask*/, uint16_t /*width*/, uint16_t* /*out*/,
                               int /*resolve*/) {
  // not built yet: neighbouring cell borders (every neighbour agrees)
  return 1;
}
