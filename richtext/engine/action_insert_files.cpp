// The inserting actions that bring in files and HTML: AppendImportFile,
// AppendHTML and AppendFileAttachment.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "html/import/import.h"
#include "platform/environment.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/engine/action_records.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/insert_records.h"
#include "richtext/records/records.h"
#include "rtitem/rtbackend.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

inline constexpr uint16_t kErrorDependencyFailed = 20014;
inline constexpr int32_t kDefaultLineLength = 132;
inline constexpr int kHighestGeneratedName = 999;
inline constexpr size_t kStoredNameMax = 255;
inline constexpr size_t kFilterNameSize = 256;

bool EndsWith(const char* text, const char* ending) { return EndsWithNoCase(text, std::strlen(text), ending); }
bool StartsWith(const char* text, const char* start) { return StartsWithNoCase(text, nullptr, start); }

const char* LastDot(const char* text) { return text ? std::strrchr(text, '.') : nullptr; }

// The part of text2 from its last "." starts with `extension`.
bool LastDotStarts(const char* text, const char* extension) {
  const char* dot = LastDot(text);
  return dot && StartsWith(dot, extension);
}

void SetDependencyError(rtaction_info* c) {
  if (!c->chunk->Error) c->chunk->Error = kErrorDependencyFailed;
}

plat::STATUS Reported(rtaction_info* c, plat::STATUS status) {
  if (status) SetDependencyError(c);
  return status;
}

const char* CurrentOptions(const rtaction_info* c) { return c->session->Globals->current_options; }

// The "AltText=" value of the current option string into the first scratch text.
const char* AltText(rtaction_info* c) {
  char* text = c->session->ScratchText1;
  text[0] = 0;
  if (const char* options = CurrentOptions(c)) GetOptionValueN(options, "AltText=", text, kScratchTextSize - 1);
  return text;
}

int32_t LineLength(const char* options) {
  char value[16] = {};
  if (GetOptionValueN(options, "LineLength=", value, sizeof value - 1) <= 0) return kDefaultLineLength;
  const long length = std::strtol(value, nullptr, 10);
  return length >= 1 && length <= 32000 ? int32_t(length) : kDefaultLineLength;
}

int NativeImageKind(const char* path) {
  if (std::strlen(path) <= 4) return 0;
  if (EndsWith(path, ".gif")) return 1;
  if (EndsWith(path, ".png")) return 3;
  if (EndsWith(path, ".jpg") || EndsWith(path, ".jpeg")) return 2;
  return 0;
}

// A new empty file of a unique name in the temporary folder, made by the
// system so that no other file can stand in for it; "" when none can be made.
std::string TemporaryRecordFile() {
  std::string path = plat::TempDirectory() + "/tarno_import_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return std::string();
  close(fd);
  return path;
}

// Step 4 of the import: a file that a platform import filter converts.
plat::STATUS ImportThroughFilter(rtaction_info* c, const char* module, const char* entry) {
  KavelRTItem* item = c->chunk->Item;
  const bool alt = c->number4 && *AltText(c);
  if (alt)
    if (plat::STATUS status = AppendCDBegin(kSigGraphic, 1, &c->writer)) return status;
  const std::string temporary = TemporaryRecordFile();
  if (temporary.empty()) return Reported(c, kStatusNoNote);
  plat::STATUS status = ImportImageWithFilter(c, c->text1, module, entry, temporary.c_str(),
                                              item->ImportNativeImages, item->ImportExportFile);
  if (!status) status = CopyCompositeBuffer(temporary.c_str(), c);
  std::remove(temporary.c_str());
  if (status) return Reported(c, status);
  if (!alt) return 0;
  status = WriteAltTextRecord(AltText(c), &c->writer);
  return status ? status : AppendCDEnd(kSigGraphic, 1, &c->writer);
}

// The file-name part of a path: after the last "\", else the last "/".
std::string FileNamePart(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  if (!slash) slash = std::strrchr(path, '/');
  std::string name = slash ? slash + 1 : path;
  if (name.size() > kStoredNameMax) name.resize(kStoredNameMax);
  return name;
}

