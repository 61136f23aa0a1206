// Lists: runs of list paragraphs turned into nested ul and ol elements with
// their items, nested by the first-line margins of their definitions.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "format/statuses.h"
#include "render/paragraph_defs.h"
#include "render/attribute_helpers.h"
#include "render/element_stack.h"
#include "render/font_markup.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraph_internal.h"
#include "render/paragraphs.h"
#include "render/stream_driver.h"
#include "richtext/construct/construct.h"

using namespace pararec;

namespace {

// Turns list paragraphs into nested ul and ol elements by keeping two stacks in step: ListStack
// holds the definition of each open list, the element stack its closing tag. For a reference,
// CloseListsAtReference runs first and ends what the new paragraph cannot continue.
// OpenListParagraph then compares first-line margins with the innermost list, closes levels or
// opens a list, and writes the item. A list pushed or popped on one stack without the other would
// put later items at the wrong depth. Lists that enclose an open section are hidden from all of
// this by OpenLists.
constexpr uint16_t kListDepthMax = kListDepthSlots - 1;
constexpr char kTypeKey[] = "list-style-type: ";

uint16_t FirstLine(const cdrecord_info* d) { return Word(d, kFirstLine); }
bool Numbered(const cdrecord_info* d) { return Word(d, kPabFlags) & kNumbers; }
bool Bulleted(const cdrecord_info* d) { return Word(d, kPabFlags) & kBullets; }
// A definition with both flags set matches a list of either kind, so this is not a test for equal
// flags.
bool SameKind(const cdrecord_info* a, const cdrecord_info* b) {
  return (Numbered(a) && Numbered(b)) || (Bulleted(a) && Bulleted(b));
}
bool BothLists(const cdrecord_info* a, const cdrecord_info* b) {
  return a && b && IsListDefinition(a) && IsListDefinition(b);
}

// The lists open in the current place: those that enclose an open section
// are not the section body's to close or to add items to.
uint16_t OpenLists(const render_info* c) {
  const uint16_t enclosing = SectionEnclosingLists(c);
  // The comparison keeps the unsigned difference from wrapping: depth 3 with 1 enclosing list
  // gives 2, while depth 1 with 2 enclosing gives 0 and not a huge number.
  return c->ListDepth > enclosing ? c->ListDepth - enclosing : 0;
}

cdrecord_info* TopList(const render_info* c) {
  return OpenLists(c) ? c->ListStack[c->ListDepth - 1] : nullptr;
}

void PopList(render_info* c) {
  // At a section's boundary nothing is popped, so a body with more closings than lists cannot take
  // entries from the lists around it.
  if (OpenLists(c) == 0) return;
  --c->ListDepth;
  c->ListStack[c->ListDepth] = nullptr;
}

void PushList(render_info* c, cdrecord_info* node) {
  // ListDepth stops growing at kListDepthMax, so the write index stays within kListDepthSlots
  // however deeply the document nests.
  c->ListStack[c->ListDepth < kListDepthMax ? c->ListDepth : kListDepthMax] = node;
  if (c->ListDepth < kListDepthMax) ++c->ListDepth;
}

// The innermost list open in the current cell: "</ul>", "</ol>" or null.
const char* InnermostList(const render_info* c) {
  for (const open_element_info* e = c->ElementStack; e; e = e->next) {
    if (!std::strcmp(e->closing, "</ul>") || !std::strcmp(e->closing, "</ol>")) return e->closing;
    // A cell met before a list ends the search: a list further out encloses the table and must not
    // be closed from inside one of its cells.
    if (!std::strcmp(e->closing, "</td>") || !std::strcmp(e->closing, "</th>")) return nullptr;
  }
  return nullptr;
}

bool CloseInnermostList(render_info* c) {
  const char* tag = InnermostList(c);
  if (!tag) return false;
  // The tag points at text held by the stack entry that is about to be closed, so a copy is passed
  // on.
  const std::string closing = tag;
  // The pop depends on the close having worked. On false both stacks are unchanged, which callers
  // use to end their loops.
  if (!CloseIfOpen(c, closing.c_str(), 1)) return false;
  PopList(c);
  return true;
}

bool EmptyTextThenParagraph(const cdrecord_info* reference) {
  const cdrecord_info* text = reference->next;
  // A text record carries 8 bytes before its characters, so a length of exactly 8 means a run
  // without text.
  return IsTextSignature(Sig(text)) && text->record_length == 8 && Sig(text->next) == kSigParagraph;
}

// The reference stands right after a table and holds an empty paragraph.
bool DroppedAfterTable(const cdrecord_info* reference) {
  const cdrecord_info* r = reference->prev;
  // An earlier reference is not among the records passed over, so the walk stops there and the
  // answer is false. Only the first paragraph after the table can be dropped.
  while (r && (r->record_type == kSigIgnore || r->record_type == kSigParagraph ||
               r->record_type == kSigPabDefinition || r->record_type == kSigStyleName ||
               r->record_type == kSigPabFormulaPair))
    r = r->prev;
  return r && IsTableEndSignature(r->record_type) && EmptyTextThenParagraph(reference);
}

bool Drop(paragraph_ref& p) {
  // The handler returns at once after a drop, so the current record has to be moved past the
  // reference here; otherwise the same reference would be handled again.
  p.c->CurrentRecord = p.reference->next;
  p.dropped = true;
  return true;
}

// The definition of a reference: the first definition before it with its raw
// ID. The item's definitions in record order answer that without a walk over
// the records between, unless some were not kept.
cdrecord_info* DefinitionOf(const render_info* c, cdrecord_info* reference) {
  const uint16_t raw = Word(reference, 2);
  // When the count reaches the last slot, later definitions may have been left out of the array,
  // so the records themselves are walked instead.
  if (c->ParagraphDefs && c->ParagraphDefCount < kParagraphDefSlots - 1) {
    // Nothing precedes record 0, and subtracting 1 from it would wrap to the largest number and
    // let every definition through.
    if (reference->record_number == 0) return nullptr;
    const uint16_t slot = LastDefinitionSlot(c, reference->record_number - 1,
                                             [&](const cdrecord_info* d) { return Word(d, kPabId) == raw; });
    return slot ? c->ParagraphDefs[slot] : nullptr;
  }
  for (cdrecord_info* r = reference->prev; r; r = r->prev)
    if (r->record_type == kSigPabDefinition && Word(r, kPabId) == raw) return r;
  return nullptr;
}

uint16_t MarginOf(const cdrecord_info* d) {
  // The flag decides which of two fields holds the left margin. Both are compared and subtracted
  // as plain numbers by WriteListMarginStyle.
  return (Word(d, kPabFlags2) & kLeftByOffset) ? Word(d, kLeftOffset) : Word(d, kPabLeftMargin);
}

void Add(render_info* c, const char* text) {
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, text);
}

