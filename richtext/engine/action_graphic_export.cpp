// ExportGraphic: the first graphic of the chunk written to a file whose name
// the action composes from the caller's path or the item's export file.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_structure.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

constexpr uint32_t kImageType = 6;  // of the image header
constexpr uint16_t kImageGif = 1;
constexpr uint16_t kImageJpeg = 2;
constexpr const char* kDefaultExportFile = "default.cd";

bool NamesExtension(const char* path, bool gif_only) {
  if (FindNoCase(path, ".gif")) return true;
  if (gif_only) return false;
  return FindNoCase(path, ".jpg") || FindNoCase(path, ".jpeg") || FindNoCase(path, ".png");
}

// A name that does not fit is not cut (a cut path names another file): the
// buffer is left empty and false returned.
bool Compose(char* out, size_t size, const char* base, size_t base_length, const char* extension) {
  const size_t extension_length = std::strlen(extension);
  if (size) out[0] = '\0';
  if (base_length + extension_length >= size) return false;
  std::memcpy(out, base, base_length);
  std::memcpy(out + base_length, extension, extension_length + 1);
  return true;
}

}  // namespace

const char* ExportExtension(uint16_t image_type) {
  return image_type == kImageGif ? ".gif" : image_type == kImageJpeg ? ".jpg" : ".png";
}

bool ComposeExportFileName(const char* path, const char* export_file, const char* extension, bool bitmap,
                           char* out, size_t size) {
  if (path && *path) return Compose(out, size, path, std::strlen(path), NamesExtension(path, bitmap) ? "" : extension);
  const char* base = export_file ? export_file : kDefaultExportFile;
  const char* cut = FindNoCase(base, ".cd");
  return Compose(out, size, base, cut ? size_t(cut - base) : std::strlen(base), extension);
}

[[nodiscard]] plat::STATUS PerformGraphicExport(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  const bool image = signature == kSigImageHeader;
  if (c->done || (!image && signature != kSigBitmapHeader)) return 0;
  char name[kScratchTextSize];
  const char* path = c->text1;
  KavelRTItem* item = c->chunk->Item;
  const char* extension = image ? ExportExtension(RecordWord(record, length, kImageType)) : ".gif";
  // A name longer than the answer holds is refused, not written cut.
  if (!ComposeExportFileName(path, item->ImportExportFile, extension, !image, name, kScratchTextSize)) {
    c->answer->first.Put("");
    c->done = 1;
    return kStatusBadArgument;
  }
  const plat::STATUS status =
      image ? WriteGraphicToFile(item, name, c->node) : ConvertBitmapToFile(item, name, c->node);
  if (status) name[0] = 0;
  c->answer->first.Put(name);
  c->done = 1;
  return status;
}
