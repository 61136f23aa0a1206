// The HTML generation entry points of a chunk: where the renderer context
// of a run comes from (a private one, or the one the session keeps under
// "CacheContext="), the switches a fresh context starts with, the result
// text, and the release of the context.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/attach.h"
#include "platform/database.h"
#include "platform/note.h"
#include "platform/status.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_generation.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kDataImagesUnlimited = 0xFFFFFFFF;

// The settings every fresh rendering of a chunk starts from; the page, the
// design and the MIME renderings add their own.
void SetFreshDefaults(render_info* c) {
  c->ForceFontSize = 1;
  c->ForceFontFace = 1;
  c->OptionFlagsA |= CSSBorders | WAICompliant | MakeURLHotspots | PreserveSpaces | ForceParagraphs;
  c->OptionFlagsA &= ~StandardFontTags;
  c->OptionFlagsB |= URLEncodeFilenames | RespectHiddenFormulas | DoclinksRelative;
  c->OptionFlagsC |= FillEmptyTableCells;
  c->OptionFlagsD |= AllowEmptyDivs;
  c->OptionFlagsE |= BrixLinksSections | BrixLinksTabs;
}

void StartFresh(render_info* c, bool design) {
  SetFreshDefaults(c);
  c->OptionFlagsB |= MoveStylesInline;
  if (design) {
    c->OptionFlagsA |= Fragment;
    c->AttachmentHandling = HandlingRef;
    c->DataImagesLimit = kDataImagesUnlimited;
  }
}

void ClearSessionResult(RAZAviZiredod* s) {
  s->ScratchText1[0] = '\0';
  s->ReturnArea[0] = '\0';
  s->ReturnLength = 0;
}

// The context of the run: the session's kept one, a new one the session
// keeps ("CacheContext=Yes"), or a private one. Null without memory.
render_info* ChooseContext(RAZAviZiredod* s, const char* options, bool* fresh, bool* kept) {
  *fresh = true;
  *kept = false;
  if (s->Globals->cached_render) {
    *fresh = false;
    *kept = true;
    return s->Globals->cached_render;
  }
  render_info* c = AllocateRenderContext(s);
  if (!c) return nullptr;
  char scratch[16];
  if (options && GetOptionYesNo(options, "CacheContext=", scratch, 0)) {
    s->Globals->cached_render = c;
    *kept = true;
  }
  return c;
}

char* TakeResult(RAZAviZiredod* s, render_info* c) {
  const uint32_t length = s->ReturnLength;
  if (length == 0 || !c->MainBuffer) return nullptr;
  const uint32_t copied = length < kMainBufferSize - 1 ? length : kMainBufferSize - 1;
  auto* result = static_cast<char*>(s->KavelAllocPtr(__LINE__, __FILE__, kMainBufferSize, 0));
  if (!result) return nullptr;
  std::memcpy(result, c->MainBuffer, copied);
  result[copied] = '\0';
  return result;
}

// Records the run rewrote in the loaded list (paragraph IDs, delimited
// HTML) are not the item's content: the item loads its records again.
void ForgetRewrittenRecords(KavelRTChunk* chunk, const render_info* c) {
  KavelRTItem* item = chunk->Item;
  if (!c->RecordsRewritten || !item || !item->Backend || !item->Backend->records) return;
  if (item->CacheRecords && item->Modified) return;
  ReleaseRecordList(chunk->Session, item->Backend->records);
  item->Backend->records = nullptr;
}

void Release(KavelRTChunk* chunk, render_info* c, bool kept) {
  RAZAviZiredod* s = chunk->Session;
  if (c->OwnsMainBuffer) TARNO_FREE(s, c->MainBuffer);
  c->MainBuffer = nullptr;
  c->MainCursor = nullptr;
  c->OwnsMainBuffer = 0;
  c->BufferCapacity = 0;
  if (kept)
    s->ResetXMLProperties(c);
  else
    ReleaseRenderContext(c);
  chunk->Context->Render = nullptr;
  chunk->Context->ActOnText = nullptr;
  chunk->Context->QueryLinkData = nullptr;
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
  bool fresh = false;
  bool kept = false;
  render_info* c = ChooseContext(s, call.options, &fresh, &kept);
  if (!c) {
    chunk->Status = kStatusOutOfMemory;
    return nullptr;
  }
  chunk->Context->Render = c;
  uint16_t length = call.options_length;
  if (length == 0 && call.options) length = static_cast<uint16_t>(strnlen(call.options, 0xFFFF));
  if (fresh) {
    StartFresh(c, call.design);
    if (kept)
      s->PreprocessXMLProperties(c, 0, 0, kind, call.options ? call.options : "", length,
                                 call.file ? 1 : 0, nullptr);
  } else {
    s->ResetXMLProperties(c);
  }
  c->CollectionBeingExported = call.collection;
  chunk->GenerateXML(0, 0, sub_definition, kind, call.options, length, nullptr, nullptr, 0,
                     call.file, nullptr, nullptr, call.collection, nullptr, nullptr, nullptr);
  c->CollectionBeingExported = nullptr;
  char* result = call.design ? nullptr : TakeResult(s, c);
  if (chunk->Error == 0 && c->ImageDbHandle && !(c->OptionFlagsA & ImageDbFromContext)) {
    plat::DbClose(c->ImageDbHandle);
    c->ImageDbHandle = 0;
  }
  ForgetRewrittenRecords(chunk, c);
  Release(chunk, c, kept);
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
    GenerateHTMLForDesignInPlace(given, static_cast<uint16_t>(strnlen(given, 0xFFFF)));
    if (Item && Item->Backend && !Item->Backend->records)
      Item->Backend->records = LoadRichTextRecords(Item, nullptr, 0, 0, nullptr);
  });
}

