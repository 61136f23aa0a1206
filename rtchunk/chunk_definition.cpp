// The chunk's canonical definition text.
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/chunkdef.h"

// The buffer is one of the session's scratch texts. The whole text can be
// longer than that (up to about twice the longest definition the parser
// takes); it is then cut and terminated there, so a caller that stores the
// text should call CalculateDefinitionText itself and refuse status 1033.
void KavelRTChunk::CalculateDefinition(chunkdef_info* levels, char* buffer) {
  if (buffer) CalculateDefinitionText(levels, buffer, kScratchTextSize, nullptr);
}
