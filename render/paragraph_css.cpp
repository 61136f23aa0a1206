// The declarations of a paragraph definition's class: margins, indent,
// alignment, direction, spacing, list style and tab stops.
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "html/import/import.h"
#include "render/option_flags.h"
#include "render/paragraph_records.h"
#include "render/style_classes.h"

using namespace pararec;

namespace {

// A twip is 1/1440 inch, so the 360 that recurs in the list code is 0.25in.
constexpr double kTwipsPerInch = 1440.0;

// One declaration appended with printf formatting.
void Add(std::string* out, const char* format, double value) {
  // Each format passed in must hold exactly one conversion for a double; a longer result would be
  // cut at 95 characters.
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  *out += text;
}
void AddInt(std::string* out, const char* format, int value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  *out += text;
}

double Inches(int twips) { return twips / kTwipsPerInch; }

// What the helpers below read for one definition. The accessors return int, so differences such as
// L() - previous_left may go negative. The view is held by reference and must outlive this object.
struct pab_input {
  render_info* c;
  const pab_view& d;
  class_walk_state* s;
  // A layer counts as a table here, even when the table level is 0.
  bool in_table() const { return c->TableLevel != 0 || c->LayerDepth != 0; }
  bool abs() const { return c->OptionFlagsD & genopt::AbsoluteIndents; }
  int L() const { return d.W(kPabLeftMargin); }
  int F() const { return d.W(kFirstLine); }
  int R() const { return d.W(kRightMargin); }
  int LO() const { return d.W(kLeftOffset); }
  int LP() const { return d.W(kLeftPercent); }
  int FO() const { return d.W(kFirstOffset); }
  int FP() const { return d.W(kFirstPercent); }
  int RO() const { return d.W(kRightOffset); }
  int RP() const { return d.W(kRightPercent); }
  bool f2(uint16_t bit) const { return d.flags2() & bit; }
};

// The nearest table cell before the record; none when a table begin comes first.
cdrecord_info* CellBefore(cdrecord_info* r) {
  // The walk starts at the record before r, so r itself is not tested; a null r gives null.
  for (r = r ? r->prev : nullptr; r; r = r->prev) {
    if (IsTableCellSignature(r->record_type)) return r;
    if (IsTableBeginSignature(r->record_type)) return nullptr;
  }
  return nullptr;
}

// Places a list item relative to the previous one. With the previous left margin at 1440, an item
// at 2160 is 720 deeper and gets 0.25in of padding plus a 0.25in margin. A step below 360 leaves
// no room for both, so only padding is written: 0.25in at the same depth, 0.50in when the item
// stands 360 to the left.
void ListIndentAgainst(const pab_input& p, int previous_left, std::string* out, bool in_table) {
  const int step = p.L() - previous_left;
  if (step > 359)
    Add(out, "padding-left: 0.25in; margin-left: %4.2fin; ", Inches(step - 360));
  else if (in_table)
    Add(out, "margin-left: 0.0in; padding-left: %4.2fin; ", Inches(previous_left - p.L() + 360));
  else
    Add(out, "padding-left: %4.2fin; ", Inches(previous_left - p.L() + 360));
}

void LeftMarginInTable(const pab_input& p, cdrecord_info* definition, std::string* out) {
  render_info* c = p.c;
  // Levels beyond the array share its last slot.
  const uint16_t level = c->TableLevel < kTableLevels ? c->TableLevel : kTableLevels - 1;
  // The backward walk runs only while the slot is null; once a cell is found, later definitions at
  // that level measure from the same cell.
  if (level > 0 && !c->LevelFirstCell[level]) c->LevelFirstCell[level] = CellBefore(definition);
  // In a layer outside any table there is no cell, and the margin is measured from 1440 instead.
  cdrecord_info* cell = c->TableLevel ? c->LevelFirstCell[level] : nullptr;
  const int C = cell ? Word(cell, 4) : 0;
  if (p.d.list()) {
    if (p.s->previous_list) {
      ListIndentAgainst(p, Word(p.s->previous_list, kPabLeftMargin), out, true);
    } else if (cell) {
      // The cell's value is taken off only when at least 360 twips remain to cover the padding.
      // With C at 1440, L of 2160 gives 2160 - 1440 - 360, or 0.25in, while L of 1500 leaves just
      // 60 and gives 1500 - 360, or 0.79in.
      const int indent = p.L() - C < 360 ? p.L() - 360 : p.L() - C - 360;
      Add(out, "padding-left: 0.25in; margin-left: %4.2fin; ", Inches(indent));
    }
    return;
  }
  if (p.f2(kDefaultMargins)) return;
  if (cell) {
    // A definition at or left of the cell's value writes nothing, which keeps this margin from
    // going negative.
    if (C < p.L()) Add(out, "margin-left: %4.2fin; ", Inches(p.L() - C));
  } else {
    Add(out, "margin-left: %4.2fin; ", Inches(p.L() - 1440));
  }
}

void PercentLeftMargin(const pab_input& p, std::string* out) {
  // With absolute indents, a first line further left than the body sets the margin of the whole
  // paragraph.
  const bool first_form = p.abs() && p.f2(kFirstByPercent) && p.FP() < p.LP();
  if (!p.d.list()) {
    AddInt(out, "margin-left:%d%%; ", first_form ? p.FP() : p.LP());
    return;
  }
  // LP is not 0 here, since LeftMargin sends a zero percentage on to the twips field.
  if (p.LP() <= 2) {
    *out += "margin-left:2%; ";
    return;
  }
  const int value = first_form ? p.FP() : p.LP();
  // The padding comes out of the percentage, so the text keeps its place: 10 becomes 3% margin and
  // 7% padding, and 5 becomes no margin and 5% padding.
  if (value > 6)
    AddInt(out, "margin-left:%d%%; padding-left:7%%; ", value - 7);
  else
    AddInt(out, "margin-left:0%%; padding-left:%d%%; ", value);
}

// Picks one source for the left margin: offset, then a nonzero percentage, then the table rules,
// then the twips field. A set offset flag ends the search even when nothing is written.
void LeftMargin(const pab_input& p, cdrecord_info* definition, std::string* out) {
  if (p.f2(kLeftByOffset)) {
    if (p.d.list() || p.f2(kDefaultMargins) || p.LO() == 0) return;
    // The offset is used whole in a table, but loses one inch outside: 2160 gives 1.50in in a
    // table and 0.50in elsewhere. Offsets up to 1440 outside a table write nothing.
    if (p.in_table())
      Add(out, "margin-left: %4.2fin; ", Inches(p.LO()));
    else if (p.LO() > 1440)
      Add(out, "margin-left: %4.2fin; ", Inches(p.LO() - 1440));
    return;
  }
  if (p.f2(kLeftByPercent) && p.LP() != 0) return PercentLeftMargin(p, out);
  if (p.in_table()) return LeftMarginInTable(p, definition, out);
  // List items further left than about 1.2 inches are placed by list rules; one at 1800 falls
  // through to the plain margin of 0.25in.
  if (p.d.list() && p.L() / kTwipsPerInch - 1 < 0.2) {
    if (p.s->previous_list)
      ListIndentAgainst(p, Word(p.s->previous_list, kPabLeftMargin), out, false);
    else
      Add(out, "padding-left: 0.25in; margin-left: %4.2fin; ", Inches(p.L() - 360));
    return;
  }
  if (p.f2(kDefaultMargins) || p.L() < 1441) return;
  Add(out, "margin-left: %4.2fin; ", Inches(p.L() - 1440));
}

void RightMargin(const pab_input& p, std::string* out) {
  if (p.f2(kRightDefault)) return;
  const int W = p.s->cell_right, X = p.s->cell_left;
  // A nonzero offset settles the matter even if none of the three cases applies; the percentage
  // and twips fields are then not consulted.
  if (p.f2(kRightByOffset) && p.RO() != 0) {
    // With W at 7200, X at 1440 and an offset of 1440, the margin is 4320 twips, or 3.00in.
    if (W != 0 && W >= p.RO() + 1440)
      Add(out, "margin-right: %4.2fin; ", Inches(W - X - p.RO()));
    else if (p.f2(kDefaultMargins) && p.RO() > 1440)
      Add(out, "width: %4.2fin; ", Inches(p.RO() - 1440));
    else if (p.f2(kLeftByOffset) && p.LO() < p.RO())
      Add(out, "width: %4.2fin; ", Inches(p.RO() - p.LO()));
    return;
  }
  if (p.f2(kRightByPercent) && p.RP() >= 1 && p.RP() <= 99) {
    // Above 9, the distance from the right edge is written, so 80 gives 20%; 1 to 9 are written
    // unchanged.
    AddInt(out, "margin-right:%d%%; ", p.RP() > 9 ? 100 - p.RP() : p.RP());
    return;
  }
  // An offset of 0 or a percentage outside 1 to 99 gives no margin of its
  // own: the twips field decides.
  if (p.R() == 0) return;
  // Without an item the width falls back to 8640 twips, 6 inches. A right margin of 9360 outside a
  // cell then gives 8640 + 2160 - 9360, or 1.00in, unless the default-margins case applies first.
  const int table_width = p.c->RenderedItem ? p.c->RenderedItem->DefaultTableWidth : 8640;
  if (W != 0 && W >= p.R())
    Add(out, "margin-right: %4.2fin; ", Inches(W - p.R()));
  else if (p.f2(kDefaultMargins) && p.R() > 1440)
    Add(out, "width: %4.2fin; ", Inches(p.R() - 1440));
  else if (table_width + 2160 >= p.R())
    Add(out, "margin-right: %4.2fin; ", Inches(table_width + 2160 - p.R()));
}

void FirstLineIndent(const pab_input& p, std::string* out) {
  if (p.f2(kFirstByOffset)) {
    if (p.f2(kMarginDefault) && (p.FO() == p.LO() || p.FO() == 1440)) return;
    // Equal offsets mean no indent. A zero first-line offset counts as unset only when indents are
    // relative.
    if (p.FO() == p.LO() || (p.FO() == 0 && !p.abs())) return;
    // In the relative form the added 1440 and the subtracted 1.0 cancel out: FO of 1440 against LO
    // of 2160 gives -0.50in, a hanging first line.
    const float inches = p.abs() ? static_cast<float>(p.FO()) / 1440.0f - 1.0f
                                 : static_cast<float>(p.FO() - p.LO() + 1440) / 1440.0f - 1.0f;
    Add(out, "text-indent: %4.2fin; ", inches);
    return;
  }
  // Equal percentages do not end the method; the twips fields below may still give an indent.
  if (p.f2(kFirstByPercent) && p.FP() != p.LP()) {
    AddInt(out, "text-indent:%d%%; ", p.abs() ? p.FP() : p.FP() - p.LP());
    return;
  }
  if (p.F() == p.L()) return;
  const double inches = p.abs() ? (p.F() + 1440) / kTwipsPerInch - 1
                                : (p.F() - p.L() + 1440) / kTwipsPerInch - 1;
  Add(out, "text-indent: %4.2fin; ", inches);
}

// In all three fields 2 means the larger step and every other nonzero value the smaller one. With
// p tags a zero is written out, because browsers give paragraphs margins of their own.
void Spacing(const pab_input& p, bool list, std::string* out) {
  const uint16_t line = p.d.W(kLineSpacing), above = p.d.W(kSpaceBefore),
                 below = p.d.W(kSpaceAfter);
  const bool p_tags = p.c->OptionFlagsD & genopt::UsePTags;
  if (list) {
    if (line == 2) *out += "line-height: 200%; ";
    else if (line) *out += "line-height: 150%; ";
  } else {
    if (line == 2) *out += "line-height: 2em; ";
    else if (line) *out += "line-height: 1.5em; ";
  }
  if (above == 2) *out += "margin-top: 1em; ";
  else if (above) *out += "margin-top: 0.5em; ";
  else if (p_tags) *out += "margin-top: 0em; ";
  if (below == 2) *out += "margin-bottom: 1em; ";
  else if (below) *out += "margin-bottom: 0.5em; ";
  else if (p_tags) *out += "margin-bottom: 0em; ";
}

// The URL of the run's image part of that name, or null.
const char* ImagePartURL(render_info* c, const char* name, std::string* url) {
  for (const mime_image_part* part = c->MimeImageParts; part; part = part->next) {
    if (part->content_id && std::strcmp(part->content_id, name) == 0) {
      *url = std::string("cid:") + name;
      // The result points into the caller's string, so it is valid only while that string lives
      // unchanged.
      return url->c_str();
    }
  }
  return nullptr;
}

// The image of a check-style bullet: the Ravelmont icon, the built-in GIF
// or the run's image part.
const char* CheckImage(render_info* c, const char* given, const char* icon, const char* gif,
                       const char* part, std::string* url) {
  // The tests run by precedence: the icon needs both flags, and Outlook support comes before the
  // built-in GIF.
  if ((c->OptionFlagsB & genopt::RavelmontMode) && (c->OptionFlagsE & genopt::XPage)) return icon;
  if (c->OptionFlagsE & genopt::SupportOutlook) return given;
  if ((c->OptionFlagsE & genopt::BrixLinksMode) || (c->OptionFlagsB & genopt::RavelmontMode))
    return gif;
  const char* found = ImagePartURL(c, part, url);
  return found ? found : given;
}

const char* NumberedType(uint16_t f2) {
  const bool a = f2 & 0x0002, b = f2 & 0x0800, d = f2 & 0x1000;
  // The three-bit test must come first, since the two-bit tests below would also match it: 0x1802
  // gives lower-alpha, 0x0802 upper-roman. Combinations not listed give decimal.
  if (a && b && d) return "lower-alpha";
  if (a && b) return "upper-roman";
  if (a && d) return "lower-roman";
  if (d && b) return "upper-alpha";
  return "decimal";
}

void ListStyle(const pab_input& p, std::string* out) {
  render_info* c = p.c;
  const char* type = nullptr;
  const char* image = nullptr;
  // Declared out here because image may point into it until the declaration is written.
  std::string url;
  if (p.d.bulleted()) {
    char** g = c->CSSBulletGraphics;
    // The first matching bit wins, so the order of these tests decides when several are set.
    if (p.f2(0x0800)) {
      type = "circle";
      image = g[1];
    } else if (p.f2(0x2000)) {
      type = "circle";
      image = CheckImage(c, g[3], "/icons/vwicn200.gif", kUncheckedListImage, "_a_unchecked", &url);
    } else if (p.f2(0x1000)) {
      type = "square";
      image = g[2];
    } else if (p.f2(0x0002)) {
      type = "disc";
      image = CheckImage(c, g[3], "/icons/vwicn201.gif", kCheckedListImage, "_a_checked", &url);
    } else {
      type = "disc";
      image = g[0];
    }
  } else if (p.d.numbered()) {
    type = NumberedType(p.d.flags2());
  } else {
    return;
  }
  *out += std::string("list-style-type: ") + type + "; ";
  // A null or empty image counts as none. After an earlier definition gave an image, later list
  // styles without one write an empty URL, since list-style-image is inherited in CSS.
  if (image && *image) {
    *out += std::string("list-style-image: url('") + image + "'); ";
    p.s->list_image_given = 1;
  } else if (p.s->list_image_given) {
    *out += "list-style-image: url(''); ";
  }
}

void TabStops(const pab_input& p, std::string* out) {
  const uint16_t count = p.d.W(kTabCount);
  if (!(p.c->OptionFlagsA & genopt::SupportRoundtrip) || count == 0) return;
  static const char kLetters[4] = {'L', 'R', 'D', 'C'};
  const uint32_t types = ReadDword(p.d.b + kTabTypes);
  *out += "--notestabs:";
  // At most 20 stops are written, whatever the count says.
  for (uint16_t i = 0; i < count && i < 20; ++i) {
    *out += kLetters[PabTabKind(types, i)];
    // Positions are read as signed, so words from 0x8000 up come out negative; 720 gives 0.500.
    const auto position = static_cast<int16_t>(p.d.W(kTabs + 2 * i));
    Add(out, "%5.3f ", position / kTwipsPerInch);
  }
  *out += ";";
}

}  // namespace

