// A file attached to the note and the file hotspot that shows it: the file's
// icon with its caption drawn underneath, a built-in icon with the caption
// as text when no picture can be drawn, or an image file of the caller's
// choice.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/attachment_icon.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "platform/attach.h"
#include "platform/companion.h"
#include "platform/environment.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace cd = construct_detail;

namespace {

constexpr uint16_t kCharsetUTF8 = 171;
constexpr uint32_t kCaptionSize = 256;
constexpr uint32_t kCaptionCleared = 266;
constexpr uint16_t kDefaultPointSize = 12;
constexpr uint16_t kLeastPointSize = 8;
constexpr uint16_t kMostPointSize = 72;
constexpr uint32_t kImageHeaderLength = 28;
constexpr uint32_t kImageSegmentHead = 10;

// The built-in file icon: a 23 x 32 GIF89a page with a folded corner, in
// black, white and greys over a transparent ground.
constexpr uint8_t kBuiltInIcon[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x17, 0x00, 0x20, 0x00, 0xF2, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xC0, 0xC0, 0xC0, 0x80, 0x80, 0x80, 0x40, 0x40, 0x40, 0xA0,
    0xA0, 0xA0, 0xE0, 0xE0, 0xE0, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x17, 0x00, 0x20, 0x00, 0x00, 0x03, 0x81, 0x08, 0xBA, 0xDC, 0xCE, 0x21, 0xCA, 0x29,
    0xDF, 0x0A, 0x22, 0xEB, 0x2D, 0xA2, 0x05, 0x18, 0xC7, 0x05, 0x43, 0xC0, 0x18, 0x97, 0x38, 0x0E,
    0xE5, 0x82, 0x2A, 0xA1, 0x9A, 0x91, 0xAC, 0x09, 0xBC, 0xA0, 0xAC, 0xD1, 0xF5, 0x9D, 0xEA, 0x1D,
    0x4A, 0x00, 0x17, 0x03, 0x6E, 0x86, 0x3F, 0xE3, 0x91, 0xA8, 0x1C, 0x31, 0x05, 0x05, 0x82, 0x74,
    0x4A, 0x88, 0x4A, 0x77, 0xCF, 0xE6, 0x2C, 0xAB, 0x45, 0xC2, 0x32, 0xD4, 0x6A, 0x98, 0x80, 0x4D,
    0x76, 0xB9, 0x4D, 0x6F, 0x4E, 0x20, 0xB5, 0x86, 0xA3, 0xE5, 0xAF, 0x76, 0x6B, 0x4E, 0x3F, 0xC7,
    0xE2, 0x69, 0x7C, 0x3D, 0x57, 0x17, 0xED, 0x3F, 0x54, 0x6E, 0x54, 0x7B, 0x7F, 0x4A, 0x7E, 0x73,
    0x74, 0x72, 0x79, 0x6F, 0x57, 0x8A, 0x7C, 0x67, 0x75, 0x87, 0x68, 0x93, 0x17, 0x42, 0x97, 0x14,
    0x38, 0x37, 0x06, 0x9C, 0x9D, 0x9E, 0x9F, 0x9D, 0x00, 0x09, 0x00, 0x3B,
};
constexpr uint16_t kBuiltInWidth = 23;
constexpr uint16_t kBuiltInHeight = 32;

[[nodiscard]] plat::STATUS WriteDefaultText(rtaction_info* c, const char* text, size_t length) {
  uint8_t header[kTextChars];
  DefaultFontHeader(c, header);
  return AppendCDText(text, uint16_t(length > 0xFFFF ? 0xFFFF : length), header, &c->writer);
}

// The hotspot begin: the stored name and the caption, each ended by a zero,
// signed unless "Sign=" says otherwise.
[[nodiscard]] plat::STATUS WriteFileHotspot(rtaction_info* c, const char* stored_name, const std::string& caption,
                              bool sign) {
  std::string data(stored_name);
  data.push_back('\0');
  data += caption;
  data.push_back('\0');
  cd::HotspotBegin begin{};
  begin.signature = kSigHotspotBegin;
  begin.type = hotspot_begin::kFile;
  begin.flags = hotspot_begin::kNoBorder;
  begin.data = data.data();
  begin.copy_length = begin.data_length = uint32_t(data.size());
  begin.sign = sign;
  return cd::WriteHotspotBegin(c->session, begin, &c->writer);
}

// "CUSTOM," and the base64 of the icon's image resource, or null.
char* FetchIconSource(rtaction_info* c, const char* options, const std::string& caption, int* heap) {
  return ReadIconResource(c->session, c->chunk->Item->DatabaseHandle, AttachmentIconResource(options, caption), heap);
}

// The annotated icon: drawn by the companion library and written as the
// hotspot's graphic; a nonzero status when there is none.
[[nodiscard]] plat::STATUS WriteAnnotatedIcon(rtaction_info* c, const std::string& caption, int32_t annotate,
                                const char* options) {
  RAZAviZiredod* session = c->session;
  auto* picture = static_cast<uint8_t*>(TARNO_ALLOC(session, kSegmentSize, 1));
  if (!picture) return kStatusOutOfMemory;
  int heap = 0;
  char* icon = FetchIconSource(c, options, caption, &heap);
  char utf8[kCaptionCleared] = {};
  if (!TranslateFromLMBCS(session, caption.c_str(), uint16_t(caption.size() > kCaptionSize ? kCaptionSize : caption.size()),
                          utf8, kCaptionSize, kCharsetUTF8))
    std::snprintf(utf8, kCaptionSize, "%s", caption.c_str());
  const char* dot = std::strrchr(utf8, '.');
  const AttachmentIconStyle style = ChooseAttachmentIconStyle(options);
  uint32_t length = kSegmentSize;
  plat::STATUS status = plat::AnnotateGifToBuffer(icon, utf8, picture, &length, annotate, style.point_size, dot,
                                                  nullptr, style.face, nullptr, nullptr);
  uint16_t width = 0, height = 0;
  (void)GetGIFSize(picture, length, &width, &height);  // an unreadable size keeps the default set above
  FreeIconSource(session, icon, heap);
  if (!status) status = AppendGraphicFromMemory(picture, length, 1, &c->writer, width, height, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, 0);
  TARNO_FREE(session, picture);
  return status;
}

// The built-in icon and the caption beside it as text.
[[nodiscard]] plat::STATUS WriteBuiltInIcon(rtaction_info* c, const std::string& caption) {
  const uint32_t size = sizeof kBuiltInIcon;
  cd::RecordBuffer graphic(c->session, kSigGraphic, kGraphicLength);
  if (graphic.status()) return graphic.status();
  graphic.data()[24] = 2;  // version
  if (plat::STATUS status = graphic.Write(&c->writer)) return status;
  cd::RecordBuffer header(c->session, kSigImageHeader, kImageHeaderLength);
  if (header.status()) return header.status();
  header.Word(6, 1);  // GIF
  header.Word(8, kBuiltInWidth);
  header.Word(10, kBuiltInHeight);
  header.Dword(12, size);
  header.Dword(16, 1);
  if (plat::STATUS status = header.Write(&c->writer)) return status;
  cd::RecordBuffer segment(c->session, kSigImageSegment, kImageSegmentHead + size);
  if (segment.status()) return segment.status();
  segment.Word(6, uint16_t(size));
  segment.Word(8, uint16_t(size + (size & 1)));
  segment.Bytes(kImageSegmentHead, kBuiltInIcon, size);
  if (plat::STATUS status = segment.Write(&c->writer)) return status;
  const std::string text = " - " + caption;
  return WriteDefaultText(c, text.data(), text.size());
}

// "UseGraphic=": the image file through an import filter, or nothing when
// no filter serves it.
[[nodiscard]] plat::STATUS WriteImportedImage(rtaction_info* c, const char* image_path) {
  RAZAviZiredod* session = c->session;
  char module[256] = "";
  char entry[256] = "";
  if (!FindImportExportFilter(session, image_path, module, entry, 1, 0)) return 0;
  KavelRTItem* item = c->chunk->Item;
  char cd_file[kFilterFilePathSize] = "";  // the CD-record file the import leaves
  plat::STATUS status =
      ImportImageWithFilter(c, image_path, module, entry, cd_file, item->ImportNativeImages, item->ImportExportFile);
  if (!status) status = CopyCompositeBuffer(cd_file, c);
  // The file goes once its records are copied, and also when they could not be.
  if (cd_file[0]) std::remove(cd_file);
  if (!status) return 0;
  if (!c->chunk->Error) c->chunk->Error = 20014;
  return status;
}

[[nodiscard]] plat::STATUS WriteIconHotspot(const char* stored_name, const std::string& caption, int32_t annotate,
                              const char* options, rtaction_info* c) {
  char scratch[16];
  if (plat::STATUS status = AppendCDBegin(kSigHotspotBeginV4, 0, &c->writer)) return status;
  // Signed unless "Sign=" has a value other than Yes.
  const bool sign = !GetOptionValueN(options, "Sign=", scratch, sizeof scratch - 1) || CompareAsciiNoCase(scratch, "Yes") == 0;
  if (plat::STATUS status = WriteFileHotspot(c, stored_name, caption, sign)) return status;
  char image_path[kCaptionSize] = "";
  const bool use_graphic = GetOptionValueN(options, "UseGraphic=", image_path, kCaptionSize - 1) != 0;
  if (!use_graphic) {
    if (WriteAnnotatedIcon(c, caption, annotate, options) != 0)
      if (plat::STATUS status = WriteBuiltInIcon(c, caption)) return status;
  } else if (image_path[0]) {
    if (plat::STATUS status = WriteImportedImage(c, image_path)) return status;
  }
  std::string use_text;
  (void)GetOptionValueWhole(options, "UseText=", &use_text);  // without it no text follows
  if (!use_text.empty())
    if (plat::STATUS status = WriteDefaultText(c, use_text.data(), use_text.size())) return status;
  const uint8_t end[2] = {uint8_t(kSigHotspotEnd), 2};
  if (plat::STATUS status = AppendCDRecord(end, kSigHotspotEnd, sizeof end, &c->writer)) return status;
  return AppendCDEnd(kSigHotspotEndV4, 0, &c->writer);
}

// A picture path longer than the 255 characters it is read into is refused:
// cut short, it could name another file.
bool UseGraphicPathFits(const char* options) {
  char path[kCaptionSize + 1] = "";
  GetOptionValueN(options, "UseGraphic=", path, kCaptionSize);
  return std::strlen(path) < kCaptionSize;
}

}  // namespace

