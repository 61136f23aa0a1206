// Texts of the title and category pass.
#include "collection/title_text.h"

#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/memory.h"
#include "render/render.h"
#include "session/session.h"

namespace {

constexpr uint32_t kRawTitleLength = 63;
constexpr uint32_t kEntityNameMax = 10;   // longest entity body a ";" is taken back over
// Leaves one byte of the scratch text for the terminator, so work[length] stays inside the block
// at the largest length.
constexpr uint32_t kScratchRoom = kScratchTextSize - 1;

// The character before `end` that may open the entity closed by the ";"
// at end: "&" followed only by letters, digits or "#".
int EntityStart(const char* text, uint32_t end) {
  // Runs one step past the longest body so that the "&" before ten characters is still found; back
  // <= end keeps the index inside the text. For "&amp;" with end 4, three letters pass and back 4
  // finds the "&" at 0.
  for (uint32_t back = 1; back <= kEntityNameMax + 1 && back <= end; ++back) {
    const char ch = text[end - back];
    if (ch == '&') return back > 1 ? static_cast<int>(end - back) : -1;
    if (!IsAsciiAlnum(ch) && ch != '#') return -1;
  }
  return -1;
}

}  // namespace

uint32_t EvaluateToText(plat::FORMULAHANDLE compute, plat::NOTEHANDLE note, uint16_t iso_form,
                        char* dest, uint32_t size) {
  dest[0] = '\0';
  plat::FormulaResult result{};
  if (plat::FormulaComputeEvaluate(compute, note, &result) != 0) return 0;
  uint32_t length = 0;
  if (!result.is_error && result.value) {
    valuetext_form form;
    form.trim_nuls = true;
    form.iso_times = true;
    form.iso_style = iso_form;
    length = FormulaResultTextInto(result.type, static_cast<const uint8_t*>(plat::MemLock(result.value)),
                                   result.length, form, dest, size);
    plat::MemUnlock(result.value);
  }
  // Outside the branch above, because an error result can carry a value too, and it is released
  // here as well.
  if (result.value) plat::MemFree(result.value);
  return length;
}

// The result can fall below the limit: with 64 characters ending in "&amp;", the first step meets
// the ";" at 63, goes back to the "&" at 59 and returns 59.
uint32_t TrimEscapedText(char* text, uint32_t length) {
  while (length > kTitleMaxLength) {
    --length;
    if (text[length] == ';') {
      const int start = EntityStart(text, length);
      if (start >= 0) length = static_cast<uint32_t>(start);
    }
    text[length] = '\0';
  }
  return length;
}

void FinishTitleText(RAZAviZiredod* session, const char* raw, int translate, char* field) {
  const uint32_t raw_length = static_cast<uint32_t>(
      plat::WholeCharacterLength(plat::NlsProcessInfo(), std::string_view(raw, strnlen(raw, kScratchRoom)), kRawTitleLength));
  char* work = session->ScratchText1;
  memset(work, 0, kScratchTextSize);
  uint32_t length = 0;
  if (translate) {
    uint32_t reported = kScratchRoom;
    (void)TranslateTextToCharset(session, raw, raw_length, work, &reported, 0);  // always done: a character the set lacks becomes "?"
    // The room went in and the length written comes out. Zero or a value beyond the room is not
    // used as a length; the text is then measured up to the zeros set above.
    length = (reported >= 1 && reported <= kScratchRoom) ? reported : static_cast<uint32_t>(strnlen(work, kScratchRoom));
    // Untranslated text stays in the process's set.
    const plat::NlsInfo* output = session->Globals && session->Globals->export_converter
                                      ? session->Globals->export_converter
                                      : plat::NlsProcessInfo();
    // Cutting to 62 here leaves TrimEscapedText nothing to do, which matters because it drops
    // single bytes and could split a multibyte character.
    length = static_cast<uint32_t>(plat::WholeCharacterLength(output, std::string_view(work, length), kTitleMaxLength));
    work[length] = '\0';
  } else {
    EscapeTextForHTML(session, 0, raw, static_cast<uint16_t>(raw_length), work, kScratchTextSize, 1, 0, 1,
                      0, 0);
    length = static_cast<uint32_t>(strnlen(work, kScratchRoom));
  }
  length = TrimEscapedText(work, length);
  memset(field, 0, kTitleFieldSize);
  memcpy(field, work, length);
}
