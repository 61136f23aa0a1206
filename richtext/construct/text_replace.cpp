// Replacing every match of the action's search text in a plain text (a
// formula, a URL or another text kept outside text records).
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/text_search.h"
#include "richtext/construct/text_search_switches.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Appends to the new text while it stays within a short text's room; false
// once it would not.
bool AppendWithin(std::string* out, const char* bytes, uint32_t length) {
  if (out->size() + length > kScratchTextSize - 1) return false;
  out->append(bytes, length);
  return true;
}

}  // namespace

int32_t ReplaceTextMatches(const char* text, uint32_t length, rtaction_info* c, std::string* result) {
  std::string& out = *result;
  out.clear();
  if (!text) length = 0;
  const SearchText search = ActionSearchText(c);
  const SearchText replacement = ActionReplacement(c);
  const SearchSwitches switches = ActionSearchSwitches(c);
  uint32_t at = 0;
  auto overflow = [&out]() {
    out.clear();
    return -1;
  };
  while (search.length && at < length) {
    uint32_t match_length = 0;
    const int32_t found = FindTextPattern(text + at, length - at, search.text, search.length, switches.wildcards,
                                          switches.case_sensitive, switches.accent_sensitive,
                                          switches.word_boundaries, 0, &match_length, switches.charset);
    if (found < 0) break;
    if (match_length == 0) match_length = 1;
    if (!AppendWithin(&out, text + at, uint32_t(found))) return overflow();
    KeepMatchedText(c, text + at + found, match_length);
    if (!AppendWithin(&out, replacement.text, replacement.length)) return overflow();
    at += uint32_t(found) + match_length;
  }
  if (at < length && !AppendWithin(&out, text + at, length - at)) return overflow();
  return int32_t(out.size());
}
