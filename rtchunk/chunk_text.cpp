// Text edits of a chunk: text runs, pass-through HTML, paragraphs, new lines,
// tabs, page breaks and anchors. Every Append form adds after the chunk's
// target and its Insert twin before it; AppendFlag is 1 again whenever a
// method returns.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_requests.h"
#include "session/session.h"

namespace {

// AlterRichText takes writable text pointers, so const text needs this cast. A null pointer stays
// null and goes on as no text.
char* Text(const char* text) { return const_cast<char*>(text); }

// Compiles the hide-when formula into the session's return area: 0, or 257
// when it does not compile or does not fit.
[[nodiscard]] uint16_t CompileHideFormula(RAZAviZiredod* session, const char* formula, uint16_t length) {
  // Whatever nonzero result the compiler gives is folded into the one status that callers store in
  // Status.
  return CompileFormulaToReturnArea(session, formula, length) ? uint16_t(kStatusBadInput) : 0;
}

}  // namespace

// Common path of the four public text methods: append picks the side of the target, passthru tells
// HTML from plain text. The length goes to the engine just as the caller gave it, and is not
// measured against the text here.
uint16_t KavelRTChunk::AppendTextInternal(const char* text, uint16_t length, const char* font_spec, int append,
                                          int passthru) {
  return Guarded(this, [&]() -> uint16_t {
    // The placement must outlive both requests below, so that the follow-up request works on the
    // same side of the target as the text itself.
    const ChunkPlacement placement(this, append);
    Status = 0;
    AlterRichText(kActionAppendText, 0, length, passthru ? 1 : 0, 0, Text(text), Text(font_spec), nullptr, nullptr);
    rtbackend_info* backend = Item ? Item->Backend : nullptr;
    // The mark is tested after the text request, so one which that request set counts as well as
    // an older one. Only plain text of nonzero length gets the extra request, and that request
    // carries neither text nor length. A chunk without an item has no backend and skips this.
    if (!passthru && length && backend && backend->ParagraphFixup)
      AlterRichText(kActionPassthruHTML, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Cleared even when no extra request was sent. Otherwise a mark seen during pass-through HTML
    // or an empty text would act on the next plain text.
    if (backend) backend->ParagraphFixup = 0;
    // Status was cleared once, before the first request, so this is what it holds after the last
    // request sent.
    return Status;
  });
}

uint16_t KavelRTChunk::AppendText(const char* text, uint16_t length, const char* font_spec) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendTextInternal(text, length, font_spec, 1, 0);
  });
}

uint16_t KavelRTChunk::InsertText(const char* text, uint16_t length, const char* font_spec) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendTextInternal(text, length, font_spec, 0, 0);
  });
}

uint16_t KavelRTChunk::AppendPassthruHTML(const char* html, uint16_t length, const char* font_spec) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendTextInternal(html, length, font_spec, 1, 1);
  });
}

uint16_t KavelRTChunk::InsertPassthruHTML(const char* html, uint16_t length, const char* font_spec) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendTextInternal(html, length, font_spec, 0, 1);
  });
}

// Answers 1 for success and 0 for failure, not a status; the status itself stays in the chunk. The
// hide-when formula is not an argument of the paragraph request: its compiled form waits in the
// session's return area while the request runs.
int KavelRTChunk::AppendParagraphInternal(const char* paragraph_style, const char* font_spec,
                                          const char* hide_formula, uint16_t formula_length, int append) {
  return Guarded(this, [&]() -> int {
    // Without a formula nothing else resets this length, and one left by an earlier answer could
    // pass for a compiled formula.
    Session->ReturnLength = 0;
    Status = 0;
    const ChunkPlacement placement(this, append);
    // Both the pointer and a nonzero length are needed. A formula given with length 0 is ignored,
    // and the paragraph is added without one.
    if (hide_formula && formula_length) Status = CompileHideFormula(Session, hide_formula, formula_length);
    // A formula that fails to compile stops here: no paragraph is added, and the method answers 0.
    if (!Status)
      AlterRichText(kActionAppendParagraph, 0, 0, 0, 0, Text(paragraph_style), Text(font_spec), nullptr, nullptr);
    // The compiled formula has served its purpose, so its length is dropped before later code can
    // take it for an answer.
    Session->ReturnLength = 0;
    return Status == 0 ? 1 : 0;
  }, 0);
}

int KavelRTChunk::AppendParagraph(const char* paragraph_style, const char* font_spec, const char* hide_formula,
                                  uint16_t formula_length) {
  return Guarded(this, [&]() -> int {
    return AppendParagraphInternal(paragraph_style, font_spec, hide_formula, formula_length, 1);
  }, 0);
}

int KavelRTChunk::InsertParagraph(const char* paragraph_style, const char* font_spec, const char* hide_formula,
                                  uint16_t formula_length) {
  return Guarded(this, [&]() -> int {
    return AppendParagraphInternal(paragraph_style, font_spec, hide_formula, formula_length, 0);
  }, 0);
}

// Any nonzero new_paragraph is sent as 1, so callers may pass any true value.
uint16_t KavelRTChunk::AppendNewLinesInternal(uint16_t count, int new_paragraph, int append) {
  return Guarded(this, [&]() -> uint16_t {
    return SendAppendRequest(this, append, kActionAppendNewLines, count, new_paragraph ? 1 : 0, 0, 0, nullptr,
                             nullptr);
  });
}

uint16_t KavelRTChunk::AppendNewLines(uint16_t count, int new_paragraph) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendNewLinesInternal(count, new_paragraph, 1);
  });
}

uint16_t KavelRTChunk::InsertNewLines(uint16_t count, int new_paragraph) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendNewLinesInternal(count, new_paragraph, 0);
  });
}

// This overload takes the side, 1 for after and 0 for before, and serves both public tab methods.
// A call with one argument reaches the overload below, which always appends.
uint16_t KavelRTChunk::AppendTabs(uint16_t count, int append) {
  return Guarded(this, [&]() -> uint16_t {
    return SendAppendRequest(this, append, kActionAppendTabs, count, 0, 0, 0, nullptr, nullptr);
  });
}

uint16_t KavelRTChunk::AppendTabs(uint16_t count) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendTabs(count, 1);
  });
}
uint16_t KavelRTChunk::InsertTabs(uint16_t count) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendTabs(count, 0);
  });
}

uint16_t KavelRTChunk::AppendPageBreakInternal(int append) {
  return Guarded(this, [&]() -> uint16_t {
    return SendAppendRequest(this, append, kActionAppendPageBreak, 0, 0, 0, 0, nullptr, nullptr);
  });
}

uint16_t KavelRTChunk::AppendPageBreak() {
  return Guarded(this, [&]() -> uint16_t {
    return AppendPageBreakInternal(1);
  });
}
uint16_t KavelRTChunk::InsertPageBreak() {
  return Guarded(this, [&]() -> uint16_t {
    return AppendPageBreakInternal(0);
  });
}

uint16_t KavelRTChunk::AppendAnchor(const char* name, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    // The name's length goes through GivenTextLength and is sent as the second number, while the
    // first stays 0.
    return SendAppendRequest(this, 1, kActionAppendAnchor, 0, GivenTextLength(name, length), 0, 0, name, nullptr);
  });
}

uint16_t KavelRTChunk::InsertAnchor(const char* name, uint16_t length) {
  return Guarded(this, [&]() -> uint16_t {
    return SendAppendRequest(this, 0, kActionAppendAnchor, 0, GivenTextLength(name, length), 0, 0, name, nullptr);
  });
}
