// The document's file attachments as parts of the mixed level: first those
// the item's file hotspots show, in hotspot order, then every other one;
// their names, header lines and data in each target, and count1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/charset.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr uint16_t kUtf8Charset = 171;
constexpr uint16_t kNameSize = 256;
constexpr size_t kNameMax = 255;
constexpr size_t kWordSize = 512;  // "=?UTF-8?B?" + base64 of 255 bytes + "?="
constexpr size_t kHandlingSize = 63;
constexpr size_t kDateSize = 64;
constexpr char kActOnTextCache[] = "ActOnText";
constexpr uint16_t kCacheAttachmentName = 2;  // a cache entry naming an attachment to expand later
constexpr uint32_t kPartFlags =
    mimepart::kHasBoundary | mimepart::kHasHeaders | mimepart::kBodyInFile | mimepart::kSharedAttachment;

using attachment_names = mime_attachment_names;

std::string Utf8(RAZAviZiredod* session, const std::string& text) {
  char out[kNameSize] = {};
  TranslateFromLMBCS(session, text.data(), static_cast<uint16_t>(std::min<size_t>(text.size(), kWholeText - 1)), out,
                     kNameSize, kUtf8Charset);
  return out;
}

// A name a quoted parameter cannot carry unchanged (a quote, a backslash or
// a control character) goes as an encoded word like a non-ASCII one, so a
// document's name can neither end the parameter nor add a header line.
void SetEncoding(attachment_names& n) {
  constexpr std::string_view kQuoted = "\"\\";
  n.encode = n.a8 != n.a || n.d8 != n.d || !CarriedAsItStands(n.a8, kQuoted) || !CarriedAsItStands(n.d8, kQuoted);
}

std::string Word(const mime_export& x, const std::string& text, bool encode) {
  char out[kWordSize] = {};
  EncodeMIMEHeaderWord(x.session, text.c_str(), out, 0, encode ? 1 : 0, 0);
  return out;
}

attachment_names NodeNames(const mime_file_image* node) {
  attachment_names n;
  n.a = node->second_name;
  n.d = node->name[0] ? node->name : node->second_name;
  n.a8 = node->fourth_name;
  n.d8 = node->third_name[0] ? node->third_name : node->fourth_name;
  SetEncoding(n);
  return n;
}

