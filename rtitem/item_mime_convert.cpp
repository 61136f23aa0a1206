// A MIME item of the note turned into a rich text item of the connected
// item's name: the HTML body imported (the plain-text body as text when
// there is no HTML), inline images and attachments kept as attachments of
// the note, and attachments the result no longer refers to removed. The
// MIME item stays as it was until the body has been read and checked; a
// conversion that fails gives the note back its MIME item and its
// attachments, and the item its container type.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/statuses.h"
#include "html/import/import.h"
#include "rtitem/kept_items.h"
#include "rtitem/mime_import.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint16_t kUtf8Charset = 171;
constexpr size_t kTextPiece = 4000;
constexpr char kPlainFont[] = "Plain 10pt";
constexpr char kNewLine = '\0';  // a new line within a text run
constexpr char kSynchList[] = "$AFSynchAtt";
constexpr int32_t kParseOnly = 1;

// The body text as the reader hands it over (std::malloc).
struct body_text {
  char* text = nullptr;
  uint32_t length = 0;
  bool plain = false;
  bool utf8 = true;  // as the reader left it: else in the set the part names
  ~body_text() { std::free(text); }
};

// The characters the attachment names are listed in.
uint16_t AttachmentCharset(const char* options) {
  char value[kOptionValueMax + 1] = {};
  if (GetOptionValue(options, "CSID=", value) && value[0]) {
    const long id = std::strtol(value, nullptr, 10);
    if (id > 0 && id <= 0xFFFF) return static_cast<uint16_t>(id);
  }
  if (GetOptionValue(options, "charset=", value) && value[0]) return CharsetNameToID(value, kUtf8Charset);
  return kUtf8Charset;
}

// The zero bytes that mark places where nothing goes are dropped.
void DropZeroBytes(body_text& body) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < body.length; ++i)
    if (body.text[i] != '\0') body.text[kept++] = body.text[i];
  body.length = kept;
  body.text[kept] = '\0';
}

// The HTML body, else the plain-text one; a remote image that is not allowed
// gives the plain-text body too.
uint16_t ReadBody(plat::NOTEHANDLE note, const char* name, uint32_t allow_remote, body_text& body) {
  uint32_t plain = 0;
  uint16_t status = ImportMimeBodyPart(note, name, "text/html", allow_remote, &body.text, &body.length, &plain,
                                       mime_body_use::text);
  body.plain = plain != 0;
  if (status == kStatusRemoteImage || !body.text) {
    std::free(body.text);
    body.text = nullptr;
    body.length = 0;
    status = ImportMimeBodyPart(note, name, "text/plain", 1, &body.text, &body.length, &plain, mime_body_use::text);
    body.plain = true;
  }
  if (status == kStatusRemoteImage) return kStatusBadInput;
  if (!status && !body.text) return kStatusNotFound;
  body.utf8 = MimeBodyIsUtf8();
  return status;
}

// The options the pre-parse and the import read: the caller's, else what the
// body reader left about the text's characters.
const char* ImportOptions(const char* options) {
  if (options && *options) return options;
  return MimeCharsetOptions[0] ? MimeCharsetOptions : options;
}

// Parses the HTML once without writing anything: tables nested too deep are
// refused before the MIME item is touched.
uint16_t PreParse(KavelRTItem* item, const body_text& body, const char* options, uint16_t charset) {
  if (plat::STATUS status = ListFileAttachments(item->Session, item->Handle, charset, &item->Backend->FileImages, 0)) {
    FreeFileImageList(item->Backend);
    return static_cast<uint16_t>(status);
  }
  const OwnedAction action = NewItemAction(item->Session, item);
  const plat::STATUS status = ImportHTMLFromMemory(body.text, body.length, options, action.get(), nullptr, kParseOnly);
  FreeFileImageList(item->Backend);
  if (status == kStatusTablesTooDeep || status == kStatusOutOfMemory) return static_cast<uint16_t>(status);
  return 0;  // the parser's warnings and errors are its report, not a refusal
}

// Entries are read whole: an attachment name of any length is compared with
// the whole entry.
bool InSynchList(plat::NOTEHANDLE note, const char* name) {
  const uint16_t count = plat::ItemTextListCount(note, kSynchList);
  std::string entry(0x10000, '\0');
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t n = plat::ItemGetTextListEntry(note, kSynchList, i, entry.data(), uint16_t(entry.size() - 1));
    if (EqualsNoCase(entry.data(), n, name, std::strlen(name))) return true;
  }
  return false;
}

