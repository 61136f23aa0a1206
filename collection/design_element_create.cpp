// Design-element creation by the session: the note prepared by the copy
// subsystem, an item connected to its content, and image and file
// resources filled from a file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <new>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

using ConnectCall = uint16_t (KavelRTItem::*)(const char*, const char*, const char*, const char*);

// CreateDesignElement branches only on the two resource kinds. The other four values take the same
// path and differ just by their row in kElementKinds.
enum class element { form, subform, page, shared_field, image_resource, file_resource };

// One kind of element that can be created: the name callers ask for, the pattern and content item
// handed to CreateDesignElementInternal, and the KavelRTItem method that connects an item to the
// result.
struct element_kind {
  const char* name;
  element kind;
  const char* pattern;
  const char* content_item;
  ConnectCall connect;
};

// The names must stay equal, apart from case, to the literals that CreateForm and its siblings
// pass. A kind without a row here is refused before a note is prepared.
constexpr element_kind kElementKinds[] = {
    {"Form", element::form, "-U-W", "$Body", &KavelRTItem::ConnectForm},
    {"Subform", element::subform, "+U", "$Body", &KavelRTItem::ConnectSubform},
    {"Page", element::page, "(+-*W", "$Body", &KavelRTItem::ConnectPage},
    {"Shared Field", element::shared_field, "*", "$Body", &KavelRTItem::ConnectSharedField},
    {"Image Resource", element::image_resource, "+i", "$ImageData", &KavelRTItem::ConnectImageResource},
    {"File Resource", element::file_resource, "(+g=-/*", "$FileData", &KavelRTItem::ConnectFileResource},
};

const element_kind* FindElementKind(const char* name) {
  if (!name) return nullptr;
  for (const element_kind& row : kElementKinds)
    if (CompareAsciiNoCase(row.name, name) == 0) return &row;
  // CreateDesignElement turns this null into kStatusNoNote and so never reads a row that was not
  // found.
  return nullptr;
}

// The request as the property string states it.
struct element_request {
  // Borrowed from the caller, unlike source, which is a copy: the request must not outlive the
  // property string.
  const char* properties;
  bool bare_path;        // the whole string is the source file's path
  bool overwrite;
  std::string source;    // the source file's path, whole, or empty
  bool from_option;      // the source came from "SourceFile="
  bool has_source() const { return !source.empty(); }
};

// Tells the two forms of the string apart by "=". "/tmp/logo.gif" has none, so all of it is the
// source path; "SourceFile=/tmp/logo.gif" is read as options. A path that itself contains "="
// therefore has to be given through "SourceFile=".
void ReadRequest(const char* properties, element_request* r) {
  char scratch[kOptionValueMax + 1];
  r->properties = properties;
  r->source.clear();
  const bool given = properties && *properties;
  r->bare_path = given && !strchr(properties, '=');
  // A bare path leaves no room for an "Overwrite=" option, so it implies overwriting. In an option
  // string the default is no.
  r->overwrite = r->bare_path || (given && GetOptionYesNo(properties, "Overwrite=", scratch, 0));
  r->from_option = false;
  if (r->bare_path) {
    r->source = properties;
  } else if (given && GetOptionValueWhole(properties, "SourceFile=", &r->source) && !r->source.empty()) {
    r->from_option = true;
  } else {
    // Whatever a failed option read may have left is cleared, since has_source judges by this text
    // alone.
    r->source.clear();
  }
}

// "\" becomes "/", a blank "+", ":" "_".
void URLEncodeName(char* name) {
  // Each replacement is one byte for one byte, so the name is edited in place and keeps its
  // length: "Q1 Sales:East\West" becomes "Q1+Sales_East/West".
  for (char* p = name; *p; ++p) {
    if (*p == '\\') *p = '/';
    else if (*p == ' ') *p = '+';
    else if (*p == ':') *p = '_';
  }
}

// The extension a file resource of that name records: the text after the
// name's last ".", else "txt".
const char* ResourceExtension(const char* name) {
  // "archive.tar.gz" gives "gz", "README" gives "txt", and a name ending in "." gives an empty
  // extension. The result points into the name or at a literal, so it is not to be freed and lasts
  // no longer than the name.
  const char* dot = strrchr(name, '.');
  return dot ? dot + 1 : "txt";
}

