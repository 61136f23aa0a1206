// The inserting actions that bring in files and HTML: AppendImportFile,
// AppendHTML and AppendFileAttachment.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/engine/html_import_hook.h"
#include "richtext/records/records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

inline constexpr int32_t kDefaultLineLength = 132;
inline constexpr int kHighestGeneratedName = 999;
inline constexpr size_t kFilterNameSize = 256;

bool EndsWith(const char* text, const char* ending) { return EndsWithNoCase(text, std::strlen(text), ending); }

const char* LastDot(const char* text) { return text ? std::strrchr(text, '.') : nullptr; }

// The part of text2 from its last "." starts with `extension`.
bool LastDotStarts(const char* text, const char* extension) {
  const char* dot = LastDot(text);
  return dot && StartsNoCase(dot, extension);
}

void SetDependencyError(rtaction_info* c) {
  if (!c->chunk->Error) c->chunk->Error = kStatusDependencyFailed;
}

[[nodiscard]] plat::STATUS Reported(rtaction_info* c, plat::STATUS status) {
  if (status) SetDependencyError(c);
  return status;
}

const char* CurrentOptions(const rtaction_info* c) { return c->session->Globals->GlobalProperties; }

// The "AltText=" value of the current option string, whole ("" when none):
// the record that stores it holds it, or the write refuses it.
std::string AltText(const rtaction_info* c) {
  std::string text;
  if (!GetOptionValueWhole(CurrentOptions(c), "AltText=", &text)) text.clear();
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

// Number 4 of AppendImportFile asks for the alternative text of the options.
bool WantsAltText(const rtaction_info* c) { return c->number4 != 0; }

// Step 4 of the import: a file that a platform import filter converts, into
// a temporary file the system makes unique.
[[nodiscard]] plat::STATUS ImportThroughFilter(rtaction_info* c, const char* module, const char* entry) {
  KavelRTItem* item = c->chunk->Item;
  const char* path = c->text1;
  const bool alt = WantsAltText(c) && !AltText(c).empty();
  if (alt)
    if (plat::STATUS status = AppendCDBegin(kSigGraphic, 1, &c->writer)) return status;
  char temporary[kFilterFilePathSize] = "";  // the CD-record file the filter leaves
  plat::STATUS status = ImportImageWithFilter(c, path, module, entry, temporary, item->ImportNativeImages,
                                              item->ImportExportFile);
  if (!status) status = CopyCompositeBuffer(temporary, c);
  std::remove(temporary);
  if (status) return Reported(c, status);
  if (!alt) return 0;
  status = WriteAltTextRecord(AltText(c).c_str(), &c->writer);
  return status ? status : AppendCDEnd(kSigGraphic, 1, &c->writer);
}

// The text cut between whole characters to an attachment name's most
// bytes, into `name`.
void AttachmentName(std::string_view text, char name[kAttachmentNameSize]) {
  const size_t length = plat::WholeCharacterLength(plat::CS_LMBCS, text, kAttachmentNameMax);
  std::memcpy(name, text.data(), length);
  name[length] = '\0';
}

// The file-name part of a path, at most kAttachmentNameMax bytes of whole
// characters, into `name`.
void ShownFileName(const char* path, char name[kAttachmentNameSize]) {
  AttachmentName(FileNamePart(std::string_view(path)), name);
}

// The extension of the path's file name (empty when it has none).
void Extension(const char* path, char extension[kAttachmentNameMax + 1]) {
  char name[kAttachmentNameSize];
  ShownFileName(path, name);
  const char* dot = std::strrchr(name, '.');
  std::strcpy(extension, dot ? dot : "");
}

bool AlreadyAttachedAllowed(const char* options) {
  char value[8] = {};
  if (!options || GetOptionValueN(options, "AlreadyAttached=", value, sizeof value - 1) <= 0) return false;
  return StartsNoCase(value, "yes") && value[3] == 0;
}

bool Attached(plat::NOTEHANDLE note, const char* name) { return FindAttachmentByName(note, name, 0, nullptr) == 0; }

}  // namespace

