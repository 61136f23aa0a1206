// Section bars met by the record loop: the header of a collapsible section
// and the opening of its content, in the styled form (eleven title styles)
// or the classic form (a rule, or expand and collapse links).
#include <cstring>
#include <optional>
#include <string>

#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "platform/charset.h"
#include "render/attribute_helpers.h"
#include "render/dispatch_internal.h"
#include "render/element_attributes.h"
#include "render/element_stack.h"
#include "render/font_markup.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "render/output_buffers.h"
#include "render/section_bar_fields.h"
#include "render/section_links.h"
#include "render/stream_internal.h"
#include "render/tag_writers.h"
#include "render/text_conversion.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kMinimumTitleLength = 16;
// Positions in section_bar::font_bytes, the bar's font value copied in memory order: the byte at 2
// is the colour index, the byte at 3 the point size.
constexpr uint8_t kFontSize = 3;
constexpr uint8_t kFontColour = 2;

// Written as numeric character references, so the arrows are plain ASCII whatever character set
// the page uses.
constexpr const char* kDown = "&#x25BC;";
constexpr const char* kRight = "&#x25B6;";

// What the writers below need of one bar, gathered once. ReadBar fills the fields taken from the
// records; title_markup and twisty stay empty until ComputeTexts runs, which the styled form alone
// calls. record and title are borrowed pointers, and title has no terminator, so it must be used
// together with title_length.
struct section_bar {
  const cdrecord_info* record = nullptr;
  uint32_t flags = 0;
  uint32_t font = 0;
  uint8_t font_bytes[4] = {};
  const char* title = nullptr;
  uint16_t title_length = 0;
  unsigned style = 0;
  bool has_rgb = false;
  uint8_t red = 0, green = 0, blue = 0;
  // The number in the element ids: for 3, the wrapper is sctn3, the header sctn3h, the content
  // sctn3c, a hideable title sctnt3c and the arrow sctnc3c. The script call passes the same
  // number, so the ids must stay in step with it.
  int n = 1;
  bool expanded = true;
  bool hidden_when_expanded = false;
  std::string colour;
  std::string title_markup;
  std::string display;
  std::string twisty;
};

void ReadBar(render_info* c, section_bar* b) {
  const cdrecord_info* r = c->CurrentRecord;
  const section_bar_fields f = ReadSectionBarFields(c, r);
  b->record = r;
  b->flags = f.flags;
  b->font = f.font;
  std::memcpy(b->font_bytes, &b->font, 4);
  b->title = f.title;
  b->title_length = f.title_length;
  b->style = f.style;
  // f.colour is followed only under colour_rgb, which says that a colour record was found and that
  // it gives the three values.
  if (f.colour_rgb) {
    b->has_rgb = true;
    b->red = f.colour->data[4];
    b->green = f.colour->data[5];
    b->blue = f.colour->data[6];
  }
  b->expanded = f.expanded;
  b->hidden_when_expanded = f.hidden_when_expanded;
  // SectionCount is read here, not advanced: with 2 sections counted, this bar gets number 3.
  b->n = c->SectionCount + 1;
  // An RGB record wins over the font's colour index. The name buffer starts zeroed, so it is a
  // valid, empty string if no name is written to it.
  if (b->has_rgb) {
    b->colour = HexColour(b->red, b->green, b->blue);
  } else {
    char name[40] = {};
    ColorIndexToName(b->font_bytes[kFontColour], name, 2, kClientPreferenceNotes);
    b->colour = name;
  }
}

// The title converted as HTML text, whole, as the classic form writes it.
std::string ConvertedTitle(render_info* c, const section_bar& b) {
  if (!b.title || !b.title_length) return "";
  return ConvertedTextHTML(c, b.title, b.title_length, nullptr, 0, 0, (b.flags & section_record::kTitleFormula) ? 1 : 0,
                           0, 0, 0);
}

