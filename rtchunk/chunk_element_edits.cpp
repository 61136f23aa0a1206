// Element edits of a chunk: a section around it, a link made of it, and a
// hotspot area on its image. Each lends what the gateway's arguments do not
// carry through the session or the chunk, sends its request and takes the
// loan back.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_script.h"
#include "rtchunk/rtchunk.h"
#include "session/session.h"

namespace {

constexpr const char* kUntitledSection = "Untitled section";
constexpr const char* kSectionTitleFont = "Black Plain 10pt Default Sans Serif";
constexpr uint16_t kLinkWithText = 3;
constexpr uint16_t kUrlLink = 4;
constexpr int kLinkSlots = 6;
constexpr uint32_t kCodeFormula = 1;
constexpr uint32_t kCodeScript = 3;
constexpr uint32_t kCodeJavaScript = 4;

const char* OrDefault(const char* text, const char* fallback) { return text && *text ? text : fallback; }

char* CopyText(RAZAviZiredod* session, const char* text) {
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(TARNO_ALLOC(session, length + 1, 0));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// A colour text read into a colour of the session, upper-cased first;
// black when there is none.
void ReadColourInto(const char* text, uint32_t client_preference, uint16_t* index, uint32_t* rgb) {
  char upper[kOptionValueMax + 1] = "BLACK";
  if (text && *text) {
    size_t i = 0;
    for (; text[i] && i < kOptionValueMax; ++i) upper[i] = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 32) : text[i];
    upper[i] = 0;
  }
  *index = 0;
  *rgb = 0;
  ParseColor(upper, client_preference, index, rgb, nullptr);
}

void ReadBorderColours(RAZAviZiredod* session, const char* options) {
  SessionGlobals* g = session->Globals;
  const uint32_t preference = ClientPreference(session);
  char value[kOptionValueMax + 1];
  ReadColourInto(GetOptionValue(options, "BorderColor=", value) > 0 ? value : nullptr, preference, &g->ColorIndex,
                 &g->ColorRGB);
  ReadColourInto(GetOptionValue(options, "BorderColor2=", value) > 0 ? value : nullptr, preference,
                 &g->ColorIndex2, &g->ColorRGB2);
}

// The code kind of a hotspot's code type; 0 for a type that is refused.
uint32_t CodeKindOf(const char* type) {
  if (!type) return 0;
  if (CompareAsciiNoCase(type, "FORMULA") == 0) return kCodeFormula;
  if (CompareAsciiNoCase(type, "LOTUSSCRIPT") == 0 || CompareAsciiNoCase(type, "LOTUSCRIPT") == 0) return kCodeScript;
  if (CompareAsciiNoCase(type, "JAVASCRIPT") == 0) return kCodeJavaScript;
  return 0;
}

// The code in the session's return area with its length: 0, or the
// method's answer when the code cannot go there.
[[nodiscard]] uint16_t PutCode(RAZAviZiredod* session, const void* code, uint32_t length, uint32_t zeros) {
  if (uint64_t(length) + zeros > kReturnAreaSize || length > 0xFFFF) return kStatusBadArgument;
  if (length) std::memcpy(session->ReturnArea, code, length);
  std::memset(session->ReturnArea + length, 0, zeros);
  session->ReturnLength = uint16_t(length);
  return 0;
}

// A formula compiled into the return area; 20017 after the message when it
// does not compile, 546 for a formula compiled to nothing.
[[nodiscard]] uint16_t CompileCode(RAZAviZiredod* session, const char* code, uint16_t length) {
  const uint32_t text_length = uint32_t(length ? strnlen(code, length) : std::strlen(code));
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  if (plat::STATUS status = plat::FormulaCompile(code, text_length, &compiled, &compiled_length)) {
    char message[300] = "Tarno: ";
    plat::StatusText(status, message + 7, sizeof message - 7);
    ShowStatusMessage(message);
    return kStatusMissingArgument;
  }
  uint16_t status = kStatusNotFound;
  if (compiled_length) status = PutCode(session, plat::MemLock(compiled), compiled_length, 0);
  if (compiled_length) plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  return status;
}

[[nodiscard]] uint16_t PrepareCode(RAZAviZiredod* session, uint32_t kind, const char* code, uint16_t length) {
  if (kind == kCodeFormula) return CompileCode(session, code, length);
  if (kind == kCodeScript)
    return PutButtonScript(session, code, uint16_t(strnlen(code, length))) ? 0 : kStatusBadArgument;
  const size_t code_length = strnlen(code, length);
  const uint16_t status = PutCode(session, code, uint32_t(code_length), 2);
  if (!status) session->ReturnLength = uint16_t(code_length + 1);
  return status;
}

}  // namespace