void AddInches(render_info* c, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  Add(c, text);
}

bool TypeAttributesWanted(const render_info* c) {
  return (c->OptionFlagsA & genopt::StandardFontTags) || (c->OptionFlagsE & genopt::ListTypeAttributes) ||
         (c->OptionFlagsB & genopt::RavelmontMode);
}

// The type attribute of a list or item for the list style in the CSS text.
void TypeAttribute(render_info* c, const char* css, bool numbered, bool bulleted) {
  const char* at = css ? std::strstr(css, kTypeKey) : nullptr;
  if (!at || !TypeAttributesWanted(c)) return;
  // The size of the key counts its terminating zero, so one is taken off: the key has 17
  // characters, and for "list-style-type: square" v points at the "s" of "square".
  const char* v = at + sizeof kTypeKey - 1;
  const bool images = std::strstr(css, "list-style-image:") && (c->OptionFlagsB & genopt::RavelmontMode);
  struct { const char* value; size_t length; const char* ol; } kOl[] = {
      {"decimal", 7, " type=\"1\""}, {"upper-alpha", 11, " type=\"A\""}, {"lower-alpha", 11, " type=\"a\""},
      {"upper-roman", 11, " type=\"I\""}, {"lower-roman", 11, " type=\"i\""}};
  for (const auto& row : kOl) {
    if (std::strncmp(v, row.value, row.length) == 0) {
      // A numbering style on a bulleted list writes nothing and still returns, so it does not fall
      // through to the disc below. Items pass both kinds as true and accept either sort.
      if (numbered) Add(c, row.ol);
      return;
    }
  }
  if (!bulleted) return;
  if (std::strncmp(v, "square", 6) == 0) {
    Add(c, " type=\"square\"");
  } else if (std::strncmp(v, "circle", 6) == 0) {
    Add(c, " type=\"circle\"");
    if (images) Add(c, " class=\"unchecked\"");
  } else {
    // Whatever is neither a numbering style, a square nor a circle is written as a disc, including
    // values not known here.
    Add(c, " type=\"disc\"");
    if (images) Add(c, " class=\"checked\"");
  }
}