namespace {

constexpr uint32_t kEncodedFormats = 0x123F;
constexpr uint16_t kPartFileAttachFlags = 2304;
constexpr size_t kAttachmentNameClear = 8;
constexpr char kActOnTextCache[] = "ActOnText";
constexpr size_t kMessageSize = 1024;

void StartFreshForMime(render_info* c, bool mime) {
  SetFreshDefaults(c);
  if (mime) {
    c->OptionFlagsA |= Fragment;
    c->OptionFlagsE |= XPage;
  }
}

void IconFlagsIn(render_info* c, const int32_t* flags) {
  if (!flags) return;
  c->DocLinkIconUsed = flags[0];
  c->ViewLinkIconUsed = flags[1];
  c->DbLinkIconUsed = flags[2];
  c->AnchorLinkIconUsed = flags[3];
}

void IconFlagsOut(const render_info* c, int32_t* flags) {
  if (!flags) return;
  flags[0] = c->DocLinkIconUsed;
  flags[1] = c->ViewLinkIconUsed;
  flags[2] = c->DbLinkIconUsed;
  flags[3] = c->AnchorLinkIconUsed;
}

void CountImprovements(RAZAviZiredod* s, const render_info* c) {
  if (!(c->OptionFlagsD & LogImprovements) || c->ImprovementCount == 0) return;
  ++s->MimeRenderCount1;
  if (c->ImprovementCount > 5) ++s->MimeRenderCount2;
}

// The part file of a body too long for memory becomes a "$FILE" attachment
// of the item's note. When it cannot be attached the file is removed and no
// name is handed back: a name of an attachment that does not exist would
// make a part that points at nothing.
void AttachPartFile(KavelRTChunk* chunk, render_info* c, char* attachment_name) {
  RAZAviZiredod* s = chunk->Session;
  std::fclose(c->PartFile);
  c->PartFile = nullptr;
  const char* path = c->PartFilePath ? c->PartFilePath : c->PartFileName;
  const uint32_t note = chunk->Item ? chunk->Item->Handle : 0;
  const plat::STATUS status = plat::AttachFile(note, path, c->PartFileName, kPartFileAttachFlags);
  std::remove(path);
  if (status) {
    char text[kMessageSize] = {};
    plat::StatusText(status, text, sizeof text);
    ShowStatusMessage(text);
    chunk->Status = static_cast<uint16_t>(status);
    if (attachment_name) std::memset(attachment_name, 0, kAttachmentNameClear);
    return;
  }
  const uint32_t name_length = static_cast<uint32_t>(std::strlen(c->PartFileName));
  if (s->CachedStuffExists(kActOnTextCache))
    s->CopyToCachedStuff(name_length, kActOnTextCache, c->PartFileName, 1);
  if (attachment_name) std::memcpy(attachment_name, c->PartFileName, name_length + 1);
}

// The last block of the run: to the output file (translated and encoded as
// the format asks), into the part file that is then attached, or kept.
void FinishMimeOutput(KavelRTChunk* chunk, render_info* c, std::FILE* file, char* attachment_name) {
  if (file) {
    if (c->OptionFlagsA & Translation) (void)TranslateOutputBuffer(c, 1);  // always 0
    if (c->OutputFormat & kEncodedFormats) (void)EncodeOutputBuffer(c, 1);  // always 0
    if (uint16_t status = FlushOutputBuffer(c, 1)) chunk->Status = status;
    std::fflush(file);
    return;
  }
  if (c->PartFile) {
    if (uint16_t status = FlushOutputBuffer(c, 1)) chunk->Status = status;
    AttachPartFile(chunk, c, attachment_name);
    return;
  }
  if (attachment_name) std::memset(attachment_name, 0, kAttachmentNameClear);
}

}  // namespace

