// Chunk definitions: the short texts that name a part of a rich text item
// ("Table 2", "After Section 1", "Row 2; Column 1", "Text starts 'abc' 1"),
// parsed into a list of levels and printed back in canonical form.
#pragma once
#include <cstddef>
#include <cstdint>

#include "richtext/model/model.h"

class RAZAviZiredod;

// The longest definition text accepted (a 4,096-byte text with its terminator).
inline constexpr size_t kMaxChunkDefinitionLength = 4095;

// Parses a definition into a new list of levels. `predecessor` is the level
// the new levels will follow (the Row and Column rule reads it; the new list
// is not linked to it). `single_target`, when given, becomes 1 when every
// level is a plain level naming exactly one index, else 0 (1 when nothing was
// parsed). Returns 0, kStatusBadArgument (malformed, longer than
// kMaxChunkDefinitionLength, more than kChunkRangeMax ranges, empty) or
// kStatusOutOfMemory; `levels` receives the list or nullptr.
[[nodiscard]] uint16_t ParseChunkLevels(const char* text, const chunkdef_info* predecessor,
                          chunkdef_info** levels, uint32_t* single_target);

// The session's entry: the list, or nullptr when the text does not parse.
chunkdef_info* ParseChunkDefinition(RAZAviZiredod* session, const chunkdef_info* predecessor,
                                    const char* text, uint32_t* single_target);

// A new zero-filled level (nullptr when memory runs out); a list is released
// with FreeChunkDefinitions.
chunkdef_info* AllocateChunkLevel();
// Releases a whole list of levels with their qualifier texts.
void FreeChunkDefinitions(chunkdef_info* first);

// Writes the canonical text of a list ("Everything" for none) into buffer,
// always terminated when size > 0. The text parses back to the same levels.
// Returns 0, or kStatusBufferTooSmall when the whole text does not fit
// (the buffer then holds as much as fits). `length`, when given, receives
// the length of the full canonical text. KavelRTChunk::CalculateDefinition
// forwards to this with the session's first scratch text.
[[nodiscard]] uint16_t CalculateDefinitionText(const chunkdef_info* levels, char* buffer, size_t size,
                                 size_t* length);

// The element-type name of a type 0..46, else `fallback`.
const char* ChunkTypeName(int type, const char* fallback);
// The type whose name equals text (without regard to case); 0 when none.
int16_t ChunkTypeFromName(const char* text);
// The type whose name begins text (without regard to case), the longest
// such name winning; 0 when none.
int16_t ChunkTypeFromPrefix(const char* text);
