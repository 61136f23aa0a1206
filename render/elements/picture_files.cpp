// Pictures written by the renderer: in the image mode DISK the image data
// goes into a file in the image folder (named plainly, by the document's
// unique ID, by digest or by the picture's HTML attributes, and renamed by
// the host's QueryExportNames answer); in the mode RESOURCE it becomes an
// image resource of a database. Names that come from documents are made
// safe first, so they name one file inside the image folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/host_file_names.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "platform/companion.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr char kSeparator = '/';

bool Has(uint32_t word, uint32_t flag) { return (word & flag) != 0; }

void Write(render_info* c, const std::string& text) {
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text.data(), static_cast<uint32_t>(text.size()));
}

bool FileExists(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0;
}

bool HasDot(const std::string& text) { return text.find('.') != std::string::npos; }

const char* ItemName(const render_info* c) {
  return c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "";
}

std::string Location(render_info* c, const picture_group& g) {
  uint16_t segment = 0;
  uint32_t offset = 0;
  PictureLocation(c, g.graphic, &segment, &offset);
  char text[32];
  std::snprintf(text, sizeof text, "%d_%x", segment, offset);
  return text;
}

constexpr uint32_t kIconBlock = 65406;

// A caption record of the attachment's icon, looked for up to the group's END
// or the hotspot's end.
bool HasIconCaption(const render_info* c) {
  for (const cdrecord_info* r = c->CurrentRecord; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigCaption) return true;
    if (s == kSigEnd || s == kSigHotspotEnd || s == kSigHotspotEndV4) return false;
  }
  return false;
}

// The picture the icon is drawn on: "GIF," or "JPEG," and the base64 of the
// icon's own image when that is a GIF or JPEG, else empty (the library's own
// icon for the extension).
std::string IconPicture(render_info* c) {
  cdrecord_info* header = c->CurrentRecord ? c->CurrentRecord->next : nullptr;
  if (!header || header->record_type != kSigImageHeader || header->record_length < image_header::kType + 2)
    return {};
  const uint16_t type = ReadWord(header->data + image_header::kType);
  if (type != image_header::kGif && type != image_header::kJpeg) return {};
  std::string text(size_t{GetImageRecordEncodedLength(header, 0, 0)} + 1, '\0');
  text.resize(EncodeImageBase64(c->Session, text.data(), header, nullptr, 0, 0, nullptr));
  if (text.empty()) return {};
  return (type == image_header::kGif ? "GIF," : "JPEG,") + text;
}

// The attachment's icon drawn by the companion library with the file name
// as its caption, when the caption is not written beside the picture. The
// icon's bytes go to `icon` (empty when none is drawn); the drawing's status.
uint16_t DrawAttachmentIcon(render_info* c, picture_group* g, std::vector<uint8_t>* icon) {
  icon->clear();
  if (!c->InAttachmentHotspot || !c->AttachmentFileNameHTML[0] || Has(c->OptionFlagsF, UseAttachCaption))
    return 0;
  const std::string caption = AttachmentIconCaption(c->AttachmentFileName);
  if (!HasIconCaption(c)) return 0;
  char font[kIconFontFileSize] = {};
  std::snprintf(font, sizeof font, "%s", c->IconFont);
  uint32_t point_size = c->IconPtSize;
  (void)GetIconFontForText(c->Session, c->AttachmentFileName, nullptr, 0, font, &point_size);  // outputs given: always 1
  const std::string picture = IconPicture(c);
  const char* dot = std::strrchr(c->AttachmentFileName, '.');
  icon->resize(kIconBlock);
  uint32_t length = kIconBlock;
  uint16_t width = 0, height = 0;
  const uint16_t status = static_cast<uint16_t>(plat::AnnotateGifToBuffer(
      picture.empty() ? nullptr : picture.c_str(), caption.c_str(), icon->data(), &length, 1, static_cast<int>(point_size),
      dot, nullptr, font[0] ? font : nullptr, &width, &height));
  icon->resize(status || length > kIconBlock ? 0 : length);
  if (icon->empty()) return status;
  (void)GetGIFSize(icon->data(), length, &width, &height);  // the size is not written for the icon
  g->image_type = image_header::kGif;
  g->no_size = true;
  return status;
}

struct picture_names {
  std::string path;
  std::string url;
};

