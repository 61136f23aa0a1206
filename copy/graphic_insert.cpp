// Pictures written into rich text as graphic groups: from memory, from a file
// on disk and from a file attachment of a note.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RAZAviZiredod.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "copy/graphic_group.h"
#include "copy/image_size.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using graphicgroup::Extras;
using graphicgroup::PictureSize;

namespace {

// Writes a picture into rich text as a graphic group, taking its bytes from memory, a disk file or
// a note's attachment. Each entry point gathers the optional texts and checks them before the
// first record, then appends the graphic record, the image header, the segments and the extras
// through graphicgroup, between begin and end records when its group condition holds. The
// requested size goes to different places: from memory or a file it overrides the size in the
// image header, from an attachment it becomes the display size in the graphic record. The entry
// points also differ in which texts open a group.
bool Given(const char* text) { return text && *text; }

// The size the image data gives, by type; 257 for a JPEG without a
// start-of-frame. PNG is read only when `png_must_match` or its signature
// matches; *ihdr tells whether its first chunk is "IHDR".
struct ReadSize {
  plat::STATUS status = 0;
  // False with a status of 0 means that no size was read; the size fields then hold nothing useful
  // and Side falls back to its default.
  bool found = false;
  bool png_signature = false;
  bool ihdr = false;
  PictureSize size;
};

// Only a JPEG without a readable frame sets a status. A GIF or PNG that gives no size, or a type
// not listed, returns with found false and leaves the decision to the caller.
ReadSize SizeOfData(int32_t type, const uint8_t* data, uint32_t length) {
  ReadSize r;
  switch (type) {
    case image_header::kGif:
      r.found = imagesize::GifScreenSize(data, length, &r.size.width, &r.size.height, false);
      break;
    case image_header::kJpeg:
      r.found = imagesize::JpegFrameSize(data, length, imagesize::FrameMarkers::kFirstFour, &r.size.width,
                                         &r.size.height);
      if (!r.found) r.status = kStatusBadInput;
      break;
    case image_header::kPng:
      r.found = r.png_signature = imagesize::PngSize(data, length, &r.size.width, &r.size.height, &r.ihdr);
      break;
    default:
      break;
  }
  return r;
}

// A requested side when nonzero, else the one read, else 100.
uint16_t Side(uint16_t requested, bool found, uint16_t read) {
  // Each side is chosen on its own, so proportions are not kept: a request of 200 by 0 for a 640
  // by 480 picture gives 200 by 480.
  if (requested) return requested;
  return found ? read : 100;
}

// The image header (and for PNG its PNG header), then the segments.
[[nodiscard]] plat::STATUS WriteImage(cdwriter_info* writer, int32_t type, PictureSize size, const uint8_t* data,
                        uint32_t length) {
  const uint32_t segments = graphicgroup::SegmentCount(length);
  const bool png = type == image_header::kPng;
  // For a PNG the image header carries zeros and the PNG header the real figures: 25,000 bytes
  // give 0 and 0 here, then 25,000 and 3 there. Other types have their figures in the image header
  // alone.
  plat::STATUS status = graphicgroup::WriteImageHeader(writer, uint16_t(type), size, png ? 0 : length,
                                                       png ? 0 : segments);
  if (!status && png) status = graphicgroup::WritePngHeader(writer, length, segments);
  if (!status) status = graphicgroup::WriteSegments(writer, data, length);
  return status;
}

Extras ExtrasOf(const char* alt_text, const char* alignment, const char* hspace, const char* vspace,
                const char* border_width, const char* border_spec) {
  // Only the pointers are kept, so the caller's texts must outlive the last use of the result.
  Extras e;
  e.alt_text = alt_text;
  e.alignment = alignment;
  e.hspace = hspace;
  e.vspace = vspace;
  e.border_width = border_width;
  e.border_spec = border_spec;
  return e;
}

// The whole file into memory: 0, 259 (logged) when it cannot be opened, 263
// for a short read.
[[nodiscard]] plat::STATUS ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    LogText(kStatusNoNote, "Unable to open file '%s'", path ? path : "");
    return kStatusNoNote;
  }
  plat::STATUS status = 0;
  // Stays -1 when the seek fails, so the range test below catches a failed seek and a failed ftell
  // alike. That test also keeps the size within the 32 bits that record lengths use.
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || uint64_t(size) > UINT32_MAX || std::fseek(file, 0, SEEK_SET) != 0) status = kStatusOutOfMemory;
  if (!status) {
    // The two spare bytes give fread a real buffer even for an empty file; the second resize drops
    // them again.
    bytes->resize(size_t(size) + 2);
    if (std::fread(bytes->data(), 1, size_t(size), file) != size_t(size)) status = kStatusOutOfMemory;
    bytes->resize(size_t(size));
  }
  std::fclose(file);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS AppendGraphicFromMemory(const void* bytes, uint32_t length, int32_t image_type,
                                     cdwriter_info* writer, uint16_t width, uint16_t height,
                                     const char* alt_text, const char* alignment, const char* hspace,
                                     const char* vspace, const char* border, int32_t group_open) {
  const Extras extras = ExtrasOf(alt_text, alignment, hspace, vspace, border, nullptr);
  if (!writer) return kStatusBadInput;
  if (plat::STATUS status = graphicgroup::CheckExtras(extras)) return status;
  // Only an alignment, even an empty one, opens a group here. With group_open set the caller has
  // already begun the group and must also end it.
  const bool group = alignment && !group_open;
  if (group)
    if (plat::STATUS status = AppendCDBegin(kSigGraphic, 1, writer)) return status;
  // The empty size leaves the picture unscaled in the graphic record; the requested width and
  // height go into the image header below.
  if (plat::STATUS status = graphicgroup::WriteGraphic(writer, {}, graphicgroup::AlignmentFloats(alignment)))
    return status;
  if (!bytes || length < kShortestPicture) return kStatusOutOfMemory;
  const auto* data = static_cast<const uint8_t*>(bytes);
  const ReadSize read = SizeOfData(image_type, data, length);
  if (read.status) return read.status;
  const PictureSize size{Side(width, read.found, read.size.width), Side(height, read.found, read.size.height)};
  plat::STATUS status = WriteImage(writer, image_type, size, data, length);
  // The border text is used as a width only, as no property string was put into the extras. Any
  // non-null text asks for a border record.
  if (!status) status = graphicgroup::WriteExtras(writer, extras, border != nullptr);
  if (!status && group) status = AppendCDEnd(kSigGraphic, 1, writer);
  return status;
}

