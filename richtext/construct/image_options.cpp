// Pictures stored elsewhere (a URL, or a file attachment of the note): the
// graphic, its storage link and bitmap header, then the alternate text,
// caption, wrapping, HTML attributes and border that the options ask for.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/image_parts.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Writes a picture kept outside the document as a run of records between a begin and an end
// marker. ApplyImageOptions checks the context, opens the run and lets WriteStoredGraphic put down
// the three records that describe the picture; the optional parts follow from the shared helpers,
// fed by the same options. The records go to the context's writer in call order, so the order of
// the steps is the order in the output. The first failing step ends the call with its status.
constexpr uint16_t kGraphicVersionMarker = 1;
constexpr uint32_t kGraphicVersion = 24;
constexpr uint32_t kGraphicFlags = 25;
constexpr uint8_t kGraphicVersion2 = 2;
constexpr uint32_t kStorageLinkFixed = 24;
constexpr uint32_t kStorageType = 4;
constexpr uint32_t kLoadType = 6;
constexpr uint32_t kStorageNameLength = 10;
constexpr uint16_t kStorageUrl = 4;
constexpr uint16_t kStorageAttachment = 1;
constexpr uint16_t kImageKindUrl = 2;
constexpr uint32_t kBitmapHeaderLength = 38;
constexpr uint32_t kBitmapWidth = 22;
constexpr uint32_t kBitmapHeight = 24;
constexpr uint16_t kDefaultSide = 100;

uint16_t LoadType(const char* value) {
  // A missing or empty value gives 0, "Deferred" in any case gives 1 and other text gives 2.
  if (!value || !*value) return 0;
  return EqualsNoCase(value, "Deferred") ? 1 : 2;
}

uint16_t BitmapSide(const char* value) {
  const int32_t side = value ? LeadingInteger(value) : 0;
  // Zero is tested first, so an explicit 0 gets the default of 100 just as a missing value does. A
  // negative side becomes 0, and 70000 is held at 65535.
  if (side == 0) return kDefaultSide;
  return side < 0 ? 0 : side > 0xFFFF ? 0xFFFF : uint16_t(side);
}

[[nodiscard]] plat::STATUS WriteStoredGraphic(rtaction_info* c, uint16_t kind, const std::string& name, PropertyReader& o) {
  cdwriter_info* w = &c->writer;
  ScratchRecord graphic(HeaderForm::kLong, kSigGraphic, kGraphicLength);
  graphic.Byte(kGraphicVersion, kGraphicVersion2);
  // "WRAP_AROUND" sets this flag too, although ReadImageWrapping later turns it into a vertical
  // alignment.
  if (StartsNoCase(o.Value("WrapText="), "WRAP")) graphic.Byte(kGraphicFlags, kGraphicWraps);
  if (plat::STATUS status = graphic.Write(w)) return status;
  // An overlong name must be refused before its size is narrowed to 16 bits for the length field.
  if (!FitsScratch(kStorageLinkFixed, name.size())) return kStatusBadInput;
  // The name follows the fixed part without a terminator: a name of 3 bytes makes a record of 27.
  ScratchRecord link(HeaderForm::kWord, kSigStorageLink, kStorageLinkFixed + uint32_t(name.size()));
  // Kind 2 is stored as a URL; other kinds are stored as an attachment.
  link.Word(kStorageType, kind == kImageKindUrl ? kStorageUrl : kStorageAttachment);
  link.Word(kLoadType, LoadType(o.Value("LoadType=")));
  link.Word(kStorageNameLength, uint16_t(name.size()));
  link.Bytes(kStorageLinkFixed, name.data(), uint32_t(name.size()));
  if (plat::STATUS status = link.Write(w)) return status;
  ScratchRecord bitmap(HeaderForm::kLong, kSigBitmapHeader, kBitmapHeaderLength);
  bitmap.Word(kBitmapWidth, BitmapSide(o.Value("ImageWidth=")));
  bitmap.Word(kBitmapHeight, BitmapSide(o.Value("ImageHeight=")));
  return bitmap.Write(w);
}

}  // namespace

[[nodiscard]] plat::STATUS ApplyImageOptions(uint16_t kind, const char* name, const char* options, rtaction_info* c) {
  // The whole chain is checked here because the steps below follow it without further tests, as
  // the text template does.
  if (!c || !c->session || !c->session->Globals || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend)
    return kStatusBadInput;
  cdwriter_info* w = &c->writer;
  PropertyReader o(nullptr, options);
  const std::string stored = name ? name : "";
  if (plat::STATUS status = AppendCDText("", 0, c->chunk->Item->Backend->TextTemplate, w)) return status;
  // Must pair with AppendCDEnd at the bottom, which takes the same signature and marker.
  if (plat::STATUS status = AppendCDBegin(kSigGraphic, kGraphicVersionMarker, w)) return status;
  if (plat::STATUS status = WriteStoredGraphic(c, kind, stored, o)) return status;
  const std::string alt = o.Has("AltText=") ? o.Value("AltText=") : "";
  if (plat::STATUS status = WriteImageAltText(c, alt.c_str())) return status;
  if (plat::STATUS status = WriteImageCaption(c, options)) return status;
  const std::string wrap = o.Has("WrapText=") ? o.Value("WrapText=") : "";
  // Plain words are off, so "left" alone names no wrapping here and writes no record.
  if (plat::STATUS status = WriteImageWrapping(c, ReadImageWrapping(wrap.c_str(), false))) return status;
  // The test is needed because WriteImageHtmlAttributes writes its record even when all its fields
  // are empty.
  if (options && FindNoCase(options, "ImageHTML"))
    if (plat::STATUS status = WriteImageHtmlAttributes(c, options, nullptr, nullptr)) return status;
  // With no width and exact case, options holding just "border" in small letters write no border.
  if (plat::STATUS status = WriteImageBorder(c, options, nullptr, true)) return status;
  return AppendCDEnd(kSigGraphic, kGraphicVersionMarker, w);
}
