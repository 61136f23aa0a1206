// Bitmaps turned into GIF pictures through the platform's graphic
// conversion: into a file, or into image records in the rich text being
// written.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "copy/graphic_group.h"
#include "copy/image_size.h"
#include "platform/files.h"
#include "platform/graphic.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr size_t kMessageTextMax = 4089;

bool InBitmapGroup(uint16_t s) {
  return s == kSigBitmapHeader || s == kSigBitmapSegment || s == kSigBitmapColourTable || s == kSigBitmapPatternTable ||
         s == kSigBitmapTransparency;
}

// "TARNO: " and the platform's text for the status, shown to the user.
void Report(plat::STATUS status) {
  char text[kScratchTextSize];
  std::strcpy(text, "TARNO: ");
  const size_t prefix = std::strlen(text);
  plat::StatusText(status, text + prefix, kMessageTextMax + 1);
  ShowStatusMessage(text);
}

struct Conversion {
  KavelRTItem* item;
  bool pass_over_unused;   // 1173 for a record of signature 197 counts as success
  plat::GRAPHICHANDLE handle = 0;
  plat::STATUS first = 0;  // the first failure of a conversion call
  int segments = 0;

  // Keeps and reports a failure of a conversion call.
  [[nodiscard]] plat::STATUS Note(plat::STATUS status) {
    if (status) {
      Report(status);
      if (!first) first = status;
    }
    return status;
  }
};

// Hands every record of the group, from the header on, to the conversion;
// stops at the first failure.
[[nodiscard]] plat::STATUS AddRecords(Conversion* c, cdrecord_info* node) {
  for (; node && InBitmapGroup(node->record_type); node = node->next) {
    uint32_t length = node->record_length;
    char* canonical = ItemCalls().ConvertToCanonicalData(c->item, reinterpret_cast<char*>(node->data), node->record_type, &length);
    if (!canonical) return kStatusBadArgument;
    plat::STATUS status = plat::GraphicConvertAddRecord(&c->handle, node->record_type, canonical, length);
    if (status == plat::ERR_RECORD_NOT_CONVERTED && node->record_type == kSigBitmapTransparency && c->pass_over_unused)
      status = 0;
    if (c->Note(status)) return status;
    if (node->record_type == kSigBitmapSegment) ++c->segments;
  }
  return 0;
}

// A bitmap header with no storage link right before it.
bool IsConvertible(const cdrecord_info* node) {
  if (!node || node->record_type != kSigBitmapHeader) return false;
  return !(node->prev && node->prev->record_type == kSigStorageLink);
}

// Runs the conversion when the records went in (and, for memory, at least
// one segment did), then frees it; the first failure of the three calls.
// A bitmap without segments that is not run has made no picture: 257, so
// that the caller keeps the bitmap rather than take it as converted.
[[nodiscard]] plat::STATUS Convert(Conversion* c, cdrecord_info* node, plat::GraphicWriteCallback write, void* context,
                     bool needs_segment) {
  if (!IsConvertible(node)) return kStatusBadArgument;
  const plat::STATUS added = AddRecords(c, node);
  const bool runs = !added && (!needs_segment || c->segments > 0);
  if (runs) (void)c->Note(plat::GraphicConvertRun(c->handle, write, context));  // kept in the conversion, answered below
  if (c->handle) (void)c->Note(plat::GraphicConvertFree(c->handle));  // kept in the conversion, answered below
  if (c->first) return c->first;
  return added ? added : runs ? 0 : kStatusBadInput;
}

// Written under a part name and renamed when whole.
[[nodiscard]] plat::STATUS WriteGifFile(void* context, const void* data, uint32_t length, void* /*reserved*/) {
  return plat::WriteThroughPartFile(static_cast<const char*>(context), kStatusBadArgument,
                                    [&](const char* part) -> plat::STATUS {
                                      std::FILE* file = std::fopen(part, "wb");
                                      if (!file) return kStatusBadArgument;
                                      const bool written = length == 0 || std::fwrite(data, 1, length, file) == length;
                                      const bool closed = std::fclose(file) == 0;
                                      return written && closed ? 0 : kStatusBadArgument;
                                    });
}

[[nodiscard]] plat::STATUS WriteGifRecords(void* context, const void* data, uint32_t length, void* /*reserved*/) {
  auto* c = static_cast<rtaction_info*>(context);
  graphicgroup::PictureSize size{100, 100};
  const auto* bytes = static_cast<const uint8_t*>(data);
  imagesize::GifScreenSize(bytes, length, &size.width, &size.height, false);
  plat::STATUS status = graphicgroup::WriteImageHeader(&c->writer, image_header::kGif, size, length,
                                                       graphicgroup::SegmentCount(length));
  if (!status) status = graphicgroup::WriteSegments(&c->writer, bytes, length);
  return status;
}

[[nodiscard]] plat::STATUS AppendGifBytes(void* context, const void* data, uint32_t length, void* /*reserved*/) {
  try {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  } catch (...) {
    return kStatusOutOfMemory;
  }
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS ConvertBitmapToFile(KavelRTItem* item, const char* path, cdrecord_info* node) {
  if (!item || !item->Session || !path) return kStatusBadArgument;
  Conversion c{item, true};
  return Convert(&c, node, WriteGifFile, const_cast<char*>(path), false);
}

[[nodiscard]] plat::STATUS ConvertBitmapToMemory(rtaction_info* context, cdrecord_info* node) {
  if (!context || !context->chunk || !context->chunk->Item) return kStatusBadArgument;
  Conversion c{context->chunk->Item, false};
  return Convert(&c, node, WriteGifRecords, context, true);
}

[[nodiscard]] plat::STATUS ConvertBitmapToBytes(KavelRTItem* item, cdrecord_info* node, std::string* gif) {
  if (!item || !item->Session || !gif) return kStatusBadArgument;
  gif->clear();
  Conversion c{item, true};
  const plat::STATUS status = Convert(&c, node, AppendGifBytes, gif, false);
  if (status) gif->clear();
  return status;
}
