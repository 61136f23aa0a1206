// Pictures: a graphic record's group as one img element, with its image map
// written before it, its source, alternate text, border, HTML attributes,
// size, placement and style, and the caption of an attachment icon.
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/elements.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Text goes out only at a debug level above 2, so the IN and OUT marks of a picture cost nothing
// but the level check in a normal run.
void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

bool Has(uint32_t word, uint32_t flag) { return (word & flag) != 0; }

// The cursor is caught up before each append, so a piece lands behind whatever another helper has
// just put into the main buffer. The text goes out as it stands; values taken from documents go
// through WriteAttributeText or AppendTextAsHTML instead.
void Write(render_info* c, const char* text) {
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, text);
}

// An attachment's icon in a mode that shows no icon: passed over.
bool DropsAttachmentIcon(const render_info* c) {
  if (!c->InAttachmentHotspot) return false;
  const bool caption = Has(c->OptionFlagsF, UseAttachCaption);
  // With captions asked for, the icon stays whatever the attachment handling is, unless the output
  // is MIME, an EPUB or BrixLinksMode. Those outputs go on to the switch, where HandlingRef still
  // keeps a captioned icon.
  if (caption && !c->MimeOutput && !Has(c->OptionFlagsE, EPubOutput | BrixLinksMode)) return false;
  switch (c->AttachmentHandling) {
    case HandlingRef: return !caption;
    case HandlingName:
    case HandlingDisk: return c->NoAttachmentImageInLink != 0;
    case HandlingOther: return Has(c->OptionFlagsE, EPubOutput) || Has(c->OptionFlagsB, RavelmontMode);
    default: return false;
  }
}

// These are the record types DropIcon runs over. The caption is among them, so it goes with its
// icon; a type not listed here, such as a border or an alternate text, ends the run.
bool IsIconRecord(uint16_t s) {
  return s == kSigGraphic || s == kSigImageHeader || s == kSigImageSegment || s == kSigStorageLink ||
         s == kSigBitmapHeader || s == kSigBitmapSegment || s == kSigImageTransparency ||
         s == kSigCaption || s == kSigBitmapColourTable || s == kSigBitmapPatternTable;
}

// The loop looks one record ahead, so CurrentRecord ends on the last icon record and not behind
// it, and it never becomes null at the end of the list.
void DropIcon(render_info* c) {
  while (c->CurrentRecord->next && IsIconRecord(c->CurrentRecord->next->record_type))
    c->CurrentRecord = c->CurrentRecord->next;
}

// True for ignored images, and in MIME output for the icon of an attachment handled by name, or by
// reference without a caption. The caller then returns with CurrentRecord where it was, unlike the
// two paths that skip records.
bool WritesNothing(const render_info* c) {
  if (c->ImageHandling == HandlingIgnore) return true;
  if (!c->MimeOutput || !c->InAttachmentHotspot) return false;
  return c->AttachmentHandling == HandlingName ||
         (c->AttachmentHandling == HandlingRef && !Has(c->OptionFlagsF, UseAttachCaption));
}

// Skipping must stop at these records because they carry text or close something opened earlier.
// Running over a hotspot end, a cell or a table end would lose the markup that belongs to it.
bool ResumesAt(uint16_t s) {
  return s == kSigEnd || s == kSigText || s == kSigTextRtl || s == kSigHotspotEnd ||
         s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd || IsTableCellSignature(s) ||
         IsTableEndSignature(s);
}

// "SuppressImages=": the picture's records are passed over up to the record
// the driver renders next.
void SuppressPicture(render_info* c) {
  CatchUpMainCursor(c);
  if (RendererDebugLevel(c) > 0) LogText(0, "%s", "Image suppressed due to SuppressImages setting");
  // For graphic, image header, segment, END the walk stops on END and steps back to the segment,
  // so END is the next record to be rendered. If the list runs out first, CurrentRecord rests on
  // its last record.
  cdrecord_info* r = c->CurrentRecord;
  while (r->next && !ResumesAt(r->record_type)) r = r->next;
  if (ResumesAt(r->record_type) && r->prev) r = r->prev;
  c->CurrentRecord = r;
}

