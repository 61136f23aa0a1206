// File attachments, images, imported HTML and image resources appended at a
// chunk.
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_targets.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kAttachmentNameMax = 2047;
constexpr int kRenameTries = 1000;

// Image kinds of AppendGraphic, source kinds of AppendHTML.
enum : uint16_t { kFromFile = 1, kFromURL = 2, kInline = 3, kBodyContext = 4, kAttachment = 4, kBuffer = 5 };
constexpr uint16_t kNoSource = 0;
constexpr uint16_t kUnknownKind = 0xFFFF;

uint16_t ImageKind(const char* type) {
  if (!type || !*type || EqualsNoCase(type, std::strlen(type), "FILE", 4)) return kFromFile;
  if (EqualsNoCase(type, std::strlen(type), "URL", 3)) return kFromURL;
  if (EqualsNoCase(type, std::strlen(type), "ATTACHMENT", 10)) return kAttachment;
  if (EqualsNoCase(type, std::strlen(type), "BUFFER", 6)) return kBuffer;
  return kUnknownKind;
}

uint16_t SourceKind(const char* type) {
  const size_t n = type ? std::strlen(type) : 0;
  if (!n || EqualsNoCase(type, n, "FILE", 4)) return kFromFile;
  if (EqualsNoCase(type, n, "URL", 3)) return kFromURL;
  if (EqualsNoCase(type, n, "BodyContext", 11)) return kBodyContext;
  if (n >= 2 && EqualNoCase(type, "IN", 2)) return kInline;
  if (EqualsNoCase(type, n, "NONE", 4)) return kNoSource;
  return kUnknownKind;
}

bool AttachmentTaken(plat::NOTEHANDLE note, const char* name) {
  char stored[256];
  return FindAttachmentByName(note, name, 0, stored) == 0;
}

// A name for the file that no attachment of the note has yet: its own
// name, else Att0, Att1, ... with its extension. False when every try is
// taken.
bool FreeAttachmentName(plat::NOTEHANDLE note, const char* path, char* name, size_t size) {
  std::snprintf(name, size, "%.*s", int(kAttachmentNameMax), FileNamePart(path));
  const char* dot = std::strrchr(path, '.');
  const char* extension = dot ? dot : "";
  for (int i = 0; AttachmentTaken(note, name); ++i) {
    if (i == kRenameTries) return false;
    std::snprintf(name, size, "Att%d%.*s", i, int(kAttachmentNameMax - 16), extension);
  }
  return true;
}

// Whether the chunk names a part of the item that is there to add to: 0 and
// the answer, or the status of a walk that failed.
uint16_t FindPlaceToAdd(KavelRTChunk* chunk, bool* found) {
  *found = LocateTarget(chunk, kActionPropertyExists).found() || chunk->LastLevelType == CHUNK_EVERYTHING;
  return chunk->Status;
}

// The file attached under a free name and a picture that refers to it. An
// attachment is kept only with its reference: where the chunk names nothing
// the picture could go into, or the picture's request fails, it is taken
// away again.
uint16_t AttachAndRefer(KavelRTChunk* chunk, const char* path, const char* options) {
  const plat::NOTEHANDLE note = chunk->Item->Handle;
  char name[kAttachmentNameMax + 1];
  // Every Att name taken: the file is not stored over another attachment.
  if (!FreeAttachmentName(note, path, name, sizeof name)) return kStatusBadInput;
  plat::BLOCKID attached{};
  // Without its attachment the reference would name nothing.
  if (const plat::STATUS status = plat::AttachFile(note, path, name, 0, &attached)) return status;
  bool found = false;
  uint16_t status = FindPlaceToAdd(chunk, &found);
  if (!status && found)
    status = SendAppendRequest(chunk, chunk->AppendFlag, kActionAppendGraphic, kFromFile, 0, 0, 0, name, options);
  if (status || !found) (void)plat::AttachmentDelete(note, attached);  // the answer is the request's (or the walk's)
  return status;
}

}  // namespace

uint16_t KavelRTChunk::AppendFileAttachment(const char* Pathname, const char* DisplayFileName, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    char* value = Session->ScratchText2;
    value[0] = '\0';
    const bool horizontal = options && GetOptionValueN(options, "HorizIcon=", value, 10) &&
                            EqualsNoCase(value, std::strlen(value), "yes", 3);
    return AppendFileAttachment(Pathname, DisplayFileName, horizontal ? 0 : 1, options, 1);
  });
}

