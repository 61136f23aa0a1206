// The dispatch of element records in the record loop: which renderer takes
// which record, and the tests of group signatures it shares with the
// element renderers.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// True when an END that wraps `wrapped` closes a group of type `type`: the
// two are equal, or the type is a V4 hotspot begin and the END wraps a V4
// hotspot end.
bool IsMatchingEndRecord(uint16_t type, uint16_t wrapped);
