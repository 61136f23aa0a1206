// The section builder: the opening of a collapsible section at the current
// point, up to the first paragraph of its body.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/pab_utils.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/section_title.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

namespace st = section_title;

// Writes the opening of a collapsible section as a run of records through the context's writer,
// each helper appending its own part. CreateSection checks its input, gathers one Section and
// passes it down the chain: paragraph definition, hotspot, title bar, colour, style, then the
// start of the body. The helpers also share the session's pending colour, the item's text template
// header and the writer's paragraph reference, so their order matters: the title bar settles the
// colour before the colour record, and the section paragraph fills in the reference that the body
// start appends again. The first nonzero status ends the chain, and nothing here takes back
// records already appended.
constexpr const char* kSectionParagraph = "Justify='Left' ShiftLeftOffset='-0.25in' ";
constexpr uint16_t kSectionHotspot = 12;
constexpr uint32_t kSectionHotspotFlags = 8;
constexpr uint32_t kStyleRecordLength = 14;
constexpr uint32_t kVariantLimit = 5;
constexpr uint32_t kPostReplyVariant = 3;  // written as 0x13
constexpr uint32_t kPostReplyWritten = 0x13;

// State of one section, passed by reference so that a later step sees what an earlier one settled.
// colour_flags is filled by the colour parse and written in the colour record; pab_id is set when
// the section paragraph takes its number.
struct Section {
  rtaction_info* c;
  SessionGlobals* g;
  const char* options;
  const uint32_t* title_font;
  uint32_t caller_colour;
  uint16_t colour_flags;
  uint16_t pab_id;
};

cdwriter_info* Writer(Section& s) { return &s.c->writer; }
uint8_t* TextTemplate(Section& s) { return s.c->chunk->Item->Backend->TextTemplate; }

// The section's first paragraph: the default definition with the section's
// paragraph string applied, numbered above every definition of the item.
[[nodiscard]] plat::STATUS WriteSectionParagraph(Section& s) {
  rtaction_info* c = s.c;
  pabstring_info* change = &c->paragraph_change;
  // The change record belongs to the context and outlives this call, so flags left by an earlier
  // parse would be merged into this paragraph if they were not cleared first.
  for (CDPABDEFEXT& definition : change->definitions) definition.Flags = definition.Flags2 = 0;
  ItemCalls().ParseParagraphString(c->chunk->Item, kSectionParagraph, nullptr, change);
  alignas(4) uint8_t bytes[kPabRecordSize];
  DefaultParagraphDefinition(bytes);
  auto* pab = reinterpret_cast<CDPABDEFEXT*>(bytes);
  AdjustParagraphDefinition(pab, &change->definitions[0], change->flags_set, change->flags_clear,
                            change->flags2_set, change->flags2_clear, change->flags3_set, change->flags3_clear,
                            change->list_set[0], change->list_clear[0], change->shift_left_offset,
                            change->shift_right_offset, change->shift_left_percent,
                            change->shift_right_percent, change->markers[0], 1, 0);
  // An item whose definitions reach the last ID takes no section: its
  // definition would share an ID with another.
  if (!TakeNextParagraphId(c, &s.pab_id)) return kStatusBadStructure;
  pab->PABID = s.pab_id;
  // The length comes from the built definition. A value under 70 or beyond the buffer is replaced
  // by the buffer size, so the append below has a usable length.
  uint16_t length = pab->Length;
  if (length < 70 || length > kPabRecordSize) length = kPabRecordSize;
  if (plat::STATUS status = AppendCDRecord(c->paragraph_record, kSigParagraph, 2, Writer(s))) return status;
  // An odd length goes to the writer one byte longer, 71 as 72, while the Length field in the
  // definition stays as it is.
  if (plat::STATUS status = AppendCDRecord(bytes, kSigPabDefinition, length + (length & 1u), Writer(s)))
    return status;
  // The reference is patched in the writer itself, not in a local copy, because WriteBodyStart
  // appends the same four bytes again to put the body under this definition.
  PutWord(c->writer.current_pab_ref, 2, s.pab_id);
  return AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, 4, Writer(s));
}

