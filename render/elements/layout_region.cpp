// Layout regions: a fixed-size area whose fields, graphics and text boxes
// sit at absolute positions, as one relatively positioned div of class
// "RTLayout" with one absolutely positioned div per element. Positions and
// sizes are twips, written as pixels (twips x 96 / 1440).
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/element_output.h"
#include "render/elements/elements.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Walks the records from a region record to its end record, opening the region's div first and
// writing each element's div inside it. An element looks ahead for its own content record and
// renders that; the outer walk then passes over the content records, since it handles only region
// and element kinds, so nothing is rendered twice. The walk's state (status, open divs, the region
// met last) travels in one struct, while the content renderers take their place from the current
// record, which is set before they are called. At the end that record is put past the region,
// wherever the renderers left it.
constexpr uint32_t kMargin = 1440;  // lefts below this stand at the region's edge

// Integer division drops the fraction: 1440 twips give 96 pixels, 100 twips give 6 (9600 / 1440).
// The positions and sizes come from 16-bit fields, so the product stays far inside 32 bits; 65535
// x 96 is 6291360.
uint32_t Pixels(uint32_t twips) { return twips * 96 / 1440; }

struct region_walk {
  render_info* c;
  uint16_t level;
  // Each rendered field or graphic overwrites this. No earlier failure is lost, because the walk
  // renders nothing more once it is nonzero.
  uint16_t status = 0;
  // Elements raise and lower this in pairs; what remains at the end of the walk is the region's
  // own div, which the entry function closes.
  int open_divs = 0;
  // Set before any text box reads it, because the walk starts on a region record.
  const cdrecord_info* region = nullptr;  // the region record met last
};

// An element's records end at the next paragraph, element or region end;
// with `graphics_too` false a graphic element does not end them.
bool EndsElement(const cdrecord_info* r, bool graphics_too) {
  const uint16_t s = r->record_type;
  if (s == kSigParagraph || s == kSigLayoutRegionEnd || s == kSigLayoutText || s == kSigLayoutField) return true;
  return graphics_too && s == kSigLayoutGraphic;
}

// An element is hidden when a paragraph reference or definition among its records names a hidden
// paragraph ID. The search stops at the next element of any kind, so a neighbour's paragraph
// cannot hide this one. With no hidden paragraphs in the run the records are not searched at all.
bool IsHidden(render_info* c, const cdrecord_info* element) {
  if (!c->HiddenParagraphCount) return false;
  for (const cdrecord_info* r = element->next; r && !EndsElement(r, true); r = r->next) {
    if (r->record_type == kSigPabReference && IsHiddenParagraphID(c, RecordWord(r, kPabRefId))) return true;
    if (r->record_type == kSigPabDefinition && IsHiddenParagraphID(c, RecordWord(r, kPabId))) return true;
  }
  return false;
}

uint16_t BegunSignature(const cdrecord_info* r) {
  return r->record_type == kSigBegin ? RecordWord(r, kGroupSignature) : 0;
}

// A field may stand bare or inside a BEGIN group. The BEGIN precedes what it wraps, so a forward
// search stops on the group's head and rendering starts there.
bool IsFieldContent(const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  return s == kSigField || s == kSigFieldFFB0 || s == kSigFieldFFFE || BegunSignature(r) == kSigField;
}

bool IsGraphicContent(const cdrecord_info* r) {
  return r->record_type == kSigGraphic || BegunSignature(r) == kSigGraphic;
}

bool IsHotspotContent(const cdrecord_info* r) {
  return r->record_type == kSigHotspotBeginV4 || BegunSignature(r) == kSigHotspotBeginV4;
}

// The first content record of the element that its kind renders.
cdrecord_info* ContentOf(cdrecord_info* element) {
  const bool graphic = element->record_type == kSigLayoutGraphic;
  // For a graphic element the next graphic element ends the search; for a field it does not, and
  // the search runs on past it.
  for (cdrecord_info* r = element->next; r && !EndsElement(r, graphic); r = r->next) {
    // Text is accepted for both kinds, so whichever comes first decides: a text record ahead of a
    // graphic is what gets rendered.
    if (IsTextSignature(r->record_type)) return r;
    if (graphic && (IsGraphicContent(r) || IsHotspotContent(r))) return r;
    if (!graphic && (r->record_type == kSigKeywordChoices || IsFieldContent(r))) return r;
  }
  return nullptr;
}

