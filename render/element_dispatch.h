// The dispatch of element records in the record loop: which renderer takes
// which record, and the tests of group signatures it shares with the
// element renderers.
#pragma once
#include <cstdint>

#include "format/capsule_navigation.h"
#include "render/render_context.h"

// True when an END that wraps `wrapped` closes a group of type `type`: the
// two are equal, or the type is a V4 hotspot begin and the END wraps a V4
// hotspot end.
bool IsMatchingEndRecord(uint16_t type, uint16_t wrapped);
// Signatures that start an element (graphic, 192, V4 hotspot begin,
// pre-table), and the same with the V4 hotspot end.
bool IsElementStartSignature(uint16_t signature);
bool IsElementStartOrEndSignature(uint16_t signature);

// Handles of the documents that the running export may name in the
// bracketed markers of its text ("[<!--$hDB=...]", "[<!--$hNote=...]"): a
// marker whose handle was neither registered here nor lent by the export
// (the session's lent capsule handles) switches nothing.
// 1, or 0 when the list is full (kCapsuleHandleSlots) or the kind unknown.
int RegisterCapsuleHandle(render_info* context, uint16_t kind, uint32_t handle);
bool IsCapsuleHandleRegistered(const render_info* context, uint16_t kind, uint32_t handle);