[[nodiscard]] plat::STATUS InsertImportedFile(rtaction_info* c) {
  const char* path = c->text1 ? c->text1 : "";
  const char* kind = c->text2 ? c->text2 : "";  // the import filter's name
  KavelRTItem* item = c->chunk->Item;
  if (const int image = item->ImportNativeImages ? NativeImageKind(path) : 0) {
    const std::string alt = WantsAltText(c) ? AltText(c) : "";
    return AppendGraphicFromFile(path, image, c, 0, 0, alt.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  const bool kavel = StartsNoCase(kind, "Kavel");
  if (kavel && LastDotStarts(kind, ".txt")) return Reported(c, AppendTextFileLines(path, LineLength(kind), c));
  if (kavel && LastDotStarts(kind, ".htm")) return Reported(c, ImportHTMLFileThroughHook(path, kind, c));
  char module[kFilterNameSize] = {};
  char entry[kFilterNameSize] = {};
  const bool by_name = *kind != 0;
  char extension[kAttachmentNameMax + 1];
  Extension(path, extension);
  if (FindImportExportFilter(c->session, by_name ? kind : extension, module, entry, 1, by_name))
    return ImportThroughFilter(c, module, entry);
  const char* cd_source = by_name ? kind : path;
  if (!LastDot(cd_source) || !EndsWith(LastDot(cd_source), ".cd")) return kStatusBadArgument;
  return Reported(c, CopyCompositeBuffer(path, c));
}

namespace {

// The entry of the session's open package at `source`, loaded: 0, 1028 when
// there is none, 263. The look-up turns the path's separators into the
// package's own, on a copy of it.
[[nodiscard]] plat::STATUS LoadPackageEntry(rtaction_info* c, zipstorage* package, const char* source, zipentry** entry) {
  const size_t length = source ? std::strlen(source) : 0;
  auto* path = static_cast<char*>(TARNO_ALLOC(c->session, uint32_t(length + 1), 1));
  if (!path) return kStatusOutOfMemory;
  if (length) std::memcpy(path, source, length);
  *entry = package->FindZipEntry(path);
  TARNO_FREE(c->session, path);
  if (!*entry || package->LoadZipEntry(*entry, 1)) return kStatusBadArgument;
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS InsertHTML(rtaction_info* c) {
  const int32_t source_kind = c->number1;  // 1 a file or package entry, 3 HTML text, 4 rich text
  const char* source = c->text1;
  const char* options = c->text2;
  plat::STATUS status = 0;
  switch (source_kind) {
    case 1: {
      zipstorage* package = c->session->Globals->SessionPackage;
      if (!package) {
        status = ImportHTMLFileThroughHook(source, options, c);
        break;
      }
      zipentry* entry = nullptr;
      if (plat::STATUS failed = LoadPackageEntry(c, package, source, &entry)) return Reported(c, failed);
      // An empty entry holds no data: it is an empty text.
      const auto* html = static_cast<const char*>(zipentry::GetData(entry));
      status = ImportHTMLTextThroughHook(html ? html : "", entry->length, options, c);
      entry->FreeData();
      break;
    }
    case 3:
      status = ImportHTMLTextThroughHook(source, 0, options, c);
      if (status == kStatusTablesTooDeep) c->chunk->Error = kStatusTablesTooDeep;
      break;
    case 4: {
      rtbackend_info* backend = c->chunk->Item->Backend;
      status = ImportHTMLRichTextThroughHook(backend->import_text1, backend->import_text2, options, c);
      if (status == kStatusTablesTooDeep) c->chunk->Error = kStatusTablesTooDeep;
      break;
    }
    default:
      return 0;
  }
  return Reported(c, status);
}

[[nodiscard]] plat::STATUS ChooseAttachmentName(plat::NOTEHANDLE note, const char* options, const char* path,
                                  const char* name, char* shown, char* stored) {
  ShownFileName(name && *name ? name : path, shown);
  std::strcpy(stored, shown);
  if (!Attached(note, stored) || AlreadyAttachedAllowed(options)) return 0;
  char extension[kAttachmentNameMax + 1];
  Extension(path, extension);
  for (int number = 0; number <= kHighestGeneratedName; ++number) {
    AttachmentName("Att" + std::to_string(number) + extension, stored);
    if (!Attached(note, stored)) return 0;
  }
  // Every generated name is taken: nothing is attached under a name in use.
  return kStatusBadInput;
}

[[nodiscard]] plat::STATUS InsertFileAttachment(rtaction_info* c) {
  const char* path = c->text1 ? c->text1 : "";
  const char* display_name = c->text2;
  const int32_t icon_kind = c->number1;
  char shown[kAttachmentNameSize];
  char stored[kAttachmentNameSize];
  if (plat::STATUS status =
          ChooseAttachmentName(c->chunk->Item->Handle, CurrentOptions(c), path, display_name, shown, stored))
    return status;
  return AttachFileWithIcon(path, stored, shown, icon_kind, CurrentOptions(c), c);
}