uint16_t KavelRTChunk::MakeSection(const char* Title, const char* title_font, const char* options_or_colour) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals) return kStatusBadArgument;
    SessionGlobals* g = Session->Globals;
    g->GlobalProperties = nullptr;
    Title = OrDefault(Title, kUntitledSection);
    title_font = OrDefault(title_font, kSectionTitleFont);
    g->ColorIndex = 0;
    char* options = nullptr;
    if (options_or_colour && *options_or_colour) {
      if (std::strchr(options_or_colour, '=')) {
        ReadBorderColours(Session, options_or_colour);
        options = CopyText(Session, options_or_colour);
        if (!options) return Status = kStatusOutOfMemory;
        g->GlobalProperties = options;
      } else {
        ParseColor(options_or_colour, ClientPreference(Session), &g->ColorIndex, &g->ColorRGB, nullptr);
      }
    }
    Status = 0;
    AlterRichText(kActionMakeSection, 0, 0, 0, 0, const_cast<char*>(Title), const_cast<char*>(title_font), nullptr,
                  nullptr);
    if (options) TARNO_FREE(Session, options);
    g->GlobalProperties = nullptr;
    return Status;
  });
}

uint16_t KavelRTChunk::MakeLink(const char* target, const char* view_unid, const char* note_unid,
                                const char* popup_text, uint16_t, const char* server_hint, uint16_t,
                                const char* anchor_text, uint16_t) {
  return Guarded(this, [&]() -> uint16_t {
    for (uint16_t slot = 1; slot <= kLinkSlots; ++slot) CleanupEventRetString(slot);
    LinkKind = kLinkWithText;
    if (!target || !*target) return kStatusBadArgument;
    const char* lent[kLinkSlots] = {target, view_unid, note_unid, popup_text, server_hint, anchor_text};
    for (int i = 0; i < kLinkSlots; ++i) EventRetString[i] = const_cast<char*>(lent[i]);
    if (std::strchr(target, ':')) LinkKind = kUrlLink;
    Status = 0;
    AlterRichText(kActionMakeLink, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // The texts stay the caller's.
    for (char*& slot : EventRetString) slot = nullptr;
    return Status;
  });
}

uint16_t KavelRTChunk::SetImageHotspot(const char* HotspotType, const char* Value, uint16_t value_length,
                                       const char* area_options, const char* shape, uint16_t options_length) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Session || !Session->Globals) return kStatusBadArgument;
    SessionGlobals* g = Session->Globals;
    g->HotspotKind = 0;
    g->HotspotCodeKind = 0;
    // A missing type is refused as any other unknown one.
    const uint32_t kind = CodeKindOf(HotspotType);
    if (!kind) return kStatusBadInput;
    char* type = CopyText(Session, HotspotType);
    if (!type) return kStatusOutOfMemory;
    g->GlobalProperties = type;
    g->HotspotCodeKind = kind;
    uint16_t status = 0;
    if (Value) {
      status = PrepareCode(Session, kind, Value, value_length);
    } else {
      // No code: the area gets no action, and an answer an earlier call left
      // in the return area is not handed on as one.
      Session->ReturnArea[0] = '\0';
      Session->ReturnLength = 0;
      g->HotspotCodeKind = 0;
    }
    if (status == kStatusNotFound) {
      g->HotspotCodeKind = 0;  // a formula compiled to nothing: no hotspot
      status = 0;
    } else if (!status) {
      Status = 0;
      AlterRichText(kActionSetImageHotspot, 0, 0, value_length, options_length, const_cast<char*>(area_options),
                    const_cast<char*>(OrDefault(shape, "Default")), nullptr, nullptr);
      status = Status;
    }
    TARNO_FREE(Session, type);
    g->GlobalProperties = nullptr;
    return status;
  });
}