const char* Nbsp(const render_info* c) { return c->NbspText ? c->NbspText : "&nbsp;"; }

// Must run before OpenWrapper. Without CSS sections, an expanded bar whose title hides when
// expanded gets a non-breaking space in the output and an empty title_markup. With the "&nbsp;"
// fallback, that text also keeps ReusableElement from taking over the paragraph, since its ';' is
// neither a tag nor white space.
void ComputeTexts(render_info* c, section_bar* b) {
  const bool in_css = c->OptionFlagsB & SectionsInCSS;
  if (!in_css && b->expanded && b->hidden_when_expanded) {
    CatchUpMainCursor(c);
    AppendOutputString(c, kMainOutput, Nbsp(c));
  } else {
    b->title_markup = ConvertedTitle(c, *b);
  }
  // Collapsed gives the right arrow; expanded gives the down arrow, or a blank when the title
  // hides while expanded, so that no arrow stands without its title.
  b->twisty = b->expanded ? (b->hidden_when_expanded ? Nbsp(c) : kDown) : kRight;
}

// A title that hides when expanded is wrapped in a span the script can find. Collapsed bar 3 gives
// display:inline with id sctnt3c; expanded it gives display:none, unless PseudoJavaScript keeps it
// shown. Other titles pass through unchanged.
std::string DisplayMarkup(const render_info* c, const section_bar& b, const std::string& title) {
  if (!b.hidden_when_expanded) return title;
  const bool shown = !b.expanded || (c->OptionFlagsF & PseudoJavaScript);
  // The title is joined, not formatted: it may be longer than a format's room.
  return FormatText("<span style=\"display:%s;\" id=\"sctnt%dc\">", shown ? "inline" : "none", b.n) + title +
         "</span>";
}

void Put(render_info* c, const std::string& text) { AppendOutputString(c, kMainOutput, text.c_str()); }

void TitleFont(render_info* c, const section_bar& b) {
  CatchUpMainCursor(c);
  WriteFontTags(b.font_bytes, nullptr, nullptr, c, 0, c->ParagraphRTL, 0, 0);
  CatchUpMainCursor(c);
}

// Ends the span that TitleFont may have opened, but not one lying outside the nearest cell, div,
// paragraph or link, which belongs to the surrounding text. It takes two tests because one call
// accepts three limiting elements.
void CloseTitleSpan(render_info* c) {
  if (IsElementOpenBefore(c, 0, "</span>", "</td>", "</th>", "</div>") &&
      IsElementOpenBefore(c, 0, "</span>", "</p>", "</a>", nullptr))
    CloseOpenElements(c, 0, "</span>", 1, 1, nullptr, nullptr, 0, 0, 0);
}

// ---- the section wrapper --------------------------------------------------

// Walks back over the output from the cursor to the paragraph element just
// written (`element`, e.g. "<p "), passing only the tags allowed and white
// space; its start, or null when it cannot be reused. One closing tag of
// the element is passed, the paragraph's own: a second one closes an
// element around the paragraph, which reuse would leave open.
char* ReusableElement(render_info* c, const char* element, const char* closing) {
  char* start = c->MainBuffer;
  char* end = CatchUpMainCursor(c);
  // The walk below reads raw memory backwards, so the cursor must lie inside the buffer first. A
  // null answer costs nothing: OpenWrapper then writes a new wrapper.
  if (!start || !end || end < start || end > start + c->BufferCapacity) return nullptr;
  bool closing_passed = false;
  for (char* p = end; p > start;) {
    --p;
    if (*p == '>' ) {
      char* open = p;
      while (open > start && *open != '<') --open;
      if (*open != '<') return nullptr;
      // Tested before the list of tags allowed, so the nearest opening tag of the element ends the
      // walk. The space in "<p " keeps "<pre" from matching; a bare "<p>" does not match either
      // and falls through to null.
      if (std::strncmp(open, element, std::strlen(element)) == 0) return open;
      const bool closes = std::strncmp(open, closing, std::strlen(closing)) == 0;
      // For "<p a></p>" the walk passes one closing tag and returns the "<p "; for "<p a></p></p>"
      // it meets a second one and gives up.
      if (closes && closing_passed) return nullptr;
      closing_passed = closing_passed || closes;
      if (std::strncmp(open, "<span", 5) != 0 && std::strncmp(open, "</span", 6) != 0 && !closes)
        return nullptr;
      // Resumes at the tag's '<', which the next round steps over, so the inside of a tag is never
      // taken for text.
      p = open;
      continue;
    }
    // Text of the paragraph is never dropped: only white space may stand
    // between the tags passed.
    if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') return nullptr;
  }
  return nullptr;
}

