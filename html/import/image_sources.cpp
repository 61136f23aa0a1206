// Image elements: the picture's source decides how it comes in (an entry of
// the package being imported, a data URI, a MIME image part, an attachment
// of the document, a file inside the import's base folder, or a web address
// kept as a link to load later), then the element's image map follows.
// Names taken from the page never reach files outside the base folder the
// host gave, and web addresses are fetched for their size only when the
// caller asks for it.
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/statuses.h"
#include "html/import/borders.h"
#include "html/import/element_converters.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/mime_image_part.h"
#include "html/import/node_helpers.h"
#include "html/import/option_words.h"
#include "html/import/style_value.h"
#include "html/parser/parser.h"
#include "platform/companion.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr uint32_t kNameMax = 256;
constexpr uint16_t kAttachmentKind = 3;
constexpr uint16_t kUrlKind = 2;

// Keeps the first failure of a run of steps.
struct FirstFailure {
  plat::STATUS status = 0;
  void operator()(plat::STATUS next) {
    if (!status) status = next;
  }
};

KavelRTItem* ItemOf(rtaction_info* context) {
  return ActionChunk(context) && ActionChunk(context)->Item ? ActionChunk(context)->Item : ActionWriter(context)->item;
}

bool Contains(const std::string& text, const char* word) { return FindNoCase(text.c_str(), word) != nullptr; }
bool Begins(const std::string& text, const char* word) { return StartsNoCase(text.c_str(), word); }

bool InsideLink(const html_import_context* import, const html_node* node) {
  return import->in_link && node->parent && NodeNamed(node->parent, "a");
}

bool IsLinkIcon(const std::string& src) {
  for (const char* icon : {"icons/doclink.gif", "icons/viewlink.gif", "icons/dblink.gif", "icons/textlink.gif",
                           "cid:_a_doclink", "cid:_a_viewlink", "cid:_a_dblink", "cid:_a_textlink"})
    if (Contains(src, icon)) return true;
  return false;
}

uint16_t TypeOf(const std::string& name, const uint8_t* bytes, uint32_t length) {
  const uint16_t type = ImageTypeOfName(name);
  return type ? type : ImageTypeOfBytes(bytes, length);
}

[[nodiscard]] plat::STATUS WriteBytesOfType(rtaction_info* context, html_import_context* import, html_node* node,
                                            const image_attributes& image, const uint8_t* bytes, uint32_t length,
                                            uint16_t type) {
  // No picture the graphic writers know, or too few bytes to hold one: the
  // picture is left out and the page goes on.
  if (!type || length < kShortestPicture) return 0;
  return WriteImageBytes(context, import, node, image, bytes, length, type);
}

// The package being imported, when there is one.
zipstorage* PackageOf(const html_import_context* import) {
  return import->session && import->session->Globals ? import->session->Globals->SessionPackage : nullptr;
}

// An entry of the package being imported.
zipentry* PackageEntryOf(html_import_context* import, const std::string& src) {
  zipstorage* package = PackageOf(import);
  if (!package || Begins(src, "http:") || Begins(src, "https:")) return nullptr;
  std::string name = src;
  return package->FindZipEntry(name.data());
}

[[nodiscard]] plat::STATUS WritePackageEntry(rtaction_info* context, html_import_context* import, html_node* node,
                                             const image_attributes& image, zipentry* entry) {
  zipstorage* package = import->session->Globals->SessionPackage;
  if (plat::STATUS status = plat::STATUS(package->LoadZipEntry(entry, 1))) return status;
  const auto* bytes = static_cast<const uint8_t*>(zipentry::GetData(entry));
  if (!bytes) return kStatusBadInput;
  return WriteBytesOfType(context, import, node, image, bytes, entry->length,
                          TypeOf(image.src, bytes, entry->length));
}

