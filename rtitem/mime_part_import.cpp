// The inline attachment parts and the image parts of a document stored as
// MIME: attachments become files in a folder or attachments of the note;
// GIF, JPEG and PNG images become the list the HTML import resolves "cid:"
// sources with. Names from the message are made plain file names, so they
// never lead out of the folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "html/import/import.h"
#include "rtitem/mime_import.h"
#include "rtitem/mime_part_value.h"
#include "format/field_layout.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "render/elements/elements.h"
#include "session/session.h"

namespace {

constexpr size_t kPartBodyLimit = 65342;
constexpr size_t kNameMax = 255;
constexpr size_t kAttachmentNameMax = 2047;
struct mime_import_context {
  RAZAviZiredod* session = nullptr;
  mime_image_part* images = nullptr;
  const char* folder = nullptr;
  uint32_t unnamed_files = 0;  // parts without a file name so far
  std::vector<std::string> names;  // the file names given so far
};

// The name of a part that gives none: "file001", then "file002" and on, so
// that one unnamed part does not replace another.
std::string UnnamedFileName(mime_import_context& context) {
  char name[32];
  std::snprintf(name, sizeof name, "file%03u", unsigned(++context.unnamed_files));
  return name;
}

// The name once more than once: a later part of a name given already is
// called "name_2.ext", "name_3.ext"..., so that it does not replace the
// file (or stand beside the attachment) of an earlier part with other bytes.
std::string NameOfItsOwn(mime_import_context& context, const std::string& name) {
  const auto taken = [&](const std::string& n) {
    for (const std::string& t : context.names)
      if (CompareAsciiNoCase(t.c_str(), n.c_str()) == 0) return true;
    return false;
  };
  std::string own = name;
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (unsigned n = 2; taken(own); ++n) own = stem + "_" + std::to_string(n) + extension;
  context.names.push_back(own);
  return own;
}

using part_reader = uint16_t (*)(plat::NOTEHANDLE, const stored_part&, mime_import_context&);

bool Contains(const std::string& text, const char* word) {
  return FindNoCaseIn(text.data(), text.size(), word, std::strlen(word)) != nullptr;
}

size_t FindFrom(const std::string& text, size_t from, const char* word) {
  if (from >= text.size()) return std::string::npos;
  const char* at = FindNoCaseIn(text.data() + from, text.size() - from, word, std::strlen(word));
  return at ? static_cast<size_t>(at - text.data()) : std::string::npos;
}

// The name after "filename=": an RFC 2047 word in UTF-8 and base64 written
// directly after it, else the text up to its quote or the line end,
// translated into the platform's character set. Empty without one.
std::string PartFileName(const std::string& headers) {
  const size_t key = FindFrom(headers, 0, "filename=");
  if (key == std::string::npos) return {};
  size_t p = key + 9;
  constexpr char kWord[] = "=?UTF-8?B?";
  if (headers.size() >= p + 10 && EqualNoCase(headers.data() + p, kWord, 10)) {
    const size_t end = headers.find("?=", p + 10);
    return DecodedBase64(headers.substr(p + 10, end == std::string::npos ? std::string::npos : end - p - 10));
  }
  char quote = '\0';
  if (p < headers.size() && (headers[p] == '"' || headers[p] == '\'')) quote = headers[p++];
  std::string name;
  while (p < headers.size()) {
    const char c = headers[p++];
    if (c == '\r' || c == '\n' || c == '\0' || (quote && c == quote)) break;
    name.push_back(c);
  }
  // A longer name keeps its first whole characters.
  name.resize(plat::WholeCharacterLength(plat::CS_UTF8, name, kNameMax));
  return plat::Utf8ToLmbcs(name);
}

std::string FolderPath(const char* folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '/';
  return path + name;
}

// Written under a part name and renamed when whole.
bool WriteFile(const std::string& path, const std::string& bytes) {
  return plat::WriteThroughPartFile(path.c_str(), plat::ERR_IO, [&](const char* part) -> plat::STATUS {
    std::FILE* file = std::fopen(part, "wb");
    if (!file) return plat::ERR_IO;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written ? 0 : plat::ERR_IO;
  }) == 0;
}

uint16_t SaveMimeAttachmentPart(plat::NOTEHANDLE note, const stored_part& part, mime_import_context& context) {
  const std::string& h = part.headers;
  if (part.type != mimepart::kBody || !(part.flags & mimepart::kHasHeaders) || (part.flags & mimepart::kBodyInFile) ||
      part.body.size() >= kPartBodyLimit || !(Contains(h, "application/") || Contains(h, "name=")))
    return kStatusNotFound;
  const size_t disposition = FindFrom(h, 0, "Content-Disposition");
  if (disposition == std::string::npos || FindFrom(h, disposition, "inline") == std::string::npos)
    return kStatusNotFound;
  const std::string bytes = Contains(h, "base64") ? DecodedBase64(part.body) : part.body;
  std::string name = PartFileName(h);
  if (bytes.empty()) return 0;
  name = NameOfItsOwn(context, name.empty() ? UnnamedFileName(context) : SafeFileName(name));
  if (context.folder && *context.folder && CreateDirectoryPath(context.folder) &&
      WriteFile(FolderPath(context.folder, name), bytes))
    return 0;
  plat::DBHANDLE db = 0;
  (void)plat::NoteGetHeader(note, plat::NOTE_DB, &db);  // an open note always has one
  return static_cast<uint16_t>(
      AttachBufferAsFile(db, note, name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())));
}

