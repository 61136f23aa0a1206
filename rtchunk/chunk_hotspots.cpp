// Hotspots, buttons and layers appended at a chunk: their kinds and code are
// prepared here and lent to the builders through the session.
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_script.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Kinds of the code a hotspot runs.
enum : uint32_t {
  kCodeText = 0,
  // Both formula kinds carry this bit, kCodeFormula as the bit itself and kCodeComputedText beside
  // its own, so the one test in PrepareCode sends either of them to the compiler.
  kCodeFormulaBit = hotspot_begin::kFormula,
  kCodeFormula = hotspot_begin::kFormula,
  kCodeScript = hotspot_begin::kScript,
  kCodeComputedText = hotspot_begin::kComputedText | hotspot_begin::kFormula,
  kCodeJavaScript = hotspot_begin::kJavaScript,
};

// A row of the two tables below. The rows are tried from the top, so their order is part of the
// rule.
struct KindWord {
  const char* word;
  uint32_t kind;
};

// The kind of the first word the text holds anywhere (without case), in
// table order; `fallback` when none.
template <size_t N>
uint32_t FirstKindNamed(const char* text, const KindWord (&words)[N], uint32_t fallback) {
  // The table's order decides, not the place of the word in the text: "Popup Button" gives
  // kButton, because BUTTON stands before POPUP in kHotspotKinds.
  for (const KindWord& w : words)
    if (text && FindNoCase(text, w.word)) return w.kind;
  return fallback;
}

// The same text is also looked up in kCodeKinds, so one argument names both things: "Button
// LotusScript" gives kButton here and kCodeScript there.
constexpr KindWord kHotspotKinds[] = {
    {"ACTION", hotspot_begin::kActionHotspot},     {"BUTTON", hotspot_begin::kButton},         {"POPUP", hotspot_begin::kPopup},
    {"MOUSEOVER", hotspot_begin::kPopupV5}, {"COMPUTEDTEXT", hotspot_begin::kPopup},  {"SUBFORM", hotspot_begin::kSubform},
    {"FILEUPLOAD", hotspot_begin::kFileUpload}, {"FILE UPLOAD", hotspot_begin::kFileUpload},
};

// TEXT has to stay below COMPUTEDTEXT, which contains it. With TEXT first, "ComputedText" would
// match as kCodeText and its formula would be stored as plain text instead of being compiled.
constexpr KindWord kCodeKinds[] = {
    {"COMPUTEDTEXT", kCodeComputedText}, {"FORMULA", kCodeFormula},    {"LOTUSSCRIPT", kCodeScript},
    {"LOTUSCRIPT", kCodeScript},         {"JAVASCRIPT", kCodeJavaScript}, {"FILEUPLOAD", kCodeText},
    {"FILE UPLOAD", kCodeText},          {"SUBFORM", kCodeText},       {"TEXT", kCodeText},
};

// Compared while the kind still has 32 bits; narrowed to the session's 16-bit HotspotKind it would
// be 0xFFFF and no longer match.
constexpr uint32_t kNoKind = 0xFFFFFFFF;

bool IsScript(uint32_t code_kind) { return code_kind == kCodeScript || code_kind == kCodeJavaScript; }

// A refused argument: Error 20017, the message, 1028.
[[nodiscard]] uint16_t Refuse(KavelRTChunk* chunk, const char* message) {
  chunk->Error = kStatusMissingArgument;
  // Null shows nothing here: PrepareCode passes it after ShowFormulaError has spoken, and for code
  // that is too long.
  if (message) ShowStatusMessage(message);
  return kStatusBadArgument;
}

// The message of a hotspot that its kind and code kind rule out, or null.
const char* RefusedCombination(const KavelRTChunk* chunk, uint16_t kind, uint32_t code_kind) {
  const rtbackend_info* backend = chunk->Item ? chunk->Item->Backend : nullptr;
  // A chunk without an item or a backend counts as one in a data document, so subforms and file
  // uploads are refused there too.
  const bool design = backend && backend->DesignNote;
  // The first rule that applies gives the message: a subform with script code in a data document
  // is told about the document, not about the script.
  if ((kind == hotspot_begin::kPopup || kind == hotspot_begin::kPopupV5) && IsScript(code_kind))
    return "Tarno: Error in argument #1";
  if (kind == hotspot_begin::kSubform && !design) return "Tarno: Attempt to add subform to data document failed";
  if (kind == hotspot_begin::kFileUpload && !design) return "Tarno: Attempt to add file upload to data document failed";
  if (kind == hotspot_begin::kSubform && IsScript(code_kind))
    return "Tarno: Subform specified by other than simple name or formula";
  return nullptr;
}

