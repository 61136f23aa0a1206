// The HTML generation entry points of a chunk: the run of a page, of a
// design turned into HTML in place, of a MIME part and of an EPUB entry; the
// renderer keeps the run's context, the chunk its handlers, its item's
// records and notes, and the result handed back.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "render/render.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_generation.h"
#include "session/session.h"

namespace {

void ClearSessionResult(RAZAviZiredod* s) {
  s->ScratchText1[0] = '\0';
  s->ReturnArea[0] = '\0';
  s->ReturnLength = 0;
}

// The options as the caller gave them, in a text of their own: the first
// `given` bytes (up to a terminator among them), or everything up to the
// terminator when `given` is 0. The readers of the option string read
// terminated texts; a caller's bytes past the length are never theirs.
struct given_options {
  std::string text;
  const char* given = nullptr;

  given_options(const char* options, uint16_t length)
      : text(options ? std::string(options, strnlen(options, length ? length : 0xFFFF)) : std::string()),
        given(options ? text.c_str() : nullptr) {}
  uint16_t length() const { return static_cast<uint16_t>(text.size()); }
};

// Records the run rewrote in the loaded list are not the item's content:
// what can be put back is (paragraph IDs of a page's run); for the rest
// (delimited HTML, a design rendered in place) the item loads its records
// again.
void SettleRewrittenRecords(KavelRTChunk* chunk, render_info* c, bool design) {
  if (!design) RestoreConsolidatedRecords(c);
  KavelRTItem* item = chunk->Item;
  if (!RunRewroteRecords(c) || !item || !item->Backend || !item->Backend->records) return;
  if (item->CacheRecords && item->Modified) return;
  ReleaseRecordList(chunk->Session, item->Backend->records);
  item->Backend->records = nullptr;
}

// Ends a run: the context released or kept, the run's handlers unbound. A
// book's pages keep the link handler bound for the pages after them.
enum class link_handler : uint8_t { kUnbound, kKept };

void Release(KavelRTChunk* chunk, render_info* c, bool kept, bool design = false,
             link_handler links = link_handler::kUnbound) {
  SettleRewrittenRecords(chunk, c, design);
  CloseGenerationRun(chunk->Session, c, kept);
  chunk->Context->Render = nullptr;
  chunk->Context->ActOnText = nullptr;
  if (links == link_handler::kUnbound) chunk->Context->QueryLinkData = nullptr;
}

struct generation_call {
  const char* sub_definition;
  const char* kind;
  const char* options;
  uint16_t options_length;
  KavelCollection* collection;
  std::FILE* file;
  bool design;
};

char* Generate(KavelRTChunk* chunk, const generation_call& call) {
  RAZAviZiredod* s = chunk->Session;
  if (!s || !s->Globals || !chunk->Context) return nullptr;
  chunk->Error = 0;
  const char* sub_definition = call.sub_definition ? call.sub_definition : "";
  const char* kind = call.kind ? call.kind : "HTML";
  ClearSessionResult(s);
  const given_options options(call.options, call.options_length);
  const generation_run run =
      OpenGenerationRun(s, call.design ? run_start::kDesign : run_start::kPage,
                        {kind, options.given, options.length(), 0, call.file != nullptr, nullptr});
  render_info* c = run.context;
  if (!c) {
    chunk->Status = kStatusOutOfMemory;
    return nullptr;
  }
  chunk->Context->Render = c;
  SetRunCollection(c, call.collection);
  chunk->GenerateXML(0, 0, sub_definition, kind, options.given, options.length(), nullptr, nullptr, 0,
                     call.file, nullptr, nullptr, call.collection, nullptr, nullptr, nullptr);
  SetRunCollection(c, nullptr);
  char* result = call.design ? nullptr : TakeRunText(s, c, s->ReturnLength);
  if (chunk->Error == 0) CloseRunImageDatabase(c);
  Release(chunk, c, run.kept, call.design);
  return result;
}

void BindHandlers(KavelRTChunk* chunk, void* act_on_text, void* query_link_data,
                  void* query_export_names) {
  if (!chunk->Context) return;
  if (act_on_text) chunk->Context->ActOnText = reinterpret_cast<ActOnTextHandler>(act_on_text);
  if (query_link_data)
    chunk->Context->QueryLinkData = reinterpret_cast<QueryLinkDataHandler>(query_link_data);
  if (query_export_names)
    chunk->Context->QueryExportNames = reinterpret_cast<QueryExportNamesHandler>(query_export_names);
}

}  // namespace

char* KavelRTChunk::GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                                 uint16_t options_length, KavelCollection* collection,
                                 std::FILE* file, void* act_on_text, void* query_link_data,
                                 void* query_export_names) {
  return Guarded(this, [&]() -> char* {
    BindHandlers(this, act_on_text, query_link_data, query_export_names);
    return Generate(this, {sub_definition, kind, options, options_length, collection, file, false});
  }, nullptr);
}

char* KavelRTChunk::GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                                 uint16_t options_length) {
  return Guarded(this, [&]() -> char* {
    return GenerateHTML(sub_definition, kind, options, options_length, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
  }, nullptr);
}

char* KavelRTChunk::GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                                 uint16_t options_length, KavelCollection* collection,
                                 std::FILE* file, void* act_on_text, void* query_link_data) {
  return Guarded(this, [&]() -> char* {
    return GenerateHTML(sub_definition, kind, options, options_length, collection, file,
                        act_on_text, query_link_data, nullptr);
  }, nullptr);
}