// Erases an attribute opening when nothing followed it; true when it did.
bool EraseIfBare(render_info* c, char* attribute_start, size_t opening_length) {
  CatchUpMainCursor(c);
  // The distance from the start to the cursor is the length written since, provided the caller
  // caught the cursor up before taking attribute_start. A match means that only the opening was
  // written, and the text is cut back to where it began.
  if (static_cast<size_t>(c->MainCursor - attribute_start) != opening_length) return false;
  *attribute_start = '\0';
  c->MainCursor = attribute_start;
  return true;
}

void OpenList(paragraph_ref& p) {
  render_info* c = p.c;
  const bool numbered = p.list_kind == 1;
  const char* css = p.css();
  const bool ravelmont_xpage = (c->OptionFlagsB & genopt::RavelmontMode) && (c->OptionFlagsE & genopt::XPage);
  Add(c, numbered ? "<ol" : "<ul");
  TypeAttribute(c, css, numbered, !numbered);
  char height[32];
  // Four forms follow: a bare tag for font-tag output, a bare tag for bullets in the RavelmontMode
  // and XPage combination, a full inline style, and a class with a style that is removed again
  // when it stays empty.
  if (c->OptionFlagsA & genopt::StandardFontTags) {
    Add(c, ">");
    return;
  }
  if (!numbered && ravelmont_xpage) {
    Add(c, ">");
    return;
  }
  const char* open = c->InlineStyleOpen ? c->InlineStyleOpen : "";
  const char* close = c->InlineStyleClose ? c->InlineStyleClose : "";
  if (c->OptionFlagsB & genopt::MoveStylesInline) {
    if (numbered && ravelmont_xpage) Add(c, " class=\"domino-par-list\" ");
    Add(c, " style=\"");
    Add(c, open);
    (void)WriteListMarginStyle(c, p.reference, css ? css : "");  // a reference that is not a list's writes no margins
    Add(c, TinyTextLineHeight(c, p.reference, height));
    if (css) Add(c, css);
    Add(c, close);
    Add(c, "\">");
    return;
  }
  char text[48];
  std::snprintf(text, sizeof text, " class=\"pabid%d\"", p.id);
  Add(c, text);
  // Tells the code sharing this paragraph_ref that the class is already on the list element.
  p.class_written = true;
  CatchUpMainCursor(c);
  char* start = c->MainCursor;
  Add(c, " style=\"");
  // A nonzero status means that no list definition was found for the reference, so default padding
  // is written here. The CSS text follows it, so a padding or margin of its own comes later and
  // wins.
  if (WriteListMarginStyle(c, p.reference, css ? css : "") != 0) {
    const bool nested = c->TableLevel || c->LayerDepth;
    Add(c, nested ? "margin-left: 0.0in; padding-left: 0.25in; " : "padding-left: 0.25in; ");
    if (css) Add(c, css);
  }
  Add(c, TinyTextLineHeight(c, p.reference, height));
  // The opening of the attribute, from its leading space to its quote, is 8 characters. If nothing
  // followed, it is erased and the tag ends without a closing quote.
  if (EraseIfBare(c, start, 8)) Add(c, ">");
  else Add(c, "\">");
}

