// Collapsible sections inside a hotspot: the section bar (0xFFAC) becomes a
// section container with a header and a content element in one of eleven
// title looks ("BrixLinksSections="), or, in the classic form, the markup of
// the section options or expand and collapse links with icons. The
// container is closed at the hotspot's end.
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"
#include "render/render_parts.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Turns a section bar record into HTML that a page script can fold. RenderSectionRecord reads the
// record into one bar, hands it to ContainerForm or ClassicForm as BrixLinksSections says, and
// steps on. Element ids come from the bar's number, one more than SectionCount, so the count is
// raised only after the markup is written. ContainerForm leaves the content element open and the
// start is recorded at the hotspot's depth, by which CloseSectionContainer ends it. Several
// helpers leave a tag or style attribute half written for the next one, so their order matters.
constexpr uint32_t kFormulaTitle = section_record::kTitleFormula;

struct bar {
  const cdrecord_info* record = nullptr;
  uint32_t flags = 0;
  uint32_t font = 0;
  unsigned style = 0;
  int expanded = 1;
  int number = 1;
  bool hidden = false;  // the title is hidden while expanded
  std::string title;    // as HTML
  std::string raw_title;
  bool extended_style = false;                   // a style record gave the style
  const cdrecord_info* colour_record = nullptr;  // the colour record after the bar
  bool colour_rgb = false;
  std::string colour;
};

void Put(render_info* c, const std::string& text) { AppendOutputString(c, kMainOutput, text.c_str()); }

const char* Nbsp(const render_info* c) { return c->NbspText ? c->NbspText : "&nbsp;"; }

// Decides whether the section can be toggled. Without the flag the container form writes no click
// call and no display value, whatever expanded says.
bool CSS(const render_info* c) { return c->OptionFlagsB & SectionsInCSS; }

std::string Converted(render_info* c, const std::string& raw, bool formula) {
  if (raw.empty()) return {};
  return ConvertedTextHTML(c, raw.data(), static_cast<uint32_t>(raw.size()), nullptr, 1, 0, formula ? 1 : 0, 0, 0, 0);
}

// Must run before SectionCount is raised, as number is the count plus one. A bar without a title
// leaves raw_title empty; title and colour are filled later, by ContainerForm.
void ReadBar(render_info* c, bar* b) {
  const cdrecord_info* r = c->CurrentRecord;
  const section_bar_fields f = ReadSectionBarFields(c, r);
  b->record = r;
  b->flags = f.flags;
  b->font = f.font;
  b->style = f.style;
  b->extended_style = f.extended_style;
  b->colour_record = f.colour;
  b->colour_rgb = f.colour_rgb;
  b->expanded = f.expanded ? 1 : 0;
  if (f.title) b->raw_title.assign(f.title, f.title_length);
  b->hidden = f.hidden_when_expanded;
  b->number = c->SectionCount + 1;
}

// A colour record wins and gives its bytes 4 to 6. Otherwise bits 16 to 23 of font are the colour
// index: a font of 0x0A030201 gives 3.
std::string ColourText(const bar& b) {
  if (const cdrecord_info* colour = b.colour_record)
    return HexColour(colour->data[4], colour->data[5], colour->data[6]);
  char name[40] = "#006400";
  (void)ColorIndexToName(static_cast<uint16_t>((b.font >> 16) & 0xFF), name, 2, kClientPreferenceNotes);  // an unknown index keeps the default
  return name;
}

void FontMarkup(render_info* c, const bar& b) {
  uint8_t font[4];
  std::memcpy(font, &b.font, 4);
  (void)WriteFontTags(font, nullptr, nullptr, c, 0, c->ParagraphRTL, 0, 0);  // always 0
  CatchUpMainCursor(c);
}

void CloseFontSpans(render_info* c) {
  if (IsElementOpenBefore(c, 0, "</span>", "</td>", "</th>", "</div>"))
    CloseOpenElements(c, 0, "</span>", 1, 1, nullptr, nullptr, 0, 0, 0);
  CatchUpMainCursor(c);
}