// The image map of the group, or one right after it.
cdrecord_info* ImageMapAfter(const picture_group& g) {
  // A map inside the group wins. Otherwise only the record directly behind the group's END counts,
  // either a bare image map or the BEGIN of a group made for one; that group is searched no
  // further than its own END. Anything standing between the two groups means there is no map.
  if (g.image_map) return g.image_map;
  const cdrecord_info* end = g.end;
  if (!end || end->record_type != kSigEnd || !end->next) return nullptr;
  cdrecord_info* next = end->next;
  if (next->record_type == kSigImageMap) return next;
  if (next->record_type == kSigBegin && RecordWord(next, kGroupSignature) == kSigImageMap) {
    for (cdrecord_info* r = next->next; r && r->record_type != kSigEnd; r = r->next)
      if (r->record_type == kSigImageMap) return r;
  }
  return nullptr;
}

// Declarations are gathered here because the tag can hold just one style attribute, which
// ProcessXMLGraphic writes last. No separator is added, so each declaration has to bring its own
// semicolon.
void AddStyle(picture_group* g, const std::string& declaration) { g->style += declaration; }

// Height or width of a graphic record: the extra attribute, the resized
// destination size, or the bitmap size.
void WriteGraphicSize(render_info* c, picture_group* g, const char* key, uint32_t dest_at,
                      uint32_t bitmap_at, bool* done) {
  // The done flag is shared with WriteHeaderSize and WriteDefaults: whichever settles a side first
  // wins, and the attribute is not written twice. A size from the extra attributes comes before
  // the resized size, and that before the bitmap's.
  if (*done) return;
  const char* name = std::strcmp(key, "height=") == 0 ? "height" : "width";
  char text[160];
  const std::string given = ExtraValue(*g, key);
  const cdrecord_info* graphic = g->graphic;
  const uint16_t dest = RecordWord(graphic, dest_at);
  if (!given.empty()) {
    Write(c, (" " + std::string(name) + "=\"").c_str());
    WriteAttributeText(c, given.data(), static_cast<uint32_t>(given.size()));
    Write(c, "\"");
  } else if (RecordWord(graphic, graphic::kResized) && dest) {
    // A record too short to hold the flags byte counts as not being in pixels, and its size is
    // read as 1/1440 inch.
    const bool pixels = graphic->record_length > graphic::kFlags &&
                        (graphic->data[graphic::kFlags] & graphic::kInPixels);
    // An inch has 1440 units and 96 pixels, so 15 units make a pixel: 2880 gives height="192" here
    // and height:2.0in; in the style. A size already in pixels goes into both unchanged.
    std::snprintf(text, sizeof text, " %s=\"%d\"", name, pixels ? dest : dest / 15);
    Write(c, text);
    if (pixels) std::snprintf(text, sizeof text, "%s:%dpx;", name, dest);
    else std::snprintf(text, sizeof text, "%s:%3.1fin;", name, dest / 1440.0);
    AddStyle(g, text);
  } else if (g->bitmap_header && RecordWord(g->bitmap_header, bitmap_at)) {
    const uint16_t size = RecordWord(g->bitmap_header, bitmap_at);
    std::snprintf(text, sizeof text, " %s=\"%d\"", name, size);
    Write(c, text);
    std::snprintf(text, sizeof text, "%s:%dpx;", name, size);
    AddStyle(g, text);
  } else {
    // The flag stays false here, so a header record later in the group, or at last WriteDefaults,
    // can still supply this side.
    return;
  }
  *done = true;
}

// Height and width from an image or bitmap header: attributes only.
void WriteHeaderSize(render_info* c, picture_group* g, const cdrecord_info* header, uint32_t height_at,
                     uint32_t width_at) {
  char text[64];
  const struct {
    const char* key;
    const char* name;
    uint32_t at;
    bool* done;
  } sides[] = {{"height=", "height", height_at, &g->height_done}, {"width=", "width", width_at, &g->width_done}};
  for (const auto& side : sides) {
    const uint16_t size = RecordWord(header, side.at);
    // The graphic record is handled first, so a header fills only a side that is still open. A
    // zero size leaves the side open for a later header or for the default.
    if (*side.done || size == 0) continue;
    if (ExtraValue(*g, side.key).empty()) {
      std::snprintf(text, sizeof text, " %s=\"%d\"", side.name, size);
      Write(c, text);
    }
    *side.done = true;
  }
}

