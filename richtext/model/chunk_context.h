// The working context of a chunk: its parsed definition and what one
// operation lends to the engine, the renderer and the imports.
#pragma once
#include <cstdint>

#include "tarno_api.h"

struct chunkdef_info;
struct AppendPosition;
struct LocatePosition;
struct mime_image_part;
struct render_info;
struct rowsort_info;

inline constexpr uint16_t kChunkContextTag = 2660;
inline constexpr int kFieldBufferCount = 5;

struct ChunkContext {
  uint16_t TypeTag;              // always kChunkContextTag
  uint32_t ScriptRefuse;         // the script dispatcher refuses every chunk method
  uint32_t ScriptMark;           // kept for the script property handler
  // Cleared by the matching methods before each engine call; the engine sets
  // it when the call matched (and acted on) something, asking for a rerun.
  uint32_t Matched;
  chunkdef_info* Levels;         // the parsed definition (owned)
  char* ScriptText;              // owned (heap)
  char* TraceText;               // owned (heap)
  // Buffers in which a field definition is built: the field record, the
  // records 0xFFB0, 0xFFFE and 0xFFF7, and the field's HTML attributes; one
  // exists when its handle is set and its pointer locked. Each is as large
  // as its handle's memory (at most 65,406 bytes) and grows to the record
  // put into it (ReserveFieldBlock).
  uint32_t FieldHandles[kFieldBufferCount];
  char* FieldBuffers[kFieldBufferCount];
  mime_image_part* MimeParts;    // lent to the HTML import (owned)
  char* StyleSheet;              // lent to the HTML import (not owned)
  uint32_t StyleSheetLength;
  render_info* Render;           // the generation context of a running generation
  // 1 when every level is plain with exactly one index and no range.
  uint32_t SimpleDefinition;
  uint32_t ImageInPixels;
  ActOnTextHandler ActOnText;
  QueryLinkDataHandler QueryLinkData;
  QueryExportNamesHandler QueryExportNames;
  uint16_t SortKeyCount;
  rowsort_info* SortKeys;        // array from the session's pool; keys likewise
  LocatePosition* Position;      // where the last target test found its target (owned)
  AppendPosition* Appends;       // where the last append at the end left its walk (owned)

  ChunkContext();
  ~ChunkContext();
  ChunkContext(const ChunkContext&) = delete;
  ChunkContext& operator=(const ChunkContext&) = delete;

  // Sets TypeTag and every other field to zero; frees nothing.
  void Reset();
};
