// Import and export filters: the filter named in the settings for a file
// or format, run on a CD-record file.
#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/filters.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr int kHighestEntry = 99;
constexpr size_t kKeySize = 16;  // an extension key: at most 15 characters
constexpr size_t kNameSize = 256;
constexpr size_t kImportWorkSize = 100;
constexpr size_t kExportWorkSize = 736;
constexpr size_t kExportMessageMax = 4089;
constexpr uint16_t kFilterMode = 3;
constexpr int32_t kImageGif = 1;
constexpr int32_t kImageJpeg = 2;

// The key a file name gives: its extension with the dot, upper-cased.
bool ExtensionKey(const char* text, char key[kKeySize]) {
  const char* dot = std::strrchr(text, '.');
  if (!dot) return false;
  size_t n = 0;
  for (; dot[n] && n < kKeySize - 1; ++n) key[n] = AsciiUpper(dot[n]);
  key[n] = 0;
  return true;
}

// The field between the comma numbered `after` and the next one; false
// when it is longer than the caller's buffer holds, as a module or entry
// named by its cut beginning would be another.
bool CopyField(const char* value, int after, char* out) {
  const char* start = value;
  for (int i = 0; i < after; ++i) start = std::strchr(start, ',') + 1;
  const char* end = std::strchr(start, ',');
  const size_t n = size_t(end - start);
  if (n >= kNameSize) return false;
  std::memcpy(out, start, n);
  out[n] = 0;
  return true;
}

int CommaCount(const char* value) {
  int commas = 0;
  for (const char* p = value; *p; ++p) commas += *p == ',';
  return commas;
}

// Copies the path into a work-file buffer of the filter call; false when
// it does not fit.
bool FillWorkBuffer(char* buffer, size_t size, const char* path) {
  const size_t n = path ? std::strlen(path) : 0;
  if (n >= size) return false;
  std::memcpy(buffer, path ? path : "", n + 1);
  return true;
}

[[nodiscard]] plat::STATUS UnloadedWith(plat::FILTERMODULE handle, plat::STATUS status) {
  (void)plat::FilterModuleUnload(handle);  // a release: the module goes whatever it answers
  return status;
}

// Loads the module and fills the work-file buffer of its call: the loader's
// status, or 1028 (module unloaded) for a path the buffer cannot hold.
[[nodiscard]] plat::STATUS LoadFilter(const char* module, const char* path, char* work, size_t size, plat::FILTERMODULE* handle,
                        plat::FilterEntry* entry) {
  if (plat::STATUS status = plat::FilterModuleLoad(module, handle, entry)) return status;
  if (FillWorkBuffer(work, size, path)) return 0;
  return UnloadedWith(*handle, kStatusBadArgument);
}

void CopyPath(char* out, const char* path) { std::snprintf(out, kFilterFilePathSize, "%s", path); }

bool FileThere(const char* path) {
  std::error_code error;
  return path && *path && std::filesystem::exists(path, error);
}

// A filter may rewrite its work-file buffer: only a path it terminated
// within the buffer is read back.
bool HoldsPath(const char* buffer, size_t size) { return std::memchr(buffer, 0, size) != nullptr; }

// The filter's CD-record file rebuilt around the image file's own bytes,
// for a JPEG or GIF filter: the new file's path replaces the filter's (a
// unique temporary name); a failed rebuild leaves the filter's file.
void UseNativeImage(const char* source, const char* module, char* cd_file) {
  const int32_t type = FindNoCase(module, "IJPEG") ? kImageJpeg : FindNoCase(module, "IGIF") ? kImageGif : 0;
  if (!type) return;
  char rebuilt[kFilterFilePathSize];
  if (plat::CreateTemporaryFile("CONVRTED-", rebuilt, sizeof rebuilt)) return;
  if (RewriteFilterGraphicFile(source, cd_file, rebuilt, type)) {
    std::remove(rebuilt);
    return;
  }
  std::remove(cd_file);
  CopyPath(cd_file, rebuilt);
}

}  // namespace