uint16_t KavelRTChunk::InsertFileAttachment(const char* Pathname, const char* DisplayFileName, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendFileAttachment(Pathname, DisplayFileName, 1, options, 0);
  });
}

uint16_t KavelRTChunk::AppendFileAttachment(const char* Pathname, const char* DisplayFileName, int icon_kind,
                                            const char* options, int append) {
  return Guarded(this, [&]() -> uint16_t {
    Status = 0;
    SessionGlobals* g = Session->Globals;
    char* lent = nullptr;
    if (options) {
      lent = KavelAllocateString(Session, __LINE__, __FILE__, options, uint32_t(std::strlen(options)));
      if (!lent) return kStatusOutOfMemory;
      g->GlobalProperties = lent;
    }
    SendAppendRequest(this, append, kActionAppendFileAttachment, uint32_t(icon_kind), 0, 0, 0, Pathname, DisplayFileName);
    TARNO_FREE(Session, lent);
    g->GlobalProperties = nullptr;
    return Status;
  });
}

uint16_t KavelRTChunk::AppendGraphic(const char* ImageType, const char* Value, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    const uint16_t kind = ImageKind(ImageType);
    if (kind == kUnknownKind) return kStatusBadArgument;
    Status = 0;
    SessionGlobals* g = Session->Globals;
    if (kind == kFromFile) {
      char* attach = Session->ScratchText2;
      attach[0] = '\0';
      const bool found = options && GetOptionValueN(options, "Attach=", attach, 10);
      if (!found || EqualsNoCase(attach, std::strlen(attach), "no", 2)) {
        g->PABID = 0;
        g->GlobalProperties = options;
        SendAppendRequest(this, AppendFlag, kActionAppendImportFile, 1, 0, 0, 1, Value, nullptr);
        g->GlobalProperties = nullptr;
        return Status;
      }
      if (!Value || !*Value || !Item) return kStatusBadArgument;
      return AttachAndRefer(this, Value, options);
    }
    if (kind == kFromURL) return SendAppendRequest(this, AppendFlag, kActionAppendGraphic, kFromURL, 0, 0, 0, Value, options);
    // Nothing is built from an attachment or a buffer: refused rather than
    // answered as a picture added, as AppendHTML refuses "URL".
    return Status = kStatusBadArgument;
  });
}

uint16_t KavelRTChunk::AppendHTML(const char* SourceType, const char* Source, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    const uint16_t kind = SourceKind(SourceType);
    if (kind == kUnknownKind) return kStatusBadArgument;
    Status = 0;
    PrepareSessionPackage(Session, options);
    // A web page is not fetched: "URL" is refused rather than answered as
    // an import that added nothing, as the JSON imports refuse it.
    if (kind == kFromURL) return Status = kStatusBadArgument;
    if (kind == kFromFile || kind == kInline || kind == kBodyContext) {
      Session->Globals->PABID = 0;
      SendAppendRequest(this, AppendFlag, kActionAppendHTML, kind, 0, 0, 0, Source, options);
    }
    return Status;
  });
}

uint16_t KavelRTChunk::AppendResource(const char* ResourceType, const char* ResourceName, const char* Properties,
                                      uint16_t unused) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendResource(ResourceType, ResourceName, Properties, unused, 1);
  });
}

uint16_t KavelRTChunk::InsertResource(const char* ResourceType, const char* ResourceName, const char* Properties,
                                      uint16_t unused) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendResource(ResourceType, ResourceName, Properties, unused, 0);
  });
}

uint16_t KavelRTChunk::AppendResource(const char* ResourceType, const char* ResourceName, const char* Properties,
                                      uint16_t, int append) {
  return Guarded(this, [&]() -> uint16_t {
    const size_t n = ResourceType ? std::strlen(ResourceType) : 0;
    if (n && !EqualsNoCase(ResourceType, n, "IMAGE", 5)) return kStatusBadArgument;
    constexpr uint32_t kImageResource = 3, kDesignClass = 19;
    return SendAppendRequest(this, append, kActionAppendResource, kImageResource, kDesignClass, 0, 0,
                             ResourceName, Properties);
  });
}