[[nodiscard]] plat::STATUS WriteHotspotBegin(Section& s) {
  // The group opened here is still open when CreateSection returns; only the title group is closed
  // there, since the body has yet to follow.
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, Writer(s))) return status;
  uint8_t record[kHotspotBeginLength] = {};
  PutWord(record, 0, kSigHotspotBeginV4);
  PutWord(record, 2, uint16_t(kHotspotBeginLength));
  PutWord(record, 4, kSectionHotspot);
  PutDword(record, 6, kSectionHotspotFlags);
  return AppendCDRecord(record, kSigHotspotBeginV4, sizeof record, Writer(s));
}

// "BorderColor=" into the colour scratch and the pending colour; false
// when the options have no such colour or the colour reader refuses it.
bool ReadBorderColour(Section& s, bool* given) {
  *given = false;
  if (!s.options) return false;
  PropertyReader reader(s.c->session, s.options);
  const char* value = reader.Value("BorderColor=");
  // An empty value counts as not given, so the callers keep the colour they already have.
  if (!value || !*value) return false;
  *given = true;
  uint16_t index = 0;
  uint32_t rgb = 0;
  // The globals below are set whatever the parse returns. Only the return value tells whether the
  // pending colour can be used, and `given` tells a refused colour from an absent one.
  const uint16_t status = ParseColor(value, reader.client_preference(), &index, &rgb, &s.colour_flags);
  s.g->ColorIndex = index;
  s.g->ColorRGB = rgb;
  s.g->pending_colour = rgb;
  return status == 0;
}

[[nodiscard]] plat::STATUS WriteTitleBar(Section& s, const char* title, uint32_t title_length,
                                         const SectionStyle& style) {
  if (plat::STATUS status = AppendCDBegin(kSigSectionTitle, 0, Writer(s))) return status;
  uint8_t* header = TextTemplate(s);
  // The title font is stored in the item's shared template header, not just in this record, so it
  // stays in force for later text until WriteBodyStart replaces it.
  if (s.title_font) PutDword(header, 4, *s.title_font);
  uint32_t font = GetDword(header, 4);
  s.colour_flags = kColorRGB;
  bool given = false;
  ReadBorderColour(s, &given);
  // The caller's colour counts only together with a title font. Without one the pending colour is
  // still the 0 that CreateSection set.
  if (!given && s.title_font) s.g->pending_colour = s.caller_colour;
  // The pending colour is passed by address, so it must be settled before this call, and the
  // colour record has to read it afterwards.
  ApplyFontSpec(&font, &s.g->pending_colour, &s.g->text_colour_flags, &s.c->fonts[0], &s.c->font_masks[0]);
  // The fixed part already counts the terminator. A title of 4 characters gives 15 + 4 = 19,
  // written as 20 with one zero pad byte; the longest title, 4,080, gives 4,095 and fills the
  // 4,096-byte buffer exactly once padded.
  const uint32_t length = st::kFixed + title_length;
  uint8_t record[st::kFixed + st::kTitleMax + 1] = {};
  PutWord(record, 0, kSigSectionTitle);
  PutWord(record, 2, uint16_t(length));
  PutDword(record, st::kFlags, style.flags);
  PutDword(record, st::kFont, font);
  PutWord(record, st::kColour, s.g->ColorIndex);
  if (title_length) std::memcpy(record + st::kTitle, title, title_length);
  return AppendCDRecord(record, kSigSectionTitle, length + (length & 1u), Writer(s));
}