// For bar 3 the marker's id is sctnc3c, while the content's is sctn3c. Without the CSS flag the
// marker gets no id and expanded is not looked at.
std::string Marker(const render_info* c, const bar& b) {
  if (CSS(c)) {
    const char* text = !b.expanded ? "&#x25B6;" : b.hidden ? Nbsp(c) : "&#x25BC;";
    return FormatText("<span style=\"color:%s;\" id=\"sctnc%dc\">%s</span>", b.colour.c_str(), b.number, text);
  }
  return FormatText("<span style=\"color:%s;\">%s</span>", b.colour.c_str(), b.hidden ? Nbsp(c) : "&#x25BC;");
}

// Only a title that hides gets a wrapper with an id. Bar 2, expanded and without PseudoJavaScript,
// gets display:none under sctnt2c; collapsed, it gets inline.
std::string TitlePiece(const render_info* c, const bar& b, const std::string& title) {
  if (!b.hidden) return title;
  const bool inline_shown = !b.expanded || (c->OptionFlagsF & PseudoJavaScript);
  return "<span style=\"display:" + std::string(inline_shown ? "inline" : "none") + ";\" id=\"sctnt" +
         std::to_string(b.number) + "c\">" + title + "</span>";
}

// The opening tag at p becomes `tag`: what the closed paragraph held after
// it stays, now inside the new element, which its closing tag no longer ends.
void ReplaceOpeningTag(render_info* c, char* p, const std::string& tag, const char* closing) {
  const char* end = std::strchr(p, '>');
  // Copied out before the buffer is cut at p, because Put then writes over the same bytes.
  std::string held = end ? std::string(end + 1) : std::string();
  // The element's end tag goes (the line end written after it stays): the
  // section element stays open over the header and the content.
  const size_t n = std::strlen(closing);
  // With nothing but blanks, npos + 1 wraps to 0 and the length test below fails. For "Hi", a
  // four-character end tag and a line end, text_end is 6, so four characters go from position 2
  // and the line end stays.
  const size_t text_end = held.find_last_not_of(" \r\n\t") + 1;
  if (text_end >= n && held.compare(text_end - n, n, closing) == 0) held.erase(text_end - n, n);
  *p = '\0';
  c->MainCursor = p;
  Put(c, tag + held);
}

// The open paragraph becomes the section element, or one is appended.
void OpenSectionElement(render_info* c, hotspot_call* h, const bar& b) {
  const std::string attributes =
      FormatText("class='RTSection%u' id='sctn%d'%s", b.style, b.number, ParagraphAlignAttribute(c, c->LastParagraphID, 0));
  char* cursor = CatchUpMainCursor(c);
  const bool p_tags = c->OptionFlagsD & UsePTags;
  if (p_tags) {
    if (h->enclosing == kSigHotspotBeginV4 && IsElementOpen(c, 0, "</a>", 0)) {
      CloseOpenElementsNoText(c, 0, "</a>", 1, 1, 0, 0, 0);
      CatchUpMainCursor(c);
      WriteLineBreak(c, 1, 0);
    }
    if (IsElementOpen(c, 0, "</p>", 0)) CloseOpenElementsNoText(c, 0, "</p>", 1, 1, 0, 0, 0);
  } else if (IsElementOpen(c, 0, "</div>", 0)) {
    CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 0);
  }
  cursor = CatchUpMainCursor(c);
  // Walks back over plain text and passable tags to the opening tag of the block just closed. In a
  // paragraph holding one span, the paragraph's end tag and both span tags are passed first. Any
  // other tag ends the walk, and a new div is appended.
  for (char* p = cursor - 1; p > c->MainBuffer; --p) {
    if (*p != '<') continue;
    // The trailing space means that a paragraph tag without attributes does not match and ends the
    // walk.
    if (p_tags && std::strncmp(p, "<p ", 3) == 0) {
      ReplaceOpeningTag(c, p, "<div " + attributes + ">", "</p>");
      return;
    }
    if (!p_tags && std::strncmp(p, "<div", 4) == 0) {
      const char* close = std::strchr(p, '>');
      const char* klass = std::strstr(p, "class=");
      // A div that already has a class is left alone, since browsers ignore a second class
      // attribute in one tag. A match past the closing bracket belongs to later text and does not
      // count.
      if (!close || (klass && klass < close)) break;
      ReplaceOpeningTag(c, p, std::string(p, static_cast<size_t>(close - p)) + " " + attributes + ">", "</div>");
      return;
    }
    const bool passable = std::strncmp(p, "<span", 5) == 0 || std::strncmp(p, "</span", 6) == 0 ||
                          (p_tags ? std::strncmp(p, "</p", 3) == 0 : std::strncmp(p, "</div", 5) == 0);
    if (!passable) break;
  }
  Put(c, "<div " + attributes + ">");
}

