// The block element of a paragraph that is no list item: the legacy form
// (HTML attributes only, "StandardFontTags=") and the CSS form, tied to the
// paragraph definition's class or with its declarations inline.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "RAZAviZiredod.h"
#include "html/import/import.h"
#include "render/element_attributes.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraph_internal.h"
#include "render/paragraphs.h"
#include "render/tag_writers.h"
#include "session/session.h"

using namespace pararec;

namespace {

// Catches the main cursor up before it appends, as Format does, so that text can follow other
// writers that leave the cursor behind.
void Write(render_info* c, const char* text) {
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, text);
}

// The format with each "%s" taken by the next text, as a formatted print
// writes it, without the cost of one: these formats hold no other mark.
void Format(render_info* c, const char* format, const char* a, const char* b = "",
            const char* d = "", const char* e = "") {
  // Texts not given default to "", so a format may hold fewer than four marks. A fifth "%s" would
  // find no text left and run into the assertion below.
  const char* const texts[] = {a, b, d, e};
  size_t next = 0;
  std::string out;
  for (const char* at = format; *at; ++at) {
    if (at[0] == '%' && at[1] == 's' && next < std::size(texts)) {
      out += texts[next] ? texts[next] : "(null)";  // as the print writes a null text
      ++next;
      ++at;
      continue;
    }
    // Only characters of the format itself get here. Inserted text is not scanned again, so a CSS
    // value such as "50%" passes through unchanged.
    assert(*at != '%' && "only text marks");
    out += *at;
  }
  CatchUpMainCursor(c);
  WriteOutputString(c, kMainOutput, out.c_str());
}

// True when a record stands before the reference, unless that record is a paragraph definition
// that opens the list. A reference that comes first, or second after a definition, has no lead-in;
// after two definitions it has one.
bool HasLeadIn(const cdrecord_info* reference) {
  const cdrecord_info* before = reference->prev;
  return before && !(before->record_type == kSigPabDefinition && !before->prev);
}

// Also marks the cell at the current table level as not empty. The test keeps the index inside the
// array when tables nest deeper than it has room for.
void LineBreak(render_info* c, int after_float) {
  WriteLineBreak(c, after_float, 0);
  if (c->TableLevel < kTableLevels) c->LevelCellEmpty[c->TableLevel] = 0;
}

// " style=\"...\"" of a line-height declaration, or "".
std::string LineHeightAttribute(const char* declaration) {
  return *declaration ? std::string(" style=\"") + declaration + "\"" : std::string();
}

// Writes complete tags, each with its ">", and pushes the matching closing tag. The CSS form
// instead leaves its tag open until CssBlock has added the last attributes.
void LegacyBlock(paragraph_ref& p) {
  render_info* c = p.c;
  // Comes before the early return, so an open "</p>" is closed even when this paragraph gets no
  // block of its own.
  if (IsElementOpen(c, 0, "</p>", 1)) CloseIfOpen(c, "</p>", 1);
  const cdrecord_info* d = p.definition();
  if (!d || !HasLeadIn(p.reference)) return;
  // A definition that was not found counts as justification 0 and left to right, even when
  // definition() returns a record.
  const uint16_t justify = p.found ? Word(d, kJustify) : 0;
  const bool rtl = p.found && (Word(d, kPabFlags2) & kRightToLeft);
  char height[32];
  if (!p.found || justify == 0) {
    const bool p_tag = c->OptionFlagsD & genopt::UsePTags;
    const char* tag = p_tag ? "p" : "div";
    TinyTextLineHeight(c, p.reference, height);
    char text[256];
    if (rtl) {
      std::snprintf(text, sizeof text, "<%s style='direction: rtl;%s' align='right'>", tag, height);
    } else {
      // The left alignment is left out only when empty divs are allowed and the output is not
      // EPUB.
      const bool left = !(c->OptionFlagsD & genopt::AllowEmptyDivs) || (c->OptionFlagsE & genopt::EPubOutput);
      std::snprintf(text, sizeof text, "<%s%s%s>", tag, left ? " align='left'" : "",
                    LineHeightAttribute(height).c_str());
    }
    Write(c, text);
    PushOpenElement(c, 0, p_tag ? "</p>" : "</div>");
    LineBreak(c, 0);
    return;
  }
  if (justify == 1) {
    Write(c, "<div align='right'");
    TinyTextLineHeight(c, p.reference, height);
    if (rtl) Format(c, " style='direction: rtl;%s'>", height);
    else Format(c, "%s>", LineHeightAttribute(height).c_str());
    PushOpenElement(c, 0, "</div>");
  } else if (justify == 2 || justify == 3) {
    // Centred and justified blocks take no line height, only the direction.
    Write(c, justify == 3 ? "<div align='center'" : "<div align='justify'");
    Write(c, rtl ? " style='direction: rtl;'>" : ">");
    PushOpenElement(c, 0, "</div>");
  } else {
    // Any other justification opens no element, so nothing is pushed that would have to be closed
    // later.
    LineBreak(c, 1);
  }
}

