// The chunk's script methods (chunk_methods.def) as the method table and the
// dispatch read them: each method's name, ID and whether it appends or
// inserts.
#pragma once
#include <cstdint>

#include "richtext/model/model.h"

namespace script {

enum class ChunkEdit : uint8_t { kAppend, kInsert, kOther };

struct chunk_method_row {
  const char* name;
  uint16_t id;
  ChunkEdit edit;
};

inline constexpr chunk_method_row kChunkMethodRows[] = {
#define TARNO_CHUNK_METHOD(name, edit, handler, flags, signature) {#name, kAction##name, ChunkEdit::k##edit},
#include "json/chunk_methods.def"
};

// The row of a method ID; nullptr when the chunk has no such method.
constexpr const chunk_method_row* FindChunkMethodRow(uint32_t id) {
  for (const chunk_method_row& row : kChunkMethodRows)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace script