// The content's markup is made on an element stack of its own: what it
// leaves open is closed before the element's div, and nothing open before
// the region is closed inside it.
uint16_t RenderContent(region_walk& w, cdrecord_info* content, uint16_t kind) {
  render_info* c = w.c;
  // The renderers below read their starting point from here, so it must be set before the call.
  c->CurrentRecord = content;
  open_element_info* outer = c->ElementStack;
  c->ElementStack = nullptr;
  uint16_t status = 0;
  const auto inner = static_cast<uint16_t>(w.level + 1);
  if (IsTextSignature(content->record_type)) {
    status = ProcessXMLText(c, kSigLayoutRegion, 1, 1);
  } else if (content->record_type == kSigKeywordChoices) {
    status = ProcessXMLChoiceField(c, content, 0, 2);
  } else if (IsFieldContent(content)) {
    status = ProcessXMLField(c, kSigLayoutField);
  } else if (IsGraphicContent(content)) {
    status = ProcessXMLGraphic(c, kind, inner);
  } else {
    // The search yields only text, keyword choices, a field, a graphic or a hotspot, so a hotspot
    // is what is left here.
    status = ProcessXMLHotspot(c, kind, inner);
  }
  CatchUpMainCursor(c);
  CloseOpenElementsNoText(c, 0, "*", 1, 0, 0, 0, 0);
  // Put back only after the inner elements are closed; restored earlier, the closing would act on
  // the elements open around the region.
  c->ElementStack = outer;
  return status;
}

// The font's "style=" value as the font markup would write it for a run,
// built on an element stack of its own that is dropped again.
std::string FontStyle(render_info* c, const cdrecord_info* element) {
  if (element->record_length < layout_element::kFont + 4) return {};
  uint8_t font[4];
  std::memcpy(font, element->data + layout_element::kFont, 4);
  open_element_info* outer = c->ElementStack;
  uint8_t last_font[4];
  // Making the markup may change the remembered font, which later text relies on. It is saved here
  // and put back below, so this trial run leaves the state as it was.
  std::memcpy(last_font, c->LastFont, 4);
  c->ElementStack = nullptr;
  const std::string markup = FontTagsMarkup(font, nullptr, nullptr, c, 0, 0, 0, 0);
  CloseOpenElementsNoText(c, 0, "*", 0, 0, 0, 0, 0);
  c->ElementStack = outer;
  std::memcpy(c->LastFont, last_font, 4);
  char style[kScratchTextSize];
  if (!GetOptionValue(markup.c_str(), "style=", style) || !style[0]) return {};
  // The blanks keep the value apart from the declarations written before and after it in the same
  // attribute.
  return std::string(" ") + style + " ";
}

// Where flags conflict the first tested wins: centred over right-aligned, left-to-right over
// right-to-left. Vertical centring is independent of both.
std::string TextStyles(const cdrecord_info* element) {
  const uint32_t flags = RecordDword(element, layout_element::kTextFlags);
  std::string style;
  if (flags & layout_element::kCentred) style += "text-align:center; ";
  else if (flags & layout_element::kRightAligned) style += "text-align:right; ";
  if (flags & layout_element::kVerticallyCentred) style += "vertical-align:middle; ";
  if (flags & layout_element::kLeftToRight) style += "direction: ltr;";
  else if (flags & layout_element::kRightToLeft) style += "direction: rtl;";
  return style;
}

std::string Rgb(const cdrecord_info* element) {
  if (element->record_length < layout_element::kBackgroundRGB + 3) return {};
  const uint8_t* rgb = element->data + layout_element::kBackgroundRGB;
  char text[64];
  std::snprintf(text, sizeof text, "background-color:rgb(%d,%d,%d); ", rgb[0], rgb[1], rgb[2]);
  return text;
}

