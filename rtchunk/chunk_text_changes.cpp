// Changes of the text and formatting inside a chunk: fonts, paragraphs,
// highlights and text replacement (from a JSON text:
// json/replace_from_json.cpp). Each method checks its arguments and
// sends one request through the gateway.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_search.h"
#include "session/session.h"

namespace {

char* Text(const char* text) { return const_cast<char*>(text); }

// Status is cleared first, so the value returned belongs to this request and not to an earlier
// one. The fourth number and the sub-definition are unused by the requests here.
uint16_t Send(KavelRTChunk* chunk, uint16_t action, uint32_t n1, uint32_t n2, uint32_t n3, const char* text1,
              const char* text2) {
  chunk->Status = 0;
  chunk->AlterRichText(action, n1, n2, n3, 0, Text(text1), Text(text2), nullptr, nullptr);
  return chunk->Status;
}

// Bytes of the first `characters` characters of the text (0: all of it).
uint32_t HighlightLength(RAZAviZiredod* session, const char* text, uint16_t characters) {
  const uint32_t own = uint32_t(std::strlen(text));
  if (!characters) return own;
  uint32_t bytes = 0;
  // The count is in characters but the engine is sent bytes: three characters, one of them two
  // bytes long, make 4. If the conversion fails, the whole text is used.
  if (plat::NlsStringBytes(ProcessCharsetInfo(session), text, own, characters, &bytes)) return own;
  return bytes < own ? bytes : own;
}

}  // namespace

// Words are found anywhere in the filter, in capitals only, and their flags add up. EVERYTHING
// overrides the rest. "NONTEXT URL" gives kScopeOtherTexts and kScopeUrls but not kScopeTextRuns,
// since its only TEXT follows NON.
uint32_t ScopeFlagsOf(const char* include_filter) {
  if (!include_filter || !*include_filter) return kScopeTextRuns;
  if (std::strstr(include_filter, "EVERYTHING")) return kScopeAll;
  // A filter with no known word leaves this at 0, unlike a null or empty filter, which means text
  // runs. In the loop, the distance test comes first so that the comparison cannot read before the
  // filter's start.
  uint32_t flags = 0;
  // "TEXT" counts where it is not the end of "NONTEXT".
  for (const char* at = std::strstr(include_filter, "TEXT"); at; at = std::strstr(at + 1, "TEXT"))
    if (at - include_filter < 3 || std::strncmp(at - 3, "NON", 3) != 0) flags |= kScopeTextRuns;
  if (std::strstr(include_filter, "NONTEXT")) flags |= kScopeOtherTexts;
  if (std::strstr(include_filter, "FORMULA")) flags |= kScopeFormulas;
  if (std::strstr(include_filter, "HIDEWHEN")) flags |= kScopeHideWhen;
  if (std::strstr(include_filter, "URL")) flags |= kScopeUrls;
  return flags;
}

uint16_t KavelRTChunk::ChangeFont(const char* FontSpecs, const char* MatchFontSpecs, int IncludeNonTextFlag) {
  return Guarded(this, [&]() -> uint16_t {
    // With no font given, no request is sent and Status keeps its old value. A null MatchFontSpecs
    // is passed on as it is.
    if (!FontSpecs) return 0;
    return Send(this, kActionChangeFont, uint32_t(IncludeNonTextFlag), 0, 0, FontSpecs, MatchFontSpecs);
  });
}

uint16_t KavelRTChunk::ChangeParagraph(const char* ParagraphSpecs, const char* MatchParagraphSpecs,
                                       int ForceSetFlag) {
  return Guarded(this, [&]() -> uint16_t {
    if (!ParagraphSpecs) return 0;
    return Send(this, kActionChangeParagraph, uint32_t(ForceSetFlag), 0, 0, ParagraphSpecs, MatchParagraphSpecs);
  });
}

int KavelRTChunk::FontInUse(const char* FontSpecs) {
  return Guarded(this, [&]() -> int {
    if (!FontSpecs || !Session) return 0;
    // The engine answers through this scratch text. Presetting "0" makes a request that writes
    // nothing count as not in use.
    std::strcpy(Session->ScratchText1, "0");
    Send(this, kActionFontInUse, 0, 0, 0, FontSpecs, nullptr);
    return std::strcmp(Session->ScratchText1, "1") == 0 ? 1 : 0;
  }, 0);
}

uint16_t KavelRTChunk::Highlight(int IncludeNonText) {
  return Guarded(this, [&]() -> uint16_t {
    return Send(this, kActionHighlight, uint32_t(IncludeNonText), 0, 0, nullptr, nullptr);
  });
}

uint16_t KavelRTChunk::HighlightText(const char* Text, uint16_t characters) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Text) return kStatusMissingArgument;
    // The parameter Text hides the helper of the same name in this method, so the cast is left to
    // Send.
    const uint32_t bytes = HighlightLength(Session, Text, characters);
    return Send(this, kActionHighlightText, 0, bytes, 0, nullptr, Text);
  });
}

uint16_t KavelRTChunk::ReplaceTextW(const char* Target, uint16_t target_length, const char* ReplaceWith,
                                    uint16_t replacement_length, const char* Include_Filter) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Target || !ReplaceWith) return kStatusMissingArgument;
    // A length may not reach past the text it measures, nor end inside a
    // character.
    const uint32_t search = GivenWholeTextLength(Target, target_length ? target_length : 0xFFFF);
    // A length of 0 stands for the whole text: it is raised to 0xFFFF and then cut to what is
    // there. An empty replacement therefore gets length 0.
    const uint32_t with = GivenWholeTextLength(ReplaceWith, replacement_length ? replacement_length : 0xFFFF);
    // The replacement supplies the first number and first text, the searched text the second of
    // each. Each length must keep its place beside its text.
    return Send(this, kActionReplaceText, with, search, ScopeFlagsOf(Include_Filter), ReplaceWith, Target);
  });
}
