// Pictures that the browser editor left in notes of the database: the first
// attachment of a document named by universal ID (whose profile key is then
// released), and the attachment of a document found under a key in the
// image view (which is then deleted unless the caller keeps image notes).
// The notes are looked for only in the item's database or the resource
// database; names from the page only select among their documents.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/statuses.h"
#include "html/import/image_attributes.h"
#include "html/import/image_view.h"
#include "html/import/import_context.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/view.h"
#include "richtext/construct/construct.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr size_t kUnidDigits = 32;
constexpr size_t kFileAfterUnid = 36;  // "$File" follows "/0/", the universal ID and a "/"
constexpr size_t kKeyMax = 31;
constexpr size_t kNameMax = 256;
// Room for a profile's whole name: a key that fills it could have been cut
// and names no profile to release.
constexpr uint16_t kAttachKeySize = 256;

bool Contains(const std::string& text, const char* word) { return FindNoCase(text.c_str(), word) != nullptr; }
bool NamesPicture(const std::string& src) { return Contains(src, ".gif") || Contains(src, ".jp"); }

KavelRTItem* ItemOf(rtaction_info* context) {
  return ActionChunk(context) && ActionChunk(context)->Item ? ActionChunk(context)->Item : ActionWriter(context)->item;
}

uint16_t TypeOfAttachment(const char* name) { return FindNoCase(name, ".gif") ? 1 : 2; }

[[nodiscard]] plat::STATUS WriteAttachment(rtaction_info* context, const html_import_context* import, plat::DBHANDLE db,
                                           plat::NOTEHANDLE note, const char* name, const image_attributes& image) {
  TraceImage(import, "Resolved to generate inline");
  TraceImage(import, "About to GenerateCDRecordsFromGraphicFile");
  return WriteAttachedPicture(context, db, note, name, TypeOfAttachment(name), image);
}

// The document named by the universal ID after "/0/": its first attachment,
// then the profile named by its "AttachKey" is deleted.
[[nodiscard]] plat::STATUS WriteProfileImage(rtaction_info* context, html_import_context* import,
                                             const image_attributes& image, size_t unid_at) {
  KavelRTItem* item = ItemOf(context);
  plat::UNIVERSALNOTEID unid{};
  const std::string digits = image.src.substr(unid_at, kUnidDigits);
  if (!item || !ParseUNIDText(&unid, digits.c_str(), 0, 0, 0)) return 0;
  plat::NOTEHANDLE note = 0;
  TraceImage(import, "Resolved as unid");
  if (OpenNoteByUNID(import->session, item->DatabaseHandle, &unid, &note, 0, 0, nullptr)) {
    TraceImage(import, "Resolved as unid but unable to open");
    return 0;
  }
  plat::STATUS status = 0;
  char name[kNameMax] = {};
  const bool found = AttachmentExists(note, name, 1, 0);
  if (found) status = WriteAttachment(context, import, item->DatabaseHandle, note, name, image);
  char key[kAttachKeySize] = {};
  const uint16_t key_length = plat::ItemGetText(note, "AttachKey", key, sizeof key);
  if (*key && import->debug_level > 0) LogText(0, "Recognized as profile note");
  (void)plat::NoteClose(note);
  // A picture not written keeps its key; a key is released only whole.
  if (!found || !*key || status || key_length >= kAttachKeySize - 1) return status;
  return plat::ProfileDelete(item->DatabaseHandle, key, key_length, nullptr, 0);
}

