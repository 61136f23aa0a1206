// URL links: a link hotspot around a URL resource, its visible text in the
// item's URL font, and the HTML attributes and target of the lent options.
#include <cstring>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/element_attributes.h"
#include "richtext/construct/font_spec.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/import_link_hook.h"
#include "richtext/construct/link_records.h"
#include "richtext/construct/links.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/record_buffer.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "richtext/construct/font_runs.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Writes a URL link as a sequence of records through the context's writer. CreateURLLinkRun checks
// its input, then appends a BEGIN, the link records, the hotspot begin, the visible text and the
// records for HTML attributes and target, in that order. It leaves the hotspot open;
// AppendURLLinkHotspot is the variant that also closes it. A failing step returns its status at
// once, and what was appended before it is not taken back here.
constexpr uint32_t kUrlTrailingZeros = 2;

// The font of the link's text: the import's link colour, else the item's
// URL font.
const char* LinkFontSpec(rtaction_info* c) {
  const char* colour = ImportedLinkColour(c->writer.alternate_sink);
  if (colour && *colour) return colour;
  const char* font = c->chunk->Item->URLFont;
  return font && *font ? font : "BLUE +UNDERLINE";
}

[[nodiscard]] plat::STATUS WriteLinkText(rtaction_info* c, std::string_view text) {
  // An import that writes the link text itself ends the work here, with its own status.
  if (plat::STATUS status = 0; WriteImportedLinkText(c, c->writer.alternate_sink, &status)) return status;
  const FontFaceList faces = ItemFontFaces(c->chunk->Item);
  FontSpec specs[2];
  FontSpecGiven given[2];
  uint8_t header[8];
  TextTemplateFont(c, false, header);
  uint32_t rgb = 0;
  uint16_t effects = 0;
  // A specification that does not parse leaves the template's font in the header and `rgb` at 0,
  // so the text is still written, uncoloured.
  if (ParseFontSpec(LinkFontSpec(c), nullptr, &faces, specs, given) == 0) {
    uint32_t font_id = ReadDword(header + 4);
    ApplyFontSpec(&font_id, &rgb, &effects, &specs[0], &given[0]);
    WriteDword(header + 4, font_id);
  }
  cdwriter_info* w = &c->writer;
  // Colour lives in a record of its own, which needs a BEGIN and END around it and the text. With
  // `rgb` 0 the text goes out alone, and `effects` is not written.
  if (rgb == 0) return WriteTextRun(c, text.data(), uint32_t(text.size()), header);
  if (plat::STATUS status = AppendCDBegin(kSigText, 0, w)) return status;
  if (plat::STATUS status = WriteTextRun(c, text.data(), uint32_t(text.size()), header)) return status;
  if (plat::STATUS status = AppendCDMarkerRecord(kSigColourMarker, rgb, effects, w)) return status;
  return AppendCDEnd(kSigText, 0, w);
}

// The CDIDNAME of the lent options when they name HTML attributes.
[[nodiscard]] plat::STATUS WriteOptionAttributes(rtaction_info* c, const char* options) {
  if (!options || !FindNoCase(options, "HTML")) return 0;
  return WriteHtmlAttributeRecord(c->session, kSigHtmlAttributes, "", options, &c->writer);
}

[[nodiscard]] plat::STATUS WriteOptionTarget(rtaction_info* c, const char* options) {
  PropertyReader values(nullptr, options);
  const char* target = values.Value("Target=");
  if (!target || !*target) return 0;
  return WriteTargetRecord(c->session, target, uint32_t(std::strlen(target)), &c->writer);
}

}  // namespace

[[nodiscard]] plat::STATUS CreateURLLinkRun(const char* text, uint16_t length, const char* url, uint16_t url_length,
                              rtaction_info* c, int32_t no_text) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend || !url) return kStatusBadInput;
  // A length of 0 means up to the terminator; otherwise it is an upper bound, so 10 for "abc"
  // gives 3.
  const std::string_view address(url, url_length ? strnlen(url, url_length) : std::strlen(url));
  std::string_view shown;
  if (!no_text && text) shown = std::string_view(text, length ? strnlen(text, length) : std::strlen(text));
  const uint32_t limit = RecordLengthLimit();
  // Tested before the first append, so text or an address too long for one record is refused with
  // nothing written.
  if (address.size() + kHotspotData + 1 + kUrlTrailingZeros > limit || shown.size() + 8 > limit)
    return kStatusBadInput;
  cdwriter_info* w = &c->writer;
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, w)) return status;
  if (plat::STATUS status = WriteLinkHotspotRecord(c->session, w)) return status;
  if (plat::STATUS status = WriteUrlResource(c->session, address, w)) return status;
  // The second size counts the terminator: a 20-byte address gives 20 and 21, and the 2 trailing
  // zeros come on top, as in the limit check above.
  const HotspotBegin begin{kSigHotspotBeginV4, hotspot_begin::kURL, hotspot_begin::kDataIsURL | hotspot_begin::kNoBorder,
                           address.data(), uint32_t(address.size()), uint32_t(address.size()) + 1,
                           kUrlTrailingZeros, false};
  if (plat::STATUS status = WriteHotspotBegin(c->session, begin, w)) return status;
  // Null text without `no_text` still reaches WriteLinkText, with an empty view, so an import can
  // supply the text.
  if (!no_text)
    if (plat::STATUS status = WriteLinkText(c, shown)) return status;
  const char* options = c->session->Globals->GlobalProperties;
  if (plat::STATUS status = WriteOptionAttributes(c, options)) return status;
  return WriteOptionTarget(c, options);
}

[[nodiscard]] plat::STATUS AppendURLLinkHotspot(const char* text, uint16_t length, const char* url, uint16_t url_length,
                                  rtaction_info* c) {
  if (plat::STATUS status = CreateURLLinkRun(text, length, url, url_length, c, 0)) return status;
  return AppendHotspotEnd(c, kSigHotspotEndV4, 0);
}