// The extension of the path's file name (empty when it has none).
std::string Extension(const char* path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool AlreadyAttachedAllowed(const char* options) {
  char value[8] = {};
  if (!options || GetOptionValueN(options, "AlreadyAttached=", value, sizeof value - 1) <= 0) return false;
  return StartsWith(value, "yes") && value[3] == 0;
}

bool Attached(plat::NOTEHANDLE note, const std::string& name) {
  return FindAttachmentByName(note, name.c_str(), 0, nullptr) == 0;
}

}  // namespace

plat::STATUS InsertImportedFile(rtaction_info* c) {
  const char* path = c->text1 ? c->text1 : "";
  const char* kind = c->text2 ? c->text2 : "";
  KavelRTItem* item = c->chunk->Item;
  if (const int image = item->ImportNativeImages ? NativeImageKind(path) : 0) {
    const char* alt = c->number4 ? AltText(c) : "";
    return AppendGraphicFromFile(path, image, c, 0, 0, alt);
  }
  const bool kavel = StartsWith(kind, "Kavel");
  if (kavel && LastDotStarts(kind, ".txt")) return Reported(c, AppendTextFileLines(path, LineLength(kind), c));
  if (kavel && LastDotStarts(kind, ".htm")) return Reported(c, ImportHTMLFromFile(path, kind, c));
  char module[kFilterNameSize] = {};
  char entry[kFilterNameSize] = {};
  const bool by_name = *kind != 0;
  const std::string extension = Extension(path);
  if (FindImportExportFilter(c->session, by_name ? kind : extension.c_str(), module, entry, 1, by_name))
    return ImportThroughFilter(c, module, entry);
  const char* cd_source = by_name ? kind : path;
  if (!LastDot(cd_source) || !EndsWith(LastDot(cd_source), ".cd")) return kStatusBadArgument;
  return Reported(c, CopyCompositeBuffer(path, c));
}

plat::STATUS InsertHTML(rtaction_info* c) {
  plat::STATUS status = 0;
  switch (c->number1) {
    case 1: {
      zipstorage* package = c->session->Globals->package;
      if (!package) {
        status = ImportHTMLFromFile(c->text1, c->text2, c);
        break;
      }
      // The look-up turns the path's separators into the package's own.
      std::string path = c->text1 ? c->text1 : "";
      zipentry* entry = package->FindZipEntry(path.data());
      if (!entry || package->LoadZipEntry(entry, 1)) return kStatusBadArgument;
      // An empty entry holds no data: it is an empty text.
      const auto* html = static_cast<const char*>(zipentry::GetData(entry));
      status = ImportHTMLFromMemory(html ? html : "", entry->length, c->text2, c, nullptr, 0);
      entry->FreeData();
      break;
    }
    case 3:
      status = ImportHTMLFromMemory(c->text1, 0, c->text2, c, nullptr, 0);
      if (status == kStatusTablesTooDeep) c->chunk->Error = kStatusTablesTooDeep;
      break;
    case 4: {
      rtbackend_info* backend = c->chunk->Item->Backend;
      status = ImportHTMLFromRichText(backend->import_text1, backend->import_text2, c->text2, c);
      break;
    }
    default:
      return 0;
  }
  return Reported(c, status);
}

plat::STATUS ChooseAttachmentName(plat::NOTEHANDLE note, const char* options, const char* path,
                                  const char* name, std::string* shown, std::string* stored) {
  *shown = FileNamePart(name && *name ? name : path);
  *stored = *shown;
  if (!Attached(note, *stored) || AlreadyAttachedAllowed(options)) return 0;
  const std::string extension = Extension(path);
  for (int number = 0; number <= kHighestGeneratedName; ++number) {
    *stored = "Att" + std::to_string(number) + extension;
    if (!Attached(note, *stored)) return 0;
  }
  // Every generated name is taken: nothing is attached under a name in use.
  return kStatusBadInput;
}

plat::STATUS InsertFileAttachment(rtaction_info* c) {
  const char* path = c->text1 ? c->text1 : "";
  std::string shown, stored;
  if (plat::STATUS status =
          ChooseAttachmentName(c->chunk->Item->Handle, CurrentOptions(c), path, c->text2, &shown, &stored))
    return status;
  return AttachFileWithIcon(path, stored.c_str(), shown.c_str(), c->number1, CurrentOptions(c), c);
}