// Plain code followed by two zero bytes; its length counts one of them.
bool PutPlainCode(RAZAviZiredod* session, const char* code, uint16_t length) {
  // Both zero bytes must fit as well. The sum is made in 32 bits, so a length of 65535 gives 65537
  // and does not wrap to 1.
  if (uint32_t(length) + 2 > kReturnAreaSize) return false;
  std::memcpy(session->ReturnArea, code, length);
  session->ReturnArea[length] = '\0';
  session->ReturnArea[length + 1] = '\0';
  // Five bytes of code give a ReturnLength of 6.
  session->ReturnLength = uint16_t(length + 1);
  return true;
}

// Puts the hotspot's code where the builder takes it: 0 or 1028.
[[nodiscard]] uint16_t PrepareCode(KavelRTChunk* chunk, uint32_t code_kind, const char* code, uint16_t length) {
  RAZAviZiredod* session = chunk->Session;
  // Cleared first, so a hotspot without code is sent with length 0 and not with the length an
  // earlier call left.
  session->ReturnLength = 0;
  if (!code) return 0;
  if (code_kind & kCodeFormulaBit) {
    const uint16_t status = CompileFormulaToReturnArea(session, code, length);
    // This case returns 1028 without setting the chunk's Error or showing a message here; the
    // other compile failures below do both.
    if (status == kStatusBadInput && session->ReturnLength == 0) return kStatusBadArgument;
    if (status) {
      ShowFormulaError(session, status);
      return Refuse(chunk, nullptr);
    }
    return 0;
  }
  // Code that would not fit the return area is refused, never cut.
  const bool fits = code_kind == kCodeScript ? PutButtonScript(session, code, length) : PutPlainCode(session, code, length);
  return fits ? 0 : Refuse(chunk, nullptr);
}

// A position value: the default when missing or empty; null when it holds a
// blank or a semicolon.
const char* PositionValue(const char* value, const char* fallback) {
  if (!value || !*value) return fallback;
  // AppendLayer joins the values with semicolons, so one inside a value would shift the fields
  // after it.
  return std::strpbrk(value, " ;") ? nullptr : value;
}

// Shared by AppendHotspot (append 1) and InsertHotspot (append 0). The type text gives the kind
// and the code kind, the code goes into the session's return area, and the request carries only
// its length, the label and the properties.
[[nodiscard]] uint16_t SendHotspot(KavelRTChunk* chunk, int append, const char* hotspot_type, const char* value,
                     uint16_t value_length, const char* properties, const char* label, uint16_t label_length) {
  RAZAviZiredod* session = chunk->Session;
  SessionGlobals* g = session->Globals;
  chunk->LinkKind = 0;
  g->HotspotCodeKind = kCodeFormula;
  const uint32_t kind = FirstKindNamed(hotspot_type, kHotspotKinds, kNoKind);
  if (kind == kNoKind) return kStatusBadArgument;
  g->HotspotKind = uint16_t(kind);
  const uint32_t code_kind = FirstKindNamed(hotspot_type, kCodeKinds, kCodeFormula);
  g->HotspotCodeKind = code_kind;
  // Checked before PrepareCode, so a refused combination never compiles its value or overwrites
  // the return area.
  if (const char* message = RefusedCombination(chunk, uint16_t(kind), code_kind)) return Refuse(chunk, message);
  if (const uint16_t status = PrepareCode(chunk, code_kind, value, GivenTextLength(value, value_length))) return status;
  static constexpr char kDefaultLabel[] = "Action Hotspot";
  label_length = GivenTextLength(label, label_length);
  // A missing or empty label becomes the default, whose length is 14: sizeof counts 15 with the
  // terminator.
  if (!label_length) {
    label = kDefaultLabel;
    label_length = sizeof kDefaultLabel - 1;
  }
  const uint16_t status = SendAppendRequest(chunk, append, kActionAppendHotspot, 0, 0, session->ReturnLength,
                                            label_length, properties, label);
  // The code was lent for this one request. A length left standing would make a later reader of
  // the return area take the code for its answer.
  session->ReturnLength = 0;
  return status;
}

}  // namespace