uint16_t ImageTypeOf(const std::string& headers, size_t from) {
  struct row {
    const char* type;
    uint16_t image;
  };
  static constexpr row kTypes[] = {{"image/gif", 1},  {"image/jpg", 2}, {"image/jpeg", 2}, {"image/pjpeg", 2},
                                   {"image/png", 3},  {"image/x-png", 3}};
  for (const row& r : kTypes) {
    const size_t n = std::strlen(r.type);
    if (headers.size() >= from + n && EqualNoCase(headers.data() + from, r.type, n)) {
      const char after = from + n < headers.size() ? headers[from + n] : ';';
      if (after == ';' || after == ' ' || after == '\r' || after == '\n' || after == '\t' || after == '"') return r.image;
    }
  }
  return 0;
}

// An image type the import cannot show stops the conversion with a message.
uint16_t RefuseImageType(const char* product, const std::string& headers, size_t from) {
  char message[300];
  if (Contains(headers, "image/svg")) {
    std::snprintf(message, sizeof message, "%s: Rendering skipped due to SVG images", product);
  } else {
    size_t end = headers.find(';', from);
    if (end == std::string::npos) end = headers.size();
    const std::string type = headers.substr(from, std::min<size_t>(end - from, 200));
    std::snprintf(message, sizeof message, "%s: Rendering skipped due to unsupported image type '%s'", product,
                  type.c_str());
  }
  LogText(0, "%s", message);
  (void)ShowStatusMessage(message);  // advice only: the status is answered below
  return kStatusTablesTooDeep;
}

struct image_header {
  bool base64 = false;
  std::string content_id;
  uint16_t type = 0;
};

// One scan of the header text; 14409 for an image type that cannot be shown.
uint16_t ScanImageHeader(const char* product, const std::string& h, image_header& out) {
  for (size_t at = 0; at + 6 <= h.size(); ++at) {
    const char* p = h.data() + at;
    const char* end = h.data() + h.size();
    if (StartsWithNoCase(p, end, "Content-Transfer-Encoding")) {
      size_t stop = std::min(h.find(';', at), FindFrom(h, at + 25, "Content-type"));
      if (stop == std::string::npos) stop = h.size();
      const size_t b = FindFrom(h, at + 25, "base64");
      if (b != std::string::npos && b < stop) out.base64 = true;
    } else if (StartsWithNoCase(p, end, "Content-ID") && out.content_id.empty()) {
      const size_t open = h.find('<', at);
      const size_t close = open == std::string::npos ? open : h.find('>', open);
      if (close != std::string::npos) out.content_id = h.substr(open + 1, close - open - 1);
    } else if (StartsWithNoCase(p, end, "Content-type") && !(at + 12 < h.size() && h[at + 12] == '-') &&
               out.type == 0) {
      size_t stop = h.find(';', at + 12);
      if (stop == std::string::npos) stop = h.size();
      const size_t image = FindFrom(h, at + 12, "image/");
      if (image == std::string::npos || image >= stop) continue;
      out.type = ImageTypeOf(h, image);
      if (out.type == 0) return RefuseImageType(product, h, image);
    }
  }
  return 0;
}

// A block of the ordinary heap for a record of the list or what it holds;
// null when memory runs out.
void* HeapBlock(size_t size, bool zeroed) {
  if (!plat::AllocationAllowed()) return nullptr;
  return zeroed ? std::calloc(1, size) : std::malloc(size);
}