void TraceLostImages(KavelRTItem* item, const mime_image_part* parts) {
  for (const mime_image_part* p = parts; p; p = p->next) {
    if (!p->from_attachment || !p->attachment_name) continue;
    const mime_file_image* found = nullptr;
    for (const mime_file_image* n = item->Backend->FileImages; n && !found; n = n->next)
      if (std::strcmp(n->second_name, p->attachment_name) == 0 ||
          (p->file_name && std::strcmp(n->fourth_name, p->file_name) == 0))
        found = n;
    if (!found || !found->in_use)
      LogText(0, "ConvertFromMIMEBackend [line %d] About to remove attachment '%s'", __LINE__, p->attachment_name);
  }
}

// Attachments the imported HTML does not refer to go, unless the synch list
// names them.
void RemoveUnreferenced(KavelRTItem* item, int debug) {
  for (mime_file_image* n = item->Backend->FileImages; n; n = n->next) {
    if (n->in_use) continue;
    if (InSynchList(item->Handle, n->second_name)) {
      n->in_use = 1;
      if (debug > 0) LogText(0, "ConvertFromMIMEBackend [line %d] Found attachment '%s' in synch list", __LINE__,
                             n->second_name);
      continue;
    }
    if (debug > 0)
      LogText(0, "ConvertFromMIMEBackend [line %d] About to remove attachment '%s' as unreferenced", __LINE__,
              n->second_name);
    (void)RemoveAttachmentByName(item->Handle, n->second_name, 1);  // an attachment left behind is only unreferenced
  }
}

// The bytes of the whole characters of the text at `at` that fit in one
// piece: a character is never split between two pieces.
uint32_t WholePiece(const plat::NlsInfo* info, const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size()) {
    const size_t bytes = plat::NlsCharBytes(info, text.data() + end, static_cast<uint32_t>(text.size() - end));
    if (end + bytes - at > kTextPiece && end > at) break;
    end += bytes ? bytes : 1;
  }
  return static_cast<uint32_t>(end - at);
}

// The text in pieces of at most 4,000 bytes, in the system's own characters:
// the body reader hands UTF-8 over, its lines ending in LF, and each line
// end becomes a new line of the text.
uint16_t AppendPlainText(KavelRTChunk* chunk, const body_text& body) {
  const std::string_view bytes(body.text, body.length);
  std::string text = body.utf8 ? plat::Utf8ToLmbcs(bytes) : std::string(bytes);
  std::replace(text.begin(), text.end(), '\n', kNewLine);
  const plat::NlsInfo* info = ProcessCharsetInfo(chunk->Session);
  for (size_t at = 0; at < text.size();) {
    const uint32_t piece = WholePiece(info, text, at);
    chunk->Status = 0;
    (void)chunk->AppendText(text.data() + at, static_cast<uint16_t>(piece), kPlainFont);  // its status is read from the chunk below
    if (chunk->Status && chunk->Status != kStatusReadOnlyDone) return chunk->Status;
    at += piece;
  }
  return 0;
}

uint16_t AppendHtmlBody(KavelRTItem* item, const body_text& body, const char* options, uint16_t charset, int debug,
                        const mime_image_part* parts) {
  if (plat::STATUS status = ListFileAttachments(item->Session, item->Handle, charset, &item->Backend->FileImages, 0))
    return static_cast<uint16_t>(status);
  KavelRTChunk* chunk = item->Everything;
  chunk->Status = 0;
  uint16_t status = chunk->AppendHTML("IN", body.text, options);
  if (!status && chunk->Status != kStatusReadOnlyDone) status = chunk->Status;
  if (status) {
    FreeFileImageList(item->Backend);  // nothing is removed after a failed import
    return status;
  }
  if (debug > 0) TraceLostImages(item, parts);
  RemoveUnreferenced(item, debug);
  FreeFileImageList(item->Backend);
  return 0;
}

void ShowConversionFailure(const RAZAviZiredod* session) {
  char message[96];
  std::snprintf(message, sizeof message, "%s: Unable to convert from named MIME field", session->ProductName);
  (void)ShowStatusMessage(message);  // advice only: the failure is answered by the caller
}

// Replaces the item by a blank rich text item and imports the body into it;
// the item owns the parts from here on.
uint16_t ImportIntoBlankItem(KavelRTItem* item, const body_text& body, const char* options, uint16_t charset,
                             int debug, mime_image_part* parts) {
  if (const uint16_t status = item->CreateBlankRichTextItem()) {
    FreeMimeImageParts(parts);
    return status;
  }
  item->IsConnected = 1;
  (void)item->InitialFontTable();  // a table that cannot be read leaves the default faces
  char mime_htm[] = "mime.htm";
  (void)RemoveAttachmentByName(item->Handle, mime_htm, 0);  // a leftover that stays changes nothing converted
  item->Everything = item->DefineChunk("Everything");
  if (!item->Everything) {
    FreeMimeImageParts(parts);
    return kStatusOutOfMemory;
  }
  ChunkContext* context = item->Everything->Context;
  context->MimeParts = parts;
  uint16_t status = 0;
  if (body.length)
    status = body.plain ? AppendPlainText(item->Everything, body)
                        : AppendHtmlBody(item, body, ImportOptions(options), charset, debug, parts);
  // The message's pictures serve this conversion only.
  FreeMimeImageParts(context->MimeParts);
  context->MimeParts = nullptr;
  return status;
}