// Each text finishes the style attribute and the tag that ContainerForm has begun. It is used as a
// format with the colour as its one argument, so it may hold at most one %s, and a literal percent
// sign must be doubled.
const char* ContentBorder(const render_info* c, unsigned style) {
  switch (style) {
    case 0:
      return "border-style:none none solid none; border-color: %s; padding:0px 0 2px 0; border-width:0px 0 2px 0;margin-bottom:8px;\" >";
    case 1:
      return (c->OptionFlagsF & SuppressSectionLines)
                 ? "border-style:none; padding:2px 0 2px 0; border-width:0;margin-bottom:8px;\" >"
                 : "border-style:dashed none dashed none; border-color:%s; padding:1px 0 1px 0; border-width:1px 0 1px 0;margin-bottom:8px;\" >";
    case 2:
      return "border-style:solid none solid none; border-color:%s; padding:1px 0 1px 0; border-width:1px 0 1px 0;margin-bottom:8px;\" >";
    case 3:
      return "border-style:solid none solid none; border-color: %s; padding:1px 0 1px 0; border-width:2px 0 2px 0;margin-bottom:8px;\" >";
    case 4:
      return "border-style:solid none solid none; border-color: %s; padding:1px 0 1px 0; border-width:3px 0 3px 0;margin-bottom:8px;\" >";
    case 5:
      return "border-style:double none double none; border-color:%s; padding:1px 0 1px 0; border-width:3px 0 3px 0;margin-bottom:8px;\" >";
    case 6:
    case 7:
      return "border-style:dashed none dashed none; border-color: %s; margin: 1px 0 0px 0; padding:1px 0 1px 0; border-width:1px 0 1px 0;\" >";
    case 8:
    case 9:
      return "border-style:solid none dashed none; border-color: %s; padding:2px 0 2px 0; border-width:2px 0 2px 0;margin-bottom:8px;\" >";
    default:
      return "border-style:none none dashed none; border-color: %s; margin: 0px 0 3px 0; padding:0px 0 1px 0; border-width:0px 0 1px 0;\" >";
  }
}

// ContainerForm has left the header's start tag open, so this begins with its closing bracket. The
// font spans must end before the div does.
void PlainHeader(render_info* c, const bar& b) {
  Put(c, ">");
  CatchUpMainCursor(c);
  FontMarkup(c, b);
  Put(c, Marker(c, b));
  Put(c, TitlePiece(c, b, b.title));
  CloseFontSpans(c);
  Put(c, "</div>");
}

// The characters of a text in the internal character set.
uint32_t CharacterCount(const std::string& text) {
  uint32_t count = 0;
  for (size_t at = 0; at < text.size(); ++count)
    at += TextCharBytes(text.data() + at, static_cast<uint32_t>(text.size() - at));
  return count;
}