// The document of the image view under the key between the view's name and
// "$File": the named attachment (for this database) or its first one; the
// document is deleted afterwards unless image notes are kept.
[[nodiscard]] plat::STATUS WriteImageViewPicture(rtaction_info* context, html_import_context* import,
                                                 const image_attributes& image, plat::DBHANDLE db, bool own) {
  const std::string& src = image.src;
  std::string key;
  if (!ImageViewKey(src, import->image_view, &key)) return kStatusBadInput;
  plat::DHANDLE table = 0;
  if (const plat::STATUS selected = SelectImageViewNotes(import, db, key, &table)) {
    if (import->debug_level > kImageTraceLevel) LogText(0, "Resolved as note id but error %d", int(selected));
    return selected;
  }
  TraceImage(import, "Resolved as note id");
  plat::STATUS status = 0;
  plat::NOTEID id = 0;
  plat::NOTEHANDLE note = 0;
  const bool first = plat::IdScan(table, true, &id);
  if (!first) TraceImage(import, "Resolved as note id but no note id");
  if (first && !(status = plat::NoteOpen(db, id, 0, &note))) {
    char name[kNameMax] = {};
    const char* named = FindNoCase(src.c_str(), "/$File/");
    const bool by_name = own && named && std::strlen(named) > 7;
    // A name longer than an attachment's can be names none.
    if (by_name && std::strlen(named + 7) < kNameMax) std::snprintf(name, sizeof name, "%s", named + 7);
    const bool found = (!by_name || *name) && AttachmentExists(note, name, by_name ? 0 : 1, 0);
    if (found) status = WriteAttachment(context, import, db, note, name, image);
    (void)plat::NoteClose(note);
    // A picture that was not written, or could not be, keeps its note.
    if (found && !status && !(import->import_flags & kImportImageNotes)) status = plat::NoteDelete(db, id);
  }
  plat::IdDestroy(table);
  return status;
}

}  // namespace

bool ImageViewKey(const std::string& url, const char* view, std::string* key) {
  const char* at = FindNoCase(url.c_str(), view);
  const char* file = at ? FindNoCase(at, "$File") : nullptr;
  if (!file) return false;
  const size_t key_at = size_t(at - url.c_str()) + std::strlen(view) + 1;
  if (size_t(file - url.c_str()) <= key_at) return false;
  *key = url.substr(key_at, std::min(size_t(file - url.c_str()) - 1 - key_at, kKeyMax));
  return true;
}

[[nodiscard]] plat::STATUS SelectImageViewNotes(html_import_context* import, plat::DBHANDLE db,
                                                const std::string& key, plat::DHANDLE* table) {
  SessionGlobals* globals = import->session ? import->session->Globals : nullptr;
  const plat::STATUS selected = SelectNotesToIDTable(import->session, db, import->image_view, key.c_str(), nullptr,
                                                     table, 0);
  if (globals && globals->lookup_view) {
    plat::ViewClose(globals->lookup_view);
    globals->lookup_view = 0;
  }
  return selected;
}

bool WriteEditorNoteImage(rtaction_info* context, html_import_context* import, const image_attributes& image,
                          plat::STATUS* status) {
  *status = 0;
  const std::string& src = image.src;
  const char* base = import->base_path;
  const char* unid = FindNoCase(src.c_str(), "/0/");
  const char* file = FindNoCase(src.c_str(), "$File");
  if (file && unid && file == unid + kFileAfterUnid && NamesPicture(src) && *base && Contains(src, base)) {
    TraceImage(import, "Resolved as local profile image");
    *status = WriteProfileImage(context, import, image, size_t(unid - src.c_str()) + 3);
    return true;
  }
  return false;
}

bool WriteImageViewImage(rtaction_info* context, html_import_context* import, const image_attributes& image,
                         plat::STATUS* status) {
  *status = 0;
  const std::string& src = image.src;
  if (!*import->image_view || !Contains(src, "$File") || !Contains(src, import->image_view) || !NamesPicture(src))
    return false;
  if (import->db_resource && *import->db_resource && Contains(src, import->db_resource)) {
    TraceImage(import, "Resolved as local db resource image");
    *status = WriteImageViewPicture(context, import, image, import->resource_db, false);
    return true;
  }
  KavelRTItem* item = ItemOf(context);
  if (item && *import->base_path && Contains(src, import->base_path)) {
    TraceImage(import, "Resolved as local image");
    *status = WriteImageViewPicture(context, import, image, item->DatabaseHandle, true);
    return true;
  }
  return false;
}