// The border record of the paragraph, before its first text, BEGIN,
// reference or table.
const cdrecord_info* BorderRecord(const cdrecord_info* reference) {
  // The border test comes first and the search ends at the first stop record, so a border that
  // belongs to later content is not taken for this paragraph.
  for (const cdrecord_info* r = reference->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigBorder) return r;
    if (s == kSigText || s == kSigBegin || s == kSigPabReference || IsTableBeginSignature(s)) return nullptr;
  }
  return nullptr;
}

// The paragraph's HTML name record ("CheckParaIDs=").
const cdrecord_info* NameRecord(const cdrecord_info* reference) {
  // Unlike the border search, this one runs on past text records, and past a BEGIN record that
  // names text.
  for (const cdrecord_info* r = reference->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigHtmlAttributes) return r;
    if (s == kSigHotspotBeginV4 || s == kSigPabReference || s == kSigGraphic ||
        (s == kSigBegin && Word(r, 4) != kSigText) || IsTableBeginSignature(s) ||
        IsTableCellSignature(s) || IsTableEndSignature(s))
      return nullptr;
  }
  return nullptr;
}

// What Prepare finds out before a tag is written. The pointers are borrowed from the context's
// current style and from the record. The name class is a counted piece of record data and must be
// used with its length; the restored class ends in a null.
struct block_parts {
  std::string border;           // " " and the border declarations, or ""
  const cdrecord_info* border_record = nullptr;
  const char* element = "";     // of the restored style
  const char* restored_class = nullptr;
  const char* name_class = nullptr;  // of the HTML name record
  uint32_t name_class_length = 0;
  const char* open = "";
  const char* close = "";
};

// Collects the parts for all three CSS forms. It leaves FloatPending set, because only the form
// that opens the element can tell whether the clearing was written.
block_parts Prepare(paragraph_ref& p) {
  render_info* c = p.c;
  block_parts b;
  b.border_record = BorderRecord(p.reference);
  if (b.border_record) {
    const std::string text = TableBorderCSS(b.border_record->data, c);
    // The leading blank separates the border from declarations before it. A stored border thus has
    // at least three characters, and the later tests for fewer than two mean that there is none.
    if (text.size() >= 2) b.border = " " + text;
  }
  // A pending float makes the border text non-empty even without a border record, which leads the
  // forms below into their branches with a style attribute.
  if (c->FloatPending) b.border += "clear:both;";
  b.element = RestoredElement(c->CurrentRestoredStyle);
  b.restored_class = RestoredClass(c->CurrentRestoredStyle);
  if (c->OptionFlagsD & genopt::CheckParaIDs) {
    if (const cdrecord_info* name = NameRecord(p.reference)) {
      const uint32_t id_length = Word(name, 4), class_length = Word(name, 6);
      // The class follows 26 fixed bytes and the id. With an id of 4 bytes and a class of 6, the
      // class starts at byte 30 and the record must hold at least 36; a shorter record is passed
      // over.
      if (class_length && 26 + id_length + class_length <= name->record_length) {
        b.name_class = reinterpret_cast<const char*>(name->data + 26 + id_length);
        b.name_class_length = class_length;
      }
    }
  }
  b.open = c->InlineStyleOpen ? c->InlineStyleOpen : "";
  b.close = c->InlineStyleClose ? c->InlineStyleClose : "";
  return b;
}