[[nodiscard]] plat::STATUS AttachFileWithIcon(const char* path, const char* stored_name, const char* shown_name, int32_t annotate,
                                const char* options, rtaction_info* c) {
  if (!path || !stored_name || !c) return kStatusBadArgument;
  if (!UseGraphicPathFits(options)) return kStatusBadInput;
  char scratch[16];
  const bool attached_already =
      GetOptionValueN(options, "AlreadyAttached=", scratch, sizeof scratch - 1) && CompareAsciiNoCase(scratch, "Yes") == 0;
  plat::BLOCKID attachment{};
  if (!attached_already) {
    if (plat::STATUS status = plat::AttachFile(c->chunk->Item->Handle, path, stored_name, 0, &attachment)) {
      LogText(status, "Failed to attach '%s'", path);
      return status;
    }
  }
  const std::string caption = shown_name && *shown_name ? std::string(shown_name) : std::string(FileNamePart(path));
  const plat::STATUS status = WriteIconHotspot(stored_name, caption, annotate, options, c);
  // A failed edit leaves no attachment of its own on the note.
  if (status && !attached_already)
    (void)plat::AttachmentDelete(c->chunk->Item->Handle, attachment);  // the first failure is the answer
  return status;
}

char* ReadIconResource(RAZAviZiredod* session, plat::DBHANDLE db, const std::string& name, int* heap) {
  if (name.empty()) return nullptr;
  uint32_t length = 0;
  return WriteImageResourceData(session, db, name.c_str(), nullptr, &length, heap, "CUSTOM,", 0, 0, nullptr);
}