// The arrow stands straight in the cell, without Marker's id, and is the same for expanded and
// collapsed sections.
void TabHeader(render_info* c, const bar& b) {
  Put(c, ">");
  std::string font_css;
  if (c->Session) {
    uint8_t font[4];
    std::memcpy(font, &b.font, 4);
    font_css = FontTagsMarkup(font, nullptr, nullptr, c, 0, c->ParagraphRTL, 0, 1);
  }
  // The length sets the height of the second cell in style 9. The division is whole: 59 characters
  // give 1.5em, 60 give 3.0em and 130 give 4.5em. A formula title is measured by its converted
  // HTML instead of its raw text.
  uint32_t t = b.flags & kFormulaTitle ? static_cast<uint32_t>(b.title.size()) + 1 : CharacterCount(b.raw_title);
  if (t < 16) t = 16;
  Put(c, FormatText("<table class='RTSection%u' cellspacing='0' cellpadding='0' style=\"border:none;padding:0;border-spacing:0;width:40%%;",
                b.style));
  if (c->ParagraphRTL) Put(c, "direction: rtl;text-align: right;");
  Put(c, "\">");
  Put(c, "<tr><td bgcolor='" + b.colour + "' style='" + font_css + "border: none; background-color:" + b.colour +
             ";'>&#x25BC;");
  Put(c, TitlePiece(c, b, b.title));
  CloseFontSpans(c);
  Put(c, "</td>");
  // The slant is made of borders: a coloured bottom border meets a transparent side border along a
  // diagonal. The transparent side is the one away from the title, so it changes with the text
  // direction.
  if (b.style == 9)
    Put(c, FormatText("<td style=\"%swidth:10%%; border-bottom: %2.1fem solid %s;border-%s: 30px solid transparent;\"></td></tr></table></div>",
                  font_css.c_str(), (t / 60 + 1) * 1.5,  // NOLINT(bugprone-integer-division): 1.5em per whole 60 characters
                  b.colour.c_str(), c->ParagraphRTL ? "left" : "right"));
  else
    Put(c, "</tr></table></div>");  // the title's cell is closed above
}

// The title is split only when a style record gave the look. The four cells hold the marker, the
// first part, the third part and the second part, in that order.
void PostReplyHeader(render_info* c, const bar& b, bool extension) {
  std::string parts[3] = {b.title, "", ""};
  if (extension) {
    // A---B---C puts C in the wide third cell and B in the last one. A---B leaves the third cell
    // empty, and a further separator stays in the third part as text.
    const size_t first = b.title.find("---");
    if (first != std::string::npos) {
      parts[0] = b.title.substr(0, first);
      const std::string rest = b.title.substr(first + 3);
      const size_t second = rest.find("---");
      parts[1] = second == std::string::npos ? rest : rest.substr(0, second);
      parts[2] = second == std::string::npos ? "" : rest.substr(second + 3);
      c->MailHeaderSection = 1;
    }
  }
  const char* k = b.colour.c_str();
  Put(c, " style=\"margin-top:2px;\">");
  Put(c, "<table class='sctnht' width='100%' cellspacing='0' ");
  Put(c, "style='border-collapse:collapse;'><tr style='vertical-align:middle;'><td width='16' ");
  Put(c, FormatText("style='padding: 0.0000in 0.0403in; border-top: 1px solid %s; border-left: 1px solid %s; border-right: none; border-bottom: 1px solid %s;'>",
                k, k, k));
  CatchUpMainCursor(c);
  FontMarkup(c, b);
  Put(c, Marker(c, b));
  CloseFontSpans(c);
  WriteLineBreak(c, 1, 0);
  CatchUpMainCursor(c);
  Put(c, FormatText("</td><td width='22%%' style='padding: 0.0000in 0.0403in; border-top: 1px solid %s; ", k));
  Put(c, FormatText("border-left: none; border-right: 1px solid %s; border-bottom: 1px solid %s;'>", k, k));
  CatchUpMainCursor(c);
  FontMarkup(c, b);
  Put(c, TitlePiece(c, b, parts[0]));
  CloseFontSpans(c);
  Put(c, "</td><td width='53%' style='padding: 0.0000in 0.0403in; ");
  Put(c, FormatText("border: 1px solid %s; border-right: none;vertical-align:middle;' ", k));
  Put(c, "bgcolor='#e0f1ff'><span style='font-size: ");
  Put(c, (c->OptionFlagsE & RelativePtSizePercent) ? "100%" : (c->OptionFlagsE & RelativePtSize) ? "1em" : "10pt");
  Put(c, "; color: rgb(66,66,130); font-family: sans-serif; '>");
  Put(c, parts[2]);
  Put(c, FormatText("</span></td><td width='192' style='padding: 0.0000in 0.0403in; border: 1px solid %s; border-left: none;vertical-align:middle;' ",
                k));
  Put(c, "bgcolor='#e0f1ff'><div align='right'><span style='font-size: 10pt; color: rgb(66,66,130); font-family: sans-serif; '>");
  Put(c, parts[1]);
  Put(c, "</span></div></td></tr></table></div>");
}