void KavelRTChunk::GenerateHTMLToMime(int reserved, int mime, const char* kind, const char* options,
                                      uint16_t options_length, char* buffer, uint32_t* buffer_size,
                                      uint16_t part_file_number, char* attachment_name,
                                      std::FILE* file, const char* file_name,
                                      KavelCollection* collection, ActOnTextHandler act_on_text,
                                      QueryLinkDataHandler query_link_data, int32_t* icon_flags,
                                      int32_t* fifth, _Image_Offset_Info* /*images*/,
                                      plat::ORIGINATORID* originator, uint16_t database_number) {
  Guarded(this, [&] {
    RAZAviZiredod* s = Session;
    if (!s || !s->Globals || !Context) return;
    Error = 0;
    ClearSessionResult(s);
    bool fresh = false;
    bool kept = false;
    render_info* c = ChooseContext(s, options, &fresh, &kept);
    if (!c) {
      Status = kStatusOutOfMemory;
      return;
    }
    Context->Render = c;
    uint16_t length = options_length;
    if (length == 0 && options) length = static_cast<uint16_t>(strnlen(options, 0xFFFF));
    const char* given_kind = kind ? kind : "HTML";
    if (fresh) {
      StartFreshForMime(c, mime != 0);
      if (kept)
        s->PreprocessXMLProperties(c, 0, mime, given_kind, options ? options : "", length,
                                   file ? 1 : 0, file_name);
    } else {
      s->ResetXMLProperties(c);
    }
    c->DatabaseIndex = database_number;
    IconFlagsIn(c, icon_flags);
    c->MimeGenerationRun = 1;
    if (originator) {
      c->GivenOriginatorId = *originator;
      c->HasGivenOriginatorId = 1;
    }
    c->CapsuleNoteOpened = 0;
    c->ImprovementCount = 0;
    const uint32_t eval_note = Item ? Item->EvalNoteHandle : 0;
    const uint32_t item_note = Item ? Item->Handle : 0;
    GenerateXML(reserved, mime, "", given_kind, options, length, buffer, buffer_size,
                part_file_number, file, nullptr, file_name, collection, act_on_text,
                query_link_data, nullptr);
    CountImprovements(s, c);
    if (c->CapsuleNoteOpened && Item) {
      if (Item->Handle && Item->Handle != item_note) (void)plat::NoteClose(Item->Handle);  // closing cannot fail in a way the export could mend
      Item->Handle = item_note;
      Item->EvalNoteHandle = 0;
      c->CapsuleNoteOpened = 0;
    }
    if (Item) Item->EvalNoteHandle = eval_note;
    IconFlagsOut(c, icon_flags);
    (void)fifth;  // the caller's word passes through unchanged
    FinishMimeOutput(this, c, file, attachment_name);
    if (buffer_size) *buffer_size = s->ReturnLength;
    if (Error == 0 && c->ImageDbHandle && !(c->OptionFlagsA & ImageDbFromContext)) {
      plat::DbClose(c->ImageDbHandle);
      c->ImageDbHandle = 0;
    }
    c->MimeGenerationRun = 0;
    c->HasGivenOriginatorId = 0;
    Release(this, c, kept);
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
    // A private context always: the session's kept one is not used.
    render_info* c = AllocateRenderContext(s);
    if (!c) {
      Status = kStatusOutOfMemory;
      return;
    }
    Context->Render = c;
    uint16_t length = options_length;
    if (length == 0 && options) length = static_cast<uint16_t>(strnlen(options, 0xFFFF));
    std::string entry = entry_name;
    c->EPubZip = package;
    c->EPubEntryName = entry.data();
    c->EPubFirstBlock = 1;
    SetFreshDefaults(c);
    c->OptionFlagsA |= NewlineCRLF;
    c->OptionFlagsC |= UseXMLEntities;
    c->OptionFlagsE |= EPubOutput | RelativePtSize | RelativePtSizePercent;
    if (c->MaxLineLength == 0) c->MaxLineLength = 72;
    c->NbspText = "&#160;";
    c->DatabaseIndex = database_number;
    IconFlagsIn(c, icon_flags);
    if (originator) {
      c->GivenOriginatorId = *originator;
      c->HasGivenOriginatorId = 1;
    }
    GenerateXML(1, 0, "", "XHTML", options, length, nullptr, nullptr, 0, nullptr, nullptr, nullptr, collection,
                nullptr, query_link_data, nullptr);
    IconFlagsOut(c, icon_flags);
    (void)fifth;  // the caller's word passes through unchanged
    if (c->ImageDbHandle && !(c->OptionFlagsA & ImageDbFromContext)) {
      plat::DbClose(c->ImageDbHandle);
      c->ImageDbHandle = 0;
    }
    c->EPubZip = nullptr;
    c->EPubEntryName = nullptr;
    Release(this, c, false);
  });
  return "";
}