// UseAttachedImages=Yes: pictures go as pictures, not as attachments (the
// extension from the last "." compared exactly).
bool SkippedPicture(const mime_export& x, const std::string& display) {
  if (!MimeOptionYes(x, "UseAttachedImages=")) return false;
  const size_t dot = display.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = display.substr(dot);
  return ext == ".gif" || ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

std::string ContentType(const std::string& display) {
  if (display.size() >= 5 && EndsWithNoCase(display.c_str(), display.size(), ".txt")) return "text/plain";
  return MimeTypeFromExtension(display.c_str());
}

bool PathHas(const mime_export& x, const char* word) { return FindNoCase(x.path.c_str(), word) != nullptr; }

bool NamesMessageFile(const mime_export& x) {
  return PathHas(x, ".mht") || PathHas(x, ".eml") || PathHas(x, ".mbox") || x.message;
}

enum class part_road { none, file, note, caller };

part_road RoadOf(const mime_export& x, const attachment_names& n, bool from_hotspot) {
  const std::string handling = MimeGenerationOption(x, "AttachmentHandling=").substr(0, kHandlingSize);
  if (MimePartFile(x)) {
    if (handling.empty()) return part_road::file;
    const bool place = FindNoCase(handling.c_str(), "PLACE") != nullptr;
    const bool disk = FindNoCase(handling.c_str(), "DISK") != nullptr;
    if (!from_hotspot) return place || disk ? part_road::file : part_road::none;
    if (NamesMessageFile(x) && place) return part_road::file;
    if (!PathHas(x, ".mht") && !PathHas(x, ".eml") && !PathHas(x, ".mbox") && disk) return part_road::file;
    return part_road::none;
  }
  if (!x.buffer) {
    const bool icon = FindNoCase(n.a.c_str(), ".icon.gif") || FindNoCase(n.d.c_str(), ".icon.gif");
    return icon ? part_road::none : part_road::note;
  }
  return part_road::caller;
}

// "; size=...;" and the dates, when the attachment is found with a size.
std::string SizeAndDates(const mime_export& x, const attachment_names& n) {
  const std::string eol = kMimeEol;
  plat::TIMEDATE created{}, modified{};
  uint32_t size = 0;
  // The look-up ends its scan with "not found" whether or not a name matched;
  // an attachment that is not there leaves the size at 0.
  const plat::STATUS status = GetAttachmentInfo(x.item->Handle, n.a.c_str(), &created, &modified, &size);
  if ((status && status != kStatusNotFound) || size == 0) return {};
  std::string text = "; size=" + std::to_string(size) + ";" + eol;
  char date[kDateSize] = {};
  if (FormatRFC822Date(&created, date)) text += std::string(" creation-date=\"") + date + "\"";
  if (FormatRFC822Date(&modified, date)) text += std::string("; modification-date=\"") + date + "\"";
  return text;
}

std::string NameLines(const mime_export& x, const attachment_names& n) {
  const std::string eol = kMimeEol;
  const std::string a = n.encode ? Word(x, n.a8, true) : n.a8;
  const std::string d = n.encode ? Word(x, n.d8, true) : n.d8;
  return "name=\"" + a + "\"" + eol + "Content-Disposition: attachment; filename=\"" + d + "\"" +
         SizeAndDates(x, n);
}

// The attachment name as it stands in name= and the Content-ID.
std::string AttachmentWord(const mime_export& x, const attachment_names& n) {
  return n.encode ? Word(x, n.a8, true) : n.a8;
}

const char* Key(const mime_export& x) {
  for (uint8_t byte : x.item->AttachmentKey)
    if (byte) return reinterpret_cast<const char*>(x.item->AttachmentKey);
  return nullptr;
}

void WriteFilePart(mime_export& x, const attachment_names& n, const std::string& type) {
  const std::string eol = kMimeEol;
  std::FILE* file = MimePartFile(x);
  WriteToPartFile(x, "--" + x.mixed_boundary + eol);
  WriteToPartFile(x, "Content-Type: " + type + "; " + NameLines(x, n) + eol +
                           "Content-Transfer-Encoding: base64" + eol + "Content-ID: <" + AttachmentWord(x, n) + ">" +
                           eol + eol);
  // The writer's failures are its own; the part's header lines stand.
  (void)WriteAttachmentBase64(x.session, x.document, nullptr, n.a.c_str(), Key(x), file, kBase64CRLF);
  WriteToPartFile(x, eol);
}

void WriteNotePart(mime_export& x, const attachment_names& n, const std::string& type) {
  const std::string eol = kMimeEol;
  const std::string headers = "Content-Type: " + type + "; " + NameLines(x, n) + eol +
                              "Content-Transfer-Encoding: binary" + eol + "Content-ID: <" + AttachmentWord(x, n) +
                              ">" + eol + eol;
  AppendMimePartItem(x, mimepart::kBody, kPartFlags, "--" + x.mixed_boundary + eol, headers, n.a);
}

void WriteCallerPart(mime_export& x, const attachment_names& n, const std::string& type) {
  const std::string eol = kMimeEol;
  MimeFlush(x);
  MimeWrite(x, "--" + x.mixed_boundary + eol);
  MimeWrite(x, "Content-Type: " + type + "; " + NameLines(x, n) + eol + "Content-Transfer-Encoding: base64" +
                   eol + "Content-ID: <" + AttachmentWord(x, n) + ">" + eol + eol);
  MimeFlush(x);
  const std::string handling = MimeGenerationOption(x, "AttachmentHandling=");
  if (FindNoCase(handling.c_str(), "DISK")) {
    (void)StreamAttachmentBase64(x.session, x.document, kActOnTextCache, n.a.c_str(), Key(x), kBase64CRLF);  // the count of characters stored is not needed
  } else {
    (void)x.session->CopyToCachedStuff(static_cast<uint32_t>(n.a.size()), kActOnTextCache, n.a.c_str(),  // the count is not needed; a shortage leaves the name out
                                       kCacheAttachmentName);
  }
  MimeWrite(x, eol);
}

// The JSON form's member: the attachment's base64 taken from a temporary
// file and escaped into the member.
void WriteJsonPart(mime_export& x, const attachment_names& n, const std::string& type) {
  const std::string base64 = CapturedText(
      x,
      [](mime_export& e, std::FILE* file, const void* what) {
        const auto* names = static_cast<const attachment_names*>(what);
        // The writer's failures are its own, as for the MIME text.
        (void)WriteAttachmentBase64(e.session, e.document, nullptr, names->a.c_str(), Key(e), file, kBase64CRLF);
      },
      &n);
  // A file names the part by the attachment's name, or, when the names are
  // encoded, by the display name's word; the caller's target always by the
  // display name.
  const std::string display = n.encode ? Word(x, n.d8, true) : n.d8;
  const bool caller = x.target == mime_target::caller;
  mime_json_attachment a;
  a.type = type;
  a.name = AttachmentWord(x, n);
  a.content_id = caller || n.encode ? display : n.a8;
  a.file_name = display;
  a.transfer_encoding = caller || !n.encode;
  WriteMimeJsonAttachment(x, a, base64);
}

void WritePart(mime_export& x, const attachment_names& n, bool from_hotspot) {
  const std::string type = ContentType(n.d);
  if (x.json && RoadOf(x, n, from_hotspot) != part_road::none) return WriteJsonPart(x, n, type);
  switch (RoadOf(x, n, from_hotspot)) {
    case part_road::file: WriteFilePart(x, n, type); break;
    case part_road::note: WriteNotePart(x, n, type); break;
    case part_road::caller: WriteCallerPart(x, n, type); break;
    case part_road::none: break;
  }
}

void Count(mime_export& x) {
  if (x.count1) ++*x.count1;
}

mime_file_image* NodeNamed(const mime_export& x, const std::string& name) {
  for (mime_file_image* node = x.item->Backend->FileImages; node; node = node->next)
    if (name == node->second_name) return node;
  return nullptr;
}

void WriteHotspotAttachments(mime_export& x) {
  if (!x.item->Backend->records) return;
  const bool mht_archive = !x.message && !x.path.empty() && PathHas(x, ".mht");
  for (const cdrecord_info* r = x.item->Backend->records->first_record; r; r = r->next) {
    if (!IsFileHotspot(r)) continue;
    Count(x);
    const attachment_names n = MimeHotspotNames(x, r);
    if (mime_file_image* node = NodeNamed(x, n.a)) node->in_use = 1;
    if (n.a.empty() || SkippedPicture(x, n.d) || mht_archive) continue;
    WritePart(x, n, true);
  }
}

void WriteOtherAttachments(mime_export& x) {
  for (mime_file_image* node = x.item->Backend->FileImages; node; node = node->next) {
    if (node->in_use) continue;
    node->in_use = 1;
    Count(x);
    const attachment_names n = NodeNames(node);
    if (SkippedPicture(x, n.d)) continue;
    WritePart(x, n, false);
  }
}

}  // namespace