// `at` must lie at or before the end of the output, or the length passed to memset wraps round to
// a huge value. The cut text is zeroed, so the buffer stays terminated at the new cursor.
void TruncateOutputAt(render_info* c, char* at) {
  char* end = CatchUpMainCursor(c);
  std::memset(at, 0, static_cast<size_t>(end - at));
  c->MainCursor = at;
}

// `reuse`: the paragraph element just written may become the wrapper.
void OpenWrapper(render_info* c, const section_bar& b, bool reuse) {
  // The whole wrapper tag is built before anything is closed or cut, as two of the three ways out
  // below write it unchanged.
  const char* align = ParagraphAlignAttribute(c, c->LastParagraphID, 0);
  const std::string full =
      FormatText("<div class='RTSection%u' id='sctn%d'%s>", b.style, b.n, align);
  // Only a block of the current table cell is closed: the cell and its
  // table stay open around the section.
  if (c->OptionFlagsD & UsePTags) {
    // Closing comes before the reuse test: the "</p>" it writes is the one closing tag
    // ReusableElement lets pass.
    if (IsElementOpenBefore(c, 0, "</p>", "</td>", "</th>", "</table>"))
      CloseOpenElements(c, 0, "</p>", 1, 1, nullptr, nullptr, 0, 0, 0);
    if (char* p = reuse ? ReusableElement(c, "<p ", "</p") : nullptr) {
      // Cuts from the paragraph's '<', so its attributes and its closing tag both go and the
      // wrapper div takes its place.
      TruncateOutputAt(c, p);
      Put(c, full);
      return;
    }
  } else {
    if (IsElementOpenBefore(c, 0, "</div>", "</td>", "</th>", "</table>"))
      CloseOpenElements(c, 0, "</div>", 1, 1, nullptr, nullptr, 0, 0, 0);
    if (char* div = reuse ? ReusableElement(c, "<div", "</div") : nullptr) {
      char* close = std::strchr(div, '>');
      // A div, unlike a paragraph, keeps its own attributes and gains the section's: "<div
      // x></div>" is cut at the first '>' and becomes "<div x class='RTSection2' id='sctn3'>". One
      // that already has a class is left alone, because HTML ignores a second class attribute; a
      // separate wrapper follows it.
      const bool has_class = close && std::string(div, close).find("class=") != std::string::npos;
      if (close && !has_class) {
        TruncateOutputAt(c, close);
        Put(c, FormatText(" class='RTSection%u' id='sctn%d'%s>", b.style, b.n, align));
        return;
      }
    }
  }
  CatchUpMainCursor(c);
  Put(c, full);
}

// ---- the header -------------------------------------------------------------