uint16_t KavelRTChunk::AppendHotspot(const char* HotspotType, const char* Value, uint16_t value_length,
                                     const char* properties, const char* label, uint16_t label_length) {
  return Guarded(this, [&]() -> uint16_t {
    return SendHotspot(this, 1, HotspotType, Value, value_length, properties, label, label_length);
  });
}

uint16_t KavelRTChunk::InsertHotspot(const char* HotspotType, const char* Value, uint16_t value_length,
                                     const char* properties, const char* label, uint16_t label_length) {
  return Guarded(this, [&]() -> uint16_t {
    return SendHotspot(this, 0, HotspotType, Value, value_length, properties, label, label_length);
  });
}

// Joins the checked position values into one text for the request and compiles the optional
// formula into the return area beforehand.
uint16_t KavelRTChunk::AppendLayer(const char* Top, const char* Left, const char* Height, const char* Width,
                                   uint16_t ZIndex, const char* properties, const char* position,
                                   const char* formula, uint16_t formula_length) {
  return Guarded(this, [&]() -> uint16_t {
    struct Named {
      const char* name;
      const char* value;
    } values[] = {{"top", PositionValue(Top, "auto")},
                  {"left", PositionValue(Left, "auto")},
                  {"height", PositionValue(Height, "150px")},
                  {"width", PositionValue(Width, "250px")}};
    // The first bad value in the order top, left, height, width is the one named, and the method
    // returns before it compiles or allocates anything.
    for (const Named& v : values) {
      if (v.value) continue;
      Error = kStatusMissingArgument;
      std::snprintf(Session->MessageText, kMessageTextSize,
                    "TARNO: Invalid '%s' for AppendLayer. No spaces or semicolons!", v.name);
      ShowStatusMessage(Session->MessageText);
      return kStatusMissingArgument;
    }
    Session->ReturnLength = 0;
    Status = 0;
    uint16_t compile_status = 0;
    if (const uint16_t length = GivenTextLength(formula, formula_length)) {
      compile_status = CompileFormulaToReturnArea(Session, formula, length);
      // A formula that fails does not stop the layer: ReturnLength goes back to 0, the request is
      // still sent, and the compile status is returned at the end.
      if (compile_status) {
        Error = kStatusMissingArgument;
        Session->ReturnLength = 0;
      }
    }
    const char* fifth = position ? position : "";
    // The 5 covers four semicolons and the terminator. With all defaults and no position that is 4
    // + 4 + 5 + 5 + 0 + 5 = 23 bytes.
    const size_t size = std::strlen(values[0].value) + std::strlen(values[1].value) + std::strlen(values[2].value) +
                        std::strlen(values[3].value) + std::strlen(fifth) + 5;
    auto* text = static_cast<char*>(TARNO_ALLOC(Session, uint32_t(size), 0));
    if (!text) return kStatusOutOfMemory;
    // Width goes before height here, the reverse of the parameters and of the array: the defaults
    // print as "auto;auto;250px;150px;".
    std::snprintf(text, size, "%s;%s;%s;%s;%s", values[0].value, values[1].value, values[3].value, values[2].value,
                  fifth);
    const uint16_t status =
        SendAppendRequest(this, AppendFlag, kActionAppendLayer, ZIndex, 0, 0, 0, properties, text);
    TARNO_FREE(Session, text);
    Session->ReturnLength = 0;
    // The request clears Error; a formula that did not compile stays told.
    if (compile_status) Error = kStatusMissingArgument;
    // The compile status wins over the request's own, so a caller can get a failure although the
    // layer was requested.
    return compile_status ? compile_status : status;
  });
}
