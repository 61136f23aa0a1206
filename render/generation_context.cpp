// The context of a chunk's generation run: where it comes from (a private
// one, or the one the session keeps under "CacheContext="), the switches a
// fresh context starts with, the document a MIME or EPUB run renders, the
// ends of such a run (its last block, the part file attached), the result
// text and the release of the context.
#include <cstdio>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "platform/attach.h"
#include "platform/database.h"
#include "platform/status.h"
#include "render/private_folder.h"
#include "render/render_parts.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kDataImagesUnlimited = 0xFFFFFFFF;
constexpr uint32_t kEncodedFormats = 0x123F;
constexpr uint16_t kPartFileAttachFlags = 2304;
constexpr size_t kAttachmentNameClear = 8;
constexpr char kActOnTextCache[] = "ActOnText";
constexpr size_t kMessageSize = 1024;
constexpr int kPartNameTries = 1000;

// The settings every fresh rendering of a chunk starts from; the page, the
// design and the MIME renderings add their own (an EPUB entry has a list of
// its own).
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

void StartFresh(render_info* c, run_start start) {
  SetFreshDefaults(c);
  switch (start) {
    case run_start::kDesign:
      c->OptionFlagsB |= MoveStylesInline;
      c->OptionFlagsA |= genopt::Fragment;
      c->AttachmentHandling = HandlingRef;
      c->DataImagesLimit = kDataImagesUnlimited;
      break;
    case run_start::kPage:
      c->OptionFlagsB |= MoveStylesInline;
      break;
    case run_start::kMime:
      c->OptionFlagsA |= genopt::Fragment;
      c->OptionFlagsE |= XPage;
      break;
    case run_start::kText:
      break;
  }
}

// The session's kept context, a new one the session keeps, or a private one.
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

// The part file's name made free among the note's attachments: a part
// rendered earlier into the same note (another item, or the same part
// number within the name's time cycle) may bear it already, and two
// attachments of one name would leave one of them unreachable. A number
// goes before the extension until the name is free; false when none is.
bool FreePartAttachmentName(plat::NOTEHANDLE note, render_info* c) {
  plat::AttachmentInfo found{};
  if (plat::AttachmentFind(note, c->PartFileName, &found) != 0) return true;
  std::string stem = c->PartFileName;
  const size_t dot = stem.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : stem.substr(dot);
  if (dot != std::string::npos) stem.resize(dot);
  for (int n = 1; n < kPartNameTries; ++n) {
    const std::string name = stem + "_" + std::to_string(n) + extension;
    if (name.size() >= sizeof c->PartFileName) return false;
    if (plat::AttachmentFind(note, name.c_str(), &found) == 0) continue;
    std::memcpy(c->PartFileName, name.c_str(), name.size() + 1);
    return true;
  }
  return false;
}

// The part file of a body too long for memory becomes a "$FILE" attachment
// of the note. When it cannot be attached the file is removed and no name is
// handed back: a name of an attachment that does not exist would make a part
// that points at nothing.
//
// A part file whose last block did not reach it (`flushed`, or a failed
// close) is partial: it is removed and not attached, and that failure is
// the answer.
uint16_t AttachPartFile(RAZAviZiredod* s, render_info* c, plat::NOTEHANDLE note, char* attachment_name,
                        uint16_t flushed) {
  const bool closed = std::fclose(c->PartFile) == 0;
  c->PartFile = nullptr;
  const char* path = c->PartFilePath ? c->PartFilePath : c->PartFileName;
  plat::STATUS status = flushed;
  if (!status && !closed) status = plat::ERR_IO;
  if (!status && !FreePartAttachmentName(note, c)) status = plat::ERR_EXISTS;
  if (!status) status = plat::AttachFile(note, path, c->PartFileName, kPartFileAttachFlags);
  // The temporary file goes in every case, and a failed attachment hands
  // back no name: none of the note's attachments bears it.
  std::remove(path);
  if (status) {
    char text[kMessageSize] = {};
    plat::StatusText(status, text, sizeof text);
    ShowStatusMessage(text);
    if (attachment_name) std::memset(attachment_name, 0, kAttachmentNameClear);
    return static_cast<uint16_t>(status);
  }
  const uint32_t name_length = static_cast<uint32_t>(std::strlen(c->PartFileName));
  if (s->CachedStuffExists(kActOnTextCache))
    s->CopyToCachedStuff(name_length, kActOnTextCache, c->PartFileName, 1);
  if (attachment_name) std::memcpy(attachment_name, c->PartFileName, name_length + 1);
  return 0;
}

}  // namespace

generation_run OpenGenerationRun(RAZAviZiredod* s, run_start start, const run_request& request) {
  bool fresh = false;
  bool kept = false;
  render_info* c = ChooseContext(s, request.options, &fresh, &kept);
  if (!c) return {nullptr, false};
  if (!fresh) s->ResetXMLProperties(c);
  // A page or a design is rendered for the caller; a MIME part or a text
  // is part of an export.
  if (start == run_start::kMime || start == run_start::kText) KeepRunFilesPrivate(c);
  if (!fresh) return {c, kept};
  StartFresh(c, start);
  if (kept)
    s->PreprocessXMLProperties(c, 0, request.mime, request.kind, request.options ? request.options : "",
                               request.options_length, request.to_file ? 1 : 0, request.file_name);
  return {c, kept};
}