void OpenHeader(render_info* c, const section_bar& b) {
  // The header's start tag is left without its '>': WriteStyledBar adds it for styles 7 to 9,
  // while MailHeaderStyle and LineStyle first add a style attribute.
  const bool in_css = c->OptionFlagsB & SectionsInCSS;
  const bool pseudo = ScriptCallsAsClasses(c);
  Put(c, FormatText("<div id='sctn%dh' ", b.n));
  if (in_css)
    Put(c, pseudo ? FormatText("class='expandCollapseSection_%d ", b.n)
                  : EventAttributeName(c, "onClick") + FormatText("=\"expandCollapseSection(%d)\" ", b.n));
  // When the script call is named as a class, the class attribute is already open and the sctnh
  // class joins it: class='expandCollapseSection_3 sctnh-...'. A second class=' here would break
  // the tag.
  if (!(in_css && pseudo)) Put(c, "class='");
  // The class name is built from colour and font value, so bars that look alike share it. Without
  // RGB the colour part is zeros, but the font value still tells colours apart, as it holds the
  // colour index.
  if (b.has_rgb)
    Put(c, FormatText("sctnh-%02x%02x%02x%lu' ", b.red, b.green, b.blue,
                  static_cast<unsigned long>(b.font)));
  else
    Put(c, FormatText("sctnh-000000%lu'", static_cast<unsigned long>(b.font)));
}

void GradientStyle(render_info* c, const section_bar& b) {
  const char* colour = b.colour.c_str();
  Put(c, FormatText("<table class='RTSection%u' cellspacing='0' cellpadding='0' "
                "style='width:95%%;border:none;padding:0;border-spacing:0;border-collapse:collapse;'>"
                "<tr style='vertical-align:top;'><td",
                b.style));
  const char* direction = c->ParagraphRTL ? "to left" : "to right";
  // The gradient fades to white, so a white bar fades to black instead, or no gradient would be
  // seen. Where linear-gradient is not understood, that declaration is dropped and the plain
  // background-color applies.
  if (b.colour.find("ffffff") != std::string::npos)
    Put(c, FormatText(" bgcolor='%s' style=\"background:linear-gradient(%s, %s, #000000); "
                  "background-color:%s;\">",
                  colour, direction, colour, colour));
  else
    Put(c, FormatText("  bgcolor='%s' style=\"background:linear-gradient(%s, %s, #ffffff); "
                  "background-color:%s;\">",
                  colour, direction, colour, colour));
  TitleFont(c, b);
  // The arrow gets an id only with sections in CSS, where the script can swap it. Otherwise
  // nothing toggles, and the bar counts as expanded.
  if (c->OptionFlagsB & SectionsInCSS)
    Put(c, FormatText("<span id=\"sctnc%dc\">%s</span>", b.n, b.twisty.c_str()));
  else
    Put(c, b.expanded && b.hidden_when_expanded ? Nbsp(c) : kDown);
  Put(c, DisplayMarkup(c, b, b.title_markup));
  CloseTitleSpan(c);
  // Ends the table and the header div from OpenHeader; the section wrapper stays open.
  Put(c, "</td></tr></table></div>");
}

// Characters, not bytes, where the title's character set can be counted; the byte length if
// counting fails. A formula title is measured by its converted markup plus one. A missing title
// counts as the minimum, 16.
uint32_t TitleCharacters(const section_bar& b) {
  uint32_t count = 0;
  if (b.flags & section_record::kTitleFormula)
    count = static_cast<uint32_t>(b.title_markup.size()) + 1;
  else if (b.title && plat::NlsStringChars(plat::NlsProcessInfo(), b.title, b.title_length, &count) != 0)
    count = b.title_length;
  return count < kMinimumTitleLength ? kMinimumTitleLength : count;
}

