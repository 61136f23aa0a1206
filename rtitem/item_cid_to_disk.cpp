// A MIME item left a MIME item, its pictures and inline attachments written
// to files in a folder and its HTML part rewritten so that its "cid:"
// references name those files. The folder is the caller's; the names of the
// files never come from the message unmade: each is a plain file name, so
// nothing is written outside the folder. A call that fails leaves the
// note's attachments as they were.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "platform/attach.h"
#include "platform/environment.h"
#include "render/elements/elements.h"
#include "richtext/engine/engine.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "rtitem/kept_items.h"
#include "rtitem/mime_import.h"
#include "session/session.h"

bool GivePlainFileNames(mime_image_part* parts) {
  for (mime_image_part* p = parts; p; p = p->next) {
    const char* name = p->file_name ? p->file_name : p->content_id;
    if (!name) continue;
    std::string plain = SafeFileName(name);
    if (plain.find('.') == std::string::npos) plain.append(".").append(ImageExtension(p->image_type));
    char* copy = static_cast<char*>(std::malloc(plain.size() + 1));
    if (!copy) return false;
    std::memcpy(copy, plain.c_str(), plain.size() + 1);
    std::free(p->file_name);
    p->file_name = copy;
  }
  return true;
}

namespace {

constexpr uint16_t kCidToDiskAction = 6;
constexpr char kParseWords[] = "raw CharEncoding='UTF-8'";

// The caller's folder, else the folder for temporary files.
std::string PartFolder(const char* directory) {
  if (directory && *directory) return directory;
  return plat::TempDirectory();
}

// The MIME item's records, loaded when they are not yet: 263 when there is
// no memory for them, the load's status when it ended early (the part that
// was read is dropped, so nothing half read is written back), else 0.
[[nodiscard]] uint16_t LoadMimeRecords(KavelRTItem* item) {
  rtbackend_info* backend = item->Backend;
  if (backend->container_type != kContainerMime || backend->records) return 0;
  backend->records = LoadRichTextRecords(item, nullptr, 0, 0, nullptr);
  if (!backend->records) return kStatusOutOfMemory;
  const uint16_t status = backend->records->load_status;
  if (status) ReleaseRecordList(item->Session, backend->records);
  return status;
}

struct parts_owner {
  mime_image_part* first = nullptr;
  ~parts_owner() { FreeMimeImageParts(first); }
};

struct body_owner {
  char* text = nullptr;
  ~body_owner() { std::free(text); }
};

// The loaded MIME records carry the rewritten tree: the commit prints the
// HTML part from it.
uint16_t CommitRewrittenTree(KavelRTItem* item, html_import_context* import) {
  rtbody_info* list = item->Backend->records;
  list->html_document = import->lexer;
  list->html_nodes = import->root;
  // What the caller left in the return area opens the body.
  list->html_insert_text = item->Session ? item->Session->ReturnArea : nullptr;
  list->mime_part_writer = &WriteMimePart;
  const uint16_t status = item->Commit();
  if (item->Backend->records == list) {  // a list that was not written stays loaded, without the tree
    list->html_document = nullptr;
    list->html_nodes = nullptr;
    list->html_insert_text = nullptr;
    list->mime_part_writer = nullptr;
  }
  return status;
}

// Parses the body, rewrites its references and commits it: the commit's
// status when the item had records to commit, else the rewriting's.
uint16_t RewriteBody(KavelRTItem* item, const body_owner& body, uint32_t length, const std::string& folder,
                     mime_image_part* parts, int* converted) {
  html_import_context* import = CreateImportContext(item->Session);
  if (!import) return kStatusOutOfMemory;
  OwnedAction action = NewItemAction(item->Session, item);
  const uint16_t parsed =
      static_cast<uint16_t>(ParseHTMLString(body.text, length, kParseWords, 0, import, action.get()));
  if (parsed) {
    ReleaseImportContext(action.get(), import, true);
    (void)FinishCIDLinks(parsed);  // only shuts the parser down: the parse's status is the answer
    return parsed;
  }
  SetItemAction(action.get(), kCidToDiskAction, reinterpret_cast<char*>(parts), const_cast<char*>(folder.c_str()));
  const uint16_t rewritten = RewriteCIDLinks(nullptr, action.get(), import);
  // A tree that was not rewritten whole is not written back.
  const bool rewrote = !rewritten && !(import->lexer && import->lexer->errors);
  const bool commits = rewrote && item->Backend->records;
  uint16_t committed = 0;
  if (rewrote && converted) *converted = 1;
  if (commits) {
    committed = CommitRewrittenTree(item, import);
    if (committed && converted) *converted = 0;
  }
  if (import->lexer) ReportParseSummary(import->lexer);
  ReleaseImportContext(action.get(), import, true);
  const uint16_t finished = FinishCIDLinks(rewritten);
  if (commits) return committed;
  return rewrote || finished ? finished : static_cast<uint16_t>(kStatusBadInput);
}

// The parts into the folder and the HTML rewritten to name them.
uint16_t ConvertParts(KavelRTItem* item, const std::string& folder, int* converted) {
  MimeCharsetOptions[0] = '\0';
  // A part that cannot be had leaves the item as it is: its HTML would
  // point at a file that is not there.
  parts_owner parts;
  if (const uint16_t status =
          ImportMimeParts(item->Handle, item->FieldName, folder.c_str(), item->Session, &parts.first))
    return status;
  if (!GivePlainFileNames(parts.first)) return kStatusOutOfMemory;

  body_owner body;
  uint32_t length = 0, plain = 0;
  const uint16_t status =
      ImportMimeBodyPart(item->Handle, item->FieldName, "text/html", 1, &body.text, &length, &plain);
  if (status || !body.text || !length || plain) return status;  // no HTML part: nothing is converted
  return RewriteBody(item, body, length, folder, parts.first, converted);
}

}  // namespace

uint16_t KavelRTItem::ConvertCIDToDisk(const char* directory, int* converted) {
  return Guarded(this, [&]() -> uint16_t {
    if (converted) *converted = 0;
    if (!Backend || !Handle || !FieldName || !IsConnected) return kStatusNotConnected;
    if (const uint16_t status = LoadMimeRecords(this)) return status;
    const std::string folder = PartFolder(directory);
    // The parts add attachments (inline parts with no folder to go to) and
    // take some out (pictures and bodies stored as attachments); a failure,
    // or a message whose HTML is not converted, puts them back as they were:
    // its MIME item still names them.
    KeptItems attachments(Handle, plat::kFileItemName);
    if (const uint16_t status = static_cast<uint16_t>(attachments.status())) return status;  // nothing changed yet
    int done = 0;
    const uint16_t status = UndoneOnFailure([&] { return ConvertParts(this, folder, &done); },
                                            [&] { GiveBackAttachments(this, attachments); });
    if (!status && !done) GiveBackAttachments(this, attachments);
    if (converted) *converted = done;
    return status;
  });
}