// A data URI: the media type after "image/" (unless the picture's first
// bytes show its type), the base64 data after the first comma that follows
// it.
[[nodiscard]] plat::STATUS WriteDataUri(rtaction_info* context, html_import_context* import, html_node* node,
                                        const image_attributes& image) {
  const char* media = FindNoCase(image.src.c_str(), "image/");
  const char* comma = media ? std::strchr(media, ',') : nullptr;
  if (!comma) return 0;
  const char* data = comma + 1;
  const uint32_t n = uint32_t(std::strlen(data));
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(n + 1);
  } catch (const std::bad_alloc&) {
    return kStatusOutOfMemory;
  }
  const uint32_t decoded = DecodeBase64(data, bytes.data(), n);
  if (!decoded) return 0;
  // The bytes say what they are: a picture stored under another type's
  // label keeps its own (the graphic writers read its size by the type).
  uint16_t type = ImageTypeOfBytes(bytes.data(), decoded);
  const char* kind = media + 6;
  if (!type && StartsNoCase(kind, "gif")) type = 1;
  else if (!type && (StartsNoCase(kind, "jpeg") || StartsNoCase(kind, "jpg"))) type = 2;
  else if (!type && StartsNoCase(kind, "png")) type = 3;
  return WriteBytesOfType(context, import, node, image, bytes.data(), decoded, type);
}

// A part of the MIME message the page came in, by its Content-ID or names.
const mime_image_part* PartByCid(const mime_image_part* parts, const char* id) {
  for (const mime_image_part* part = parts; part; part = part->next)
    for (const char* name : {part->content_id, part->file_name, part->attachment_name})
      if (name && CompareAsciiNoCase(name, id) == 0) return part;
  return nullptr;
}

// A persisted document's picture: the last segment of src begins with the
// part's Content-ID or a name and a ".".
const mime_image_part* PartByLastSegment(const mime_image_part* parts, const std::string& src) {
  const size_t slash = src.rfind('/');
  const std::string segment = slash == std::string::npos ? src : src.substr(slash + 1);
  for (const mime_image_part* part = parts; part; part = part->next)
    for (const char* name : {part->content_id, part->file_name, part->attachment_name}) {
      const size_t n = name ? std::strlen(name) : 0;
      if (n && segment.compare(0, n, name) == 0 && segment.size() > n && segment[n] == '.') return part;
    }
  return nullptr;
}

[[nodiscard]] plat::STATUS WritePart(rtaction_info* context, html_import_context* import, html_node* node,
                                     const image_attributes& image, const mime_image_part* part) {
  if (!part || !part->data) return 0;
  const uint16_t type = part->image_type ? part->image_type : ImageTypeOfBytes(part->data, part->length);
  return WriteBytesOfType(context, import, node, image, part->data, part->length, type);
}

