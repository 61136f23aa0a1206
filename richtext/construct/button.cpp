// Buttons, action hotspots, popups and embedded elements: one hotspot
// element with its code, label, size, fonts and HTML attributes.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "richtext/construct/button_build.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/event_records.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace construct_detail {

// Writes one hotspot element to the context's writer as a run of records: an optional opening
// frame, the hotspot begin with its code, a label or button face, extras, and the end.
// CreateButton drives this, and a ButtonBuild carries the inputs and the framed state from step to
// step. The code is not copied, so the caller's bytes must outlive the build. A text length of 0
// means the label is measured up to its terminator; any other value is an upper bound.
ButtonBuild::ButtonBuild(rtaction_info* context, uint16_t hotspot_type, uint32_t run_flags, const char* text,
                         uint16_t text_length, const char* properties, std::string_view code_text)
    : c(context),
      session(context->session),
      writer(&context->writer),
      type(hotspot_type),
      flags(run_flags),
      label(text),
      label_length(text ? (text_length ? uint32_t(strnlen(text, text_length)) : uint32_t(std::strlen(text))) : 0),
      options(nullptr, properties),
      code(code_text.data() ? code_text.data() : ""),
      code_length(uint32_t(code_text.size())),
      html(properties && FindNoCase(properties, "HotspotHTML")),
      target(options.Has("Target=")),
      framed(false) {
  // Longer code is cut here without an error, and the later size check in Fits sees the cut
  // length.
  if (code_length > kReturnAreaSize) code_length = kReturnAreaSize;
}

// The code is a counted run of bytes that need not end in a zero, so the search for one stops at
// code_length.
uint32_t ButtonBuild::code_text_length() const { return uint32_t(strnlen(code, code_length)); }

}  // namespace construct_detail

