// A parsed chunk definition: one level per ";"-separated part.
#pragma once
#include <cstdint>

inline constexpr uint32_t kChunkRangeMax = 100;

struct chunkdef_info {
  int16_t relation;          // 1 Everything, 2 Contains, 3 Inside, 4 Outside, 5 Before,
                             // 6 After, 7 Starts With, 8 Ends With
  int16_t type;              // element type 0-46
  uint32_t range_count;      // 0: every target
  uint32_t range_from[kChunkRangeMax];
  uint32_t range_to[kChunkRangeMax];
  char* qualifier_text;      // owned (ordinary heap, new[]), or null
  uint16_t qualifier_kind;   // 0 none, 1 quoted text, 2 Starts, 3 Ends, 4 Substring,
                             // 6 ID, 7 Name, 8 Font, 9 NotFont
  uint8_t font_spec[26];
  uint8_t font_mask[36];
  chunkdef_info* next;
  // Working fields of the matcher.
  int32_t target_count;
  int32_t in_target;
  int32_t inside_started;
  int32_t start_mark;
  int32_t saved_hotspot_depth;
  int32_t saved_layer_depth;
  int32_t saved_table_depth;
  int32_t saved_begin_depth;
  uint8_t start_font[4];
  chunkdef_info* inner;
  chunkdef_info* outer;
};