// Title and colour are filled in first because the header helpers read them. The content element
// is left open for the records that follow.
void ContainerForm(render_info* c, hotspot_call* h, bar* b) {
  if (c->OptionFlagsD & LogImprovements) ++c->ImprovementCount;
  // With no toggle, a title that hides while expanded would not come into view, so it is not
  // converted. It stays empty, and TitlePiece wraps nothing.
  if (!CSS(c) && b->hidden) {
    AppendOutputStringNoAdvance(c, kMainOutput, Nbsp(c));
  } else {
    b->title = Converted(c, b->raw_title, b->flags & kFormulaTitle);
  }
  b->colour = ColourText(*b);
  const bool extension = b->extended_style;
  OpenSectionElement(c, h, *b);
  Put(c, FormatText("<div id='sctn%dh' ", b->number));
  const bool pseudo = ScriptCallsAsClasses(c);
  if (CSS(c))
    Put(c, pseudo ? FormatText("class='expandCollapseSection_%d ", b->number)
                  : EventAttributeName(c, "onClick") + FormatText("=\"expandCollapseSection(%d)\" ", b->number));
  // With script calls as classes, the call has already opened the class attribute and the sctnh
  // class joins it: bar 2 has expandCollapseSection_2 first. Otherwise the attribute is opened
  // here.
  if (!(CSS(c) && pseudo)) Put(c, "class='");
  const cdrecord_info* colour = b->colour_record;
  // colour_rgb may be set only together with a colour record, whose bytes are read here. Bytes 10,
  // 255 and 0 with font 1 give sctnh-0aff001.
  if (b->colour_rgb)
    Put(c, FormatText("sctnh-%02x%02x%02x%lu' ", colour->data[4], colour->data[5], colour->data[6],
                  static_cast<unsigned long>(b->font)));
  else
    Put(c, FormatText("sctnh-000000%lu'", static_cast<unsigned long>(b->font)));
  const char* k = b->colour.c_str();
  switch (b->style) {
    case 0:
      Put(c, FormatText(" bgcolor='%s' style=\"border-style:solid; border-color: %s; padding:1px 2px 2px 1px; border-width:1px 2px 2px 1px;\"", k, k));
      PlainHeader(c, *b);
      break;
    case 6:
      Put(c, FormatText(" bgcolor='%s' style=\"background-color:%s;\"", k, k));
      PlainHeader(c, *b);
      break;
    case 7: {
      // The gradient fades to white, or to black when the colour is itself white and a fade to
      // white would not show.
      const char* end = FindNoCase(k, "ffffff") ? "#000000" : "#ffffff";
      Put(c, FormatText(" bgcolor='%s' style=\"background:linear-gradient(%s, %s, %s); background-color:%s;\"", k,
                    c->ParagraphRTL ? "to left" : "to right", k, end, k));
      PlainHeader(c, *b);
      break;
    }
    case 8:
    case 9:
      TabHeader(c, *b);
      break;
    case 10:
      PostReplyHeader(c, *b, extension);
      break;
    default:
      PlainHeader(c, *b);
  }
  // Only a section that can be toggled may start with its content hidden, or a reader could not
  // open it.
  if (CSS(c))
    Put(c, FormatText("<div class='sctnc%u' id='sctn%dc' style=\"display:%s;", b->style, b->number,
                  b->expanded ? "block" : "none"));
  else
    Put(c, FormatText("<div class='sctnc%u' id='sctn%dc' style=\"", b->style, b->number));
  Put(c, FormatText(ContentBorder(c, b->style), k));
  CatchUpMainCursor(c);
}