// A copy of the text into the record's field; false when memory runs out.
bool CopyText(const std::string& text, char** field) {
  if (text.empty()) return true;
  *field = static_cast<char*>(HeapBlock(text.size() + 1, false));
  if (*field) std::memcpy(*field, text.c_str(), text.size() + 1);
  return *field != nullptr;
}

// The file name a part gives by its Content-ID line, and an attachment named
// by a "Content-Disposition: attachment" line.
void ScanNames(const std::string& h, std::string& file_name, std::string& attachment) {
  for (size_t at = 0; at < h.size(); ++at) {
    const char* end = h.data() + h.size();
    if (StartsWithNoCase(h.data() + at, end, "Content-ID:")) {
      size_t p = at + 11;
      while (p < h.size() && h[p] == ' ') ++p;
      size_t q = p;
      while (q < h.size() && h[q] != ' ' && h[q] != '\r' && h[q] != '\0' && h[q] != '\n') ++q;
      std::string value = h.substr(p, q - p);
      if (value.size() >= 2 && value.front() == '<' && value.back() == '>') value = value.substr(1, value.size() - 2);
      file_name = value;
    } else if (StartsWithNoCase(h.data() + at, end, "Content-Disposition:")) {
      const size_t inline_at = FindFrom(h, at, "inline");
      const size_t attach_at = FindFrom(h, at, "attachment");
      if (attach_at == std::string::npos || (inline_at != std::string::npos && inline_at < attach_at)) continue;
      const size_t key = FindFrom(h, attach_at, "filename=");
      if (key == std::string::npos) continue;
      size_t line_end = h.find_first_of("\r\n", key);
      if (line_end == std::string::npos) line_end = h.size();
      attachment = h.substr(key + 9, line_end - key - 9);
    }
  }
}

struct image_bytes {
  std::string bytes;
  bool from_attachment = false;
  std::string attachment_name, written_name;
};

uint16_t ReadImageBytes(plat::NOTEHANDLE note, const stored_part& part, bool base64, image_bytes& out) {
  std::string raw;
  uint16_t status = 0;
  std::string name;
  if (part.flags & mimepart::kBodyInFile) {
    name = part.body.substr(0, std::min(part.body.size(), kAttachmentNameMax));
    name.resize(std::strlen(name.c_str()));
    if (name.find('<') != std::string::npos) name.clear();
  }
  if (!name.empty()) {
    out.written_name = name;
    out.attachment_name = plat::Utf8ToLmbcs(name);
    out.from_attachment = true;
    char* content = nullptr;
    uint32_t size = 0;
    status = static_cast<uint16_t>(ReadAttachmentToMemory(note, out.attachment_name.c_str(), &content, &size, 0));
    if (status == 0 && content) raw.assign(content, size);
    std::free(content);
  } else {
    raw = part.body;
  }
  out.bytes = base64 ? DecodedBase64(raw) : raw;
  return status;
}

// The list's record of a picture with copies of its bytes and names; null
// when memory runs out for any of them.
mime_image_part* NewRecord(const image_header& header, const image_bytes& got, const std::string& file_name) {
  auto* record = static_cast<mime_image_part*>(HeapBlock(sizeof(mime_image_part), true));
  if (!record) return nullptr;
  record->image_type = header.type;
  record->from_attachment = got.from_attachment ? 1 : 0;
  record->length = static_cast<uint32_t>(got.bytes.size());
  bool made = true;
  if (!got.bytes.empty()) {
    record->data = static_cast<uint8_t*>(HeapBlock(got.bytes.size(), false));
    made = record->data != nullptr;
    if (made) std::memcpy(record->data, got.bytes.data(), got.bytes.size());
  }
  made = made && CopyText(header.content_id, &record->content_id) &&
         (!got.from_attachment || CopyText(got.attachment_name, &record->attachment_name)) &&
         CopyText(file_name, &record->file_name);
  if (made) return record;
  FreeMimeImageParts(record);
  return nullptr;
}