mime_attachment_names MimeHotspotNames(const mime_export& x, const cdrecord_info* r) {
  mime_attachment_names n;
  const uint32_t data_length = RecordWord(r, kHotspotDataLength);
  uint32_t end = kHotspotData + data_length;
  if (end > r->record_length) end = r->record_length;
  if (end <= kHotspotData) return n;
  const char* data = reinterpret_cast<const char*>(r->data + kHotspotData);
  const size_t room = end - kHotspotData;
  const std::string a(data, strnlen(data, room));
  std::string d;
  if (a.size() + 1 < room) d.assign(data + a.size() + 1, strnlen(data + a.size() + 1, room - a.size() - 1));
  if (d.empty()) d = a;
  // The names are kept in 255 bytes and translated whole, both cut between
  // characters.
  n.a = a.substr(0, plat::WholeCharacterLength(ProcessCharsetInfo(x.session), a, kNameMax));
  n.d = d.substr(0, plat::WholeCharacterLength(ProcessCharsetInfo(x.session), d, kNameMax));
  n.a8 = Utf8(x.session, a);
  n.d8 = Utf8(x.session, d);
  SetEncoding(n);
  return n;
}

uint16_t WriteMimeAttachmentParts(mime_export& x) {
  if (!x.levels.mixed || x.levels.forced_only || !x.item->Backend) return 0;
  if (x.target == mime_target::caller && !x.act_on_text && !MimePartFile(x)) return 0;
  if (x.count1) *x.count1 = 0;
  WriteHotspotAttachments(x);
  WriteOtherAttachments(x);
  return 0;
}