int FindImportExportFilter(RAZAviZiredod* session, const char* text, char* module, char* entry_point,
                           int32_t import, int32_t by_name) {
  if (!session || !text || !module || !entry_point) return 0;
  char extension[kKeySize];
  if (!by_name && !ExtensionKey(text, extension)) return 0;
  const char* key = by_name ? text : extension;
  if (!*key) return 0;
  char value[kScratchTextSize];
  for (int n = 1; n <= kHighestEntry; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, import ? "EDITIMP%d" : "EDITEXP%d", n);
    if (!plat::EnvGetString(name, value, kScratchTextSize) || !FindNoCase(value, key)) continue;
    if (CommaCount(value) < 4) continue;
    if (!CopyField(value, 2, module) || !CopyField(value, 3, entry_point)) continue;
    return 1;
  }
  return 0;
}

[[nodiscard]] plat::STATUS RunExportFilter(RAZAviZiredod* session, const char* target_path, const char* module,
                             const char* entry_point, char* work_file_out, const char* cd_file) {
  if (!session || !target_path || !module || !entry_point || !work_file_out || !cd_file) return kStatusBadInput;
  plat::FILTERMODULE handle = 0;
  plat::FilterEntry entry = nullptr;
  char work[kExportWorkSize];
  if (plat::STATUS status = LoadFilter(module, cd_file, work, sizeof work, &handle, &entry)) return status;
  // The filter writes a part file beside the target, which replaces the
  // target only once the filter has succeeded: a failing filter leaves the
  // file that stood there as it was, and no part of its own.
  plat::STATUS status = 0;
  const plat::STATUS written =
      plat::WriteThroughPartFile(target_path, plat::ERR_IO, [&](const char* part) -> plat::STATUS {
        status = entry(work, kFilterMode, handle, entry_point, part);
        if (status) return status;
        return HoldsPath(work, sizeof work) ? plat::STATUS{0} : plat::STATUS{kStatusBadArgument};
      });
  if (!status && written) return UnloadedWith(handle, written);
  if (status) {
    char message[kScratchTextSize];
    const int lead = std::snprintf(message, sizeof message, "TARNO: ");
    // The filter's text, at most 4,089 characters, as far as a scratch text's size holds it.
    const size_t room = std::min<size_t>(kExportMessageMax + 1, sizeof message - size_t(lead));
    plat::FilterModuleMessage(handle, status, message + lead, room);
    ShowStatusMessage(message);
    LogText(status, "FileName=%s, ModulePath=%s, EntryPoint=%s, inputFileName=%s, tempfile=%s", target_path, module,
            entry_point, work_file_out, cd_file);
  } else {
    CopyPath(work_file_out, work);
  }
  (void)plat::FilterModuleUnload(handle);  // a release: the module goes whatever it answers
  return status;
}

[[nodiscard]] plat::STATUS ImportImageWithFilter(rtaction_info* c, const char* path, const char* module, const char* entry_point,
                                   char* cd_file_out, int32_t native_images, const char* work_file) {
  if (!c || !c->session || !path || !module || !entry_point || !cd_file_out) return kStatusBadInput;
  plat::FILTERMODULE handle = 0;
  plat::FilterEntry entry = nullptr;
  char work[kImportWorkSize];
  if (plat::STATUS status = LoadFilter(module, work_file, work, sizeof work, &handle, &entry)) return status;
  const bool work_file_there = FileThere(work);
  const plat::STATUS status = entry(work, kFilterMode, handle, entry_point, path);
  if (!status && !HoldsPath(work, sizeof work)) return UnloadedWith(handle, kStatusBadArgument);
  if (status) {
    // What a failing filter began at its work file goes with it; a file
    // that was there before the call stays.
    if (!work_file_there && FileThere(work_file)) std::remove(work_file);
    char message[kScratchTextSize];
    plat::FilterModuleMessage(handle, status, message, sizeof message);
    ShowStatusMessage(message);
    (void)plat::FilterModuleUnload(handle);  // a release: the module goes whatever it answers
    return status;
  }
  CopyPath(cd_file_out, work);
  (void)plat::FilterModuleUnload(handle);  // a release: the module goes whatever it answers
  if (native_images) UseNativeImage(path, module, cd_file_out);
  return 0;
}