void WriteClassAttribute(paragraph_ref& p, const char* value, uint32_t length) {
  Write(p.c, " class=\"");
  AppendEscapedAttribute(p.c, value, length);
  Write(p.c, "\"");
  // Keeps CssBlock from adding a second class attribute with the "pabid" name.
  p.class_written = true;
}

// Pushes the closing tag of the element (a plain tag name).
void PushClosingTag(render_info* c, const char* element) {
  std::string closing = "</";
  closing += element;
  closing += '>';
  PushOpenElement(c, 0, closing.c_str());
}

// "<element" with its class, pushing its closing tag.
void OpenElement(paragraph_ref& p, const char* element, const char* class_value, uint32_t length) {
  // The tag stays without its ">" so that style, spacing and alignment can still be added.
  Format(p.c, "<%s", element);
  if (class_value) WriteClassAttribute(p, class_value, length);
  PushClosingTag(p.c, element);
}

// Clears the flag once the style is written, so that the next block does not clear the same float
// again.
void ClearingStyle(render_info* c) {
  if (!c->FloatPending) return;
  Write(c, " style=\"clear:both;\"");
  c->FloatPending = 0;
}

// The counted default margin declaration in the CSS text, or null.
const char* CountedMargin(const render_info* c, const char* css) {
  // The name is found in any letter case, but the whole declaration must then match exactly. The
  // counted value is 1.00in inside a table and 0.00in outside, so "margin-left: 0.00in;" in a
  // table gives null.
  const char* at = css ? FindNoCase(css, "margin-left: ") : nullptr;
  if (!at) return nullptr;
  const char* counted = c->TableLevel ? "margin-left: 1.00in;" : "margin-left: 0.00in;";
  return std::strncmp(at, counted, std::strlen(counted)) == 0 ? at : nullptr;
}

// The line-height look-ahead of a plain "<div": a table or hotspot before
// the next text gives a normal line height.
void PlainDivLineHeight(paragraph_ref& p) {
  render_info* c = p.c;
  const cdrecord_info* next = p.reference->next;
  char height[32];
  // Only a paragraph that starts with text is looked at further. The search covers at most seven
  // records after that text and ends early at the next one.
  if (IsTextSignature(Sig(next))) {
    int seen = 0;
    for (const cdrecord_info* r = next->next; r && seen < 7; r = r->next, ++seen) {
      if (IsTextSignature(r->record_type)) break;
      if (BeginsTable(r) || r->record_type == kSigHotspotBeginV4 || BeginNames(r, kSigHotspotBeginV4)) {
        Write(c, " style=\"line-height:normal;\"");
        c->LineHeightOverride = 0;
        return;
      }
    }
  }
  Write(c, LineHeightAttribute(TinyTextLineHeight(c, p.reference, height)).c_str());
}

// Inline form, CSS text missing, empty or only the default margin.
bool InlineEmpty(paragraph_ref& p, const block_parts& b) {
  render_info* c = p.c;
  // False means that no element was opened. The caller must then write no attributes and no ">",
  // and a pending float waits for a later block.
  if (!(c->OptionFlagsD & genopt::AllowEmptyDivs) && !b.border_record) return false;
  const bool p_tags = c->OptionFlagsD & genopt::UsePTags;
  char height[32];
  if (*b.element) {
    OpenElement(p, b.element, b.restored_class, b.restored_class ? std::strlen(b.restored_class) : 0);
    ClearingStyle(c);
  } else if (p_tags && b.restored_class) {
    OpenElement(p, "p", b.restored_class, std::strlen(b.restored_class));
    ClearingStyle(c);
  } else if (p_tags && b.border.size() < 2) {
    // Fewer than two characters here means neither a border nor a pending float, so no clearing is
    // lost.
    OpenElement(p, "p", nullptr, 0);
  } else if (p_tags) {
    Format(c, "<p style=\"%s%s%s\"", b.open, b.border.c_str(), b.close);
    PushOpenElement(c, 0, "</p>");
  } else if (b.restored_class) {
    OpenElement(p, "div", b.restored_class, std::strlen(b.restored_class));
    TinyTextLineHeight(c, p.reference, height);
    // The clearing and the line height have to share one style attribute, since HTML parsers drop
    // a repeated one.
    if (c->FloatPending) Format(c, " style=\"clear:both;%s\"", height);
    else Write(c, LineHeightAttribute(height).c_str());
  } else if (b.border.size() < 2) {
    OpenElement(p, "div", nullptr, 0);
    if (!c->AtBlockStart) PlainDivLineHeight(p);
  } else {
    Format(c, "<div style=\"%s%s", b.open, b.border.c_str());
    Format(c, "%s%s\"", TinyTextLineHeight(c, p.reference, height), b.close);
    PushOpenElement(c, 0, "</div>");
  }
  return true;
}