void Region(region_walk& w, const cdrecord_info* r) {
  render_info* c = w.c;
  const uint16_t left = RecordWord(r, layout_region::kLeft);
  Out(c, "<div class=\"RTLayout\" style=\"");
  Out(c, c->InlineStyleOpen ? c->InlineStyleOpen : "");
  // The test also guards the unsigned subtraction in the other branch. A left of 2880 becomes 1440
  // twips, or 96 pixels; a left of 1000 would wrap round, and is written as 0.
  if (left < kMargin) Out(c, "position:relative;top:0px;left:0px;z-index:1; ");
  else OutFormat(c, "position:relative;top:0px;left:%upx;z-index:1; ", Pixels(left - kMargin));
  Out(c, (RecordDword(r, layout_region::kFlags) & layout_region::kGreyBackground) ? "background-color:rgb(240,240,240);"
                                                                             : "background-color:rgb(255,255,255);");
  OutFormat(c, "width:%upx;height:%upx; ", Pixels(RecordWord(r, layout_region::kWidth)), Pixels(RecordWord(r, layout_region::kHeight)));
  Out(c, c->InlineStyleClose ? c->InlineStyleClose : "");
  Out(c, "\">");
  // The div stays open so that the elements that follow nest in it and take their absolute
  // positions from it.
  ++w.open_divs;
  w.region = r;
}

void FieldOrGraphic(region_walk& w, cdrecord_info* e) {
  render_info* c = w.c;
  const bool graphic = e->record_type == kSigLayoutGraphic;
  cdrecord_info* content = ContentOf(e);
  // A hidden element writes nothing, not even an empty div; this test must come before the div is
  // counted and opened.
  if (IsHidden(c, e)) {
    if (content) c->CurrentRecord = content;
    return;
  }
  ++w.open_divs;
  Out(c, graphic ? "<div class=\"RTLayoutImg\" style=\"" : "<div class=\"RTLayoutFld\" style=\"");
  Out(c, c->InlineStyleOpen ? c->InlineStyleOpen : "");
  const uint16_t left = RecordWord(e, layout_element::kLeft);
  // Lefts up to the margin collapse to 0: 720 gives 0, and 2160 gives 720 twips, or 48 pixels.
  const uint32_t x = left < kMargin ? 0 : Pixels(left - kMargin);
  // In this mode the top is left to the flow and no height is given; otherwise both come from the
  // record.
  if (c->OptionFlagsE & genopt::SupportOutlook) {
    OutFormat(c, "position:absolute;top:auto;left:%upx;z-index:2;", x);
    OutFormat(c, "width:%upx;", Pixels(RecordWord(e, layout_element::kWidth)));
  } else {
    OutFormat(c, "position:absolute;top:%upx;left:%upx;z-index:2; ", Pixels(RecordWord(e, layout_element::kTop)), x);
    OutFormat(c, "width:%upx;height:%upx; ", Pixels(RecordWord(e, layout_element::kWidth)),
              Pixels(RecordWord(e, layout_element::kHeight)));
  }
  Out(c, FontStyle(c, e).c_str());
  const uint16_t background = RecordWord(e, layout_element::kBackgroundFlags);
  // A graphic's transparent flag wins over its stored colour, and with neither flag no background
  // is written. A field is made transparent by either flag, and its stored colour is not used.
  if (graphic) {
    if (background & layout_element::kTransparent) Out(c, "background-color:transparent; ");
    else if (background & layout_element::kBackgroundGiven) Out(c, Rgb(e).c_str());
  } else {
    if (background & (layout_element::kTransparent | layout_element::kBackgroundGiven))
      Out(c, "background-color:transparent; ");
    Out(c, TextStyles(e).c_str());
  }
  Out(c, c->InlineStyleClose ? c->InlineStyleClose : "");
  Out(c, "\">");
  // An element without content still gets its empty, sized div, and the status stays as it was.
  if (content) w.status = RenderContent(w, content, e->record_type);
  Out(c, "</div>");
  --w.open_divs;
}

void WriteText(render_info* c, const uint8_t* text, uint32_t length) {
  AppendTextAsHTML(c, reinterpret_cast<const char*>(text), static_cast<uint16_t>(length), nullptr, 0, 0, 0, 0, 0);
}

