// Pictures of a database's image resources: a link to the resource with its
// size, alternate text, border, caption, wrapping and HTML attributes (or
// the resource's own records copied inline), or the background picture of a
// table cell.
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/image_parts.h"
#include "richtext/construct/property_values.h"
#include "richtext/construct/resource_link.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

// Turns one image resource request into records. ImportImage gathers its arguments into a Picture
// and sends it down one of two paths: WriteCellBackground writes a resource link and a repeat
// record, while WritePicture frames a graphic between BEGIN and END. Inside that frame come the
// size records or an inline copy, then alternate text, border, caption, wrapping, the link and
// HTML attributes. Values come from the arguments and from the options text, and which of them
// wins differs from value to value.
constexpr uint32_t kCellBackgroundLength = 10;
constexpr uint16_t kGraphicVersionMarker = 1;
constexpr uint32_t kGraphicWidth = 6;
constexpr uint32_t kGraphicHeight = 8;
constexpr uint32_t kGraphicVersion = 24;
constexpr uint32_t kGraphicFlags = 25;
constexpr uint8_t kGraphicVersion2 = 2;
constexpr uint32_t kImageHeaderLength = 28;
constexpr uint32_t kImageType = 6;
constexpr uint32_t kImageWidth = 8;
constexpr uint32_t kImageHeight = 10;
constexpr uint16_t kImageGif = 1;
constexpr uint16_t kImageJpeg = 2;
constexpr uint16_t kDefaultSide = 100;
constexpr uint32_t kFlagsWithPath = 0x08;

struct RepeatPrefix {
  const char* prefix;
  uint8_t repeat;
};
// Matched by prefix, so "SIZE_TO_FIT" gives 5. A bare "REPEAT" matches none of these and gets the
// default of 4, the same as "TILE".
constexpr RepeatPrefix kCellRepeats[] = {{"REPEAT_O", 1}, {"REPEAT_V", 2}, {"REPEAT_H", 3},
                                         {"TILE", 4},     {"SIZE_TO", 5},  {"CENTER", 6}};

// The image's name without what follows its last "?" (else its last "!").
std::string ResourceName(const char* name) {
  std::string text = name ? name : "";
  // Only one cut is made, and "?" goes first: "logo.gif?a!b" becomes "logo.gif", while "pic!x?y"
  // becomes "pic!x".
  size_t cut = text.rfind('?');
  if (cut == std::string::npos) cut = text.rfind('!');
  if (cut != std::string::npos) text.resize(cut);
  return text;
}

// Clamps to what a record word can hold: -5 gives 0 and 70000 gives 65535.
uint16_t Side(const char* text) {
  const int32_t value = LeadingInteger(text);
  return value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : uint16_t(value);
}

uint8_t CellRepeat(const char* text) {
  for (const RepeatPrefix& r : kCellRepeats)
    if (StartsNoCase(text, r.prefix)) return r.repeat;
  return 4;
}

// Filled by position in ImportImage, so the field order must match that initializer. Apart from
// the name, the texts are the caller's own pointers and must last for the whole call.
struct Picture {
  rtaction_info* c;
  uint16_t type;
  uint16_t resource_class;
  std::string name;
  const char* options;
  uint16_t width;
  uint16_t height;
  const char* alt_text;
  const char* align;
  const char* hspace;
  const char* vspace;
  const char* border_width;
};

// The path is handed back as well, because WritePicture picks the resource class by whether it is
// empty. The path flag is set only for a path with text in it.
ImageResourceLink LinkOf(const Picture& p, PropertyReader& o, std::string* path) {
  ImageResourceLink link;
  link.type = p.type;
  link.resource_class = p.resource_class;
  if (const char* value = o.Value("FilePath=")) *path = value;
  link.path = *path;
  if (!path->empty()) link.flags = kFlagsWithPath;
  if (const char* replica = o.Value("ReplicaID=")) ReplicaIdFromText(replica, link.replica);
  link.name = p.name;
  return link;
}

[[nodiscard]] plat::STATUS WriteCellBackground(const Picture& p) {
  PropertyReader o(nullptr, p.options);
  std::string path;
  ImageResourceLink link = LinkOf(p, o, &path);
  link.signature = kSigResourceFF5A;
  // The option's value is not used here; having it is enough to point the link at an image stored
  // in the note, without a replica ID.
  if (o.Has("BackgroundStorage=")) {
    link.type = kResourceInNote;
    link.resource_class = kClassStoredImage;
    link.with_replica = false;
  }
  cdwriter_info* w = &p.c->writer;
  if (plat::STATUS status = WriteImageResourceLink(link, w)) return status;
  ScratchRecord repeat(HeaderForm::kWord, kSigCellBackground, kCellBackgroundLength);
  repeat.Byte(4, CellRepeat(o.Value("Repeat=")));
  return repeat.Write(w);
}

// The resource's own records, copied by the copy engine at the caller's
// size or "ImageWidth=" and "ImageHeight=", with the options lent to it.
[[nodiscard]] plat::STATUS CopyInline(const Picture& p) {
  rtaction_info* c = p.c;
  PropertyReader o(nullptr, p.options);
  // The options are applied last and win: a caller's width of 200 with "ImageWidth=50" copies at
  // 50. With neither given, the context's number stays as it was.
  if (p.width) c->number3 = p.width;
  if (p.height) c->number4 = p.height;
  if (const char* value = o.Value("ImageWidth=")) c->number3 = LeadingInteger(value);
  if (const char* value = o.Value("ImageHeight=")) c->number4 = LeadingInteger(value);
  // The walk's position and record count are saved and put back even when the copy fails, so the
  // caller's walk resumes where it stood.
  cdrecord_info* node = c->node;
  const uint32_t walked = c->walked_records;
  c->copy_options = p.options;
  const plat::STATUS status = CopyForeignRecordsThroughHook(c->chunk, c, 0);
  // Cleared at once, so the context does not keep a pointer to options it does not own.
  c->copy_options = nullptr;
  c->node = node;
  c->walked_records = walked;
  return status;
}