// Definitions must be passed in the order they apply, because the list state, the image state and
// the direction flag carry over from one call to the next.
std::string ParagraphDeclarations(render_info* c, cdrecord_info* definition,
                                  class_walk_state* s) {
  const pab_view d(definition);
  const pab_input p{c, d, s};
  std::string out;
  LeftMargin(p, definition, &out);
  RightMargin(p, &out);
  FirstLineIndent(p, &out);
  if (c->OptionFlagsE & genopt::EPubOutput) {
    switch (d.W(kJustify)) {
      case 1: out += "text-align: right;"; break;
      case 3: out += "text-align: center;"; break;
      case 2: out += "text-align: justify;"; break;
      default: break;
    }
  }
  if (d.flags2() & kRightToLeft) {
    out += "direction: rtl;";
    // Once one definition is right to left, the later ones state ltr explicitly.
    c->ForceDirection = 1;
  } else if (c->ForceDirection) {
    out += "direction: ltr;";
  }
  if (d.list() && !(c->OptionFlagsE & genopt::SupportOutlook)) {
    out += "margin-top: 0; margin-bottom: 0; ";
    // Called only when some spacing is set; these declarations follow the zero margins above and
    // so override them.
    if (d.W(kLineSpacing) || d.W(kSpaceBefore) || d.W(kSpaceAfter)) Spacing(p, true, &out);
  }
  if (!(c->OptionFlagsA & genopt::StandardFontTags)) {
    if (d.flags() & kPageBreak) out += "page-break-before:always; ";
    if (!d.list()) Spacing(p, false, &out);
  }
  ListStyle(p, &out);
  TabStops(p, &out);
  // Set only after LeftMargin has read the previous value. A definition that is not a list ends
  // the run, so the next list item is placed afresh.
  s->previous_list = d.list() ? definition : nullptr;
  if ((c->OptionFlagsB & genopt::MoveStylesInline) && out.size() > 1 && out.back() == ' ')
    out.pop_back();
  return out;
}
