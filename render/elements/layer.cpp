// Layers: a positioned block of rich text as one div whose style holds the
// layer's position scheme, offsets, stacking order, size and background,
// with the layer's content rendered inside it by the record loop.
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/element_output.h"
#include "render/elements/elements.h"
#include "render/render_parts.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLengthText = 512;
constexpr uint16_t kLayerBackgroundGroup = 99;  // the BEGIN and END around a layer's background

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

uint16_t Wrapped(const cdrecord_info* r) {
  return r && r->record_length >= kGroupSignature + 2 ? ReadWord(r->data + kGroupSignature) : 0;
}

bool IsLayerStart(const cdrecord_info* r) {
  return r && (r->record_type == kSigLayer || (r->record_type == kSigBegin && Wrapped(r) == kSigLayer));
}

// The records of the layer's head, which the passes read: the layer, its
// attributes, position and size, and the background group. The first record
// of any other kind begins the content (a paragraph record, as the
// construction writes it, or text, a reference...), and the layer's own end
// ends an empty one.
bool InLayerHead(const cdrecord_info* r) {
  switch (r->record_type) {
    case kSigLayer:
    case kSigHtmlAttributes:
    case kSigPosition:
    case kSigBoxSize:
    case kSigLayer114:
      return true;
    case kSigBegin:
    case kSigEnd:
      return Wrapped(r) == kLayerBackgroundGroup;
    default:
      return false;
  }
}
bool EndsPasses(const cdrecord_info* r) { return !InLayerHead(r); }

// The CSS text of the 12-byte length at `at`; empty when the record is too
// short for it or the length formats to nothing.
std::string Length(const cdrecord_info* r, uint32_t at) {
  if (r->record_length < at + layer_position::kLengthSize) return {};
  CSSLength value{};
  std::memcpy(&value, r->data + at, sizeof value);
  char text[kLengthText] = "";
  FormatCSSLength(&value, text, sizeof text);
  return text;
}

// "name: length; ", or nothing when the length has no text: a declaration
// without a value would be dropped by the browser, or worse, swallow the next.
std::string LengthDeclaration(const char* name, const cdrecord_info* r, uint32_t at) {
  const std::string value = Length(r, at);
  return value.empty() ? std::string() : std::string(name) + ": " + value + "; ";
}

const char* SchemeText(uint8_t scheme) {
  switch (scheme) {
    case 0: return "static; ";
    case 2: return "relative; ";
    case 3: return "fixed; ";
    default: return "absolute; ";
  }
}

std::string PositionStyle(const cdrecord_info* r) {
  const uint8_t scheme = r->record_length > layer_position::kScheme ? r->data[layer_position::kScheme] : 1;
  const uint32_t z = r->record_length >= layer_position::kZIndex + 4 ? ReadDword(r->data + layer_position::kZIndex) : 0;
  char z_text[48];
  std::snprintf(z_text, sizeof z_text, "z-index: %u; ", z);
  return std::string("position: ") + SchemeText(scheme) + LengthDeclaration("top", r, layer_position::kTop) +
         LengthDeclaration("left", r, layer_position::kLeft) + z_text;
}

std::string SizeStyle(const cdrecord_info* r) {
  return LengthDeclaration("width", r, layer_size::kWidth) + LengthDeclaration("height", r, layer_size::kHeight);
}

std::string BackgroundStyle(const cdrecord_info* r) {
  if (r->record_length < layer_background::kRGB + 3 ||
      !(ReadWord(r->data + layer_background::kFlags) & 1))
    return {};
  char text[64];
  std::snprintf(text, sizeof text, "background-color: rgb(%d,%d,%d); ", r->data[layer_background::kRGB],
                r->data[layer_background::kRGB + 1], r->data[layer_background::kRGB + 2]);
  return text;
}

// The first HTML-attributes record before the content as attributes; its
// style text goes to `style`, to join the layer's own in one attribute.
uint16_t WriteAttributes(render_info* c, cdrecord_info* start, std::string* style) {
  for (cdrecord_info* r = start->next; r && !EndsPasses(r); r = r->next) {
    if (r->record_type != kSigHtmlAttributes || r->record_length < html_attributes::kHead) continue;
    return WriteIdNameAttributes(r->data, c, nullptr, style);
  }
  return 0;
}

// The position, size and background declarations in record order; the
// record the pass stopped at.
cdrecord_info* PropertyPass(cdrecord_info* start, std::string* style) {
  cdrecord_info* r = start->next;
  for (; r && !EndsPasses(r); r = r->next) {
    switch (r->record_type) {
      case kSigPosition: *style += PositionStyle(r); break;
      case kSigBoxSize: *style += SizeStyle(r); break;
      case kSigLayer114: *style += BackgroundStyle(r); break;
      default: break;
    }
  }
  return r;
}

bool IsEmptyContent(uint16_t s) {
  return s == kSigPabReference || s == kSigPabDefinition || s == kSigTextCompanion || s == kSigColourMarker;
}

// True when the content from `from` (a paragraph record that opens it is
// passed over) up to the layer's end record is paragraph formatting; *end
// is that end record, null when the walk did not meet it.
bool LayerIsEmpty(const cdrecord_info* from, cdrecord_info** end) {
  *end = nullptr;
  if (from && from->record_type == kSigParagraph) from = from->next;
  for (cdrecord_info* r = const_cast<cdrecord_info*>(from); r; r = r->next) {
    if (r->record_type == kSigEnd && Wrapped(r) == kSigLayer) {
      *end = r;
      return true;
    }
    if (!IsEmptyContent(r->record_type)) return false;
  }
  return true;
}

// Past the layer's own END, which the record loop does not meet: the
// layer depth that the loop raised at the layer's BEGIN comes down again.
void StepOverLayerEnd(render_info* c, cdrecord_info* end) {
  c->CurrentRecord = end->next;
  if (c->LayerDepth > 0) --c->LayerDepth;
}

}  // namespace

uint16_t ProcessXMLLayer(render_info* c, uint16_t /*nested_kind*/, uint16_t level) {
  Trace(c, "PXMLL - IN");
  if (!c || !IsLayerStart(c->CurrentRecord)) return 0;
  cdrecord_info* start = c->CurrentRecord;
  Out(c, "<div");
  std::string record_style;
  uint16_t status = WriteAttributes(c, start, &record_style);
  std::string style;
  cdrecord_info* stop = PropertyPass(start, &style);
  // The attributes record's own style follows the layer's declarations.
  style += record_style;
  Out(c, (std::string(" style=\"") + (c->InlineStyleOpen ? c->InlineStyleOpen : "") + style +
          (c->InlineStyleClose ? c->InlineStyleClose : "") + "\">")
             .c_str());
  c->CurrentRecord = stop;
  cdrecord_info* end = nullptr;
  if (stop && stop->record_type == kSigEnd && Wrapped(stop) == kSigLayer) {
    // A layer without content: its own end stopped the passes.
    StepOverLayerEnd(c, stop);
  } else if (status == 0) {
    if (c->CurrentRecord && !LayerIsEmpty(c->CurrentRecord, &end)) {
      const uint32_t outer_mark = c->LayerElementMark;
      c->LayerElementMark = OpenElementCount(c, 0);
      status = ProcessXMLStream(c, kSigLayer, level, 0);
      c->LayerElementMark = outer_mark;
    } else if (end) {
      StepOverLayerEnd(c, end);
    } else {
      c->CurrentRecord = nullptr;
    }
  }
  Out(c, "</div>");
  Trace(c, "PXMLL - OUT");
  c->AtBlockStart = 0;
  return status;
}