[[nodiscard]] plat::STATUS AppendGraphicFromFile(const char* path, int32_t image_type, rtaction_info* context, uint16_t width,
                                   uint16_t height, const char* alt_text, const char* alignment,
                                   const char* hspace, const char* vspace, const char* border_width,
                                   const char* border_spec) {
  const Extras extras = ExtrasOf(alt_text, alignment, hspace, vspace, border_width, border_spec);
  if (!context) return kStatusBadInput;
  if (plat::STATUS status = graphicgroup::CheckExtras(extras)) return status;
  std::vector<uint8_t> data;
  if (plat::STATUS status = ReadWholeFile(path, &data)) return status;
  // An empty file counts as success and adds no record.
  if (data.empty()) return 0;
  if (data.size() > UINT32_MAX) return kStatusOutOfMemory;
  const auto length = uint32_t(data.size());
  cdwriter_info* writer = &context->writer;
  // Empty texts do not open a group here, since Given looks at the content and not just the
  // pointer. Without a group the function returns right after the segments, so the extras are
  // written only inside one.
  const bool group = Given(alt_text) || Given(alignment) || Given(hspace) || Given(vspace) || Given(border_spec);
  if (group)
    if (plat::STATUS status = AppendCDBegin(kSigGraphic, 1, writer)) return status;
  if (plat::STATUS status = graphicgroup::WriteGraphic(writer, {}, graphicgroup::AlignmentFloats(alignment)))
    return status;
  const ReadSize read = SizeOfData(image_type, data.data(), length);
  if (read.status) return read.status;
  // A PNG must carry its signature and begin with its header chunk; other
  // types are not read.
  const bool png = image_type == image_header::kPng;
  // A PNG fails here when its signature or leading header chunk is missing, and so does a type
  // outside the range. A GIF whose size could not be read passes and gets the requested sides or
  // 100.
  if ((png && !(read.png_signature && read.ihdr)) || image_type < image_header::kGif || image_type > image_header::kPng)
    return kStatusBadInput;
  const PictureSize size{Side(width, read.found, read.size.width), Side(height, read.found, read.size.height)};
  plat::STATUS status = WriteImage(writer, image_type, size, data.data(), length);
  if (status || !group) return status;
  // Either a width or a nonempty property string asks for the border record.
  status = graphicgroup::WriteExtras(writer, extras, border_width != nullptr || Given(border_spec));
  return status ? status : AppendCDEnd(kSigGraphic, 1, writer);
}

[[nodiscard]] plat::STATUS AppendGraphicFromAttachment(plat::DBHANDLE /*db*/, plat::NOTEHANDLE note, const char* file_name,
                                         int32_t image_type, rtaction_info* context, uint16_t width,
                                         uint16_t height, const char* alt_text, const char* alignment,
                                         const char* hspace, const char* vspace, const char* border) {
  const Extras extras = ExtrasOf(alt_text, alignment, hspace, vspace, border, nullptr);
  if (!context || !file_name) return kStatusBadInput;
  if (plat::STATUS status = graphicgroup::CheckExtras(extras)) return status;
  char* stored = nullptr;
  uint32_t length = 0;
  // On success the buffer belongs to this function and must be released with free on every later
  // path.
  plat::STATUS status = ReadAttachmentToMemory(note, file_name, &stored, &length, 0);
  // A missing attachment is reported as 1028, so callers do not see the lookup's own status.
  if (status == kStatusNotFound) return kStatusBadArgument;
  if (status) return status;
  // Too few bytes to hold a picture: refused as from memory, before any
  // record is written.
  if (length < kShortestPicture) {
    std::free(stored);
    return kStatusOutOfMemory;
  }
  cdwriter_info* writer = &context->writer;
  const bool group = alt_text || alignment || hspace || vspace;
  // From here on failures are carried in status instead of returned at once, so that every path
  // reaches the free at the end.
  if (group) status = AppendCDBegin(kSigGraphic, 1, writer);
  // The requested size is the display size: a 640 by 480 GIF asked for at 200 by 150 gets 200 by
  // 150 in this record and keeps 640 by 480 in its image header.
  if (!status) status = graphicgroup::WriteGraphic(writer, {width, height}, graphicgroup::AlignmentFloats(alignment));
  if (!status) {
    const auto* data = reinterpret_cast<const uint8_t*>(stored);
    ReadSize read;
    // Only GIF and JPEG data is examined. For a PNG the image header takes the requested sides, or
    // 100 for a side given as 0.
    if (image_type == image_header::kGif || image_type == image_header::kJpeg)
      read = SizeOfData(image_type, data, length);
    const PictureSize size{read.found ? read.size.width : Side(width, false, 0),
                           read.found ? read.size.height : Side(height, false, 0)};
    status = WriteImage(writer, image_type, size, data, length);
  }
  if (!status) status = graphicgroup::WriteExtras(writer, extras, border != nullptr);
  if (!status && group) status = AppendCDEnd(kSigGraphic, 1, writer);
  std::free(stored);
  return status;
}