// `margin`: the counted default margin declaration in the CSS text, or null.
void InlineWithText(paragraph_ref& p, const block_parts& b, const char* css, const char* margin) {
  render_info* c = p.c;
  const bool p_tags = c->OptionFlagsD & genopt::UsePTags;
  // A restored element or class takes the place of the paragraph's own CSS: neither that text nor
  // the border is written, only the clearing of a float.
  if (*b.element) {
    OpenElement(p, b.element, b.restored_class, b.restored_class ? std::strlen(b.restored_class) : 0);
    ClearingStyle(c);
    return;
  }
  if (p_tags && b.restored_class) {
    OpenElement(p, "p", b.restored_class, std::strlen(b.restored_class));
    ClearingStyle(c);
  } else if (p_tags) {
    Format(c, "<p style=\"%s%s%s%s\"", b.open, css, b.border.c_str(), b.close);
    PushOpenElement(c, 0, "</p>");
  } else if (b.restored_class) {
    OpenElement(p, "div", b.restored_class, std::strlen(b.restored_class));
    ClearingStyle(c);
  } else if (margin) {
    // Both counted margins are 20 characters long, so this length fits inside tables too. Outside
    // a table, "margin-left: 0.00in; color:red;" becomes "color:red;".
    const char* after = margin + std::strlen("margin-left: 0.00in;");
    if (*after == ' ') ++after;
    const std::string before(css, margin);
    // Five texts go into this attribute and Format takes four, so the closing part is written
    // separately.
    Format(c, "<div style=\"%s%s%s%s", b.open, before.c_str(), after, b.border.c_str());
    Format(c, "%s\"", b.close);
    PushOpenElement(c, 0, "</div>");
  } else {
    Format(c, "<div style=\"%s%s%s%s\"", b.open, css, b.border.c_str(), b.close);
    PushOpenElement(c, 0, "</div>");
  }
}

// The form that relies on classes. A restored element goes first, then the class of the HTML name
// record, then the restored class, and last a plain or bordered tag.
void ClassForm(paragraph_ref& p, const block_parts& b) {
  render_info* c = p.c;
  const char* tag = (c->OptionFlagsD & genopt::UsePTags) ? "p" : "div";
  char height[32];
  if (*b.element) {
    OpenElement(p, b.element, b.restored_class, b.restored_class ? std::strlen(b.restored_class) : 0);
    Write(c, LineHeightAttribute(TinyTextLineHeight(c, p.reference, height)).c_str());
    return;
  }
  if (b.name_class || b.restored_class) {
    if (b.name_class) OpenElement(p, tag, b.name_class, b.name_class_length);
    else OpenElement(p, tag, b.restored_class, std::strlen(b.restored_class));
    // One or the other, never both: a pending float takes the only style attribute and the line
    // height is left out.
    if (c->FloatPending) ClearingStyle(c);
    else Write(c, LineHeightAttribute(TinyTextLineHeight(c, p.reference, height)).c_str());
  } else if (b.border.size() < 2) {
    OpenElement(p, tag, nullptr, 0);
    Write(c, LineHeightAttribute(TinyTextLineHeight(c, p.reference, height)).c_str());
  } else {
    Format(c, "<%s style=\"%s%s", tag, b.open, b.border.c_str());
    Format(c, "%s%s\"", TinyTextLineHeight(c, p.reference, height), b.close);
    PushClosingTag(c, tag);
  }
  // By now the clearing has been written, by ClearingStyle or as part of the border text.
  c->FloatPending = 0;
}