void Spacing(render_info* c, const cdrecord_info* d) {
  // In each of the three fields 2 selects the larger value and any other nonzero number the
  // smaller: a line spacing of 2 gives 200%, 1 gives 150%. Zero margins are spelled out only with
  // p tags.
  const uint16_t line = Word(d, kLineSpacing), above = Word(d, kSpaceBefore), below = Word(d, kSpaceAfter);
  const bool p_tags = c->OptionFlagsD & genopt::UsePTags;
  if (line == 2) Add(c, "line-height: 200%; ");
  else if (line) Add(c, "line-height: 150%; ");
  if (above == 2) Add(c, "margin-top: 1em; ");
  else if (above) Add(c, "margin-top: 0.5em; ");
  else if (p_tags) Add(c, "margin-top: 0em; ");
  if (below == 2) Add(c, "margin-bottom: 1em; ");
  else if (below) Add(c, "margin-bottom: 0.5em; ");
  else if (p_tags) Add(c, "margin-bottom: 0em; ");
}

void HighlightBackground(render_info* c, uint16_t flags) {
  const bool rgba = c->CSS3Features & genopt::CSS3Rgba;
  Add(c, "background: ");
  // The bits are tested from the highest down, so with several set the highest decides the colour.
  if (flags & 0x8000) Add(c, rgba ? "rgba(255,255,194,0.7);" : "#ffffc2;");
  else if (flags & 0x4000) Add(c, rgba ? "rgba(255,224,230,0.7);" : "#ffe0e6;");
  else if (flags & 0x2000) Add(c, rgba ? "rgba(224,255,255,0.7);" : "#e0ffff;");
  else Add(c, "; ");
}

// The font of the item: the first text run's, with its colour record.
void ItemFont(paragraph_ref& p) {
  render_info* c = p.c;
  const cdrecord_info* text = nullptr;
  uint32_t font = 0;
  bool companion = false;
  for (const cdrecord_info* r = p.reference->next; r; r = r->next) {
    if (r->record_type == kSigTextCompanion) {
      // The companion's font takes precedence over the one in the text record, and with several
      // companions before the text the last one counts.
      font = Dword(r, 4);
      companion = true;
    } else if (IsTextSignature(r->record_type)) {
      text = r;
      break;
    }
  }
  if (!text) return;
  if (!companion) font = Dword(text, 4);
  // The bytes are used one by one: 0 is the face, 2 the colour index and 3 the size. Byte 1 takes
  // part only in the comparisons of the whole font.
  uint8_t f[4];
  std::memcpy(f, &font, 4);
  const cdrecord_info* after = text->next;
  // The pointer skips the record's first two bytes: colour[0] and colour[1] are the flags,
  // colour[2] to colour[4] red, green and blue. A length of 8 covers them all.
  const uint8_t* colour = Sig(after) == kSigColourMarker && after->record_length >= 8 ? after->data + 2 : nullptr;
  const bool forced = c->ForceFontFace || c->ForceFontSize || c->ForceFontColor;
  if (std::memcmp(f, c->BaseFont, 4) == 0 && !colour && !forced) return;
  const bool rtl_text = text->record_type == kSigTextRtl;
  // An open span with the same font already gives the text its look, so the item repeats nothing
  // unless a colour record or a direction is involved.
  if (IsElementOpen(c, 0, "</span>", 1) && std::memcmp(f, c->LastFont, 4) == 0 && !colour && !rtl_text &&
      !c->ForceDirection)
    return;
  char value[128];
  // A size byte of 12 becomes "120%", "1.2em" or "12pt". The relative forms are written even when
  // the size equals the base font's.
  if (c->ForceFontSize || f[3] != c->BaseFont[3] || (c->OptionFlagsE & genopt::RelativePtSize)) {
    if (c->OptionFlagsE & genopt::RelativePtSizePercent)
      std::snprintf(value, sizeof value, "font-size: %ld%%; ", 10L * f[3]);
    else if (c->OptionFlagsE & genopt::RelativePtSize)
      std::snprintf(value, sizeof value, "font-size: %3.1fem; ", f[3] / 10.0);
    else
      std::snprintf(value, sizeof value, "font-size: %dpt; ", f[3]);
    Add(c, value);
  }
  const uint16_t flags = colour ? ReadWord(colour) : 0;
  // Above 8191 means that at least one of the bits 0x2000, 0x4000 and 0x8000 is set, so one of the
  // three colours is found.
  if (colour && flags > 8191) HighlightBackground(c, flags);
  if (c->ForceFontColor || f[2] != c->BaseFont[2]) {
    Add(c, "color: ");
    // The record's own colour is taken when the index is 0 or one of its parts is not 0. An index
    // other than 0 with an all-zero colour goes by the index instead.
    if (colour && (flags & 1) && (f[2] == 0 || colour[2] || colour[3] || colour[4])) {
      std::snprintf(value, sizeof value, "rgb(%d,%d,%d)", colour[2], colour[3], colour[4]);
    } else {
      value[0] = '\0';
      ColorIndexToName(f[2], value, 1, kClientPreferenceNotes);
    }
    Add(c, value);
    Add(c, "; ");
  }
  // No text decoration here: on the item it would reach every run of the
  // item, not the first run only; each run writes its own.
  if ((c->ForceFontFace || f[0] != c->BaseFont[0]) && !(c->OptionFlagsC & genopt::SuppressFontFace)) {
    char family[512];
    FontFamilyText(c, f[0], family, sizeof family);
    Add(c, "font-family: ");
    Add(c, family);
    Add(c, "; ");
  }
  if (rtl_text || c->ParagraphRTL) {
    Add(c, "direction: rtl;");
    // Later items that reach this point and run left to right then state "ltr" rather than leave
    // the direction out.
    c->ForceDirection = 1;
  } else if (c->ForceDirection) {
    Add(c, "direction: ltr;");
  }
}