// A local file named by the page: only inside the base folder the host
// gave, with no step out of it; anything else is not read.
// Backslashes made slashes, runs of separators made one.
std::string SlashPath(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

std::string LocalPathInsideBase(const html_import_context* import, const std::string& src) {
  std::string path = SlashPath(src);
  std::string base = SlashPath(import->base_path);
  if (base.empty()) return {};
  if (base.back() != '/') base += '/';
  if (path.compare(0, base.size(), base) != 0) return {};
  const std::string rest = "/" + path.substr(base.size()) + "/";
  if (rest.find("/../") != std::string::npos || rest.find("/./") != std::string::npos) return {};
  if (path.find(':', 2) != std::string::npos) return {};
  return path;
}

bool IsLocalFilePath(const html_import_context* import, const std::string& src) {
  const bool src_local = (src.size() > 1 && src[1] == ':') || (src[0] == '\\' && (src.size() < 2 || src[1] != '\\'));
  const char* base = import->base_path;
  const bool base_local = (base[0] && base[1] == ':') || base[0] == '\\' || base[0] == '/';
  return src_local && base_local;
}

[[nodiscard]] plat::STATUS WriteLocalFile(rtaction_info* context, html_import_context* import, html_node* node,
                                          const image_attributes& image) {
  const std::string path = LocalPathInsideBase(import, image.src);
  if (path.empty()) return 0;  // outside the import's own folder: not read
  const std::string borders = CalcBorderSetFromHTML(import, node, 1);
  uint16_t type = ImageTypeOfName(path);
  if (!type) type = 2;
  return AppendGraphicFromFile(path.c_str(), type, context, image.width, image.height, TextOrNull(image.alt),
                               TextOrNull(image.align), TextOrNull(image.hspace), TextOrNull(image.vspace),
                               TextOrNull(image.border_text), borders.c_str());
}

// The attachment that an element URL names after "$File/" (up to its next
// "/"), kept as a reference with the element's size and texts.
[[nodiscard]] plat::STATUS WriteElementAttachment(rtaction_info* context, const image_attributes& image) {
  const char* file = FindNoCase(image.src.c_str(), "$File");
  std::string name = std::strlen(file) > 6 ? std::string(file + 6) : std::string();
  name = name.substr(0, name.find('/'));
  std::string options;
  if (image.width > 0 || image.width_given) options += "ImageWidth='" + std::to_string(image.width) + "' ";
  if (image.height > 0 || image.height_given) options += "ImageHeight='" + std::to_string(image.height) + "' ";
  // The page's texts are carried whole, each as its own word's value only:
  // a text that cannot be (it would read as another option) is left out.
  const struct {
    const char* name;
    const std::optional<std::string>& value;
  } texts[] = {{"AltText", image.alt}, {"HSpace", image.hspace}, {"VSpace", image.vspace}, {"Border", image.border_text}};
  for (const auto& text : texts)
    if (text.value) (void)AppendOptionWord(&options, text.name, *text.value);
  return ApplyImageOptions(kAttachmentKind, name.c_str(), options.c_str(), context);
}

// An attachment of the document itself ("$File/name" or "./$File/name").
[[nodiscard]] plat::STATUS WriteOwnAttachment(rtaction_info* context, const html_import_context* import,
                                             const image_attributes& image) {
  const size_t prefix = Begins(image.src, "./") ? 8 : 6;
  KavelRTItem* item = ItemOf(context);
  if (!item || image.src.size() <= prefix) return 0;
  // A name longer than an attachment's can be names none (cut, it could
  // name another).
  if (image.src.size() - prefix >= kNameMax) return 0;
  char name[kNameMax] = {};
  std::snprintf(name, sizeof name, "%s", image.src.c_str() + prefix);
  if (!AttachmentExists(item->Handle, name, 0, 1)) return 0;
  TraceImage(import, "Resolved to generate inline");
  TraceImage(import, "About to GenerateCDRecordsFromGraphicFile");
  uint16_t type = ImageTypeOfName(name);
  if (!type) type = 2;
  return WriteAttachedPicture(context, item->DatabaseHandle, item->Handle, name, type, image);
}

// The cell around the picture gives a width when it states one in pixels.
uint16_t CellWidth(html_import_context* import, html_node* node) {
  html_node* cell = node->parent;
  for (; cell; cell = cell->parent) {
    if (NodeNamed(cell, "tr") || NodeNamed(cell, "table")) return 0;
    if (NodeNamed(cell, "td") || NodeNamed(cell, "th")) break;
  }
  if (!cell) return 0;
  uint16_t width = 0;
  const char* attribute = GetAttributeValue(cell, "width");
  if (attribute && !std::strchr(attribute, '%')) {
    width = ClampedWord(double(std::strtol(attribute, nullptr, 10)));
  } else if (const StyleValue css = InlineStyleOf(cell, "width")) {
    if (!std::strchr(css.get(), '%')) width = CssLengthToPixels(import, css.get(), 0);
  }
  const bool only_child = cell->first_child == node && !node->next;
  return width > 0 && (width < 100 || only_child) ? width : 0;
}

void AskSizeOfUrl(const std::string& src, image_attributes* image) {
  uint16_t width = 0, height = 0;
  (void)plat::GetImageSizeFromURL(src.c_str(), &width, &height);  // 0 and 0 when unknown
  if (!image->width && !image->height) {
    image->width = width;
    image->height = height;
  } else if (!image->width && height > 0) {
    image->width = ClampedWord(double(width) * image->height / height);
  } else if (!image->height && width > 0) {
    image->height = ClampedWord(double(height) * image->width / width);
  }
}

// A picture at a web address: kept as a link, loaded on demand unless the
// options say otherwise.
[[nodiscard]] plat::STATUS WriteUrlImage(rtaction_info* context, html_import_context* import, html_node* node,
                                         image_attributes image) {
  char load[kOptionValueMax + 1] = {};
  std::string options;
  const bool given = import->options && GetOptionValue(import->options, "LoadType=", load) && *load;
  if (!given || !AppendOptionWord(&options, "LoadType", load)) options = "LoadType='Deferred' ";
  if ((!image.width || !image.height) && import->retrieve_url_images) AskSizeOfUrl(image.src, &image);
  if (import->table_level > 0 && !image.width) {
    if (const uint16_t width = CellWidth(import, node)) {
      image.width = width;
      if (!image.height) image.height = width;
      options += "ImageHTMLClass='NBase;' ";
    }
  }
  if (!image.width && !image.height) options += "ImageHTMLClass='NBase;' ";
  else if (!image.height) options += "ImageHTMLClass='WBase" + std::to_string(image.width) + ";' ";
  else if (!image.width) options += "ImageHTMLClass='HBase" + std::to_string(image.height) + ";' ";
  if (image.width > 0 || image.width_given) options += "ImageWidth='" + std::to_string(image.width) + "' ";
  if (image.height > 0 || image.height_given) options += "ImageHeight='" + std::to_string(image.height) + "' ";
  options += CalcBorderSetFromHTML(import, node, 0);
  return ApplyImageOptions(kUrlKind, image.src.c_str(), options.c_str(), context);
}

// The address about to be resolved, and for a "cid:" address whether the
// message the page came in has parts to match it.
void TraceResolving(html_import_context* import, const std::string& src) {
  import->debug_level = GetDebugLevel(import->session);
  if (import->debug_level <= kImageTraceLevel) return;
  const char* product = import->session ? import->session->ProductName : "";
  LogText(0, "%s: Resolving image address '%s'", product, src.c_str());
  if (!Begins(src, "cid:")) return;
  if (import->image_parts) LogText(0, "%s: Possible image packets to match '%s'", product, src.c_str());
  else LogText(0, "%s: No image packets to match '%s'", product, src.c_str());
}

// The source kinds in their order; the first that claims src writes it.
[[nodiscard]] plat::STATUS WriteImageSource(rtaction_info* context, html_import_context* import, html_node* node,
                                            const image_attributes& image) {
  const std::string& src = image.src;
  if (zipentry* entry = PackageEntryOf(import, src)) return WritePackageEntry(context, import, node, image, entry);
  if (Begins(src, "data:")) return WriteDataUri(context, import, node, image);
  if (InsideLink(import, node) && IsLinkIcon(src)) {
    TraceImage(import, "Inside first condition");
    return 0;  // the Notes link shows its own icon
  }
  plat::STATUS status = 0;
  if (WriteResourceImage(context, import, node, image, &status)) return status;
  if (IsLocalFilePath(import, src)) {
    TraceImage(import, "Inside sixth condition");
    return WriteLocalFile(context, import, node, image);
  }
  const mime_image_part* parts = import->image_parts;
  if (Begins(src, "cid:") && parts) {
    TraceImage(import, "cid condition");
    if (src.compare(4, 3, "_a_") == 0 && src.find('.') == std::string::npos) return 0;
    return WritePart(context, import, node, image, PartByCid(parts, src.c_str() + 4));
  }
  if (Contains(src, "xsp/.ibmmodres/persistence/DominoDoc-") && parts) {
    TraceImage(import, "xsp/.ibmmodres/persistence/DominoDoc- -> cid condition");
    return WritePart(context, import, node, image, PartByLastSegment(parts, src));
  }
  if (Contains(src, "$File") && Contains(src, "?OpenElement") && !Contains(src, "FieldElemFormat"))
    return WriteElementAttachment(context, image);
  if (import->in_link && !Begins(src, "0/") && Contains(src, "/M1.")) return 0;
  if (WriteEditorNoteImage(context, import, image, &status)) return status;
  if ((Begins(src, "$File/") || Begins(src, "./$File/")) &&
      (Contains(src, ".gif") || Contains(src, ".jp") || Contains(src, ".png")))
    return WriteOwnAttachment(context, import, image);
  if (WriteImageViewImage(context, import, image, &status)) return status;
  bool found = false;
  const plat::STATUS copied = CopyRenderedGraphic(context, import, node, image, &found);
  if (found) return copied;
  return WriteUrlImage(context, import, node, image);
}

}  // namespace

[[nodiscard]] plat::STATUS StartImage(rtaction_info* context, html_import_context* import, html_node* node) {
  if (import->skip_next_image) {
    // A Notes link written just before stands for this picture.
    import->skip_next_image = 0;
    return 0;
  }
  image_attributes image = ReadImageAttributes(import, node);
  if (image.src.empty()) return 0;
  // A package's own names are its entries' names, whatever they climb.
  if (!PackageOf(import)) image.src.erase(0, EditorParentSteps(import, image.src.c_str()));
  TraceResolving(import, image.src);
  FirstFailure status;
  status(WriteImageSource(context, import, node, image));
  status(ConvertImageMap(context, import, image.usemap));
  return status.status;
}
