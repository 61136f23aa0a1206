// The pictures of image resources that the HTML part names by "cid:" and
// the resource's name, as parts of the related level; each name once.
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLargeData = 32703;    // base64 above this leaves the part block for an attachment
constexpr uint32_t kCallerSpare = 132;    // buffer bytes a part needs beside its data

// The name a resource record gives its picture: "\" and "/" as "_", up to
// its first "|"; empty for a record that names no image resource, and for
// a name that is a formula.
std::string ResourceName(const cdrecord_info* r) {
  if (!IsResourceSignature(r->record_type) || r->record_length < resource_ref::kTexts) return {};
  if (RecordWord(r, resource_ref::kType) != resource_ref::kTypeNamedElement ||
      RecordWord(r, resource_ref::kClass) != resource_ref::kClassImage)
    return {};
  if (RecordDword(r, resource_ref::kFlags) & resource_ref::kNameIsFormula) return {};
  const uint32_t hints = RecordWord(r, resource_ref::kServerHintLength) + RecordWord(r, resource_ref::kFileHintLength);
  const uint32_t length = RecordWord(r, resource_ref::kNameLength);
  const uint64_t at = uint64_t{resource_ref::kTexts} + hints + resource_ref::kReplicaIdSize;
  if (length == 0 || at + length > r->record_length) return {};
  const char* text = reinterpret_cast<const char*>(r->data + at);
  std::string name(text, strnlen(text, length));
  for (char& c : name)
    if (c == '\\' || c == '/') c = '_';
  return name.substr(0, name.find('|'));
}

// The picture's subtype by the name; null for kinds a message does not carry.
const char* SubtypeOf(const std::string& name) {
  const char* n = name.c_str();
  if (FindNoCase(n, ".gif")) return "gif";
  if (FindNoCase(n, ".jpg") || FindNoCase(n, ".jpeg")) return "jpeg";
  if (FindNoCase(n, ".png")) return "png";
  if (FindNoCase(n, ".bmp") || FindNoCase(n, ".svg")) return nullptr;
  return "gif";
}

// The resource's base64 in CR LF lines of 76, from the item's database;
// empty when the database holds no such resource.
std::string ResourceBase64(const mime_export& x, const std::string& name) {
  uint32_t length = 0;
  int on_heap = 0;
  char* text = WriteImageResourceData(x.session, x.item->DatabaseHandle, name.c_str(), nullptr, &length, &on_heap,
                                      nullptr, kBase64CRLF, 1, nullptr);
  if (!text) return {};
  std::string base64(text, length);
  if (on_heap)
    std::free(text);
  else
    TARNO_FREE(x.session, text);
  return base64;
}

uint32_t Room(const mime_export& x) { return x.capacity > x.fill + 1 ? x.capacity - x.fill - 1 : 0; }

void WriteNotePart(mime_export& x, const cdrecord_info* r, const std::string& headers, std::string body) {
  const std::string eol = kMimeEol;
  uint32_t flags = mimepart::kHasBoundary | mimepart::kHasHeaders;
  if (body.size() > kLargeData) {
    // A large picture goes as an attachment of the document; the part names it.
    const std::string name = "mime" + std::to_string(r->record_number) + "_" + x.unid_text.substr(24);
    if (plat::STATUS status = AttachBufferAsFile(x.item->DatabaseHandle, x.item->Handle, name.c_str(), body.data(),
                                                 static_cast<uint32_t>(body.size()))) {
      x.item->Status = static_cast<uint16_t>(status);
      x.item->Error = kStatusDependencyFailed;
      if (!x.status) x.status = static_cast<uint16_t>(status);
      return;
    }
    body = name;
    flags |= mimepart::kBodyInFile;
  }
  AppendMimePartItem(x, mimepart::kBody, flags, "--" + x.related_boundary + eol, headers, body);
}

}  // namespace

bool IsResourceSignature(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF71 || s == kSigResourceFF78 || s == kSigResourceFF5A;
}

void WriteMimeResourcePart(mime_export& x, const cdrecord_info* r) {
  const std::string name = ResourceName(r);
  if (name.empty()) return;
  const char* subtype = SubtypeOf(name);
  if (!subtype) return;
  for (const std::string& written : x.written_resources)
    if (written == name) return;
  const std::string base64 = ResourceBase64(x, name);
  if (base64.empty()) return;
  const std::string eol = kMimeEol;
  const std::string type = std::string("image/") + subtype;
  const std::string content_id = "<" + name + ">";
  if (x.json) {
    WriteMimeJsonPicture(x, type, content_id, base64, false);
  } else if (MimePartFile(x)) {
    WriteToPartFile(x, "--" + x.related_boundary + eol + "Content-Type: " + type + eol +
                           "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol + eol +
                           base64 + eol);
  } else if (x.target == mime_target::caller) {
    const std::string text = "--" + x.related_boundary + eol + "Content-Type: " + type + eol +
                             "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol + eol +
                             base64 + eol;
    if (text.size() + kCallerSpare > Room(x)) MimeFlush(x);
    if (text.size() + kCallerSpare > Room(x)) return;  // a picture the buffer cannot hold is left out
    MimeWrite(x, text);
    MimeFlush(x);
  } else {
    WriteNotePart(x, r,
                  "Content-Type: " + type + eol + "Content-ID: " + content_id + eol +
                      "Content-Transfer-Encoding: base64" + eol + eol,
                  base64);
  }
  x.written_resources.push_back(name);
  ++x.image_counter;
}