void OpenItem(paragraph_ref& p) {
  render_info* c = p.c;
  Add(c, "<li");
  // An empty bulleted paragraph still becomes an item, so the list structure holds, but shows no
  // bullet.
  if (p.list_kind == 2 && IsEmptyParagraph(p.reference)) {
    Add(c, " style=\"list-style-type: none;\">");
    return;
  }
  cdrecord_info* top = TopList(c);
  // The item gets attributes of its own only when it stands at the level of the innermost list;
  // otherwise it is a plain li.
  if (top && FirstLine(p.list_node) == FirstLine(top) && BothLists(p.list_node, top)) {
    const char* css = p.css();
    TypeAttribute(c, css, true, true);
    const bool mime_xpage = (c->OptionFlagsB & genopt::RavelmontMode) && (c->OptionFlagsE & genopt::XPage) &&
                            c->MimeOutput;
    if (!mime_xpage && !(c->OptionFlagsA & genopt::StandardFontTags)) {
      const char* open = c->InlineStyleOpen ? c->InlineStyleOpen : "";
      const char* close = c->InlineStyleClose ? c->InlineStyleClose : "";
      const char* type = css ? std::strstr(css, kTypeKey) : nullptr;
      CatchUpMainCursor(c);
      char* start = c->MainCursor;
      Add(c, " style=\"");
      // The opening includes the inline prefix here: with a prefix of 3 characters an attribute of
      // exactly 11 is bare and is erased.
      const size_t bare = 8 + std::strlen(open);
      Add(c, open);
      // This writes the CSS text from the key to its end, not just the list style, so declarations
      // after the key reach the item as well.
      if (type) Add(c, type);
      Spacing(c, p.list_node);
      ItemFont(p);
      if (!EraseIfBare(c, start, bare)) {
        Add(c, close);
        Add(c, "\"");
      }
    }
  }
  Add(c, ">");
}