void TextBox(region_walk& w, cdrecord_info* e) {
  render_info* c = w.c;
  cdrecord_info* text = nullptr;
  // Stops at the first text record; unlike the hidden test, it goes on past a graphic element.
  for (cdrecord_info* r = e->next; r && !text && !EndsElement(r, false); r = r->next)
    if (IsTextSignature(r->record_type)) text = r;
  if (IsHidden(c, e)) {
    if (text) c->CurrentRecord = text;
    return;
  }
  ++w.open_divs;
  Out(c, "<div class=\"RTLayoutTxt\" style=\"");
  Out(c, c->InlineStyleOpen ? c->InlineStyleOpen : "");
  // A text box's left counts from the left of the region it stands in.
  const uint16_t left = RecordWord(e, layout_element::kLeft);
  // Below the margin the left is used as it stands, where a field's becomes 0: 720 gives 48
  // pixels. From the margin on, the region's left is added: 2160 in a region at 2880 gives 720 +
  // 2880 = 3600 twips, or 240 pixels.
  const uint32_t x = left < kMargin ? Pixels(left) : Pixels(left - kMargin + RecordWord(w.region, layout_region::kLeft));
  OutFormat(c, "position:absolute;top:%upx;left:%upx;z-index:2; ", Pixels(RecordWord(e, layout_element::kTop)), x);
  OutFormat(c, "width:%upx;height:%upx; ", Pixels(RecordWord(e, layout_element::kWidth)), Pixels(RecordWord(e, layout_element::kHeight)));
  Out(c, FontStyle(c, e).c_str());
  const uint16_t background = RecordWord(e, layout_element::kBackgroundFlags);
  if ((background & layout_element::kBackgroundGiven) && !(background & layout_element::kTransparent))
    Out(c, Rgb(e).c_str());
  Out(c, TextStyles(e).c_str());
  const uint32_t flags = RecordDword(e, layout_element::kTextFlags);
  if ((flags & layout_element::kBorder) && !(flags & layout_element::kNoBorder)) Out(c, "border:1px solid black;");
  Out(c, c->InlineStyleClose ? c->InlineStyleClose : "");
  Out(c, "\">");
  if (e->record_length > layout_element::kText)
    WriteText(c, e->data + layout_element::kText, e->record_length - layout_element::kText);
  if (text) {
    c->CurrentRecord = text;
    // The box's text comes from one place only: the element record's tail when it has one, else
    // the first text record after it. A record that ends exactly where its text would start has no
    // tail.
    if (e->record_length == layout_element::kText && text->record_length > kTextChars)
      WriteText(c, text->data + kTextChars, text->record_length - kTextChars);
  }
  Out(c, "</div>");
  --w.open_divs;
}

}  // namespace

uint16_t ProcessXMLLayout(render_info* c, uint16_t level) {
  if (!c || !c->CurrentRecord || c->CurrentRecord->record_type != kSigLayoutRegion) return 0;
  CatchUpMainCursor(c);
  region_walk w{c, level};
  cdrecord_info* r = c->CurrentRecord;
  // The first turn sees the region record itself, which opens the outer div. After a failure the
  // loop still runs on, so that it finds the region's end.
  for (; r && r->record_type != kSigLayoutRegionEnd; r = r->next) {
    // An element that failed ends the region's rendering with its status, as
    // it ends the record loop outside a region; the rest is passed over.
    if (w.status) continue;
    switch (r->record_type) {
      case kSigLayoutRegion: Region(w, r); break;
      case kSigLayoutField:
      case kSigLayoutGraphic: FieldOrGraphic(w, r); break;
      case kSigLayoutText: TextBox(w, r); break;
      default: break;
    }
  }
  // Runs after a failure or a missing end record too, so the markup stays balanced.
  for (; w.open_divs > 0; --w.open_divs) Out(c, "</div>");
  // The end record is stepped over, so the caller goes on behind the region; null when the records
  // ran out first.
  c->CurrentRecord = r ? r->next : nullptr;
  c->AtBlockStart = 0;
  return w.status;
}