uint16_t ReadMimeImagePart(plat::NOTEHANDLE note, const stored_part& part, mime_import_context& context) {
  if (part.type != mimepart::kBody || !(part.flags & mimepart::kHasHeaders) || part.body.size() >= kPartBodyLimit ||
      !Contains(part.headers, "image/"))
    return kStatusNotFound;
  image_header header;
  const char* product = context.session && context.session->ProductName[0] ? context.session->ProductName : "Tarno";
  if (uint16_t status = ScanImageHeader(product, part.headers, header)) return status;
  if (header.type == 0) return 0;
  image_bytes got;
  uint16_t status = ReadImageBytes(note, part, header.base64, got);
  if (got.bytes.empty()) return status;
  if (context.folder && *context.folder) (void)CreateDirectoryPath(context.folder);  // a failure is logged there
  std::string file_name;
  if (got.from_attachment) {
    if (got.written_name != got.attachment_name) file_name = got.written_name;
  } else {
    std::string attachment;
    ScanNames(part.headers, file_name, attachment);
    if (!attachment.empty()) {
      got.bytes.clear();
      got.from_attachment = true;
      got.attachment_name = attachment;
      char* content = nullptr;
      uint32_t size = 0;
      status = static_cast<uint16_t>(ReadAttachmentToMemory(note, attachment.c_str(), &content, &size, 1));
      if (status == 0 && content) got.bytes.assign(content, size);
      std::free(content);
    }
  }
  mime_image_part* record = NewRecord(header, got, file_name);
  if (!record) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  mime_image_part** tail = &context.images;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  return status;
}

uint16_t ReadValue(plat::NOTEHANDLE note, const plat::ItemRef& ref, part_reader reader, mime_import_context& context) {
  const void* locked = plat::LockBlock(ref.value);
  if (!locked) return kStatusNotFound;
  stored_part part;
  const bool readable = ReadStoredPart(static_cast<const uint8_t*>(locked), ref.length, &part);
  plat::UnlockBlock(ref.value);
  return readable ? reader(note, part, context) : static_cast<uint16_t>(kStatusNotFound);
}

// Every part item of the name through the reader: a first part taken ends
// the walk, later parts only 14409, 263 or a failed search, and with
// `every_failure` any failure of a reader (an attachment that could not be
// made is not dropped under an answer of success).
uint16_t WalkParts(plat::NOTEHANDLE note, const char* item_name, part_reader reader, mime_import_context& context,
                   uint16_t not_mime, bool every_failure = false) {
  if (!item_name) return 0;
  const uint16_t name_length = ShortTextLength(item_name);
  plat::ItemRef ref{};
  if (plat::ItemFind(note, item_name, name_length, &ref) != plat::NOERROR) return 0;
  if (ref.type != plat::TYPE_MIME_PART) return not_mime;
  const uint16_t first = ReadValue(note, ref, reader, context);
  if (first != kStatusNotFound) return first;
  while (true) {
    const plat::STATUS next = plat::ItemFindNext(note, ref.item, item_name, name_length, &ref);
    if (next == plat::ERR_ITEM_NOT_FOUND) return 0;
    if (next != plat::NOERROR) return static_cast<uint16_t>(next);
    if (ref.type != plat::TYPE_MIME_PART) continue;
    // Memory that ran out ends the walk as an unshowable picture does: the
    // parts after it would be read without the one that was lost.
    const uint16_t result = ReadValue(note, ref, reader, context);
    if (result == kStatusTablesTooDeep || result == kStatusOutOfMemory) return result;
    if (every_failure && result != 0 && result != kStatusNotFound) return result;
  }
}

}  // namespace

uint16_t ImportMimeAttachmentParts(plat::NOTEHANDLE note, const char* item_name, const char* folder,
                                   RAZAviZiredod* session) {
  mime_import_context context;
  context.session = session;
  context.folder = folder;
  return WalkParts(note, item_name, SaveMimeAttachmentPart, context, 0, true);
}

mime_image_part* ImportMimeImageParts(plat::NOTEHANDLE note, const char* item_name, const char* folder,
                                      uint64_t /*spare*/, uint16_t* status, RAZAviZiredod* session) {
  mime_import_context context;
  context.session = session;
  context.folder = folder;
  uint16_t unchanged = status ? *status : 0;
  const uint16_t result = WalkParts(note, item_name, ReadMimeImagePart, context, unchanged);
  if (status) *status = result;
  return context.images;
}

uint16_t ImportMimeParts(plat::NOTEHANDLE note, const char* item_name, const char* folder, RAZAviZiredod* session,
                         mime_image_part** pictures) {
  const uint16_t attachments = ImportMimeAttachmentParts(note, item_name, folder, session);
  uint16_t status = 0;
  *pictures = ImportMimeImageParts(note, item_name, folder, 0, &status, session);
  return status == kStatusTablesTooDeep || !attachments ? status : attachments;
}