// The file and URL names by the first naming scheme that applies.
picture_names NameByScheme(render_info* c, const picture_group& g, const std::string& folder,
                           const std::vector<uint8_t>& icon) {
  const std::string ext = ImageExtension(g.image_type);
  const std::string prefix = ImageURLPrefix(c);
  const std::string item = SafeFileName(ItemName(c));
  const std::string location = Location(c, g);
  picture_names n;
  if (Has(c->OptionFlagsG, ImageUseName) && !g.name_text.empty()) {
    const std::string name = SafeFileName(g.name_text);
    n.path = folder + kSeparator + name;
    if (n.path.size() < 4 || !HasDot(name)) n.path += "." + ext;
    n.url = prefix + name;
    if (n.url.size() <= 3 || !HasDot(name)) n.url += "." + ext;
    return n;
  }
  char digest[40] = {};
  if (Has(c->OptionFlagsF, ImageMD5AsName) && !icon.empty() &&
      DigestBuffer(icon.data(), static_cast<uint32_t>(icon.size()), digest) == 0) {
    n.path = folder + kSeparator + digest + ".gif";
    n.url = prefix + digest + ".gif";
    return n;
  }
  if (Has(c->OptionFlagsF, ImageMD5AsName) && g.image_header &&
      DigestImageRecord(g.image_header, digest) == 0) {
    n.path = folder + kSeparator + digest + "." + ext;
    n.url = prefix + digest + "." + ext;
    return n;
  }
  const std::string unique = SafeFileName(c->DocumentUniqueId);
  if (Has(c->OptionFlagsG, ImageUNIDAsFolder) || Has(c->OptionFlagsF, ImageMD5AsName)) {
    n.path = folder;
    if (!FindNoCase(n.path.c_str(), unique.c_str())) {
      n.path += kSeparator + unique;
      (void)MakeOutputFolder(n.path);  // a folder that cannot be made fails the write below
    }
    const char* dir = c->ImageURLDirectory && *c->ImageURLDirectory ? c->ImageURLDirectory : ".";
    n.url = std::string(dir[0] && dir[1] == ':' ? "file://" : "") + dir;
    if (!FindNoCase(n.url.c_str(), unique.c_str())) n.url += "/" + unique;
    if (Has(c->OptionFlagsG, ImageUNIDFldAsFolder)) {
      n.path += kSeparator + item;
      (void)MakeOutputFolder(n.path);  // a folder that cannot be made fails the write below
      n.path += kSeparator + location + "." + ext;
      n.url += "/" + item + "/" + location + "." + ext;
    } else {
      n.path += kSeparator + item + "_" + location + "." + ext;
      n.url += "/" + item + "_" + location + "." + ext;
    }
    return n;
  }
  if (Has(c->OptionFlagsG, ImageUNIDAsPrefix)) {
    const std::string unid = PictureUNID(c, nullptr, nullptr);
    n.path = folder + kSeparator + unid + "_" + item + "_" + location + "." + ext;
    n.url = prefix + unid + "_" + item + "_" + location + "." + ext;
    return n;
  }
  n.path = folder;
  // The host's own folder below the image folder.
  const std::string sub = c->DefaultSubdirectory ? c->DefaultSubdirectory : "";
  if (!sub.empty()) n.path += kSeparator + sub;
  if (Has(c->OptionFlagsG, RaiseNamesEventImages) || MakeOutputFolder(n.path))
    n.path += kSeparator + item + "_" + location + "." + ext;
  n.url = sub.empty() ? prefix + item + "_" + location + "." + ext
                      : prefix + sub + "/" + item + "_" + location + "." + ext;
  return n;
}

// The host may rename the file and the URL; the folders of its path are made.
void AskHostForNames(render_info* c, const picture_group& g, picture_names* n) {
  if (!Has(c->OptionFlagsG, RaiseNamesEventImages)) return;
  const size_t dot = n->path.rfind('.');
  std::string kind = "Image,";
  kind += dot != std::string::npos ? n->path.substr(dot + 1) : ImageExtension(g.image_type);
  if (c->InAttachmentHotspot) kind += ",FileIcon";
  AskHostForFileNames(c, kind, &n->path, &n->url);
}

}  // namespace

uint16_t WritePictureFileSource(render_info* c, picture_group* g) {
  std::string folder;
  picture_names n;
  std::vector<uint8_t> icon;
  uint16_t status = DrawAttachmentIcon(c, g, &icon);
  if (ImageFolderReady(c, &folder)) {
    n = NameByScheme(c, *g, folder, icon);
    AskHostForNames(c, *g, &n);
    if (!n.path.empty() && !(Has(c->OptionFlagsG, NoImageOverwrite) && FileExists(n.path))) {
      if (RendererDebugLevel(c) > 0) LogText(0, "DBG: Saving image to '%s'", n.path.c_str());
      const uint16_t s = icon.empty()
                             ? static_cast<uint16_t>(WriteGraphicToFile(c->RenderedItem, n.path.c_str(), g->graphic->next))
                             : WriteBufferToFile(n.path.c_str(), icon.data(), static_cast<uint16_t>(icon.size()));
      if (s && !status) status = s;
    }
  }
  const bool cid = Has(c->OptionFlagsF, UseImageResourceRef) && c->MimeOutput;
  const std::string source = (cid ? "cid:" : "") + n.url;
  WriteAttributeText(c, source.data(), static_cast<uint32_t>(source.size()));
  Write(c, "\"");
  if (!g->alt_text && Has(c->OptionFlagsA, WAICompliant)) {
    Write(c, std::string(" alt=\"Inline ") + ImageAltName(g->image_type) + " image\"");
    g->alt_written = true;
  }
  return status;
}

uint16_t WritePictureResourceSource(render_info* c, picture_group* g) {
  std::string name;
  std::string folder;
  if (Has(c->OptionFlagsG, ImageUseName) && !g->name_text.empty() && ImageFolderReady(c, &folder)) {
    name = folder + "\\" + SafeFileName(g->name_text);
  } else {
    name = PictureUNID(c, nullptr, nullptr) + "_" + SafeFileName(ItemName(c)) + "_" + Location(c, *g) + "." +
           ImageExtension(g->image_type);
  }
  const plat::DBHANDLE db = c->ImageDbHandle ? c->ImageDbHandle
                                             : c->RenderedItem ? c->RenderedItem->DatabaseHandle : 0;
  const uint16_t status = static_cast<uint16_t>(
      CreateImageResourceNote(name.c_str(), g->graphic, db, Has(c->OptionFlagsG, NoImageOverwrite) ? 0 : 1));
  const char* open = c->OpenURLStrings[3] && *c->OpenURLStrings[3] ? c->OpenURLStrings[3] : "?OpenImageResource";
  const std::string source = ImageURLPrefix(c) + name + open;
  WriteAttributeText(c, source.data(), static_cast<uint32_t>(source.size()));
  Write(c, "\"");
  if (!g->alt_text && Has(c->OptionFlagsA, WAICompliant)) {
    Write(c, " alt=\"Image resource ");
    WriteAttributeText(c, name.data(), static_cast<uint32_t>(name.size()));
    Write(c, "\"");
    g->alt_written = true;
  }
  return status;
}
