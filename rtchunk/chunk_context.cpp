// The chunk's working context.
#include "richtext/model/model.h"

#include "richtext/engine/engine.h"

#include "html/import/import.h"
#include "session/session.h"

// Fills and empties the context one chunk keeps. Constructor and destructor both end in Reset,
// which overwrites the fields and frees nothing, so owned blocks must be released before it runs.
ChunkContext::ChunkContext() { Reset(); }

ChunkContext::~ChunkContext() {
  FreeMimeImageParts(MimeParts);
  FreeChunkDefinitions(Levels);
  FreeLocatePosition(Position);
  FreeAppendPosition(Appends);
  // Comes last, because it nulls the pointers the four calls above need.
  Reset();
}

void ChunkContext::Reset() {
  TypeTag = kChunkContextTag;
  ScriptRefuse = 0;
  ScriptMark = 0;
  Matched = 0;
  Levels = nullptr;
  ScriptText = nullptr;
  TraceText = nullptr;
  for (int i = 0; i < kFieldBufferCount; ++i) {
    FieldHandles[i] = 0;
    FieldBuffers[i] = nullptr;
  }
  MimeParts = nullptr;
  StyleSheet = nullptr;
  StyleSheetLength = 0;
  Render = nullptr;
  SimpleDefinition = 0;
  ImageInPixels = 0;
  ActOnText = nullptr;
  QueryLinkData = nullptr;
  QueryExportNames = nullptr;
  SortKeyCount = 0;
  SortKeys = nullptr;
  Position = nullptr;
  Appends = nullptr;
}