void TabStyle(render_info* c, const section_bar& b) {
  std::string font_style;
  // Asked for as text rather than written out, since it is spliced into the style attributes of
  // the cells below; it stays empty without a session.
  if (c->Session) font_style = FontTagsMarkup(b.font_bytes, nullptr, nullptr, c, 0, c->ParagraphRTL, 0, 1);
  const char* colour = b.colour.c_str();
  const bool rtl = c->ParagraphRTL;
  Put(c, FormatText("<table class='RTSection%u' cellspacing='0' cellpadding='0' "
                "style=\"border:none;padding:0;border-spacing:0;width:40%%;",
                b.style));
  if (rtl) Put(c, "direction: rtl;text-align: right;");
  Put(c, "\">");
  Put(c, FormatText("<tr><td bgcolor='%s' style='%sborder: none; background-color:%s;'>%s", colour,
                font_style.c_str(), colour, kDown));
  Put(c, DisplayMarkup(c, b, b.title_markup));
  CloseTitleSpan(c);
  Put(c, "</td>");
  if (b.style == 9) {
    // The cell's height follows the title's as it wraps: 59 characters give 1.5em, 60 give 3.0em
    // and 130 give 4.5em. The thick bottom border meeting a transparent side border draws the
    // tab's slanted edge, on the left for right-to-left text.
    const double em = (TitleCharacters(b) / 60 + 1) * 1.5;  // NOLINT(bugprone-integer-division): 1.5em per whole 60 characters
    Put(c, FormatText("<td style=\"%swidth:10%%; border-bottom: %2.1fem solid %s;border-%s: 30px solid "
                  "transparent;\"></td></tr></table></div>",
                  font_style.c_str(), em, colour, rtl ? "left" : "right"));
  } else {
    Put(c, "</tr></table></div>");
  }
}

// The title "first---second---third" of a mail header.
void SplitMailTitle(render_info* c, const std::string& title, std::string parts[3]) {
  const char* text = title.c_str();
  // Works on the converted title. "a" fills the first part alone; "a---b" the first two;
  // "a---b---c---d" gives "a", "b" and "c---d", as later separators stay in the third.
  // MailHeaderSection is set only when both separators are found.
  const char* first = FindNoCase(text, "---");
  if (!first) {
    parts[0] = title;
    return;
  }
  parts[0].assign(text, first);
  const char* rest = first + 3;
  const char* second = FindNoCase(rest, "---");
  if (!second) {
    parts[1] = rest;
    return;
  }
  parts[1].assign(rest, second);
  parts[2] = second + 3;
  c->MailHeaderSection = 1;
}

void MailHeaderStyle(render_info* c, const section_bar& b) {
  std::string parts[3];
  SplitMailTitle(c, b.title_markup, parts);
  const char* colour = b.colour.c_str();
  Put(c, " style=\"margin-top:2px;\">");
  Put(c, "<table class='sctnht' style='width:100%; border-spacing:0;border-collapse:collapse;'>");
  Put(c, "<tr style='vertical-align:middle;'><td ");
  Put(c, FormatText("style='width:16px;padding:0.0000in 0.0403in; border-color:%s;border-style:solid "
                "none solid solid; border-width:1px 0 1px 1px;'>",
                colour));
  // The font is opened and closed again for each cell, because a span may not run across a cell
  // boundary.
  TitleFont(c, b);
  if (c->OptionFlagsB & SectionsInCSS)
    Put(c, FormatText("<span style=\"color:%s;\" id=\"sctnc%dc\">%s</span>", colour, b.n,
                  b.twisty.c_str()));
  else
    Put(c, FormatText("<span style=\"color:%s;\">%s</span>", colour,
                  b.expanded && b.hidden_when_expanded ? Nbsp(c) : kDown));
  CloseTitleSpan(c);
  WriteLineBreak(c, 0, 0);
  Put(c, FormatText("</td><td width='22%%' style='padding: 0.0000in 0.0403in; border-color:%s;"
                "border-style: solid solid solid none; ",
                colour));
  Put(c, "border-width:1px 1px 1px 0;'>");
  TitleFont(c, b);
  // Only this first part can hide with the section's state; the other two are written as they are.
  Put(c, DisplayMarkup(c, b, parts[0]));
  CloseTitleSpan(c);
  // The cell's width is a literal "53%", not a format.
  Put(c, "</td><td width='53%' style='padding: 0.0000in 0.0403in; ");
  Put(c, FormatText("border: 1px solid %s; border-right: none;vertical-align:middle;' ", colour));
  Put(c, "bgcolor='#e0f1ff'>");
  Put(c, FormatText("<span style='font-size: %upt; color: rgb(66,66,130); font-family: sans-serif; '>",
                b.font_bytes[kFontSize]));
  // The parts are not shown in title order: the third goes in the wide middle cell, the second in
  // the right-hand one.
  Put(c, parts[2]);
  Put(c, FormatText("</span></td><td width='192' style='padding: 0.0000in 0.0403in; border:1px solid "
                "%s;border-left:none;vertical-align:middle;' ",
                colour));
  Put(c, "bgcolor='#e0f1ff'><div align='right'><span style='font-size: 10pt; color: "
         "rgb(66,66,130); font-family: sans-serif; '>");
  Put(c, parts[1]);
  Put(c, "</span></div></td></tr></table></div>");
}