void WriteAltText(render_info* c, picture_group* g, const cdrecord_info* alt) {
  const uint16_t length = RecordWord(alt, 4);
  const uint32_t room = alt->record_length > alt_text::kHead ? alt->record_length - alt_text::kHead : 0;
  // The stated length is cut to the bytes the record really holds behind its head: 40 stated with
  // 25 present reads 25, and a record no longer than the head gives an empty text.
  const uint32_t n = length < room ? length : room;
  const char* text = reinterpret_cast<const char*>(alt->data + alt_text::kHead);
  Write(c, " alt=\"");
  const char* blank = c->BlankAltString;
  // A text equal to BlankAltString, in length and in every byte, stands for no description and
  // leaves the attribute empty.
  const bool is_blank = blank && std::strlen(blank) == n && std::memcmp(blank, text, n) == 0;
  if (!is_blank) {
    const std::string copy(text, n);
    CatchUpMainCursor(c);
    AppendTextAsHTML(c, copy.c_str(), static_cast<uint16_t>(n < 0xFFFF ? n : 0xFFFF), nullptr, 1, 0, 0, 0, 0);
  }
  Write(c, "\"");
  // Set even when the attribute came out empty, since WriteMissingAltText would otherwise add a
  // second alt.
  g->alt_written = true;
}

// An img must have an alt attribute: a picture without alternate text gets
// an empty one, unless its extra attributes give one.
void WriteMissingAltText(render_info* c, const picture_group& g) {
  if (!g.alt_written && !ExtraHas(g, "alt=")) Write(c, " alt=\"\"");
}

void WriteBorder(render_info* c, picture_group* g, const cdrecord_info* border) {
  char text[64];
  const bool log = Has(c->OptionFlagsD, LogImprovements);
  if (RecordWord(border, border::kStyle) == 0 && !(RecordWord(border, border::kBorderFlags) & border::kDropShadow)) {
    Write(c, " border=\"0\"");
  } else if (!Has(c->OptionFlagsE, EPubOutput)) {
    // An EPUB gets no width attribute; there the visible border is left to the CSS added below.
    std::snprintf(text, sizeof text, " border=\"%d\"", RecordWord(border, border::kWidthLeft));
    Write(c, text);
  }
  const uint16_t top = RecordWord(border, border::kOuterTop), bottom = RecordWord(border, border::kOuterBottom);
  const uint16_t left = RecordWord(border, border::kOuterLeft), right = RecordWord(border, border::kOuterRight);
  if (top || bottom) {
    // One vspace serves both top and bottom, so the larger one is taken: 60 above and 20 below
    // give 60. The hspace below treats left and right the same way.
    std::snprintf(text, sizeof text, " vspace=\"%d\"", top > bottom ? top : bottom);
    Write(c, text);
    if (log) ++c->ImprovementCount;
  }
  if (left || right) {
    std::snprintf(text, sizeof text, " hspace=\"%d\"", left > right ? left : right);
    Write(c, text);
    if (log) ++c->ImprovementCount;
  }
  // TableBorderCSS is handed the bare data without a length, so only a record holding the whole
  // border structure may reach it.
  if (border->record_length >= border::kLength) {
    std::string css = TableBorderCSS(border->data, c);
    while (!css.empty() && css.front() == ' ') css.erase(0, 1);
    if (!css.empty()) {
      AddStyle(g, css);
      if (log) ++c->ImprovementCount;
    }
  }
  // Keeps WriteDefaults from adding a "no border" after this one, also when the border gave no
  // CSS.
  g->border_done = true;
}

