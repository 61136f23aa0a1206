// A paragraph definition written back as a paragraph string, or as its
// paragraph and list type.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "format/record_layout.h"
#include "richtext/construct/pab_utils.h"
#include "richtext/model/model.h"

namespace {

// Turns a paragraph definition into text in a caller's bounded buffer: a single word for its
// paragraph or list type, or a row of key="value" entries followed by flag words.
// DescribeParagraphDefinition copies the record into a zeroed local structure and hands that, with
// one shared Text, to the helpers in turn. The order of those calls is therefore the order of the
// output. Entries end in a space so that the next can follow directly, and the last space is
// dropped at the end.
constexpr uint16_t kBulletList = 0x0400;
constexpr uint16_t kNumberedList = 0x1000;
// Flags2 bits 0x2000, 0x1000, 0x0800 and 0x0002. What they mean depends on the list kind: 0x1000
// alone is a square bullet, but together with 0x0002 it makes a numbered list lower roman.
constexpr uint16_t kStyleBits = 0x3802;
constexpr uint16_t kTabStops = 20;

// Appends to a bounded text; what does not fit is cut.
class Text {
 public:
  // Terminated at once, so a caller that appends nothing still leaves an empty string. With size 0
  // the buffer is not touched.
  Text(char* out, uint32_t size) : out_(out), size_(size) {
    if (size_) out_[0] = 0;
  }
  void Add(const char* format, ...) {
    // Stops when there is room for nothing but the terminator; this also covers size 0.
    if (used_ + 1 >= size_) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out_ + used_, size_ - used_, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not the length it wrote. With size 10, 6 used and n
    // = 8, the sum 14 is held to 9, the index of the terminator, so used_ stays inside the buffer.
    if (n > 0) used_ = used_ + uint32_t(n) < size_ ? used_ + uint32_t(n) : size_ - 1;
  }
  void DropLast(char c) {
    if (used_ && out_[used_ - 1] == c) out_[--used_] = 0;
  }