namespace {

// Used as it stands for JavaScript buttons, and handed to LimitedInches for the others.
constexpr uint16_t kButtonWidth = 2880;
constexpr uint16_t kJavaScriptPartMaximum = 20000;

// CDBUTTON 0xFFAB: flags at 4, width at 6, height at 8, lines at 10, font
// at 12, the label from 16.
constexpr uint32_t kButtonWidthAt = 6;
// The label follows the fixed part without a terminator, so a 5-character label makes a 21-byte
// record.
constexpr uint32_t kButtonFixed = 16;
constexpr uint16_t kButtonWrap = 0x0002;
constexpr uint16_t kButtonFitFixed = 0x0200;
constexpr uint16_t kButtonFitMinimum = 0x0400;
constexpr uint16_t kButtonFitContent = 0x0800;
constexpr uint16_t kButtonModes = 0x0200 | 0x0400 | 0x0800 | 0x4000;

// These nine types are the ones that WriteHotspotPart and WriteEnd have cases for. A type added
// here needs a case in both, or its frame is opened and, without a target or HTML attributes, left
// open.
bool IsFramedType(uint16_t type) {
  switch (type) {
    case hotspot_begin::kPopup: case hotspot_begin::kActionHotspot:
    case hotspot_begin::kButton: case hotspot_begin::kSubform:
    case hotspot_begin::kNamedElement: case hotspot_begin::kPopupV5: case hotspot_begin::kFileUpload:
    case hotspot_begin::kLinkedElement: case hotspot_begin::kZoneControl:
      return true;
    default:
      return false;
  }
}

// "AddBorder=" Yes: a box; otherwise no border either.
uint32_t BorderFlags(ButtonBuild& b, uint32_t flags) {
  // kBox is set either way; only kNoBorder tells the two outcomes apart, and a Yes also clears one
  // the caller passed in.
  char scratch[16];
  if (GetOptionYesNo(b.options.text(), "AddBorder=", scratch, 0)) return (flags | hotspot_begin::kBox) & ~hotspot_begin::kNoBorder;
  return flags | hotspot_begin::kBox | hotspot_begin::kNoBorder;
}

// The defaults differ: a popup is signed unless "Sign=" holds something other than Yes, everything
// else only on an explicit Yes.
bool SignAsked(ButtonBuild& b) {
  const char* value = b.options.Value("Sign=");
  if (b.is_popup()) return !value || EqualsNoCase(value, "Yes");
  return EqualsNoCase(value, "Yes");
}

// The face font: the item's text font with "TextFont=" applied.
uint32_t FaceFont(ButtonBuild& b) {
  // Needs the item and its backend, which CreateButton has checked before any step runs.
  const uint32_t font_id = ReadDword(b.c->chunk->Item->Backend->TextTemplate + 4);
  const char* spec = b.options.Value("TextFont=");
  if (!spec) return font_id;
  // Cleared first so that no colour left pending by earlier work is there when this spec is
  // applied.
  b.session->Globals->pending_colour = 0;
  return FontIdWithSpec(b.c->chunk->Item, spec, font_id);
}

uint16_t ButtonModes(ButtonBuild& b) {
  uint16_t flags = 0;
  if (const char* wrap = b.options.Value("ButtonWrap="))
    if (!EqualsNoCase(wrap, "YES")) flags |= kButtonWrap;
  // Only the first three letters are compared, so "Min" and "Minimum" act alike. An unknown word
  // sets no fit bit.
  if (const char* fit = b.options.Value("ButtonFit=")) {
    if (StartsNoCase(fit, "Min")) flags |= kButtonFitMinimum;
    else if (StartsNoCase(fit, "Fit")) flags |= kButtonFitContent;
    else if (StartsNoCase(fit, "Fix")) flags |= kButtonFitFixed;
  }
  return flags;
}

uint16_t ButtonWidth(ButtonBuild& b) {
  // The choice rests on presence alone: when both keys are given, "ButtonWidth=" wins.
  const char* key = b.options.Has("ButtonWidth=") ? "ButtonWidth=" : "Width=";
  return LimitedInches(b.options, key, 0.25, 22.75, "TARNO: Minimum button width of 0.25 used.",
                       "TARNO: Maximum button width of 22.75 used.", kButtonWidth);
}

// With face_font_only the wrap, fit and width options are skipped, leaving flags 0 and width 2880;
// "TextFont=" still applies.
[[nodiscard]] plat::STATUS WriteButtonRecord(ButtonBuild& b, bool face_font_only) {
  RecordBuffer record(b.session, kSigButton, kButtonFixed + b.label_length);
  if (record.status()) return record.status();
  uint16_t flags = 0;
  uint16_t width = kButtonWidth;
  if (!face_font_only) {
    flags = uint16_t((flags & ~kButtonModes) | ButtonModes(b));
    width = ButtonWidth(b);
  }
  record.Word(kButtonFlags, flags);
  record.Word(kButtonWidthAt, width);
  record.Dword(kButtonFont, FaceFont(b));
  record.Bytes(kButtonFixed, b.label, b.label_length);
  return record.Write(b.writer);
}

[[nodiscard]] plat::STATUS WriteLabelRun(ButtonBuild& b) {
  uint8_t header[8];
  TextTemplateFont(b.c, true, header);
  return WriteTextRun(b.c, b.label, b.label_length, header);
}

// "AddBorder=" counts only for action hotspots and buttons; other types carrying code are marked
// as having no border. Those other types also get no label or face here, just the begin record.
[[nodiscard]] plat::STATUS WriteCodeHotspot(ButtonBuild& b) {
  const bool bordered = b.type == hotspot_begin::kActionHotspot || b.type == hotspot_begin::kButton;
  const uint32_t flags = bordered ? BorderFlags(b, b.flags) : b.flags | hotspot_begin::kNoBorder;
  const uint16_t signature = b.type == hotspot_begin::kButton ? kSigHotspotBegin : kSigHotspotBeginV4;
  const HotspotBegin begin{signature, b.type, flags, b.code, b.code_length, b.code_length, 0, SignAsked(b)};
  if (plat::STATUS status = WriteHotspotBegin(b.session, begin, b.writer)) return status;
  if (b.type == hotspot_begin::kActionHotspot) return WriteLabelRun(b);
  if (b.type == hotspot_begin::kButton) return WriteButtonRecord(b, false);
  return 0;
}

// The hotspot begin carries no code; the script follows in an event record of its own.
// WriteHotspotPart calls this only for action hotspots and buttons, so whatever is not the former
// gets a button face.
[[nodiscard]] plat::STATUS WriteJavaScriptHotspot(ButtonBuild& b) {
  const HotspotBegin begin{kSigHotspotBeginV4, b.type, b.flags | hotspot_begin::kBox | hotspot_begin::kNoBorder,
                           nullptr, 0, 0, 0, false};
  if (plat::STATUS status = WriteHotspotBegin(b.session, begin, b.writer)) return status;
  ScriptEvent event{kSigScriptEvent, kSigBlobPart, 1, b.code, b.code_length, b.code_length, kJavaScriptPartMaximum};
  if (plat::STATUS status = WriteScriptEvent(b.session, event, b.writer)) return status;
  // The same code is written a second time under the common signatures, in addition to the first
  // event, not in its place.
  if (EqualsNoCase(b.options.Value("CommonJavaScript="), "Yes")) {
    event.event_signature = kSigCommonEvent;
    event.part_signature = kSigCommonBlobPart;
    if (plat::STATUS status = WriteScriptEvent(b.session, event, b.writer)) return status;
  }
  if (b.type == hotspot_begin::kActionHotspot) return WriteLabelRun(b);
  return WriteButtonRecord(b, true);
}

// Only popups with fixed text follow "AddBorder=", and only formula popups can be signed.
[[nodiscard]] plat::STATUS WritePopupHotspot(ButtonBuild& b) {
  const bool formula = (b.flags & hotspot_begin::kFormula) != 0;
  const uint32_t flags = formula ? b.flags | hotspot_begin::kBox | hotspot_begin::kNoBorder : BorderFlags(b, b.flags);
  const HotspotBegin begin{kSigHotspotBegin, b.type, flags, b.code, b.code_length, b.code_length, 0,
                           formula && SignAsked(b)};
  if (plat::STATUS status = WriteHotspotBegin(b.session, begin, b.writer)) return status;
  // A computed text gets an empty run where the label would be, even if a label was passed.
  if (formula && (b.flags & hotspot_begin::kComputedText)) {
    uint8_t header[8];
    TextTemplateFont(b.c, true, header);
    return WriteTextRun(b.c, "", 0, header);
  }
  // A fixed popup without a label ends after its begin record; a formula popup still writes its
  // empty label run.
  if (!formula && b.label_length == 0) return 0;
  return WriteLabelRun(b);
}

// Named elements and subforms store their name with one more byte counted for the terminator:
// "Main" gives lengths 4 and 5. The other types store no data.
[[nodiscard]] plat::STATUS WriteElementHotspot(ButtonBuild& b) {
  const bool named = b.type == hotspot_begin::kNamedElement || b.type == hotspot_begin::kSubform;
  const uint32_t text = named ? b.code_text_length() : 0;
  const HotspotBegin begin{kSigHotspotBeginV4, b.type, b.flags | hotspot_begin::kNoBorder, b.code, text,
                           named ? text + 1 : 0, 0, false};
  return WriteHotspotBegin(b.session, begin, b.writer);
}

// The hotspot begin and what follows it, by the kind of code.
[[nodiscard]] plat::STATUS WriteHotspotPart(ButtonBuild& b) {
  // Formula or script code takes precedence over JavaScript when both flags are set. An action
  // hotspot or button with none of the three flags writes nothing in this step, though its frame
  // and end are still written.
  const bool code = (b.flags & (hotspot_begin::kFormula | hotspot_begin::kScript)) != 0;
  switch (b.type) {
    case hotspot_begin::kActionHotspot: case hotspot_begin::kButton:
      if (code) return WriteCodeHotspot(b);
      if (b.flags & hotspot_begin::kJavaScript) return WriteJavaScriptHotspot(b);
      return 0;
    case hotspot_begin::kSubform: case hotspot_begin::kNamedElement:
    case hotspot_begin::kFileUpload: case hotspot_begin::kLinkedElement:
      return code ? WriteCodeHotspot(b) : WriteElementHotspot(b);
    case hotspot_begin::kPopup: case hotspot_begin::kPopupV5:
      return WritePopupHotspot(b);
    case hotspot_begin::kZoneControl:
      return WriteElementHotspot(b);
    default:
      return 0;
  }
}

[[nodiscard]] plat::STATUS WriteHtmlAttributes(ButtonBuild& b) {
  if (!b.html) return 0;
  return WriteHtmlAttributeRecord(b.session, kSigHtmlAttributes, "Hotspot", b.options.text(), b.writer);
}

[[nodiscard]] plat::STATUS WriteEnd(ButtonBuild& b) {
  switch (b.type) {
    case hotspot_begin::kActionHotspot: case hotspot_begin::kSubform:
    case hotspot_begin::kNamedElement: case hotspot_begin::kFileUpload:
    case hotspot_begin::kLinkedElement: case hotspot_begin::kZoneControl:
      return WriteHotspotClose(kSigHotspotEndV4, b.writer);
    case hotspot_begin::kButton:
      return WriteHotspotClose(kSigHotspotEnd, b.writer);
    case hotspot_begin::kPopup: case hotspot_begin::kPopupV5: {
      // Any value but "No" leaves the popup's hotspot without its end record, and control goes on
      // to the frame check below.
      const char* unfinished = b.options.Value("LeaveHotspotUnfinished=");
      if (!unfinished || EqualsNoCase(unfinished, "No")) return WriteHotspotClose(kSigHotspotEnd, b.writer);
      break;
    }
    default:
      break;
  }
  // A frame opened for a target or HTML attributes is closed.
  return b.framed && (b.target || b.html) ? AppendCDEnd(kSigHotspotEndV4, 0, b.writer) : 0;
}

// Codes and labels that could not fit their records are refused before
// anything is written.
bool Fits(const ButtonBuild& b) {
  // The 64 leaves room for the fixed part of the label's record. With a limit of 1000, a label of
  // 936 bytes passes and one of 937 is refused.
  const uint32_t limit = RecordLengthLimit();
  return b.code_length + kHotspotData + kSignatureRoom <= limit && b.label_length + 64 <= limit;
}

}  // namespace

