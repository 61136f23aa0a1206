// The entry points of an HTML import, one per source: a text in memory (or
// an entry of the session's package), a file, and the text records of the
// item being edited. Each makes the context, reads the options, diverts the
// record writer, has the HTML parsed and converted, and releases it all.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "format/record_layout.h"
#include "format/statuses.h"
#include "html/import/html_import.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/import_entry.h"
#include "html/import/parse_setup.h"
#include "html/import/style_sheet.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr char kIndent[] = "indent";
constexpr uint16_t kNoHtmlError = 20029;
constexpr uint16_t kParseWarnings = 1;
constexpr uint16_t kParseErrors = 2;
constexpr char kBlankAlt[] = "*";

enum : int32_t { kParseAndConvert = 0, kParseOnly = 1, kConvertParsed = 2 };

KavelRTItem* ItemOf(rtaction_info* context) {
  return ActionChunk(context) && ActionChunk(context)->Item ? ActionChunk(context)->Item : ActionWriter(context)->item;
}

// The driver's answer as the entry points give it.
plat::STATUS MapDriverAnswer(uint16_t answer) {
  if (answer == kParseWarnings) return 0;
  if (answer == kParseErrors) return kStatusBadInput;
  return answer;
}

void SetNoHtmlError(rtaction_info* context) {
  if (ActionChunk(context)) ActionChunk(context)->Error = kNoHtmlError;
}

[[nodiscard]] plat::STATUS Convert(rtaction_info* context, html_import_context* import) {
  return MapDriverAnswer(ConvertHTMLToRichText(kIndent, context, import));
}

// The standard paragraph definition the rich-text source starts from.
void ResetParagraphDefinitions(rtaction_info* context) {
  uint8_t pab[kPabRecordSize] = {};
  LayOutStandardImportPab(pab);
  std::memcpy(ActionWriter(context)->current_pab, pab, sizeof pab);
  ActionWriter(context)->last_pab_id = 1;
}

// The options the memory and rich-text sources share; the base path falls
// back to the database's folder for HTML held in memory only.
[[nodiscard]] plat::STATUS ReadSourceOptions(rtaction_info* context, html_import_context* import,
                                             bool base_from_database) {
  char scratch[kOptionValueMax + 1];
  const char* options = import->options;
  if (plat::STATUS failed = ReadEditorOption(import, EditorNameOf(options, scratch), false)) return failed;
  ReadSwitch(options, "ResolveLocalResources=", &import->resolve_local_resources);
  ReadSwitch(options, "ResolveDoclinks=", &import->resolve_doclinks);
  ReadSwitch(options, "AllowZeroSize=", &import->allow_zero);
  ReadAutoAttach(import);
  ReadBasePathname(import, ItemOf(context), base_from_database);
  return 0;
}

[[nodiscard]] plat::STATUS ReadMemoryOptions(rtaction_info* context, html_import_context* import) {
  if (plat::STATUS failed = ReadSourceOptions(context, import, true)) return failed;
  char scratch[kOptionValueMax + 1];
  const char* alt = GetOptionValue(import->options, "BlankAltString=", scratch) ? scratch : kBlankAlt;
  import->blank_alt_text = KavelAllocateString(import->session, __LINE__, __FILE__, alt, uint32_t(std::strlen(alt)));
  return import->blank_alt_text ? 0 : kStatusOutOfMemory;
}

[[nodiscard]] plat::STATUS ReadRichTextOptions(rtaction_info* context, html_import_context* import) {
  return ReadSourceOptions(context, import, false);
}

[[nodiscard]] plat::STATUS ReadFileOptions(html_import_context* import) {
  char scratch[kOptionValueMax + 1];
  const char* options = import->options;
  ReadSwitch(options, "ResolveDoclinks=", &import->resolve_doclinks);
  ReadSwitch(options, "AllowZeroSize=", &import->allow_zero);
  ReadAutoAttach(import);
  return ReadEditorOption(import, FileEditorNameOf(options, scratch), true);
}

// The folder of the file: up to its last '\\' or '/'.
void SetFileBasePath(html_import_context* import, const char* path) {
  const size_t length = size_t(FileNamePart(path) - path);
  const size_t kept = length < kImportBasePathMax - 1 ? length : kImportBasePathMax - 1;
  std::memcpy(import->base_path, path, kept);
  import->base_path[kept] = '\0';
}

// Whether the records the rich-text stream reads (those after the cursor's
// own) hold any text: without it there is no HTML to import.
bool HoldsSourceText(const cdrecord_info* first) {
  for (const cdrecord_info* record = first ? first->next : nullptr; record; record = record->next) {
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    if (RecordTextSpan(record, &start, &end) && start < end) return true;
  }
  return false;
}

}  // namespace

