// The search text, replacement and switches of a text action.
#include "richtext/construct/text_search_switches.h"

#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/construct/text_search.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Gathers what a text action searches for, its replacement and its switches from the context, and
// keeps matched text as an answer. Both texts pass through Measured: null gives length 0, a length
// of 5 for "ab" gives 2, and 0 or less measures to the terminator.
SearchText Measured(const char* text, int32_t length) {
  if (!text) return {"", 0};
  // A stated length never reaches past the text's terminator.
  return {text, length > 0 ? uint32_t(strnlen(text, uint32_t(length))) : uint32_t(std::strlen(text))};
}

}  // namespace

SearchText ActionSearchText(const rtaction_info* c) { return Measured(c->text2, c->number2); }

// Length 0 is a valid replacement: ReplaceTextMatches then drops the match.
SearchText ActionReplacement(const rtaction_info* c) { return Measured(c->text1, c->number1); }

SearchSwitches ActionSearchSwitches(const rtaction_info* c) {
  const KavelRTChunk* chunk = c->chunk;
  // Without a chunk its three switches are off.
  return {c->wildcards ? 1 : 0, chunk && chunk->CaseSensitive ? 1 : 0, chunk && chunk->AccentSensitive ? 1 : 0,
          chunk && chunk->SearchWordBoundaries ? 1 : 0, ProcessCharsetInfo(c->session)};
}

void KeepMatchedText(rtaction_info* c, const char* text, uint32_t length) {
  if (length > kScratchTextSize - 1) length = kScratchTextSize - 1;
  c->answer->first.Put(std::string_view(text, length));
}