// Returns the rest of the header's start tag, its '>' included. LineStyle is called for styles
// other than 7 to 10, so of the styles 0 to 10 the default case serves 0, a full box.
std::string LineStyleClose(const render_info* c, const section_bar& b) {
  const char* colour = b.colour.c_str();
  switch (b.style) {
    case 1:
      if (c->OptionFlagsF & SuppressSectionLines) return ">";
      return FormatText(" style=\"border-style:none none dashed none; border-color:%s; padding:0 0 1px "
                    "0; border-width:0 0 1px 0;\">",
                    colour);
    case 2:
      return FormatText(" style=\"border-style:none none solid none; border-color:%s; padding:0 0 1px 0; "
                    "border-width:0 0 1px 0;\">",
                    colour);
    case 3:
    case 4:
      return FormatText(" style=\"border-style:none none solid none; border-color: %s; padding:0 0 1px "
                    "0; border-width:0 0 %dpx 0;\">",
                    colour, b.style == 3 ? 2 : 3);
    case 5:
      return FormatText(" style=\"border-style:none none double none; border-color:%s; padding:0 0 1px "
                    "0; border-width:0 0 3px 0;\">",
                    colour);
    case 6:
      return FormatText(" style=\"background-color:%s;\">", colour);
    default:
      return FormatText(" style=\"border-style:solid; border-color: %s; padding:1px 2px 2px 1px; "
                    "border-width:1px 2px 2px 1px;\">",
                    colour);
  }
}

void LineStyle(render_info* c, const section_bar& b) {
  Put(c, LineStyleClose(c, b));
  TitleFont(c, b);
  const char* colour = b.colour.c_str();
  // Here the arrow follows the expanded state alone; b.twisty, which may be blank, is not used.
  if (c->OptionFlagsB & SectionsInCSS)
    Put(c, FormatText("<span style=\"color:%s;\" id=\"sctnc%dc\">%s</span>", colour, b.n,
                  b.expanded ? kDown : kRight));
  else
    Put(c, FormatText("<span style=\"color:%s;\">%s</span>", colour, kDown));
  Put(c, DisplayMarkup(c, b, b.title_markup));
  CloseTitleSpan(c);
  Put(c, "</div>");
}