// Closes the levels from the top down to the one to return to.
void CloseLevels(paragraph_ref& p, bool* stay) {
  render_info* c = p.c;
  cdrecord_info* n = p.list_node;
  uint16_t k = 0;
  // The loop covers just the levels of the current place: with a depth of 5 and 2 enclosing lists
  // it looks at levels 5, 4 and 3.
  for (uint16_t level = c->ListDepth; level > c->ListDepth - OpenLists(c); --level) {
    const cdrecord_info* d = c->ListStack[level - 1];
    if (!d) continue;
    if (TranslatePABID(c, Word(d, kPabId)) == p.id || FirstLine(d) <= FirstLine(n)) {
      k = level;
      break;
    }
  }
  if (k == 0) return;
  // With lists at 1440, 1800 and 2160 and a numbered paragraph of another ID at 1800, k is 2.
  // Level 3 is closed; level 2 is kept if it is numbered. Otherwise it is closed too and stay
  // turns false, which makes the caller open a new list.
  while (c->ListDepth >= k && OpenLists(c) > 0) {
    const cdrecord_info* d = TopList(c);
    if (c->ListDepth == k) {
      const bool stop = !d || TranslatePABID(c, Word(d, kPabId)) == p.id ||
                        (FirstLine(d) == FirstLine(n) && Numbered(d) && Numbered(n)) || !*stay;
      if (stop) return;
      *stay = false;
    }
    const char* tag = d && Bulleted(d) ? "</ul>" : d && Numbered(d) ? "</ol>" : nullptr;
    const bool closed = tag && CloseIfOpen(c, tag, 1);
    // A nested list stands inside an item of the list around it; that item ends with it, so the
    // next one becomes its sibling.
    if (closed && IsElementOpen(c, 0, "</li>", 1)) CloseIfOpen(c, "</li>", 1);
    // Popping a list whose element stayed open would put the two stacks out of step, so the
    // closing ends here.
    if (!closed) return;
    PopList(c);
  }
}

}  // namespace

cdrecord_info* FindParagraphDefinitionNode(render_info* c, uint16_t id) {
  if (!c) return nullptr;
  const uint16_t wanted = TranslatePABID(c, id);
  for (cdrecord_info* node : c->DefinitionSet) {
    // The first empty entry ends the search, so the set has to be filled from the front without
    // gaps.
    if (!node) return nullptr;
    if (Word(node, kPabId) == wanted) return node;
  }
  return nullptr;
}

uint16_t WriteListMarginStyle(render_info* c, cdrecord_info* reference, const char* css) {
  if (!c || !reference) return kStatusBadArgument;
  const bool has_padding = css && std::strstr(css, "padding-left");
  const bool has_margin = css && std::strstr(css, "margin-left");
  // CSS that already sets both needs nothing more. The status is still 0, so OpenList does not add
  // its default padding.
  if (has_padding && has_margin) return 0;
  const cdrecord_info* d = DefinitionOf(c, reference);
  if (!d || !IsListDefinition(d)) return kStatusBadArgument;
  Add(c, "margin-top:0;margin-bottom:0;");
  const int m = MarginOf(d);
  int indent = 0;
  bool parent = false;
  // Walks back over the earlier list paragraphs to the nearest one with a smaller margin, which
  // serves as the parent. A paragraph that is no list ends the run and leaves no parent.
  for (cdrecord_info* r = reference->prev; r; r = r->prev) {
    if (r->record_type != kSigPabReference) continue;
    const cdrecord_info* earlier = DefinitionOf(c, r);
    if (!earlier || !IsListDefinition(earlier)) break;
    if (MarginOf(earlier) < m) {
      indent = m - MarginOf(earlier);
      parent = true;
      break;
    }
  }
  if (!parent) indent = Word(d, kLeftOffset);
  const bool first_at_offset = FirstLine(d) == Word(d, kFirstOffset) && Word(d, kFirstOffset) >= 1440;
  const bool nested = (parent || c->TableLevel || c->LayerDepth > 0) && !first_at_offset;
  if (!has_padding) AddInches(c, "padding-left: %4.2fin; ", 0.0);
  if (!has_margin) {
    // Margins are in 1440ths of an inch: 2160 under a parent at 1440 gives an indent of 720 and
    // "0.50in". Steps below 360 become a quarter inch.
    if (nested) AddInches(c, "margin-left: %4.2fin; ", indent >= 360 ? indent / 1440.0 : 0.25);
    else AddInches(c, "margin-left: %4.2fin; ", indent >= 1800 ? (indent - 1440) / 1440.0 : 0.25);
  }
  CatchUpMainCursor(c);
  return 0;
}