void FreeIconSource(RAZAviZiredod* session, char* text, int heap) {
  if (!text) return;
  if (heap)
    std::free(text);
  else
    TARNO_FREE(session, text);
}

std::string AttachmentIconResource(const char* options, const std::string& caption) {
  // Whole names: cut short, either could name another resource.
  std::string name;
  if (GetOptionValueWhole(options, "FileIcon=", &name)) return name;
  const size_t dot = caption.rfind('.');
  if (dot == std::string::npos) return "";
  return "custom/fileicon/" + caption.substr(dot + 1) + ".gif";
}

AttachmentIconStyle ChooseAttachmentIconStyle(const char* options) {
  AttachmentIconStyle style{};
  char scratch[kIconFaceSize + 8];
  if (!GetOptionValueN(options, "IconFont=", style.face, kIconFaceSize - 1) &&
      (!plat::EnvGetString("TarnoIconFont", style.face, kIconFaceSize) || !style.face[0]))
    std::strcpy(style.face, "Arial");
  char size_text[8] = "";
  long size = kDefaultPointSize;
  if (GetOptionValueN(options, "IconPtSize=", size_text, sizeof size_text - 1) && size_text[0])
    size = GetOptionShort(options, "IconPtSize=", scratch, 0, kMostPointSize, 0);
  if (size == 0) size = plat::EnvGetLong("TarnoIconPtSize");
  // Only no size at all takes the default; any other is held to 8 to 72.
  if (size == 0) size = kDefaultPointSize;
  if (size > kMostPointSize) size = kMostPointSize;
  if (size < kLeastPointSize) size = kLeastPointSize;
  style.point_size = int(size);
  return style;
}