// Returns the end of the style attribute that OpenContent leaves open, with its closing quote and
// '>', so each case must supply both.
std::string ContentStyle(const render_info* c, const section_bar& b) {
  const char* colour = b.colour.c_str();
  switch (b.style) {
    case 0:
      return FormatText("border-style:none none solid none; border-color: %s; padding:0px 0 2px 0; "
                    "border-width:0px 0 2px 0;margin-bottom:8px;\" >",
                    colour);
    case 1:
      // Matches the same test in LineStyleClose, so that the header's line and the content's line
      // vanish together.
      if (c->OptionFlagsF & SuppressSectionLines)
        return "border-style:none; padding:0 0 2px 0; border-width:0;margin-bottom:8px;\" >";
      return FormatText("border-style:none none dashed none; border-color:%s; padding:0 0 1px 0; "
                    "border-width:0 0 1px 0;margin-bottom:8px;\" >",
                    colour);
    case 2:
      return FormatText("border-style:none none solid none; border-color:%s; padding:0 0 1px 0; "
                    "border-width:0 0 1px 0;margin-bottom:8px;\" >",
                    colour);
    case 3:
    case 4:
      return FormatText("border-style:none none solid none; border-color: %s; padding:0 0 1px 0; "
                    "border-width:0 0 %dpx 0;margin-bottom:8px;\" >",
                    colour, b.style == 3 ? 2 : 3);
    case 5:
      return FormatText("border-style:none none double none; border-color:%s; padding:0 0 1px 0; "
                    "border-width:0 0 3px 0;margin-bottom:8px;\" >",
                    colour);
    case 6:
      return FormatText("border-style:none none dashed none; border-color: %s; margin:0 0 0px 0; "
                    "padding:0 0 1px 0; border-width:1px 0 1px 0;\" >",
                    colour);
    case 7: {
      const bool rtl = c->ParagraphRTL;
      // CSS margins run top, right, bottom, left: the 50px gap is on the right for left-to-right
      // text and on the left for right-to-left.
      return FormatText("border-style:none none solid none;border-color:%s; margin:1px %dpx 0px "
                    "%dpx;padding:1px 2px 1px 0px;border-width:0px 0px 1px 0px;\" >",
                    colour, rtl ? 0 : 50, rtl ? 50 : 0);
    }
    case 10:
      return FormatText("border-style:none none dashed none; border-color: %s; margin: 0px 0 3px 0; "
                    "padding:0px 0 1px 0; border-width:0px 0 1px 0;\" >",
                    colour);
    default:
      return FormatText("border-style:none none dashed none;border-color: %s; padding:0 0 2px 0; "
                    "border-width:0 0 2px 0;margin-bottom:8px;\" >",
                    colour);
  }
}

void OpenContent(render_info* c, const section_bar& b) {
  if (c->OptionFlagsB & SectionsInCSS)
    Put(c, FormatText("<div class='sctnc%u' id='sctn%dc' style=\"display:%s;", b.style, b.n,
                  b.expanded ? "block" : "none"));
  else
    Put(c, FormatText("<div class='sctnc%u' id='sctn%dc' style=\"", b.style, b.n));
  Put(c, ContentStyle(c, b));
}

// The wrapper and content divs stay open over the section's content: the
// bar is recorded at the hotspot depth, whose hotspot end (or the end of
// the run) closes them. A section still recorded there has ended: it is
// closed first, and the paragraph element inside it is not reused.
void WriteStyledBar(render_info* c, section_bar* b) {
  if (c->OptionFlagsD & LogImprovements) ++c->ImprovementCount;
  // Depths past the table share its last slot, which keeps the index in range; the section
  // recorded in that slot is then closed by the next line.
  const uint16_t depth = c->HotspotDepth < kHotspotDepthSlots ? c->HotspotDepth : kHotspotDepthSlots - 1;
  const bool closed_previous = CloseRecordedSection(c, depth, SectionBlocks::kInCell);
  ComputeTexts(c, b);
  OpenWrapper(c, *b, !closed_previous);
  OpenHeader(c, *b);
  switch (b->style) {
    case 7:
      Put(c, ">");
      GradientStyle(c, *b);
      break;
    case 8:
    case 9:
      Put(c, ">");
      TabStyle(c, *b);
      break;
    case 10:
      MailHeaderStyle(c, *b);
      break;
    default:
      LineStyle(c, *b);
  }
  OpenContent(c, *b);
  // Comes after OpenWrapper has closed the old paragraph, since the elements open at this point
  // are noted as enclosing the section and are left open when it ends.
  RecordSectionStart(c, depth, const_cast<cdrecord_info*>(b->record));
}

// ---- the classic form -------------------------------------------------------

