// The "cid:" references of a parsed MIME body pointed at files in a folder:
// the image parts that img elements name are written there, and the
// references of images, backgrounds and styles become paths. The folder is
// the host's; the names the page or the message gives are made safe as one
// file name inside it, so they never steer where a file goes.
#include "html/import/attachment_links.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "html/import/import_context.h"
#include "html/import/mime_image_part.h"
#include "html/parser/parser.h"
#include "platform/files.h"
#include "platform/status.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

struct Folder {
  std::string text;  // as the host wrote it
  const mime_image_part* parts;
};

bool ElementIs(const html_node* node, const char* name) {
  return node->element && CompareAsciiNoCase(node->element, name) == 0;
}

bool IsStyledElement(const html_node* node) {
  for (const char* name : {"table", "th", "tr", "td", "div", "p"})
    if (ElementIs(node, name)) return true;
  return false;
}

// The attributes in the order the page wrote them (the node's list runs in
// reverse).
std::vector<html_attribute*> AttributesInOrder(html_node* node) {
  std::vector<html_attribute*> list;
  for (html_attribute* a = node->attributes; a; a = a->next) list.insert(list.begin(), a);
  return list;
}

bool NameIs(const html_attribute* a, const char* name) { return a->name && CompareAsciiNoCase(a->name, name) == 0; }

void ReplaceValue(html_attribute* a, const std::string& value) {
  char* copy = HtmlStrDup(value.c_str());
  HtmlFree(a->value);
  a->value = copy;
}

// Name and extension of a reference: "cid:_a_name" without a "." is a
// Notes link icon, "name.gif"; any other reference keeps its name.
struct FileName {
  std::string name;
  std::string extension;
};

FileName NameOfReference(const char* reference) {
  const char* id = reference + 4;
  if (StartsNoCase(id, "_a_") && !std::strchr(id + 3, '.')) return {id + 3, ".gif"};
  return {id, ""};
}

const char* ExtensionOfType(uint16_t type) {
  switch (type) {
    case 2: return ".jpg";
    case 3: return ".png";
    default: return ".gif";
  }
}

// The first part whose Content-ID is the name (case matters); the search
// stops at a part without one.
const mime_image_part* PartNamed(const mime_image_part* parts, const std::string& name) {
  for (const mime_image_part* part = parts; part && part->content_id; part = part->next)
    if (name == part->content_id) return part;
  return nullptr;
}

// The folder's own separator joins it to the name: "/" when the folder is
// written with forward slashes only, else a backslash.
char SeparatorOf(const std::string& folder) {
  return folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos ? '/' : '\\';
}

std::string PathOf(const Folder& folder, const FileName& file) {
  std::string path = folder.text;
  const char separator = SeparatorOf(path);
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += separator;
  return path + SafeFileName(file.name + file.extension);
}

// What the reference becomes: the path from after the folder's last
// separator, or the whole path when the folder has none.
std::string ReferenceTo(const Folder& folder, const std::string& path) {
  return path.substr(FolderPart(folder.text).size());
}

// The part's bytes into a file of that path unless one is there already.
void WritePartFile(const std::string& path, const mime_image_part* part) {
  if (!part->data || part->length == 0) return;
  std::string local = path;
  for (char& c : local)
    if (c == '\\') c = '/';
  if (std::FILE* existing = std::fopen(local.c_str(), "rb")) {
    std::fclose(existing);
    return;
  }
  // Written under a part name and renamed when whole: a file that cannot be
  // written whole is passed over like one that cannot be made (the
  // reference is rewritten all the same), and leaves no short file that a
  // later import would take for the picture.
  (void)plat::WriteThroughPartFile(local.c_str(), plat::ERR_IO, [&](const char* part_path) -> plat::STATUS {
    std::FILE* file = std::fopen(part_path, "wb");
    if (!file) return plat::ERR_IO;
    const bool written = std::fwrite(part->data, 1, part->length, file) == part->length;
    return std::fclose(file) == 0 && written ? 0 : plat::ERR_IO;
  });
}

// An img: the first "cid:" src. True when one was rewritten.
bool RewriteImage(const Folder& folder, html_node* node) {
  for (html_attribute* a : AttributesInOrder(node)) {
    if (!NameIs(a, "src") || !a->value || !StartsNoCase(a->value, "cid:")) continue;
    FileName file = NameOfReference(a->value);
    const mime_image_part* part = PartNamed(folder.parts, file.name);
    if (part && part->file_name) {
      file.name = part->file_name;
      file.extension = std::strchr(part->file_name, '.') ? "" : ExtensionOfType(part->image_type);
    }
    const std::string path = PathOf(folder, file);
    if (part) WritePartFile(path, part);
    ReplaceValue(a, ReferenceTo(folder, path));
    return true;
  }
  return false;
}

// A table, row, cell, div or p: its background and style references.
bool RewriteBackgrounds(const Folder& folder, html_node* node) {
  bool replaced = false;
  for (html_attribute* a : AttributesInOrder(node)) {
    if (!a->value) continue;
    if (NameIs(a, "background") && StartsNoCase(a->value, "cid:")) {
      const FileName file = NameOfReference(a->value);
      ReplaceValue(a, folder.text + file.name + file.extension);  // no file is written for it
      replaced = true;
    } else if (NameIs(a, "style")) {
      const char* at = FindNoCase(a->value, "(cid:");
      if (!at) continue;
      ReplaceValue(a, std::string(a->value, size_t(at - a->value)) + "(" + folder.text + (at + 5));
      return true;
    }
  }
  return replaced;
}

// The node after `node` and everything below it, climbing back no higher
// than `top`; null at the end of the chain.
html_node* NextAfter(html_node* node, const html_node* top) {
  while (node && !node->next) {
    node = node->parent;
    if (node == top) return nullptr;
  }
  return node ? node->next : nullptr;
}

// Every node of the chain and below it in document order, without
// recursion: a message body may nest deeper than a call stack carries. An
// element whose references were rewritten keeps its children as they are.
void RewriteChain(const Folder& folder, html_import_context* import, html_node* first) {
  const html_node* top = first ? first->parent : nullptr;
  for (html_node* node = first; node;) {
    import->skip_children = node->type == CommentNode || node->type == PiNode;
    const bool element = (node->type == StartTag || node->type == SelfClosingTag) && node->element;
    const bool rewritten = element && ((ElementIs(node, "img") && RewriteImage(folder, node)) ||
                                       (IsStyledElement(node) && RewriteBackgrounds(folder, node)));
    if (!rewritten && node->first_child && !import->skip_children)
      node = node->first_child;
    else
      node = NextAfter(node, top);
  }
}

}  // namespace

void RewriteAttachmentLinks(rtaction_info* context, html_import_context* import, html_node* tree, int32_t) {
  if (!context || !import) return;
  const char* path = ActionText2(context);
  Folder folder{path ? path : "", reinterpret_cast<const mime_image_part*>(ActionText1(context))};
  RewriteChain(folder, import, tree);
}