// The attributes hold one value for two opposite sides, so the larger is used: top 3 and bottom 8
// give vspace="8". A pair of zeros writes nothing.
void BorderSpacing(render_info* c, const cdrecord_info* border) {
  if (!border || (c->OptionFlagsE & genopt::EPubOutput)) return;
  const int top = Word(border, 34), left = Word(border, 36), bottom = Word(border, 38),
            right = Word(border, 40);
  char text[64];
  if (top || bottom) {
    std::snprintf(text, sizeof text, " vspace=\"%d\"", top > bottom ? top : bottom);
    Write(c, text);
  }
  if (left || right) {
    std::snprintf(text, sizeof text, " hspace=\"%d\"", left > right ? left : right);
    Write(c, text);
  }
}

// Right-to-left text swaps the sides for justification 0 and 1, while centred and justified stay
// as they are. In EPUB output only the inline form writes the attribute.
void AlignAttribute(paragraph_ref& p, bool inline_styles) {
  render_info* c = p.c;
  const cdrecord_info* d = p.definition();
  if (!d || !HasLeadIn(p.reference)) return;
  if (!inline_styles && (c->OptionFlagsE & genopt::EPubOutput)) return;
  const bool rtl = Word(d, kPabFlags2) & kRightToLeft;
  switch (p.found ? Word(d, kJustify) : 0) {
    case 0: Write(c, rtl ? " align='right'" : " align='left'"); break;
    case 1: Write(c, rtl ? " align='left'" : " align='right'"); break;
    case 3: Write(c, " align='center'"); break;
    case 2: Write(c, " align='justify'"); break;
    default: break;
  }
}

// Prepare gathers the parts, one of the three forms starts the tag, spacing and alignment add
// their attributes, and the ">" comes last. This order matters because each step adds to a tag
// that is still open.
void CssBlock(paragraph_ref& p) {
  render_info* c = p.c;
  const block_parts b = Prepare(p);
  const bool inline_styles = c->OptionFlagsB & genopt::MoveStylesInline;
  bool opened = true;
  if (inline_styles) {
    const char* css = p.css();
    const char* margin = CountedMargin(c, css);
    const bool only_margin = margin && margin[20 + std::strspn(margin + 20, " ")] == '\0';
    if (!css || !*css || only_margin) opened = InlineEmpty(p, b);
    else InlineWithText(p, b, css, margin);
    // Every inline branch that opens an element has dealt with the float; when none was opened the
    // flag must stay set.
    if (opened) c->FloatPending = 0;
  } else {
    ClassForm(p, b);
  }
  // Without an open tag these attributes and the ">" would end up as visible text.
  if (opened) {
    BorderSpacing(c, b.border_record);
    AlignAttribute(p, inline_styles);
    const char* css = p.css();
    // The definition's class is written only when no other class or restored style applies. Empty
    // CSS text rules it out, but null does not. Definition 7 gives class="pabid7".
    if (inline_styles || !p.found || (c->OptionFlagsD & genopt::SuppressDivInfo) || p.class_written ||
        c->CurrentRestoredStyle || (css && !*css)) {
      Write(c, ">");
    } else {
      Write(c, (" class=\"pabid" + std::to_string(p.id) + "\">").c_str());
    }
  }
  // Stands outside the test above, so it also applies when no element was opened.
  if (inline_styles && Sig(p.reference->next) == kSigParagraph) c->ParagraphPending = 1;
}

}  // namespace

// Picks the form for the whole run's option, then catches the cursor up once more, since the last
// write may have left it behind.
void OpenParagraphBlock(paragraph_ref& p) {
  if (p.c->OptionFlagsA & genopt::StandardFontTags) LegacyBlock(p);
  else CssBlock(p);
  CatchUpMainCursor(p.c);
}
