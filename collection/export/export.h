// The collection export writers: what the rest of the library may use of
// collection/export/. The iteration writer itself is
// KavelCollection::SaveAsIterInternal.
#pragma once

#include "collection/export/collection_time_zones.h"
#include "collection/export/export_text.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/item_lists.h"