render_info* OpenEPubRun(RAZAviZiredod* s, zipstorage* package, char* entry_name) {
  render_info* c = AllocateRenderContext(s);
  if (!c) return nullptr;
  c->EPubZip = package;
  c->EPubEntryName = entry_name;
  c->EPubFirstBlock = 1;
  KeepRunFilesPrivate(c);
  // An entry of a book starts from its own list, not from the page's.
  c->ForceFontSize = 1;
  c->OptionFlagsA |= NewlineCRLF | CSSBorders | WAICompliant | ForceParagraphs;
  c->OptionFlagsB |= URLEncodeFilenames | RespectHiddenFormulas;
  c->OptionFlagsC |= UseXMLEntities;
  c->OptionFlagsE |= EPubOutput | RelativePtSize | RelativePtSizePercent;
  if (c->MaxLineLength == 0) c->MaxLineLength = 72;
  c->NbspText = "&#160;";
  return c;
}

void CloseGenerationRun(RAZAviZiredod* s, render_info* c, bool kept) {
  if (c->OwnsMainBuffer) TARNO_FREE(s, c->MainBuffer);
  c->MainBuffer = nullptr;
  c->MainCursor = nullptr;
  c->OwnsMainBuffer = 0;
  c->BufferCapacity = 0;
  if (kept)
    s->ResetXMLProperties(c);
  else
    ReleaseRenderContext(c);
}

void SetRunCollection(render_info* c, KavelCollection* collection) { c->CollectionBeingExported = collection; }

void SetRunDocument(render_info* c, uint16_t database_number, const int32_t* flags,
                    const plat::ORIGINATORID* originator) {
  c->DatabaseIndex = database_number;
  if (flags) {
    c->DocLinkIconUsed = flags[0];
    c->ViewLinkIconUsed = flags[1];
    c->DbLinkIconUsed = flags[2];
    c->AnchorLinkIconUsed = flags[3];
  }
  if (originator) {
    c->GivenOriginatorId = *originator;
    c->HasGivenOriginatorId = 1;
  }
}

void StartMimeRun(render_info* c, const _Image_Offset_Info* images) {
  c->MimeGenerationRun = 1;
  c->ImageList = images;
  c->CapsuleNoteOpened = 0;
  c->ImprovementCount = 0;
}

void EndRunDocument(render_info* c) {
  c->MimeGenerationRun = 0;
  c->HasGivenOriginatorId = 0;
  c->ImageList = nullptr;
  c->EPubZip = nullptr;
  c->EPubEntryName = nullptr;
}

void RunIconFlags(const render_info* c, int32_t* flags) {
  if (!flags) return;
  flags[0] = c->DocLinkIconUsed;
  flags[1] = c->ViewLinkIconUsed;
  flags[2] = c->DbLinkIconUsed;
  flags[3] = c->AnchorLinkIconUsed;
}

void RunCollapseIconFlag(const render_info* c, int32_t* flag) {
  if (flag) *flag |= c->SectionIconsUsed;
}

void CountRunImprovements(RAZAviZiredod* s, const render_info* c) {
  if (!(c->OptionFlagsD & LogImprovements) || c->ImprovementCount == 0) return;
  ++s->MimeRenderCount1;
  if (c->ImprovementCount > 5) ++s->MimeRenderCount2;
}

bool TakeCapsuleNoteOpened(render_info* c) {
  const bool opened = c->CapsuleNoteOpened != 0;
  c->CapsuleNoteOpened = 0;
  return opened;
}

uint16_t FinishMimeOutput(RAZAviZiredod* s, render_info* c, plat::NOTEHANDLE note, std::FILE* file,
                          char* attachment_name) {
  if (file) {
    if (c->OptionFlagsA & Translation) (void)TranslateOutputBuffer(c, 1);  // always 0
    if (c->OutputFormat & kEncodedFormats) (void)EncodeOutputBuffer(c, 1);  // always 0
    const uint16_t status = FlushOutputBuffer(c, 1);
    std::fflush(file);
    return status;
  }
  if (c->PartFile) {
    const uint16_t flushed = FlushOutputBuffer(c, 1);
    return AttachPartFile(s, c, note, attachment_name, flushed);
  }
  if (attachment_name) std::memset(attachment_name, 0, kAttachmentNameClear);
  return 0;
}

void CloseRunImageDatabase(render_info* c) {
  if (!c->ImageDbHandle || (c->OptionFlagsA & ImageDbFromContext)) return;
  plat::DbClose(c->ImageDbHandle);
  c->ImageDbHandle = 0;
}

char* TakeRunText(RAZAviZiredod* s, const render_info* c, uint32_t length) {
  if (length == 0 || !c->MainBuffer) return nullptr;
  const uint32_t copied = length < kMainBufferSize - 1 ? length : kMainBufferSize - 1;
  auto* result = static_cast<char*>(s->KavelAllocPtr(__LINE__, __FILE__, kMainBufferSize, 0));
  if (!result) return nullptr;
  std::memcpy(result, c->MainBuffer, copied);
  result[copied] = '\0';
  return result;
}

bool RunRewroteRecords(const render_info* c) { return c->RecordsRewritten != 0 || c->ConsolidationEditCount != 0; }

void MarkRecordsRewritten(render_info* c) { c->RecordsRewritten = 1; }
