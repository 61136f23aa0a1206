// The pictures of a book that come from outside its pages: the image
// resources the pages name, written before the page that names them renders
// (a page leaves out what its package does not hold), and the cover from
// disk. Each is labelled by its bytes, which readers go by, not by its name.
#include <fstream>
#include <string>

#include "KavelCollection.h"
#include "collection/collection.h"
#include "collection/export/epub_book.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "platform/image_header.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kPeekBytes = 64;

const char* SubtypeOfImageType(uint16_t type) {
  return type == image_header::kGif ? "gif" : type == image_header::kPng ? "png" : "jpeg";
}

// "gif", "png" or "jpeg" by the first bytes; "" when they are none of them.
std::string SubtypeOfBytes(const uint8_t* bytes, size_t size) {
  plat::picture::ImageKind kind = plat::picture::ImageKind::Unknown;
  uint32_t width = 0, height = 0;
  (void)plat::picture::ReadImageHeader(bytes, size, &kind, &width, &height);  // the kind is known from the first bytes
  switch (kind) {
    case plat::picture::ImageKind::Gif: return "gif";
    case plat::picture::ImageKind::Png: return "png";
    case plat::picture::ImageKind::Jpeg: return "jpeg";
    default: return {};
  }
}

// The subtype of the image resource's data in the database; "" when it
// holds no such resource.
std::string ResourceSubtype(RAZAviZiredod* session, plat::DBHANDLE db, const std::string& name) {
  if (!db) return {};
  ImageResource resource(session, db, name.c_str());
  const cdrecord_info* header = resource.ImageHeader();
  return header ? SubtypeOfImageType(ImageTypeOfData(header)) : std::string();
}

std::string FileSubtype(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t bytes[kPeekBytes] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  return SubtypeOfBytes(bytes, size_t(in.gcount()));
}

// The cover's kind by the option's name: "jpg", "png", "gif" or none.
std::string CoverKindOfName(const std::string& value) {
  for (const char* kind : {".jp", ".png", ".gif"})
    if (FindNoCase(value.c_str(), kind)) return kind[1] == 'j' ? "jpg" : kind + 1;
  return {};
}

}  // namespace

std::string EpubImageEntry(const epub_image& image) {
  return "EPUB/xhtml/imageres/db" + std::to_string(image.slot + 1) + "/" + image.name;
}

void WriteEpubImageResource(epub_book& book, epub_image& image) {
  KavelCollection* c = book.collection;
  if (!c || !book.zip || image.kind != 1 || image.slot >= kCollectionDatabases || !c->PathTexts[image.slot] || image.name.empty()) return;
  const std::string entry = EpubImageEntry(image);
  if (zipstorage::AddImageResourceToZip(book.session, book.zip, entry.c_str(), c->ServerTexts[image.slot],
                                        c->PathTexts[image.slot], image.name.c_str()) != 0)
    return;
  book.written.insert(entry);
  image.type = ResourceSubtype(book.session, c->DatabaseHandles[image.slot], image.name);
}

void WriteEpubCover(epub_book& book) {
  const std::string cover = book.Option("CoverImg=");
  std::string kind = CoverKindOfName(cover);
  if (kind.empty()) return;
  const std::string by_bytes = FileSubtype(cover);
  if (!by_bytes.empty()) kind = by_bytes == "jpeg" ? "jpg" : by_bytes;
  const std::string entry = "EPUB/images/cover." + kind;
  if (zipstorage::AddDiskFileToZip(book.session, book.zip, entry.c_str(), cover.c_str()) != 0) return;
  book.written.insert(entry);
  book.cover_kind = kind;
}