// On false, value is left as it was. The size passed is one less than the buffer's, which keeps
// room for a terminator.
bool PairValue(render_info* c, const char* key, std::string* value) {
  char text[kScratchTextSize] = "";
  const option_pairs_info& p = c->OptionPairs;
  if (!GetPairValueN(p.names, p.lengths, p.count, key, text, sizeof text - 1)) return false;
  *value = text;
  return true;
}

void ClassicForm(render_info* c, bar* b) {
  const char* end = c->EmptyTagEnd ? c->EmptyTagEnd : "";
  std::string value;
  bool include_title = false;
  const bool include_option = PairValue(c, "SectionIncludeTitle=", &value) && CompareAsciiNoCase(value.c_str(), "YES") == 0;
  if (PairValue(c, "SectionOpenTag=", &value)) {
    Put(c, value);
    // The title follows when the options ask for it.
    include_title = include_option;
  } else if (!CSS(c)) {
    include_title = include_option;
    Put(c, FormatText(include_title ? "<hr%s><h3>" : "<hr%s>", end));
  } else {
    if (IsElementOpen(c, 0, "</div>", 1)) CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 1);
    // The expand link shows while the section is collapsed, in the element
    // the page's script shows when it hides the content (as it shows a
    // hidden title); the collapse link and the content share the element
    // the script toggles.
    Put(c, FormatText("\n<div id=\"sctnt%dc\" style=\"display:%s;\">\n", b->number, b->expanded ? "none" : "block"));
    WriteSectionLinkOpen(c, b->number, kSectionExpandIconUsed);
    include_title = true;
  }
  CatchUpMainCursor(c);
  // No formula flag is passed, so the title is converted as text even when the bar has
  // kFormulaTitle.
  const std::string title = Converted(c, b->raw_title, false);
  if (include_title) Put(c, title);
  if (PairValue(c, "SectionCloseTag=", &value)) {
    Put(c, value);
  } else if (!CSS(c)) {
    if (include_option) Put(c, "</h3>");
  } else {
    WriteSectionLinkClose(c);
    Put(c, "</div>\n");
    // Has the opposite display of the expand link's element: when bar 4 starts expanded, sctnt4c
    // is none and sctn4c is block.
    Put(c, FormatText("<div id=\"sctn%dc\" style=\"display:%s;\">\n", b->number, b->expanded ? "block" : "none"));
    WriteSectionLinkOpen(c, b->number, kSectionCollapseIconUsed);
    Put(c, title);
    WriteSectionLinkClose(c);
    Put(c, "\n");
    CatchUpMainCursor(c);
    // This div stays open for the content, so its end tag goes on the open-element list with the
    // hotspot's depth. The expand link's div is already closed and needs no entry.
    PushOpenElementValue(c, 0, "</div>", c->HotspotDepth);
    c->MailHeaderSection = 0;
  }
  CatchUpMainCursor(c);
}

}  // namespace

uint16_t RenderSectionRecord(render_info* c, hotspot_call* h) {
  CatchUpMainCursor(c);
  bar b;
  ReadBar(c, &b);
  if (c->OptionFlagsE & BrixLinksSections) {
    ContainerForm(c, h, &b);
    // Recorded for the container form alone, the only form that CloseSectionContainer acts on.
    RecordSectionStart(c, c->HotspotDepth, c->CurrentRecord);
  } else {
    ClassicForm(c, &b);
  }
  ++c->SectionCount;
  StepHotspot(c);
  return 0;
}

// Must run while HotspotDepth is still the depth at which the section's start was recorded. At
// depth 0, or without a begin record there, it writes nothing.
void CloseSectionContainer(render_info* c, hotspot_call* /*call*/) {
  if (!(c->OptionFlagsE & BrixLinksSections) || c->HotspotDepth == 0 || !c->HotspotBeginRecords[c->HotspotDepth])
    return;
  CatchUpMainCursor(c);
  (void)CloseRecordedSection(c, c->HotspotDepth, SectionBlocks::kOnTop);
  CatchUpMainCursor(c);
}