// The value of an option pair; nothing when the option is not given.
std::optional<std::string> PairValue(render_info* c, const char* key) {
  char value[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  // Options need a session. Callers test whether a value is present, not what it holds.
  if (!c->Session || !GetPairValue(p.names, p.lengths, p.count, key, value)) return std::nullopt;
  return std::string(value);
}

// The expand and collapse views of a section in CSS: the expand link is
// shown while the section is collapsed (id "sctnt<n>c", which the page's
// script shows when it hides the content, as it shows a hidden title); the
// collapse link and the content (id "sctn<n>c", which the script toggles)
// while it is expanded.
void OpenView(render_info* c, const section_bar& b, bool expand_view, bool shown) {
  Put(c, FormatText("%c<div id=\"sctn%s%dc\" style=\"display:%s;\">%c", '\n', expand_view ? "t" : "", b.n,
                shown ? "block" : "none", '\n'));
}

void ClassicTitle(render_info* c, const section_bar& b) {
  if (!b.title || !b.title_length) return;
  AppendTextAsHTML(c, b.title, b.title_length, nullptr, 0, 0, (b.flags & section_record::kTitleFormula) ? 1 : 0, 0,
                   0);
}

// The text before and after the title is chosen separately: SectionOpenTag= and SectionCloseTag=
// each replace their own half. Failing those, CSS sections get two views, and otherwise a rule is
// written, with the title as a heading if SectionIncludeTitle= is YES in any letter case.
void WriteClassicBar(render_info* c, const section_bar& b) {
  const bool in_css = c->OptionFlagsB & SectionsInCSS;
  CatchUpMainCursor(c);
  bool with_title = false;
  bool include_title = false;
  if (const std::optional<std::string> open = PairValue(c, "SectionOpenTag=")) {
    Put(c, *open);
  } else if (in_css) {
    if (IsElementOpen(c, 0, "</div>", 1))
      CloseOpenElements(c, 0, "</div>", 1, 1, nullptr, nullptr, 0, 0, 0);
    // The two views get opposite states, so one of them shows at a time: for an expanded section
    // this one is display:none and the collapse view below is display:block.
    OpenView(c, b, true, !b.expanded);
    WriteSectionLinkOpen(c, b.n, kSectionExpandIconUsed);
    with_title = true;
  } else {
    const std::optional<std::string> include = PairValue(c, "SectionIncludeTitle=");
    include_title = include && EqualsNoCase(include->c_str(), "YES");
    Put(c, include_title ? "<hr /><h3>" : "<hr />");
    with_title = include_title;
  }
  if (with_title) ClassicTitle(c, b);
  if (const std::optional<std::string> close = PairValue(c, "SectionCloseTag=")) {
    Put(c, *close);
  } else if (in_css) {
    WriteSectionLinkClose(c);
    // The expand view is closed by hand and never enters the element stack. The collapse view's
    // div stays open around the content, so it alone is pushed, with the hotspot depth.
    Put(c, "</div>\n");
    OpenView(c, b, false, b.expanded);
    WriteSectionLinkOpen(c, b.n, kSectionCollapseIconUsed);
    ClassicTitle(c, b);
    WriteSectionLinkClose(c);
    Put(c, "\n");
    PushOpenElementValue(c, 0, "</div>", c->HotspotDepth);
  } else if (include_title) {
    Put(c, "</h3>");
  }
}

}  // namespace

// Returns 0 in every case; without a context or a current record it writes nothing.
// BrixLinksSections chooses the styled form over the classic one.
uint16_t WriteSectionBar(render_info* c) {
  if (!c || !c->CurrentRecord) return 0;
  section_bar bar;
  ReadBar(c, &bar);
  CatchUpMainCursor(c);
  if (c->OptionFlagsE & BrixLinksSections)
    WriteStyledBar(c, &bar);
  else
    WriteClassicBar(c, bar);
  CatchUpMainCursor(c);
  return 0;
}
