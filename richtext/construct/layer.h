// The parts of a layer that its builder writes in turn: the positioning and
// size records, the background group and the first paragraph.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

namespace construct_detail {

// The z-index, scheme, offsets and browser offsets (signature 107), then the
// box size (106), from the position text top;left;width;height and the options.
[[nodiscard]] plat::STATUS WriteLayerPosition(rtaction_info* context, uint16_t z_index, const char* options,
                                const char* position);
// The background colour record and the background image group, as the
// options ask for them.
[[nodiscard]] plat::STATUS WriteLayerBackground(rtaction_info* context, const char* options);
// The position scheme a text names: 0 static, 2 relative, 3 fixed, else 1
// (absolute).
uint8_t LayerScheme(const char* text);
// The repetition a "BackgroundRepeat=" value names (4, tile, when none).
uint8_t LayerRepeat(const char* text);

}  // namespace construct_detail