char* KavelRTChunk::GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                                 uint16_t options_length, KavelCollection* collection,
                                 void* act_on_text, void* query_link_data,
                                 void* query_export_names) {
  return Guarded(this, [&]() -> char* {
    return GenerateHTML(sub_definition, kind, options, options_length, collection, nullptr,
                        act_on_text, query_link_data, query_export_names);
  }, nullptr);
}

char* KavelRTChunk::GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                                 uint16_t options_length, KavelCollection* collection,
                                 void* act_on_text, void* query_link_data) {
  return Guarded(this, [&]() -> char* {
    return GenerateHTML(sub_definition, kind, options, options_length, collection, nullptr,
                        act_on_text, query_link_data, nullptr);
  }, nullptr);
}

uint16_t KavelRTChunk::GenerateHTMLForDesignInPlace(const char* options, uint16_t options_length) {
  return Guarded(this, [&]() -> uint16_t {
    Generate(this, {"", "HTML", options, options_length, nullptr, nullptr, true});
    return 0;
  });
}

void KavelRTChunk::ConvertInPlaceToHTML(const char* options) {
  Guarded(this, [&] {
    Status = 0;
    const char* given = options ? options : "DesignToHTML='inline'";
    GenerateHTMLForDesignInPlace(given, ShortTextLength(given));
    if (Item && Item->Backend && !Item->Backend->records)
      Item->Backend->records = LoadRichTextRecords(Item, nullptr, 0, 0, nullptr);
  });
}

void KavelRTChunk::GenerateHTMLToMime(int reserved, int mime, const char* kind, const char* options,
                                      uint16_t options_length, char* buffer, uint32_t* buffer_size,
                                      uint16_t part_file_number, char* attachment_name,
                                      std::FILE* file, const char* file_name,
                                      KavelCollection* collection, ActOnTextHandler act_on_text,
                                      QueryLinkDataHandler query_link_data, int32_t* icon_flags,
                                      int32_t* fifth, _Image_Offset_Info* images,
                                      plat::ORIGINATORID* originator, uint16_t database_number) {
  Guarded(this, [&] {
    RAZAviZiredod* s = Session;
    if (!s || !s->Globals || !Context) return;
    Error = 0;
    ClearSessionResult(s);
    const given_options given(options, options_length);
    const char* given_kind = kind ? kind : "HTML";
    const generation_run run =
        OpenGenerationRun(s, mime ? run_start::kMime : run_start::kText,
                          {given_kind, given.given, given.length(), mime, file != nullptr, file_name});
    render_info* c = run.context;
    if (!c) {
      Status = kStatusOutOfMemory;
      return;
    }
    Context->Render = c;
    SetRunDocument(c, database_number, icon_flags, originator);
    StartMimeRun(c, images);
    const uint32_t eval_note = Item ? Item->EvalNoteHandle : 0;
    const uint32_t item_note = Item ? Item->Handle : 0;
    GenerateXML(reserved, mime, "", given_kind, given.given, given.length(), buffer, buffer_size,
                part_file_number, file, nullptr, file_name, collection, act_on_text,
                query_link_data, nullptr);
    // The session's result length stops at 0xFFFF: a longer text in the
    // caller's buffer is measured, so the caller is told all of it.
    const uint32_t result_length = s->ReturnLength < 0xFFFF ? s->ReturnLength : RunTextLength(c);
    CountRunImprovements(s, c);
    // A marker may have switched the item to another note: one the run
    // opened is closed, and the item gets its own back.
    const bool capsule_note_opened = TakeCapsuleNoteOpened(c);
    if (Item && Item->Handle != item_note) {
      if (capsule_note_opened && Item->Handle) (void)plat::NoteClose(Item->Handle);  // closing cannot fail in a way the export could mend
      Item->Handle = item_note;
    }
    if (Item) Item->EvalNoteHandle = eval_note;
    RunIconFlags(c, icon_flags);
    RunCollapseIconFlag(c, fifth);
    if (const uint16_t status = FinishMimeOutput(s, c, Item ? Item->Handle : 0, file, attachment_name))
      Status = status;
    if (buffer_size) *buffer_size = result_length;
    if (Error == 0) CloseRunImageDatabase(c);
    EndRunDocument(c);
    Release(this, c, run.kept);
  });
}

const char* KavelRTChunk::GenerateHTMLToEPub(zipstorage* package, const char* entry_name, const char* options,
                                             uint16_t options_length, const char* /*unused_text*/,
                                             uint32_t* /*unused_counter*/, KavelCollection* collection,
                                             QueryLinkDataHandler query_link_data, int32_t* icon_flags,
                                             int32_t* fifth, _Image_Offset_Info* /*images*/,
                                             plat::ORIGINATORID* originator, uint16_t database_number) {
  Guarded(this, [&] {
    RAZAviZiredod* s = Session;
    if (!s || !s->Globals || !Context || !package || !entry_name) return;
    if (query_link_data) Context->QueryLinkData = query_link_data;
    Error = 0;
    ClearSessionResult(s);
    const given_options given(options, options_length);
    std::string entry = entry_name;
    // A private context always: the session's kept one is not used.
    render_info* c = OpenEPubRun(s, package, entry.data());
    if (!c) {
      Status = kStatusOutOfMemory;
      return;
    }
    Context->Render = c;
    SetRunDocument(c, database_number, icon_flags, originator);
    GenerateXML(1, 0, "", "XHTML", given.given, given.length(), nullptr, nullptr, 0, nullptr, nullptr, nullptr, collection,
                nullptr, query_link_data, nullptr);
    RunIconFlags(c, icon_flags);
    RunCollapseIconFlag(c, fifth);
    CloseRunImageDatabase(c);
    EndRunDocument(c);
    Release(this, c, false, false, link_handler::kKept);
  });
  return "";
}
