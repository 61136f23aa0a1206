// KavelRTChunk::GenerateXML: the document frame of a generation run. The
// renderer sets its context up for the run and writes what precedes and
// follows the body; the chunk reads the style sheet resource of its item,
// marks delimited HTML in its records and has the engine render them (or
// turn a design's records into HTML in place).
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "render/render.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_generation.h"
#include "session/session.h"

namespace {

bool Same(const char* a, const char* b) { return CompareAsciiNoCase(a, b) == 0; }

size_t CountRecords(const rtbody_info* list) {
  size_t count = 0;
  for (const cdrecord_info* node = list->first_record; node; node = node->next) ++count;
  return count;
}

// Whether the records of the item were rewritten.
bool RunMarkDelimited(KavelRTChunk* chunk, const char* options) {
  char scratch[16];
  if (!GetOptionYesNo(options, "MarkDelimitedHTML=", scratch, 0)) return false;
  KavelRTItem* item = chunk->Item;
  if (!item || !item->Backend || item->Backend->container_type == kContainerMime) return false;
  // The marks go into the records the body is rendered from: an item whose
  // records no earlier call loaded has them loaded now.
  if (!item->Backend->records)
    item->Backend->records = LoadRichTextRecords(item, nullptr, int(item->Backend->empty_text), 0, nullptr);
  if (!item->Backend->records) return false;
  // Cached records with edits not yet saved are left alone: a later Save
  // would store the markers.
  if (item->CacheRecords && item->Modified) return false;
  const std::string start = RunOption(options, "DelimitedHTMLStart=");
  const std::string end = RunOption(options, "DelimitedHTMLEnd=");
  const size_t before = CountRecords(item->Backend->records);
  (void)MarkDelimitedHTML(chunk->Session, item->Backend->records, start.empty() ? nullptr : start.c_str(),  // without the marks the delimited HTML is rendered as text
                    end.empty() ? nullptr : end.c_str());
  return CountRecords(item->Backend->records) != before;
}

// "UseStyleSheet=": the file resource of that name in the item's database,
// read as a style sheet into the context. A resource that cannot be read is
// left out and the run goes on.
void UseStyleSheet(KavelRTChunk* chunk, render_info* c, const char* options) {
  const std::string name = RunOption(options, "UseStyleSheet=");
  KavelRTItem* item = chunk->Item;
  if (name.empty() || !item) return;
  const FileResourceText sheet(item, name.c_str());
  if (!sheet.empty()) ApplyStyleSheet(c, sheet.note(), sheet.text(), sheet.length());
}

void RenderBody(KavelRTChunk* chunk, const char* options, const char* sub_definition) {
  if (chunk->Error) return;
  bool given = false;
  const std::string design = RunOption(options, "DesignToHTML=", &given);
  if (given && !Same(design.c_str(), "No")) {
    const uint32_t mode =
        Same(design.c_str(), "Yes") || Same(design.c_str(), "Inline") ? 1 : 2;
    chunk->AlterRichText(kActionRenderWithDesign, mode, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  } else {
    chunk->AlterRichText(kActionGenerateXML, 0, 0, 0, 0, nullptr, nullptr,
                         *sub_definition ? sub_definition : nullptr, nullptr);
  }
}

}  // namespace

void KavelRTChunk::GenerateXML(int, int mime, const char* sub_definition, const char* kind,
                               const char* options, uint16_t options_length, char* buffer,
                               const uint32_t* buffer_size, uint16_t part_file_number,
                               std::FILE* file, void*, const char* file_name,
                               KavelCollection* collection, ActOnTextHandler act_on_text,
                               QueryLinkDataHandler query_link_data,
                               QueryExportNamesHandler query_export_names) {
  Guarded(this, [&] {
    Error = 0;
    if (!Session || !Session->Globals || !Context || !Context->Render) return;
    if (act_on_text) Context->ActOnText = act_on_text;
    if (query_link_data) Context->QueryLinkData = query_link_data;
    if (query_export_names) Context->QueryExportNames = query_export_names;
    render_info* c = Context->Render;
    const bool given_buffer = buffer && buffer_size;
    generation_frame frame{Session,
                           Item,
                           this,
                           options ? options : "",
                           sub_definition ? sub_definition : "",
                           kind ? kind : "HTML",
                           options_length,
                           mime,
                           given_buffer ? buffer : nullptr,
                           given_buffer ? *buffer_size : 0,
                           part_file_number,
                           file,
                           file_name,
                           collection,
                           Context->ActOnText != nullptr,
                           Context->QueryLinkData != nullptr,
                           Context->QueryExportNames != nullptr,
                           Definition,
                           Item ? static_cast<plat::NOTEHANDLE>(Item->Handle) : 0,
                           Item ? static_cast<plat::NOTEHANDLE>(Item->EvalNoteHandle) : 0,
                           Item ? Item->FilePath : nullptr,
                           ThreadEntries,
                           0};
    if (const uint16_t status = BeginGenerationFrame(c, frame)) {
      // Nothing was rendered (no output buffer, an option refused): the run answers why.
      Status = status;
      if (status == kStatusBadArgument) Error = kStatusMissingArgument;
      return;
    }
    UseStyleSheet(this, c, frame.options);
    if (RunMarkDelimited(this, frame.options)) MarkRecordsRewritten(c);
    WriteDocumentOpening(c, frame);
    RenderBody(this, frame.options, frame.sub_definition);
    const uint32_t length = WriteDocumentClosing(c, frame);
    Session->ReturnLength = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
  });
}

void KavelRTChunk::GenerateXML(int reserved, int mime, const char* sub_definition, const char* kind,
                               const char* options, uint16_t options_length, char* buffer,
                               const uint32_t* buffer_size, uint16_t part_file_number,
                               std::FILE* file, void* unused, const char* file_name,
                               KavelCollection* collection, ActOnTextHandler act_on_text,
                               QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    GenerateXML(reserved, mime, sub_definition, kind, options, options_length, buffer, buffer_size,
                part_file_number, file, unused, file_name, collection, act_on_text, query_link_data,
                nullptr);
  });
}
