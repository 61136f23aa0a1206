// Helpers of the chunk-definition tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunkdef.h"
#include "format/statuses.h"

struct ChunkLevelsDeleter {
  void operator()(chunkdef_info* levels) const { FreeChunkDefinitions(levels); }
};
using ChunkLevels = std::unique_ptr<chunkdef_info, ChunkLevelsDeleter>;

inline ChunkLevels Parse(const char* text, const chunkdef_info* predecessor = nullptr,
                         uint32_t* single_target = nullptr) {
  return ChunkLevels(ParseChunkDefinition(nullptr, predecessor, text, single_target));
}

// The raw fields of every level: "R<relation> T<type> [Q<kind>'<value>' ]<ranges>",
// ranges as from or from-to, "*" for none; levels joined by "; ". The last
// index shows when it is nonzero, or with `effective` only when it is above
// the first (the ranges as the matcher reads them).
inline std::string Describe(const chunkdef_info* levels, bool effective = false) {
  std::string out;
  for (const chunkdef_info* level = levels; level; level = level->next) {
    if (level != levels) out += "; ";
    out += "R" + std::to_string(level->relation) + " T" + std::to_string(level->type) + " ";
    if (level->qualifier_text) {
      out += "Q" + std::to_string(level->qualifier_kind) + "'" + level->qualifier_text + "' ";
    }
    if (level->range_count == 0) out += "*";
    for (uint32_t i = 0; i < level->range_count; ++i) {
      if (i) out += ",";
      out += std::to_string(level->range_from[i]);
      const bool shown = effective ? level->range_to[i] > level->range_from[i] : level->range_to[i] != 0;
      if (shown) out += "-" + std::to_string(level->range_to[i]);
    }
  }
  return out;
}

inline std::string Print(const chunkdef_info* levels) {
  char text[8192];
  EXPECT_EQ(CalculateDefinitionText(levels, text, sizeof text, nullptr), 0);
  return text;
}

// A definition the parser takes (4,094 characters) whose canonical text is
// longer than 4,095 characters: "IGNORE 1" prints as "Ignored 1".
inline std::string DefinitionWithLongCanonicalText() {
  std::string text;
  for (size_t i = 0; i < 455; ++i) text += i ? ";IGNORE 1" : "IGNORE 1";
  return text;
}