[[nodiscard]] plat::STATUS WriteColourRecord(Section& s) {
  bool given = false;
  // Three cases: a colour that parses has just become the pending one, a refused colour falls back
  // to the caller's, and an absent one keeps what WriteTitleBar left pending.
  if (!ReadBorderColour(s, &given) && given) s.g->pending_colour = s.caller_colour;
  const uint32_t rgb = s.g->pending_colour;
  uint8_t record[8] = {kSigColourMarker, 8};
  PutWord(record, 2, s.colour_flags);
  // The colour is stored lowest byte first: 0x112233 becomes 0x33, 0x22, 0x11, and the eighth byte
  // stays zero.
  record[4] = uint8_t(rgb);
  record[5] = uint8_t(rgb >> 8);
  record[6] = uint8_t(rgb >> 16);
  return AppendCDRecord(record, kSigColourMarker, sizeof record, Writer(s));
}

[[nodiscard]] plat::STATUS WriteStyleRecord(Section& s, const SectionStyle& style) {
  // kNoVariant is the largest 32-bit value, so this one test covers both "no variant" and numbers
  // out of range. Leaving out the record is a success, not an error.
  if (style.variant >= kVariantLimit) return 0;
  uint8_t record[kStyleRecordLength] = {uint8_t(kSigSectionStyle), uint8_t(kStyleRecordLength)};
  PutWord(record, 2, 1);
  PutWord(record, 4, 0x0080);
  PutDword(record, 10, style.variant == kPostReplyVariant ? kPostReplyWritten : style.variant);
  return AppendCDRecord(record, kSigSectionStyle, sizeof record, Writer(s));
}

// The body's first paragraph after the title bar.
[[nodiscard]] plat::STATUS WriteBodyStart(Section& s) {
  rtaction_info* c = s.c;
  uint8_t* header = TextTemplate(s);
  // Replaces the title font in the shared header before any body text is written, or the body
  // would carry on in the title's font.
  PutDword(header, 4, MakeFontId(1, 0, 0, 10));
  if (plat::STATUS status = AppendCDText("", 0, header, Writer(s))) return status;
  if (plat::STATUS status = AppendCDRecord(c->paragraph_record, kSigParagraph, 2, Writer(s))) return status;
  if (plat::STATUS status = AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, 4, Writer(s)))
    return status;
  if (c->node && c->node->record_type != kSigText) return AppendCDText("", 0, header, Writer(s));
  return 0;
}

}  // namespace

// A null title_font is allowed and leaves the template's font in use; a null text1 gives an empty
// title. The calls below run in the order the records must have in the rich text, so moving one
// changes the structure of the section.
[[nodiscard]] plat::STATUS CreateSection(rtaction_info* context, const uint32_t* title_font, uint32_t colour) {
  if (!context || !context->session || !context->session->Globals || !context->chunk ||
      !context->chunk->Item || !context->chunk->Item->Backend)
    return kStatusBadInput;
  const char* title = context->text1 ? context->text1 : "";
  const size_t title_length = std::strlen(title);
  // The title bar is assembled in a bounded buffer: a longer title is refused
  // before anything is written.
  if (title_length > st::kTitleMax) return kStatusBadArgument;
  Section s{context, context->session->Globals, context->session->Globals->GlobalProperties, title_font,
            colour, kColorRGB, 0};
  // Without any colour given, the colour record is black.
  s.g->pending_colour = 0;
  const SectionStyle style = ReadSectionStyle(context->session, s.options);
  if (plat::STATUS status = WriteSectionParagraph(s)) return status;
  if (plat::STATUS status = AppendCDText("", 0, TextTemplate(s), Writer(s))) return status;
  if (plat::STATUS status = WriteHotspotBegin(s)) return status;
  if (plat::STATUS status = WriteTitleBar(s, title, uint32_t(title_length), style)) return status;
  if (plat::STATUS status = WriteColourRecord(s)) return status;
  if (plat::STATUS status = WriteStyleRecord(s, style)) return status;
  if (plat::STATUS status = AppendCDEnd(kSigSectionTitle, 0, Writer(s))) return status;
  return WriteBodyStart(s);
}
