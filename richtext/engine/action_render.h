// The engine's part of a rendering run: the records of a chunk's targets are
// marked as the renderer's range and rendered when a target ends (and, for a
// chunk with a sub-definition, once more when the walk ends), or a design's
// records are turned into pass-through HTML in place.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;
struct ReemitRecord;

// Before the walk (GenerateXML): the renderer notes a sub-definition.
void PrepareRenderRun(rtaction_info* context, bool sub_definition);
// Before the walk (GenerateXML): the renderer's tables of the item's
// paragraph definitions and named styles.
void GiveRendererRecordTables(rtaction_info* context);
// After the walk (GenerateXML with a sub-definition): the finishing call.
[[nodiscard]] plat::STATUS FinishRenderRun(rtaction_info* context);

// Per record of a target.
[[nodiscard]] plat::STATUS MarkRenderRange(rtaction_info* context);
[[nodiscard]] plat::STATUS MarkDesignForRendering(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* context, ReemitRecord* out);
// At the end of a target.
[[nodiscard]] plat::STATUS RenderMarkedRange(rtaction_info* context);
[[nodiscard]] plat::STATUS RenderDesignRange(rtaction_info* context);