// The order of the steps is the order of the records. The first failure returns at once without
// closing anything, so records already appended stay in the writer and the caller must treat its
// output as incomplete.
[[nodiscard]] plat::STATUS CreateButton(uint16_t kind, uint32_t style, const char* text, uint16_t text_length,
                          const char* options, uint16_t, std::string_view code, rtaction_info* c) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  ButtonBuild b(c, kind, style, text, text_length, options, code);
  if (!Fits(b)) return kStatusBadInput;
  // Types outside the framed set still need a frame when a target or HTML attributes are to be
  // attached.
  if (IsFramedType(kind) || b.target || b.html) {
    if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, b.writer)) return status;
    // Set only once the begin has been written; WriteEnd relies on it to decide whether there is a
    // frame to close.
    b.framed = true;
  }
  if (plat::STATUS status = WriteEmbeddedView(b)) return status;
  if (plat::STATUS status = WriteHotspotPart(b)) return status;
  if (plat::STATUS status = WriteElementTarget(b)) return status;
  if (plat::STATUS status = WriteZoneText(b)) return status;
  if (plat::STATUS status = WriteControl(b)) return status;
  if (plat::STATUS status = WriteTypeRecord(b)) return status;
  if (plat::STATUS status = WriteHtmlAttributes(b)) return status;
  return WriteEnd(b);
}