// A given alignment decides alone: "center" means no wrapping even if the options say
// "WrapText=WRAP".
bool Wraps(const Picture& p, PropertyReader& o) {
  if (p.align && *p.align) return EqualsNoCase(p.align, "left") || EqualsNoCase(p.align, "right");
  return StartsNoCase(o.Value("WrapText="), "WRAP");
}

[[nodiscard]] plat::STATUS WriteGraphicAndHeader(const Picture& p) {
  PropertyReader o(nullptr, p.options);
  ScratchRecord graphic(HeaderForm::kLong, kSigGraphic, kGraphicLength);
  // The graphic record takes the caller's size as it is, zero included; defaults and option sizes
  // go only into the image header below.
  graphic.Word(kGraphicWidth, p.width);
  graphic.Word(kGraphicHeight, p.height);
  graphic.Byte(kGraphicVersion, kGraphicVersion2);
  graphic.Byte(kGraphicFlags, uint8_t(kGraphicPixels | (Wraps(p, o) ? kGraphicWraps : 0)));
  if (plat::STATUS status = graphic.Write(&p.c->writer)) return status;
  ScratchRecord header(HeaderForm::kLong, kSigImageHeader, kImageHeaderLength);
  // Zero falls back to 100, then an option replaces either: width 0 with "GraphicWidth=320" gives
  // 320, and "ImageWidth=" wins over "GraphicWidth=". An option of -5 is stored as 0, since the
  // default is not applied again.
  uint16_t width = p.width ? p.width : kDefaultSide;
  uint16_t height = p.height ? p.height : kDefaultSide;
  uint16_t type = kImageGif;
  if (p.options) {
    // The prefix covers both "JPG" and "JPEG"; other types are marked as GIF.
    if (StartsNoCase(o.Value("ImageType="), "JP")) type = kImageJpeg;
    const char* value = o.Value("ImageWidth=");
    if (!value) value = o.Value("GraphicWidth=");
    if (value) width = Side(value);
    value = o.Value("ImageHeight=");
    if (!value) value = o.Value("GraphicHeight=");
    if (value) height = Side(value);
  }
  header.Word(kImageType, type);
  header.Word(kImageWidth, width);
  header.Word(kImageHeight, height);
  return header.Write(&p.c->writer);
}

[[nodiscard]] plat::STATUS WritePicture(const Picture& p) {
  rtaction_info* c = p.c;
  cdwriter_info* w = &c->writer;
  PropertyReader o(nullptr, p.options);
  const bool inline_copy = EqualsNoCase(o.Value("MakeInLine="), "Yes");
  if (plat::STATUS status = AppendCDBegin(kSigGraphic, kGraphicVersionMarker, w)) return status;
  plat::STATUS status = inline_copy ? CopyInline(p) : WriteGraphicAndHeader(p);
  if (status) return status;
  std::string alt = p.alt_text && *p.alt_text ? p.alt_text : "";
  // The option is used only when the caller gave no alternate text.
  if (alt.empty())
    if (const char* value = o.Value("AltText=")) alt = value;
  if ((status = WriteImageAltText(c, alt.c_str()))) return status;
  if ((status = WriteImageBorder(c, p.options, p.border_width, false))) return status;
  if ((status = WriteImageCaption(c, p.options))) return status;
  const char* wrap_text = p.align && *p.align ? p.align : nullptr;
  // Declared outside the test so that the pointer taken from it stays valid until the wrapping is
  // read.
  std::string wrap_option;
  if (!wrap_text)
    if (const char* value = o.Value("WrapText=")) wrap_text = (wrap_option = value).c_str();
  if ((status = WriteImageWrapping(c, ReadImageWrapping(wrap_text, true)))) return status;
  // An inline copy brings the resource's own records, so no link to the resource is written.
  if (!inline_copy) {
    std::string path;
    ImageResourceLink link = LinkOf(p, o, &path);
    link.signature = kSigResource;
    // A file path turns the link into one to a stored image, whatever class the caller passed.
    if (!path.empty()) link.resource_class = kClassStoredImage;
    if ((status = WriteImageResourceLink(link, w))) return status;
  }
  if ((p.options && FindNoCase(p.options, "ImageHTML")) || p.hspace || p.vspace)
    if ((status = WriteImageHtmlAttributes(c, p.options, p.hspace, p.vspace))) return status;
  // Must name the same signature and version as the BEGIN above.
  return AppendCDEnd(kSigGraphic, kGraphicVersionMarker, w);
}

}  // namespace

[[nodiscard]] plat::STATUS ImportImage(uint16_t type, uint16_t resource_class, const char* name, const char* options,
                         uint32_t background, rtaction_info* c, uint16_t width, uint16_t height,
                         const char* alt_text, const char* align, const char* hspace, const char* vspace,
                         const char* border_width) {
  // Other resource classes are ignored with success, even when the context is null, because this
  // test comes first.
  if (resource_class != kClassImageResource) return 0;
  if (!c || !c->session || !c->session->Globals) return kStatusBadInput;
  const Picture p{c, type, resource_class, ResourceName(name), options, width, height,
                  alt_text, align, hspace, vspace, border_width};
  return background ? WriteCellBackground(p) : WritePicture(p);
}