void LayOutStandardImportPab(uint8_t* pab) {
  LayOutParagraphDefinition(pab, uint16_t(kPabExtendedLength), 1);
  auto word = [pab](size_t at, uint16_t value) {
    pab[at] = uint8_t(value);
    pab[at + 1] = uint8_t(value >> 8);
  };
  word(kPabFlags, 0x0100);
  word(kPabFlags2, 0x0494);
  word(kPabExtension, 1440);
  word(kPabExtension + 4, 1440);
  word(kPabExtension + 10, 100);
}

void ReadNamedStyleSheet(rtaction_info* context, html_import_context* import) {
  char name[kOptionValueMax + 1];
  KavelRTItem* item = ItemOf(context);
  if (!item || !GetOptionValue(import->options, "UseStyleSheet=", name) || !name[0]) return;
  const FileResourceText sheet(item, name);
  if (!sheet.empty())
    (void)ParseStyleSheet(import, nullptr, sheet.text(), sheet.length());  // a sheet that cannot be read adds no rules; the import goes on
  import->status = 0;
}

[[nodiscard]] plat::STATUS ImportHTMLFromMemory(const char* text, uint32_t length, const char* options,
                                                rtaction_info* context, void* caller_context, int32_t mode) {
  assert(context);
  auto* import = static_cast<html_import_context*>(caller_context);
  const bool owned = !import;
  plat::STATUS status = 0;
  if (mode != kConvertParsed) {
    if (import) {
      std::memset(import, 0, sizeof *import);
      import->session = ActionSession(context);
    } else if (!(import = CreateImportContext(ActionSession(context)))) {
      return kStatusOutOfMemory;
    }
    status = CopyImportOptions(import, options, false);
    if (!status) status = ParseHTMLString(text, length, kIndent, 1, import, context);
    if (status == kStatusNoNote && mode == kParseAndConvert) SetNoHtmlError(context);
    if (mode == kParseOnly) {
      ReleaseImportContext(context, import, owned);
      return status;
    }
  }
  if (!import) return kStatusBadArgument;
  // A context to convert that holds no parsed page has nothing to give.
  if (mode == kConvertParsed && !import->root) status = kStatusBadArgument;
  if (!status) status = ReadSharedImportOptions(context, import);
  if (!status) status = ReadMemoryOptions(context, import);
  if (!status) {
    DivertRecordWriter(context, import);
    ReadNamedStyleSheet(context, import);
    status = Convert(context, import);
  }
  ReleaseImportContext(context, import, owned);
  return status;
}

[[nodiscard]] plat::STATUS ImportHTMLFromFile(const char* path, const char* options, rtaction_info* context) {
  assert(context);
  html_import_context* import = CreateImportContext(ActionSession(context));
  if (!import) return kStatusOutOfMemory;
  import->base_pab_id = ActionWriter(context)->last_pab_id ? ActionWriter(context)->last_pab_id : 1;
  plat::STATUS status = CopyImportOptions(import, options, false);
  if (!status) status = ReadSharedImportOptions(context, import);
  if (!status) status = ReadFileOptions(import);
  if (!status) {
    DivertRecordWriter(context, import);
    ReadNamedStyleSheet(context, import);
    status = ParseHTMLFile(path, import->options, import);
    if (status == kStatusNoNote) SetNoHtmlError(context);
  }
  if (!status) {
    SetFileBasePath(import, path);
    status = Convert(context, import);
  }
  ReleaseImportContext(context, import, true);
  return status;
}

[[nodiscard]] plat::STATUS ImportHTMLFromRichText(char* text, char* second, const char* options,
                                                  rtaction_info* context) {
  assert(context);
  html_import_context* import = CreateImportContext(ActionSession(context));
  if (!import) return kStatusOutOfMemory;
  import->base_pab_id = 1;
  plat::STATUS status = CopyImportOptions(import, options, true);
  if (!status) status = ReadSharedImportOptions(context, import);
  // Without a cursor of the caller's the item's own loaded records are the source.
  html_record_cursor own{};
  if (!text) {
    KavelRTItem* item = ItemOf(context);
    const rtbody_info* loaded = item && item->Backend ? item->Backend->records : nullptr;
    if (loaded && HoldsSourceText(loaded->first_record)) {
      own.record = loaded->first_record;
      text = reinterpret_cast<char*>(&own);
    }
  }
  if (!status) {
    DivertRecordWriter(context, import);
    ResetParagraphDefinitions(context);
    import->source_records = text;
    import->source_extra = second;
    ReadNamedStyleSheet(context, import);
    status = ParseHTMLRichText(text, second, import->options, import);
    if (status == kStatusNoNote) SetNoHtmlError(context);
  }
  if (!status) status = ReadRichTextOptions(context, import);
  if (!status) status = Convert(context, import);
  ReleaseImportContext(context, import, true);
  return status;
}