// The item's default chunk, deleted: a conversion starts and a failed one
// ends without it.
void DropEverythingChunk(KavelRTItem* item) {
  if (KavelRTChunk* chunk = item->Everything) {
    item->Everything = nullptr;
    delete chunk;
  }
}

// A conversion that failed once the blank item was written: the note gets
// back the items the blank one replaced, and the item is left as a
// conversion that fails before that leaves it.
void UndoConversion(KavelRTItem* item, KeptItems& kept, uint16_t was_connected) {
  DropEverythingChunk(item);
  ReleaseRecordList(item->Session, item->Backend->records);
  ReleaseRecordList(item->Session, item->Backend->OutputRecords);
  item->IsConnected = was_connected;
  if (const plat::STATUS status = kept.PutBack())
    LogText(status, "%s: Rich text item '%s' could not be put back as it was after a failed conversion",
            item->Session->ProductName, item->FieldName);
}

// Reads the body and the parts, refuses a body that cannot be imported and
// imports the rest into a blank rich text item; a failure once the blank
// item is written gives the note back the items it replaced.
uint16_t ConvertMimeItem(KavelRTItem* item, const char* mime_item_name, const char* options) {
  const int debug = GetDebugLevel(item->Session);
  DropEverythingChunk(item);
  item->Backend->container_type = kContainerRichText;
  const uint16_t charset = AttachmentCharset(options);
  MimeCharsetOptions[0] = '\0';
  char scratch[16];
  const uint32_t allow_remote = GetOptionYesNo(options, "AllowRemoteImages=", scratch, 1) ? 1 : 0;

  body_text body;
  uint16_t status = ReadBody(item->Handle, mime_item_name, allow_remote, body);
  mime_image_part* parts = nullptr;
  if (!status) {
    DropZeroBytes(body);
    // The parts are the MIME item's own, whatever the name of the item it becomes.
    if (!body.plain) status = ImportMimeParts(item->Handle, mime_item_name, nullptr, item->Session, &parts);
    // Plain text is not markup: only an HTML body is parsed beforehand.
    if (body.length && !status && !body.plain) status = PreParse(item, body, ImportOptions(options), charset);
  }
  if (status == kStatusTablesTooDeep) {
    FreeMimeImageParts(parts);
    item->IsConnected = 0;
    return status;
  }
  // What the blank item replaces, kept until the body is in.
  KeptItems kept(item->Handle, item->FieldName);
  if (!status) status = kept.status();
  if (status) {
    FreeMimeImageParts(parts);
    ShowConversionFailure(item->Session);
    return status;  // answered, not hidden as 0: the MIME item is as it was
  }

  const uint16_t was_connected = item->IsConnected;
  try {
    status = ImportIntoBlankItem(item, body, options, charset, debug, parts);
  } catch (...) {
    UndoConversion(item, kept, was_connected);
    throw;
  }
  if (status) {
    UndoConversion(item, kept, was_connected);
    ShowConversionFailure(item->Session);
  }
  return status;
}

}  // namespace

void GiveBackAttachments(KavelRTItem* item, KeptItems& attachments) {
  if (const plat::STATUS status = attachments.PutBack())
    LogText(status, "%s: The attachments of the note could not be put back as they were after a failed conversion",
            item->Session->ProductName);
}

uint16_t KavelRTItem::ConvertFromMIMEBackend(uint32_t /*note_handle*/, const char* mime_item_name,
                                             const char* options, uint16_t /*unused1*/, const char* /*unused2*/,
                                             uint16_t /*unused3*/) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend || !Handle || !FieldName || !mime_item_name) return kStatusBadInput;
    const uint16_t container_type = Backend->container_type;
    KeptItems attachments(Handle, plat::kFileItemName);
    if (const uint16_t status = static_cast<uint16_t>(attachments.status())) {
      ShowConversionFailure(Session);
      return status;  // nothing is changed yet
    }
    // After a failure the item is connected as it was, and the note holds
    // the attachments it held: none that the parts added, and those the
    // walk or the blank item took out are back.
    return UndoneOnFailure([&] { return ConvertMimeItem(this, mime_item_name, options); },
                           [&] {
                             Backend->container_type = container_type;
                             GiveBackAttachments(this, attachments);
                           });
  });
}