 private:
  char* out_;
  uint32_t size_;
  uint32_t used_ = 0;
};

// 1440 twips make an inch, so 720 gives 0.5.
double Inches(int32_t twips) { return static_cast<float>(twips) / 1440.0f; }

bool Bullets(const CDPABDEFEXT& d) { return d.Flags & kBulletList; }
// The bullet bit wins when both list bits are set, so a definition is never both kinds.
bool Numbers(const CDPABDEFEXT& d) { return !Bullets(d) && (d.Flags & kNumberedList); }

const char* ListType(const CDPABDEFEXT& d) {
  const uint16_t s = d.Flags2;
  if (Bullets(d)) {
    if (s & 0x0800) return "circle";
    if (s & 0x2000) return "unchecked";
    if (s & 0x1000) return "square";
    if (s & 0x0002) return "checked";
    return "disc";
  }
  if (Numbers(d)) {
    // Has to come first: 0x1802 contains the bits of the three pairs below, and would otherwise be
    // reported as upper-roman.
    if ((s & 0x1802) == 0x1802) return "lower-alpha";
    if ((s & 0x0802) == 0x0802) return "upper-roman";
    if ((s & 0x1002) == 0x1002) return "lower-roman";
    if ((s & 0x1800) == 0x1800) return "upper-alpha";
    return "decimal";
  }
  return "";
}

// Called for definitions with a list bit; one without the bullet bit is taken as numbered. Test
// order matters when several bullet bits are set: 0x0802 gives Checked_List here but circle in
// ListType.
const char* ListWord(const CDPABDEFEXT& d) {
  const uint16_t s = d.Flags2;
  if (Bullets(d)) {
    if (s & 0x0002) return "Checked_List";
    if (s & 0x0800) return "Circle_List";
    if (s & 0x1000) return "Square_List";
    if (s & 0x2000) return "Unchecked_List";
    return "Bullet";
  }
  // Compares the whole masked value, so 0 or a combination not named here becomes Numbered_List.
  switch (s & kStyleBits) {
    case 0x1802: return "Lower_Alpha_List";
    case 0x1002: return "Lower_Roman_List";
    case 0x1800: return "Upper_Alpha_List";
    case 0x0802: return "Upper_Roman_List";
    default: return "Numbered_List";
  }
}

// A margin has three forms, of which at most one is written: an offset, a percentage or an
// absolute width, chosen by Flags2 bits. With `omit`, left margins of 1440 (1.00 inch) and a right
// margin of 0 count as defaults.
void Margins(const CDPABDEFEXT& d, bool omit, Text& t) {
  // An offset bit with a zero offset does not count; the choice then falls to the percentage or
  // the absolute margin.
  if ((d.Flags2 & 0x0004) && d.LeftMarginOffset) {
    if (!omit || d.LeftMarginOffset != 1440) t.Add("LeftMarginOffset=\"%4.2f\" ", Inches(d.LeftMarginOffset));
  } else if (d.Flags2 & 0x0008) {
    if (!omit || d.LeftMarginPercent) t.Add("LeftMarginPercent=\"%d%%\" ", d.LeftMarginPercent);
  } else if (!omit || d.LeftMargin != 1440) {
    t.Add("LeftMargin=\"%4.2f\" ", Inches(d.LeftMargin));
  }
  // Unlike the left offset, this one is written whenever its bit is set, even at zero or with
  // `omit`.
  if (d.Flags2 & 0x0040) {
    t.Add("RightMarginOffset=\"%4.2f\" ", Inches(d.RightMarginOffset));
  } else if ((d.Flags2 & 0x0080) && d.RightMarginPercent) {
    t.Add("RightMarginPercent=\"%d%%\" ", d.RightMarginPercent);
  } else if (!omit || d.RightMargin) {
    t.Add("RightMargin=\"%4.2f\" ", Inches(d.RightMargin));
  }
  if ((d.Flags2 & 0x0010) && d.FirstLineLeftMarginOffset) {
    if (!omit || d.FirstLineLeftMarginOffset != 1440)
      t.Add("FirstLeftMarginOffset=\"%4.2f\" ", Inches(d.FirstLineLeftMarginOffset));
  } else if (d.Flags2 & 0x0020) {
    if (!omit || d.FirstLineLeftMarginPercent)
      t.Add("FirstLeftMarginPercent=\"%d%%\" ", d.FirstLineLeftMarginPercent);
  } else if (!omit || d.FirstLineLeftMargin != 1440) {
    t.Add("LeftMarginFirst=\"%4.2f\" ", Inches(d.FirstLineLeftMargin));
  }
}

void Spacing(const char* key, uint16_t code, bool omit, Text& t) {
  if (omit && !code) return;
  // Code 0 is SINGLE, 2 is DOUBLE, and any other value reads as 1.5.
  t.Add("%s=\"%s\" ", key, code == 2 ? "DOUBLE" : code ? "1.5" : "SINGLE");
}

void Tabs(const CDPABDEFEXT& d, bool omit, Text& t) {
  if (d.Tabs) {
    static const char kTypes[4] = {'L', 'R', 'D', 'C'};
    t.Add("Tabs=\"");
    // The count comes from the record, so it is also held to kTabStops. Stops at 720 of kind 0 and
    // 1440 of kind 1 give L0.50;R1.00 once the last semicolon is dropped.
    for (uint16_t i = 0; i < d.Tabs && i < kTabStops; ++i)
      t.Add("%c%4.2f;", kTypes[PabTabKind(d.TabTypes, i)], Inches(d.Tab[i]));
    t.DropLast(';');
    t.Add("\" ");
    return;
  }
  // Without tab stops, Tab[0] holds the interval. Both 0 and 720 stand for the default half inch.
  if (omit && (d.Tab[0] == 720 || d.Tab[0] == 0)) return;
  if (d.Tab[0]) t.Add("TabInterval=\"%4.2f\" ", Inches(d.Tab[0]));
  else t.Add("TabInterval=\"0.5\" ");
}

void Justification(const CDPABDEFEXT& d, bool omit, Text& t) {
  if (omit && !d.JustifyMode) return;
  static const char* const kModes[4] = {"LEFT", "RIGHT", "FULL", "CENTER"};
  t.Add("Justify=\"%s\" ", d.JustifyMode < 4 ? kModes[d.JustifyMode] : "NONE");
}

void FlagWords(const CDPABDEFEXT& d, Text& t) {
  if (!d.Flags && d.Flags2 != 0x0001) {
    t.Add("NO_FLAGS");
    return;
  }
  // The order here is the order of the words in the text, not that of the bits: HIDE_PREVIEW_READ
  // (0x2000) comes before HIDE_EDIT (0x0020).
  static const struct {
    const char* word;
    uint16_t bit;
  } kWords[] = {{"PAGINATE_BEFORE", 0x0001},   {"KEEP_WITH_NEXT", 0x0002}, {"KEEP_TOGETHER", 0x0004},
                {"PROPAGATE", 0x0008},         {"HIDE_READ", 0x0010},      {"HIDE_PREVIEW_READ", 0x2000},
                {"HIDE_EDIT", 0x0020},         {"HIDE_PREVIEW_EDIT", 0x4000}, {"HIDE_PRINT", 0x0040},
                {"DISPLAY_RIGHT", 0x0080},     {"HIDE_COPY", 0x0200}};
  for (const auto& w : kWords)
    if (d.Flags & w.bit) t.Add("%s ", w.word);
  if (Bullets(d) || Numbers(d)) t.Add("%s ", ListWord(d));
  if (d.Flags & 0x8000) t.Add("HIDE_NOTES ");
  if (d.Flags2 & 0x0001) t.Add("HIDE_WEB ");
  if (d.Flags2 & 0x4000) t.Add("RTL ");
}

}  // namespace

void DescribeParagraphDefinition(const void*, const CDPABDEFEXT* definition, char* destination, uint32_t size,
                                 int omit_defaults, uint16_t property) {
  if (!destination || !size) return;
  Text t(destination, size);
  // Checked after Text is built, so a null definition yields an empty string.
  if (!definition) return;
  CDPABDEFEXT d;
  std::memset(&d, 0, sizeof d);
  uint32_t length = definition->Length;
  if (length > sizeof d) length = sizeof d;
  // At least 70 bytes are read, however small Length is, so the definition must lie in an area
  // that large. Fields beyond the copied part stay zero, and a longer record is cut to the
  // structure.
  std::memcpy(&d, definition, length < 70 ? 70 : length);
  if (property == kPabPropertyParagraphType) {
    t.Add("%s", Bullets(d) ? "ul" : Numbers(d) ? "ol" : "p");
    return;
  }
  if (property == kPabPropertyListType) {
    t.Add("%s", ListType(d));
    return;
  }
  const bool omit = omit_defaults != 0;
  Margins(d, omit, t);
  Spacing("Above", d.ParagraphSpacingBefore, omit, t);
  Spacing("Below", d.ParagraphSpacingAfter, omit, t);
  Spacing("InterLine", d.LineSpacing, omit, t);
  Tabs(d, omit, t);
  Justification(d, omit, t);
  FlagWords(d, t);
  t.DropLast(' ');
}
