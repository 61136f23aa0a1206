// The connected item replaced by rich text imported from HTML that another
// item of the same note holds: the source's text records are read as HTML,
// optionally with a style sheet from a file resource of the database and a
// prefix for local resource references. A failed import puts the item's
// previous records back, so the note holds what it held before.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/parser/parser.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr char kTrace[] = "DBG CvtFromHtmlBckEnd: ";

// The import's options: the caller's (their first `length` characters when
// a length is given) followed by the local resource prefix, when there is one.
std::string ImportOptions(const char* options, uint16_t length, const char* prefix, uint16_t prefix_length) {
  std::string composed;
  if (options) composed.assign(options, length ? strnlen(options, length) : std::strlen(options));
  if (!prefix || !prefix_length) return composed;
  if (options) composed += ' ';
  composed += "LocalResourcePrefix='";
  composed.append(prefix, strnlen(prefix, prefix_length));
  composed += '\'';
  return composed;
}

// A temporary item on the converted item's note, bound to `name`, with its
// records loaded: null when it does not connect or its records do not load.
struct LoadedItem {
  std::unique_ptr<KavelRTItem> item;
  rtbody_info* records = nullptr;
};

bool LoadItem(KavelRTItem* owner, const char* name, LoadedItem* loaded) {
  loaded->item = std::make_unique<KavelRTItem>(owner->Session);
  loaded->item->SuppressMessages = owner->SuppressMessages;
  loaded->item->ConnectBackendInternal(owner, name);
  if (!loaded->item->IsConnected) return false;
  loaded->records = LoadRichTextRecords(loaded->item.get(), nullptr, 0, 0, nullptr);
  return loaded->records && !loaded->records->load_status && !loaded->records->load_incomplete;
}

void Trace(int debug, const char* step) {
  if (debug > 2) LogText(0, "%s%s", kTrace, step);
}

// The item's records as they were before the conversion, written back.
void RestorePrevious(KavelRTItem* item, rtbody_info* previous) {
  ReleaseRecordList(item->Session, item->Backend->records);
  ReleaseRecordList(item->Session, item->Backend->OutputRecords);
  if (plat::STATUS status = WriteRichTextRecords(previous, item))
    LogText(status, "%s: the previous content of item '%s' could not be written back", item->Session->ProductName,
            item->FieldName);
}

}  // namespace

uint16_t KavelRTItem::ConvertFromHTMLBackend(uint32_t /*unused_note_handle*/, const char* source_item_name,
                                             const char* options, uint16_t options_length, const char* prefix,
                                             uint16_t prefix_length) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend || !Handle || !FieldName || !source_item_name || !*source_item_name) return kStatusBadInput;
    const int debug = GetDebugLevel(Session);
    char sheet_name[kOptionValueMax + 1] = {};
    (void)GetOptionValue(options, "UseStyleSheet=", sheet_name);  // without the option the import has no style sheet
    const FileResourceText sheet(this, sheet_name);
    if (KavelRTChunk* chunk = Everything) {
      Everything = nullptr;
      delete chunk;
    }

    LoadedItem source, previous;
    const bool loaded = LoadItem(this, source_item_name, &source) && LoadItem(this, FieldName, &previous);
    Backend->HtmlSourceRecords = source.records;
    Backend->HtmlTargetRecords = previous.records;
    auto release = [&] {
      Backend->import_text1 = nullptr;
      Backend->HtmlSourceRecords = nullptr;
      Backend->HtmlTargetRecords = nullptr;
      ReleaseRecordList(Session, source.records);
      ReleaseRecordList(Session, previous.records);
      source.item.reset();
      previous.item.reset();
    };
    if (!loaded) {
      release();
      return kStatusBadInput;
    }

    Trace(debug, "#4 Before CreateBlankRichTextItem");
    if (const uint16_t status = CreateBlankRichTextItem()) {
      release();
      return status;
    }
    // Records loaded before are the old content: the import starts from the blank item.
    ReleaseRecordList(Session, Backend->records);
    ReleaseRecordList(Session, Backend->OutputRecords);
    Trace(debug, "#5 After CreateBlankRichTextItem");
    Everything = DefineChunk("Everything");
    if (!Everything) {
      RestorePrevious(this, previous.records);
      release();
      return kStatusOutOfMemory;
    }
    Everything->Error = 0;
    const std::string import_options = ImportOptions(options, options_length, prefix, prefix_length);

    Trace(debug, "#6 Before AppendHTML(BodyContext)");
    html_record_cursor cursor{source.records->first_record, nullptr};
    Backend->import_text1 = reinterpret_cast<char*>(&cursor);
    Everything->Context->StyleSheet = const_cast<char*>(sheet.text());  // lent for the import: read only
    Everything->Context->StyleSheetLength = sheet.length();
    const uint16_t status = Everything->AppendHTML("BodyContext", nullptr, import_options.c_str());
    Everything->Context->StyleSheet = nullptr;
    Everything->Context->StyleSheetLength = 0;
    uint16_t error = Everything->Error;
    if (!error && status && status != kStatusReadOnlyDone) error = status;

    Trace(debug, "#7 Before ReleaseItems");
    if (error) RestorePrevious(this, previous.records);
    release();
    return error;
  });
}