// Whether the path names a regular file that opens for reading, and its size.
bool ReadableFile(const char* path, uint64_t* size) {
  struct stat info {};
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  // Asking the open file rather than the path makes the type and size those of the very file that
  // was opened.
  const bool statted = fstat(fileno(file), &info) == 0;
  fclose(file);
  // Opening alone proves too little, because some platforms let a directory be opened for reading.
  if (!statted || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<uint64_t>(info.st_size);
  return true;
}

// A resource's source must be readable, and a file resource's fit in its
// item with the extension its name gives, before the note is prepared: a
// failed fill would leave an element behind without its content.
[[nodiscard]] uint16_t CheckSource(element kind, const char* path, const char* name) {
  // An unreadable source answers kStatusNoNote and an oversized file resource kStatusOutOfMemory.
  // The extension's length counts towards the fit along with the file's size. An image only has to
  // be readable.
  uint64_t size = 0;
  if (!ReadableFile(path, &size)) return kStatusNoNote;
  if (kind != element::file_resource) return 0;
  return FileResourceContentFits(strlen(ResourceExtension(name)), size) ? 0 : kStatusOutOfMemory;
}

// Puts the source image into the connected item in place of its present graphic. Both chunks are
// made for this call and deleted here, also when a step fails.
[[nodiscard]] uint16_t FillImageResource(KavelRTItem* item, const char* name, const element_request& r) {
  uint16_t status = 0;
  // The graphic already there has to go first, because AppendGraphic adds to the content and does
  // not replace it. No such graphic, or no chunk for it, is not an error.
  if (KavelRTChunk* graphic = item->DefineChunk("Graphic 1")) {
    if (graphic->Exists()) status = graphic->Remove();
    delete graphic;
  }
  if (status) return status;
  KavelRTChunk* everything = item->DefineChunk("Everything");
  if (!everything) return kStatusOutOfMemory;
  // The properties are passed on only when they are options; for a bare path the string is just
  // the path.
  status = everything->AppendGraphic("File", r.source.c_str(), r.from_option ? r.properties : nullptr);
  // Converts a bitmap stored under a name that does not say so: "photo.bmp" saved as "photo.gif"
  // is converted, while saved as "photo.bmp" it stays as it is. A bare path is never converted.
  if (!status && r.from_option && FindNoCase(r.source.c_str(), ".bmp") && !FindNoCase(name, ".bmp"))
    everything->ConvertBitmaps("");
  delete everything;
  return status;
}

// Connects the item, fills it from the file and saves it, each step only after the one before
// succeeded.
[[nodiscard]] uint16_t FillFileResource(KavelRTItem* item, const char* server, const char* database, const char* name,
                          const element_request& r) {
  uint16_t status = item->ConnectFileResource(server, database, name, nullptr);
  // Connecting can answer 0 and still leave the item unconnected. That case becomes kStatusNoNote,
  // so the fill does not run on it.
  if (status != 0 || !item->IsConnected) return status ? status : uint16_t(kStatusNoNote);
  // A fill that failed is the answer: saving after it would store the
  // element without its file and answer success.
  status = item->CreateFileResourceRichTextItem(ResourceExtension(name), r.source.c_str());
  if (status != 0) return status;
  char scratch[kOptionValueMax + 1];
  // "OverrideSave=yes" leaves the filled item unsaved, so saving is then up to the caller.
  if (!GetOptionYesNo(r.properties, "OverrideSave=", scratch, 0)) status = item->Save();
  return status;
}

}  // namespace

// Checks the source, has the note prepared, connects a new item to it and fills a resource, in
// that order. Each step runs only while status is 0. The caller gets the item or null; the status
// itself is not returned.
KavelRTItem* RAZAviZiredod::CreateDesignElement(const char* kind_name, const char* server, const char* database,
                                                char* name, const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    auto* item = new (std::nothrow) KavelRTItem(this);
    if (!item) return nullptr;
    element_request request{};
    ReadRequest(properties, &request);
    char scratch[kOptionValueMax + 1];
    // Encoding comes before every use of the name, so the extension check, the creation and the
    // connection all see the same text. The change is made in the caller's buffer and stays
    // visible there.
    if (name && GetOptionYesNo(properties, "URLEncode=", scratch, 0)) URLEncodeName(name);
    const element_kind* kind = FindElementKind(kind_name);
    // An unknown kind or a null name fails here. Later lines may read kind and name freely because
    // they run only while status is 0.
    uint16_t status = kind && name ? 0 : kStatusNoNote;
    const bool fill_file = kind && kind->kind == element::file_resource && request.has_source();
    const bool fill_image = kind && kind->kind == element::image_resource && request.has_source();
    if (status == 0 && (fill_file || fill_image)) status = CheckSource(kind->kind, request.source.c_str(), name);
    if (status == 0)
      status = CreateDesignElementInternal(this, kind->name, server, database, name, kind->pattern,
                                           kind->content_item, request.overwrite ? 1 : 0, properties);
    // A file resource is left out because FillFileResource connects it itself. Without a source
    // file its item is returned unconnected.
    if (status == 0 && kind->kind != element::file_resource) {
      status = (item->*(kind->connect))(server, database, name, nullptr);
      if (status == 0 && kind->kind == element::image_resource && request.has_source() && item->IsConnected)
        status = FillImageResource(item, name, request);
    }
    if (status == 0 && fill_file) status = FillFileResource(item, server, database, name, request);
    if (status != 0) {
      delete item;
      return nullptr;
    }
    return item;
  }, nullptr);
}

// The name must be a writable buffer, here and in the sibling methods, since "URLEncode=yes"
// rewrites it.
KavelRTItem* RAZAviZiredod::CreateForm(const char* server, const char* database, char* name,
                                       const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    return CreateDesignElement("Form", server, database, name, properties);
  }, nullptr);
}

KavelRTItem* RAZAviZiredod::CreateSubform(const char* server, const char* database, char* name,
                                          const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    return CreateDesignElement("Subform", server, database, name, properties);
  }, nullptr);
}

KavelRTItem* RAZAviZiredod::CreatePage(const char* server, const char* database, char* name,
                                       const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    return CreateDesignElement("Page", server, database, name, properties);
  }, nullptr);
}

KavelRTItem* RAZAviZiredod::CreateSharedField(const char* server, const char* database, char* name,
                                              const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    return CreateDesignElement("Shared Field", server, database, name, properties);
  }, nullptr);
}

// The source is optional: without one the element is created and connected, and no graphic is
// removed or added.
KavelRTItem* RAZAviZiredod::CreateImageResource(const char* server, const char* database, char* name,
                                                const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    return CreateDesignElement("Image Resource", server, database, name, properties);
  }, nullptr);
}

KavelRTItem* RAZAviZiredod::CreateFileResource(const char* server, const char* database, char* name,
                                               const char* properties) {
  return Guarded(this, [&]() -> KavelRTItem* {
    return CreateDesignElement("File Resource", server, database, name, properties);
  }, nullptr);
}