uint16_t WriteHtmlAttributes(render_info* c, picture_group* g, const cdrecord_info* attributes) {
  std::string text;
  CatchUpMainCursor(c);
  const uint16_t status =
      WriteIdNameAttributes(attributes->data, c, g->extra.empty() ? nullptr : g->extra.data(), &text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty()) {
    // The closing semicolon keeps the next declaration apart: "color:red " is trimmed and becomes
    // "color:red;" before anything is appended.
    if (text.back() != ';') text += ';';
    AddStyle(g, text);
  }
  return status;
}

void WritePlacement(render_info* c, picture_group* g) {
  const bool rtl = c->ParagraphRTL != 0;
  if (Has(c->OptionFlagsE, EPubOutput)) {
    if (g->placement) {
      // The value 1 means left in left-to-right text and any other value right; a right-to-left
      // paragraph swaps them, so 1 gives float:right there.
      const bool left = (RecordWord(g->placement, placement::kValue) == 1) != rtl;
      AddStyle(g, left ? "float:left;" : "float:right;");
    }
    if (g->vertical_align) {
      const uint16_t v = RecordWord(g->vertical_align, placement::kValue);
      AddStyle(g, v == 1 ? "vertical-align:middle;" : v == 2 ? "vertical-align:top;"
                  : v == 5 ? "vertical-align:bottom;" : "");
    }
  } else if (g->placement) {
    // Outside an EPUB there is one align attribute for both purposes, so a horizontal placement
    // wins and the vertical alignment is dropped. The EPUB branch can write both, as they are
    // separate CSS properties.
    const bool left = (RecordWord(g->placement, placement::kValue) == 1) != rtl;
    Write(c, left ? " align='left'" : " align='right'");
  } else if (g->vertical_align) {
    const uint16_t v = RecordWord(g->vertical_align, placement::kValue);
    Write(c, v == 1 ? " align='middle'" : v == 2 ? " align='top'" : v == 5 ? " align='bottom'" : "");
  }
  if (g->placement || g->vertical_align) c->FloatPending = 1;
}

// Must run after WriteAttributes, because only then is it known which of border, height and width
// are still open. StandardFontTags puts the defaults into attributes, otherwise they go into the
// style.
void WriteDefaults(render_info* c, picture_group* g) {
  const bool standard = Has(c->OptionFlagsA, StandardFontTags);
  if (!g->border_done) {
    if (standard) Write(c, " border=\"0\"");
    else AddStyle(g, "border:none;");
  }
  if (g->no_size) return;
  const struct {
    const char* key;
    const char* name;
    bool done;
  } sides[] = {{"height=", "height", g->height_done}, {"width=", "width", g->width_done}};
  for (const auto& side : sides) {
    if (side.done) continue;
    // A size given in the extra attributes replaces the default of 100 and is written as an
    // attribute in either mode.
    const std::string given = ExtraValue(*g, side.key);
    if (!given.empty() || standard) {
      Write(c, (" " + std::string(side.name) + "=\"").c_str());
      if (!given.empty()) WriteAttributeText(c, given.data(), static_cast<uint32_t>(given.size()));
      else Write(c, "100");
      Write(c, "\"");
    } else {
      AddStyle(g, std::string(side.name) + ":100px;");
    }
  }
}

// The "#" is added here, so the map's name has to come without one.
void WriteUseMap(render_info* c, const std::string& map) {
  if (map.empty()) return;
  Write(c, " usemap=\"#");
  WriteAttributeText(c, map.data(), static_cast<uint32_t>(map.size()));
  Write(c, "\"");
}

void WriteAttachmentCaption(render_info* c, const picture_group& g) {
  if (!Has(c->OptionFlagsF, UseAttachCaption) || !c->InAttachmentHotspot) return;
  // Cleared before the wrapper is looked at, so records after this picture no longer count as part
  // of the attachment hotspot even when no caption is written.
  c->InAttachmentHotspot = 0;
  // Only a wrapper that the hotspot opened gets the caption and is closed.
  if (!c->AttachmentCaptionClose) return;
  std::string text;
  if (Has(c->OptionFlagsF, AttachCaptionFigure))
    text = std::string("<figcaption>") + c->AttachmentFileNameHTML + "</figcaption>";
  else if (c->AttachmentFileNameHTML[0] && g.caption)
    text = std::string("<br") + (c->EmptyTagEnd ? c->EmptyTagEnd : "") + ">" + c->AttachmentFileNameHTML;
  // The text is empty when there is no file name or the group has no caption record, and the
  // wrapper is closed all the same. A figure gets its figcaption in either case.
  Write(c, text.c_str());
  CloseAttachmentCaption(c);
}

