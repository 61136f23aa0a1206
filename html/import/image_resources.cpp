// Pictures that name image resources of a database: the attachment icons
// inside a file link, the resource database's and the local resource
// prefix's paths, the renderer's resource URLs of this and of another
// database, and the editor's round-trip references.
#include <cstdio>
#include <cstring>
#include <string>

#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint16_t kResourceSource = 3;
constexpr uint16_t kImageResourceClass = 19;
constexpr size_t kReplicaDigits = 16;
// "/__" and the replica ID, then normally ".nsf/": the resource name's start.
constexpr size_t kOtherDatabaseNameAt = 24;
constexpr size_t kEditorTailMin = 28;

bool Contains(const std::string& text, const char* word) { return FindNoCase(text.c_str(), word) != nullptr; }

bool InsideLink(const html_import_context* import, const html_node* node) {
  return import->in_link && node->parent && NodeNamed(node->parent, "a");
}

bool ResourceExists(html_import_context* import, const std::string& name) {
  if (!import->resource_db || name.empty()) return false;
  std::string text = name;
  plat::NOTEID id = 0;
  return FindImageResourceNote(import->session, import->resource_db, text.data(), &id, nullptr, nullptr) != 0;
}

[[nodiscard]] plat::STATUS ImportResource(rtaction_info* context, const image_attributes& image,
                                          const std::string& name, const char* options, bool with_alt = true) {
  return ImportImage(kResourceSource, kImageResourceClass, name.c_str(), options, 0, context, image.width,
                     image.height, with_alt ? TextOrNull(image.alt) : nullptr, TextOrNull(image.align),
                     TextOrNull(image.hspace), TextOrNull(image.vspace), TextOrNull(image.border_text));
}

std::string ReplicaOption(const char* digits) {
  return "ReplicaID='" + std::string(digits, strnlen(digits, kReplicaDigits)) + "'";
}

// The attachment icons inside a file link (the small one is left out while
// the link draws its own icon).
bool AttachmentIcon(rtaction_info* context, html_import_context* import, html_node* node,
                    const image_attributes& image, plat::STATUS* status) {
  if (!InsideLink(import, node) || !import->resolve_local_resources) return false;
  const std::string& src = image.src;
  if (Contains(src, "/icons/fileatt.gif") && ResourceExists(import, "icons/fileatt.gif")) {
    TraceImage(import, "Inside second condition");
    *status = ImportResource(context, image, "icons/fileatt.gif", import->replica_id_text);
    return true;
  }
  if ((Contains(src, "/icons/fileattsm.gif") || Contains(src, "/icons/vwicn005.gif")) &&
      ResourceExists(import, "icons/fileattsm.gif")) {
    TraceImage(import, "Inside third condition");
    *status = import->attachment_icon ? 0 : ImportResource(context, image, "icons/fileattsm.gif",
                                                           import->replica_id_text);
    return true;
  }
  return false;
}

// A path into the resource database named by "DBResource=".
bool ResourceDatabasePath(rtaction_info* context, html_import_context* import, const image_attributes& image,
                          plat::STATUS* status) {
  if (!import->resource_db || !import->db_resource || !*import->db_resource) return false;
  const char* at = FindNoCase(image.src.c_str(), import->db_resource);
  if (!at) return false;
  const char* rest = at + std::strlen(import->db_resource);
  if (!*rest || !ResourceExists(import, rest + 1)) return false;
  TraceImage(import, "Inside third and a half condition");
  *status = ImportResource(context, image, rest + 1, import->replica_id_text);
  return true;
}

// A path under the local resource prefix ("/images/" by default): the name
// after the prefix's first character, else after the whole prefix.
bool LocalResourcePrefix(rtaction_info* context, html_import_context* import, const image_attributes& image,
                         plat::STATUS* status) {
  const char* prefix = import->local_resource_prefix;
  if (!import->resolve_local_resources || !prefix || !*prefix) return false;
  const char* at = FindNoCase(image.src.c_str(), prefix);
  if (!at) return false;
  for (const char* name : {at + 1, at + std::strlen(prefix)}) {
    if (!ResourceExists(import, name)) continue;
    TraceImage(import, "Inside fourth condition");
    *status = ImportResource(context, image, name, import->replica_id_text);
    return true;
  }
  return false;
}

// The renderer's resource URL of this database: "/" + base path + "/" +
// the resource name.
bool ThisDatabaseResource(rtaction_info* context, html_import_context* import, const image_attributes& image,
                          plat::STATUS* status) {
  const std::string& src = image.src;
  const size_t base = std::strlen(import->base_path);
  if (!import->resolve_local_resources || src.size() < 2 || src[0] != '/' || src[1] == '/' || !base ||
      !Contains(src, "OpenImageResource"))
    return false;
  if (CompareAsciiNoCaseUpTo(src.c_str() + 1, import->base_path, base) != 0 || src.size() <= base + 1 ||
      src[base + 1] != '/')
    return false;
  const std::string name = src.substr(base + 2);
  if (!ResourceExists(import, name)) return false;
  TraceImage(import, "Inside fifth condition");
  *status = ImportResource(context, image, name, import->replica_id_text);
  return true;
}

// The renderer's resource URL of another database: "/__" and its replica
// ID; the database is found by that ID, with the importing user's rights.
bool OtherDatabaseResource(rtaction_info* context, const html_import_context* import, const image_attributes& image,
                           plat::STATUS* status) {
  const std::string& src = image.src;
  if (src.compare(0, 3, "/__") != 0 || !Contains(src, "OpenImageResource")) return false;
  TraceImage(import, "Inside fifth plus condition");
  const std::string options = ReplicaOption(src.c_str() + 3);
  *status = ImportResource(context, image, src.size() > kOtherDatabaseNameAt ? src.substr(kOtherDatabaseNameAt) : "",
                           options.c_str());
  return true;
}

// The editor's round trip: "cid:name" with the alt text "name ... from
// __<replica ID>...".
bool EditorResource(rtaction_info* context, html_import_context* import, const image_attributes& image,
                    plat::STATUS* status) {
  const std::string& src = image.src;
  if (!import->editor_html || !image.alt || src.size() <= 4 || src.compare(0, 4, "cid:") != 0) return false;
  const std::string name = src.substr(4);
  const std::string& alt = *image.alt;
  const size_t from = alt.find(" from __");
  if (alt.compare(0, name.size(), name) != 0 || from == std::string::npos || alt.size() - from < kEditorTailMin)
    return false;
  const std::string options = ReplicaOption(alt.c_str() + from + 8);
  *status = ImportResource(context, image, name, options.c_str(), false);
  return true;
}

}  // namespace

bool WriteResourceImage(rtaction_info* context, html_import_context* import, html_node* node,
                        const image_attributes& image, plat::STATUS* status) {
  *status = 0;
  return AttachmentIcon(context, import, node, image, status) ||
         ResourceDatabasePath(context, import, image, status) ||
         LocalResourcePrefix(context, import, image, status) ||
         ThisDatabaseResource(context, import, image, status) || OtherDatabaseResource(context, import, image, status) ||
         EditorResource(context, import, image, status);
}
