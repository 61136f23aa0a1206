// Reading a section bar record and the colour and style records after it.
#include "render/section_bar_fields.h"

#include <cstring>

#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/option_flags.h"
#include "render/render_context.h"
#include "richtext/cdrecord/cdrecord.h"

using namespace genopt;

namespace {

// Byte offsets into the record's data.
constexpr uint32_t kColourFlags = 2;   // in the colour record
constexpr uint32_t kColourBlue = 6;    // its last byte read
constexpr uint16_t kColourIsRGB = 0x1;
constexpr unsigned kFirstExtendedStyle = 7;
constexpr unsigned kLastExtendedStyle = 10;

const cdrecord_info* BarColourRecord(const cdrecord_info* bar) {
  const cdrecord_info* next = bar->next;
  // Only the record directly after the bar counts, and it needs at least 7 bytes, because offset 6
  // is read.
  return next && next->record_type == kSigColourMarker && next->record_length > kColourBlue ? next : nullptr;
}

// The style record standing right after the bar or one record later.
bool ReadStyleRecord(const cdrecord_info* bar, unsigned* style) {
  const cdrecord_info* r = bar->next;
  for (int step = 0; r && step < 2; ++step, r = r->next) {
    if (r->record_type != kSigSectionStyle || r->record_length < section_style_record::kLength ||
        RecordWord(r, section_style_record::kKind) != section_style_record::kKindTitle)
      continue;
    // The low three bits give 0 to 7: 0, 1 and 2 become styles 7, 8 and 9, while 3 to 7 all become
    // 10.
    const unsigned code = RecordDword(r, section_style_record::kValue) & 7;
    *style = code < kLastExtendedStyle - kFirstExtendedStyle ? kFirstExtendedStyle + code : kLastExtendedStyle;
    return true;
  }
  return false;
}

}  // namespace

section_bar_fields ReadSectionBarFields(const render_info* c, const cdrecord_info* bar) {
  section_bar_fields f;
  f.flags = RecordDword(bar, section_record::kFlags);
  f.font = RecordDword(bar, section_record::kFont);
  // The caption starts further in when the flags say that the bar record itself holds a colour.
  const uint32_t start = (f.flags & section_record::kHasColour) ? section_record::kCaptionAfterColour
                                                                 : section_record::kCaption;
  if (bar->data && bar->record_length > start) {
    f.title = reinterpret_cast<const char*>(bar->data) + start;
    // The title points into the bar's own data, is not copied and may lack a terminating NUL, so
    // use it with title_length and only while that data lives. The scan stops at the record's end.
    f.title_length = static_cast<uint16_t>(strnlen(f.title, bar->record_length - start));
  }
  f.style = (f.flags >> section_record::kStyleShift) & section_record::kStyleBits;
  // The style from the flag bits must be set first: a style record overwrites it, and without one
  // it remains.
  f.extended_style = ReadStyleRecord(bar, &f.style);
  f.colour = BarColourRecord(bar);
  // Testing the pointer first keeps a bar without a colour record from being read through null.
  f.colour_rgb = f.colour && (RecordWord(f.colour, kColourFlags) & kColourIsRGB);
  // Collapsing needs SectionsInCSS set and ExpandAll clear; otherwise each section is expanded.
  // When it applies, kCollapseOnRead wins over both expanding flags, and a bar with none of the
  // three starts collapsed.
  if ((c->OptionFlagsF & ExpandAll) || !(c->OptionFlagsB & SectionsInCSS))
    f.expanded = true;
  else
    f.expanded = !(f.flags & section_record::kCollapseOnRead) &&
                 (f.flags & (section_record::kExpanded | section_record::kExpandOnRead));
  f.hidden_when_expanded = f.flags & section_record::kTitleHiddenExpanded;
  return f;
}