// The stored picture's source, by the image mode (a picture without data
// has none).
uint16_t WriteStoredSource(render_info* c, picture_group* g) {
  // The two flags are separate because the attribute can be open while its value is still owed;
  // the value is then added without starting a second src.
  if (!g->source_opened) {
    Write(c, " src=\"");
    g->source_opened = true;
  }
  if (g->source_done) return 0;
  return WriteStoredPictureSource(c, g);
}

// The attributes in record order, then size, placement, defaults, style and
// the map reference. False when the picture has no data to show and no
// source was given: the element is then dropped.
bool WriteAttributes(render_info* c, picture_group* g, uint16_t* status) {
  // The walk starts at the graphic record and stops before the group's end, or at the end of the
  // list when the group has none. Starting there gives the graphic record's size precedence over
  // those of the headers behind it.
  for (cdrecord_info* r = g->graphic; r && r != g->end; r = r->next) {
    switch (r->record_type) {
      case kSigGraphic: {
        const bool no_data = !r->next || (!g->image_header && !g->bitmap_header && !g->storage_link &&
                                          c->ImageHandling != HandlingOther);
        // A src from the extra attributes or a finished resource source saves a picture without
        // data: the element is kept and only the stored source is skipped.
        if (no_data && !g->source_done) return false;
        if (!no_data) {
          const uint16_t s = WriteStoredSource(c, g);
          // The first failure is kept for the caller and later ones do not replace it; the
          // remaining attributes are still written so that the tag is complete.
          if (s && !*status) *status = s;
        }
        if (!(c->InAttachmentHotspot && c->MimeOutput) && !g->no_size) {
          WriteGraphicSize(c, g, "height=", graphic::kDestHeight, bitmap_header::kHeight, &g->height_done);
          WriteGraphicSize(c, g, "width=", graphic::kDestWidth, bitmap_header::kWidth, &g->width_done);
        }
        break;
      }
      case kSigAltText: WriteAltText(c, g, r); break;
      case kSigBorder: WriteBorder(c, g, r); break;
      case kSigHtmlAttributes: {
        const uint16_t s = WriteHtmlAttributes(c, g, r);
        if (s && !*status) *status = s;
        break;
      }
      case kSigImageHeader:
        if (!g->no_size) WriteHeaderSize(c, g, r, image_header::kHeight, image_header::kWidth);
        break;
      case kSigBitmapHeader:
        if (!g->no_size) WriteHeaderSize(c, g, r, 8, 6);
        break;
      default: break;
    }
  }
  return true;
}

// A stored picture whose header promises no bytes and that no segment,
// link or resource fills: nothing to name in any mode, so no element; the
// host is told, as of a picture a book does not hold.
bool HoldsNoPicture(const render_info* c, const picture_group& g) {
  if (g.source_done || !g.image_header || g.storage_link || g.bitmap_header || c->InAttachmentHotspot) return false;
  // A header too short to be read in full is not taken as proof of an empty picture. Only a
  // complete one with a data size of zero leads on to the search for segments.
  if (g.image_header->record_length < image_header::kLength ||
      RecordDword(g.image_header, image_header::kDataSize) != 0)
    return false;
  for (const cdrecord_info* r = g.graphic; r && r != g.end; r = r->next)
    if (r->record_type == kSigImageSegment) return false;
  ShowStatusMessage("TARNO: A picture holds no image data; the page leaves it out");
  return true;
}

}  // namespace