bool CloseListsAtReference(paragraph_ref& p) {
  render_info* c = p.c;
  const cdrecord_info* in_effect = p.definition();
  const cdrecord_info* next = p.reference->next;
  const bool table_next = Sig(next) == kSigPreTable || Sig(next) == kSigTableBegin || BeginNames(next, kSigPreTable);
  // The item is left open so that the table of a list paragraph lands inside it. False lets the
  // handler go on.
  if (IsElementOpen(c, 0, "</li>", 1) && table_next && in_effect && IsListDefinition(in_effect)) return false;
  if (IsElementOpenBefore(c, 0, "</ol>", "</ul>", nullptr, nullptr)) {
    if (DroppedAfterTable(p.reference)) return Drop(p);
    cdrecord_info* node = FindParagraphDefinitionNode(c, p.id);
    if (node) {
      if (EmptyTextThenParagraph(p.reference)) return Drop(p);
    } else if (CloseIfOpen(c, "</ol>", 1)) {
      PopList(c);
    }
    if (p.id != c->LastParagraphID) {
      const cdrecord_info* top = TopList(c);
      // A list at the same first line can take the new paragraph: just its item is closed and the
      // list stays.
      if (node && top && FirstLine(top) == FirstLine(node) && BothLists(top, node)) {
        CloseIfOpen(c, "</li>", 1);
      } else if (!node) {
        while (OpenLists(c) > 0 && CloseInnermostList(c)) {
        }
      }
    }
    return false;
  }
  if (IsElementOpenBefore(c, 0, "</ul>", "</ol>", nullptr, nullptr)) {
    if (DroppedAfterTable(p.reference)) return Drop(p);
    if (p.id != c->LastParagraphID) {
      const cdrecord_info* node = FindParagraphDefinitionNode(c, p.id);
      while (OpenLists(c) > 0) {
        const cdrecord_info* top = TopList(c);
        // With lists at 1440 and 2160 and a new first line of 1800, the list at 2160 is closed and
        // the one at 1440 kept. Without a node all lists of this place are closed.
        if (node && top && FirstLine(node) >= FirstLine(top)) break;
        // Nothing would change on the next round after a failed close, so the loop has to end
        // here.
        if (!CloseInnermostList(c)) break;
      }
    }
  }
  return false;
}

// The record after the reference begins a table (or is a BEGIN naming one).
bool StartsTable(const cdrecord_info* r) {
  return StartsTableOrGraphic(r) && Sig(r) != kSigGraphic && !BeginNames(r, kSigGraphic);
}

void OpenListParagraph(paragraph_ref& p) {
  render_info* c = p.c;
  p.list_node = p.list_kind == 1 ? FindNumberedListDefinition(c, p.id) : FindBulletListDefinition(c, p.id);
  cdrecord_info* n = p.list_node;
  if (!n) return;
  // A table after the reference goes into the item open before it. A
  // picture is the paragraph's own content, and so is its item.
  const bool table_next = StartsTable(p.reference->next);
  // True means that the paragraph's item can go into a list already open; false makes a new list
  // open below. CloseLevels may turn it false.
  bool stay = true;
  const cdrecord_info* top = TopList(c);
  if (!top || TranslatePABID(c, Word(top, kPabId)) != p.id) {
    if (top) {
      const bool of_kind = p.list_kind == 1 ? Numbered(n) && Numbered(top) : Bulleted(n) && Bulleted(top);
      // A paragraph further left looks for an outer level, and one at the same place and of the
      // same kind stays. Further right, or of another kind, it needs a list of its own: 1800 under
      // 1440 nests.
      stay = FirstLine(n) < FirstLine(top) || (FirstLine(n) == FirstLine(top) && of_kind);
    }
    if (top && FirstLine(top) == FirstLine(n) && SameKind(top, n))
      CloseIfOpen(c, "</li>", 1);
    else if (OpenLists(c) > 0)
      CloseLevels(p, &stay);
  } else if (!table_next) {
    CloseIfOpen(c, "</li>", 1);
  }
  if (OpenLists(c) == 0 || !stay) {
    OpenList(p);
    // Both stacks take the new list before the item opens, because OpenItem compares the paragraph
    // with the top of ListStack.
    PushList(c, n);
    PushOpenElement(c, 0, p.list_kind == 1 ? "</ol>" : "</ul>");
  }
  // Only an item stands directly in a list: a table with an item open goes
  // into it, anything else gets an item of its own, after the one open.
  if (IsElementOpen(c, 0, "</li>", 1)) {
    if (table_next) return;
    CloseIfOpen(c, "</li>", 1);
  }
  OpenItem(p);
  PushOpenElement(c, 0, "</li>");
}
