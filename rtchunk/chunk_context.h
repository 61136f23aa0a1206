// The working context of a chunk: its parsed definition and what one
// operation lends to the engine or keeps for a later one.
#pragma once
#include <cstdint>

#include "tarno_api.h"

struct chunkdef_info;
struct rowsort_info;
struct render_info;
struct mimepart_info;

inline constexpr uint16_t kChunkContextTag = 2660;
inline constexpr int kFieldBufferCount = 5;

struct ChunkContext {
  uint16_t TypeTag = kChunkContextTag;
  uint32_t ScriptRefuse = 0;
  uint32_t ScriptMark = 0;
  uint32_t Matched = 0;              // set by the engine when a matching call matched
  chunkdef_info* Levels = nullptr;   // the parsed definition
  char* ScriptText = nullptr;
  char* TraceText = nullptr;
  uint32_t FieldHandles[kFieldBufferCount]{};
  void* FieldBuffers[kFieldBufferCount]{};
  mimepart_info* MimeParts = nullptr;
  char* StyleSheet = nullptr;
  uint32_t StyleSheetLength = 0;
  render_info* Render = nullptr;
  uint32_t SimpleDefinition = 0;     // every level names exactly one element
  ActOnTextHandler ActOnText = nullptr;
  QueryLinkDataHandler QueryLinkData = nullptr;
  QueryExportNamesHandler QueryExportNames = nullptr;
  uint16_t SortKeyCount = 0;
  rowsort_info* SortKeys = nullptr;  // pool array, key texts from the pool
};