// The tests that skip a picture run before anything is written. The group is then scanned once
// into g, whose flags tell each later step what is already out. A failure after the scan is
// remembered and returned, but the element is still finished or withdrawn.
uint16_t ProcessXMLGraphic(render_info* c, uint16_t /*nested_kind*/, uint16_t /*level*/) {
  if (!c || !c->CurrentRecord) return 0;
  Trace(c, "PXMLGr - IN");
  if (DropsAttachmentIcon(c)) {
    DropIcon(c);
    return 0;
  }
  if (WritesNothing(c)) return 0;
  // An attachment's icon is exempt from SuppressImages, as it stands for the file and not for a
  // picture of the document.
  if (Has(c->OptionFlagsC, SuppressImages) && !c->InAttachmentHotspot) {
    SuppressPicture(c);
    return 0;
  }
  cdrecord_info* graphic = c->CurrentRecord;
  // When called at a BEGIN, the graphic record is searched for within the group. Reaching END or
  // the end of the list first means there is none, and CurrentRecord is left alone.
  if (graphic->record_type == kSigBegin) {
    while (graphic && graphic->record_type != kSigGraphic && graphic->record_type != kSigEnd) graphic = graphic->next;
    if (!graphic || graphic->record_type != kSigGraphic) return 0;
  }
  picture_group g;
  // Done before any output, so a failure can return at once without leaving half a tag behind.
  if (const uint16_t status = PrepareLinkDatabasePath(c, &g.db_path)) return status;
  ScanPictureGroup(c, graphic, &g);
  uint16_t status = 0;
  cdrecord_info* map = ImageMapAfter(g);
  std::string usemap;  // what the picture's usemap names
  if (map) {
    if (Has(c->OptionFlagsD, LogImprovements)) ++c->ImprovementCount;
    // The map has to be out before "<img", since a started tag cannot hold it. The call also fills
    // in the name that WriteUseMap refers to later.
    status = WriteImageMap(c, map, &usemap);
  }
  // The start of the tag is remembered so that the element can be taken back if no picture turns
  // up.
  char* element_start = CatchUpMainCursor(c);
  Write(c, "<img");
  const std::string given = ExtraValue(g, "src=");
  if (!given.empty()) {
    Write(c, " src=\"");
    WriteAttributeText(c, given.data(), static_cast<uint32_t>(given.size()));
    Write(c, "\"");
    // Both flags are set so that no stored or resource source follows the given one. The option is
    // then removed from the extras, which WriteHtmlAttributes passes on later and which could
    // bring in a second src.
    g.source_opened = g.source_done = true;
    RemoveOption(g.extra.data(), "src=");
  }
  if (const uint16_t s = WriteResourceSources(c, &g); s && !status) status = s;
  if (HoldsNoPicture(c, g)) g.withdrawn = true;
  // The flag is tested again after WriteAttributes because the steps in it work on the same g and
  // may withdraw the picture while looking for its source.
  if (g.withdrawn || !WriteAttributes(c, &g, &status) || g.withdrawn) {
    // Nothing to show: the element is withdrawn when it is still in the buffer.
    if (element_start <= c->MainCursor && std::strncmp(element_start, "<img", 4) == 0) {
      *element_start = '\0';
      // Moving the cursor back makes later output start where the tag stood. If "<img" is no
      // longer found at that address, nothing is cut; an image map written earlier stays in any
      // case.
      c->MainCursor = element_start;
    }
    Trace(c, "PXMLGr - OUT");
    return status;
  }
  WritePlacement(c, &g);
  WriteDefaults(c, &g);
  WriteMissingAltText(c, g);
  // Written only now because size, border, HTML attributes, placement and defaults all add to the
  // style, and a second style attribute would not count.
  if (!g.style.empty()) {
    Write(c, " style=\"");
    WriteAttributeText(c, g.style.data(), static_cast<uint32_t>(g.style.size()));
    Write(c, "\"");
  }
  WriteUseMap(c, usemap);
  Write(c, c->EmptyTagEnd ? c->EmptyTagEnd : "");
  Write(c, ">");
  // The caption is markup of its own and can follow only once the tag is closed.
  WriteAttachmentCaption(c, g);
  // Cleared only for a picture that was written; a withdrawn one leaves the block start as it was.
  c->AtBlockStart = 0;
  Trace(c, "PXMLGr - OUT");
  return status;
}
