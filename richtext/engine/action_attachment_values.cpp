// Attachment values of a chunk's targets: file names, times, sizes, digest
// and compression of the attachments their file hotspots show; and the
// pictures of those attachments put into an EPUB package.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/companion.h"
#include "platform/intl.h"
#include "platform/timedate.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/attachment_picture.h"
#include "format/record_layout.h"
#include "richtext/engine/resource_parts.h"
#include "session/session.h"
#include "zip/zip.h"
#include "richtext/model/action_context.h"

namespace vr = valuerec;

namespace {

constexpr uint32_t kOleNameLength = 12;
constexpr uint32_t kOleName = 18;
constexpr int32_t kPropertyOLEFileName = 2326;
constexpr int32_t kPropertyOriginalFileName = 2621;
constexpr int32_t kPropertyFileCreated = 2627;
constexpr uint16_t kNoCompressionTold = 99;
constexpr uint32_t kPathSize = 1024;
constexpr const char kCustomPrefix[] = "CUSTOM,";
constexpr uint32_t kCustomPrefixLength = sizeof kCustomPrefix - 1;

// A look-up that finds no attachment of the name: the hotspot shows none,
// which is no failure and must not end the walk (not found would).
[[nodiscard]] plat::STATUS PastMissingAttachment(plat::STATUS status) {
  return status == kStatusNotFound ? 0 : status;
}

// The data of a file hotspot: the attachment's name in the note and, when
// the data holds more, the original file name; each held to the record.
struct FileHotspot {
  bool is_file;
  uint32_t data_length;
  vr::Bytes name;
  vr::Bytes original;
};

vr::Bytes ZeroEnded(const uint8_t* from, uint32_t room) {
  uint32_t n = 0;
  while (n < room && from[n]) ++n;
  return {from, n};
}

FileHotspot ReadFileHotspot(const uint8_t* record, uint16_t s, uint32_t length) {
  FileHotspot h{};
  if ((s != kSigHotspotBegin && s != kSigHotspotBeginV4) || length < kHotspotData) return h;
  const uint16_t kind = RecordWord(record, length, kHotspotKind);
  h.is_file = kind == hotspot_begin::kFile || kind == hotspot_begin::kFileKind10;
  if (!h.is_file) return h;
  const uint32_t stated = RecordWord(record, length, kHotspotDataLength);
  h.data_length = stated < length - kHotspotData ? stated : length - kHotspotData;
  const uint8_t* data = record + kHotspotData;
  h.name = ZeroEnded(data, h.data_length);
  if (h.data_length > h.name.length + 1) h.original = ZeroEnded(data + h.name.length + 1, h.data_length - h.name.length - 1);
  return h;
}

// The name a storage link of kind 1 or 6 gives.
vr::Bytes StorageLinkName(const uint8_t* record, uint32_t length) {
  const uint16_t kind = RecordWord(record, length, storage_link::kKind);
  if (kind != storage_link::kAttachment && kind != storage_link::kAttachment6) return {record, 0};
  uint32_t at = storage_link::kText;
  return vr::Take(record, length, &at, RecordWord(record, length, storage_link::kTextLength));
}

// The extension of a text: from its last ".", or null.
const char* ExtensionOf(const char* text) {
  const char* dot = std::strrchr(text, '.');
  const char* slash = std::strrchr(text, '/');
  const char* backslash = std::strrchr(text, '\\');
  if (!dot || (slash && slash > dot) || (backslash && backslash > dot)) return nullptr;
  return dot;
}

std::string_view TextOf(const vr::Bytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data), bytes.length);
}

// The entry path of a file hotspot: the folder, a backslash and the
// attachment's file name (the last part of its stored name, so that a name
// from the document cannot lead out of the folder); backslashes then become
// slashes. False when it does not fit.
bool EntryPath(const char* folder, const FileHotspot& h, char* path) {
  std::string out(folder ? folder : "");
  if (!out.empty() && out.back() != '\\') out += '\\';
  out += AttachmentFileName(TextOf(h.name), TextOf(h.original));
  if (out.size() >= kPathSize) return false;
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  std::memcpy(path, out.c_str(), out.size() + 1);
  return true;
}

// The manifest ID of an entry path without ".gif": every character that
// may not stand in an XML name becomes "_", and the first one "x" unless it
// is a letter; an ID the manifest already holds gets "_2", "_3", ... after
// it, so each picture has its own.
std::string ManifestId(std::string id, const char* manifest) {
  for (char& ch : id)
    if (!IsAsciiAlnum(ch) && ch != '-') ch = '_';
  if (!id.empty() && !IsAsciiLetter(id[0])) id[0] = 'x';
  std::string unique = id;
  for (int n = 2; std::strstr(manifest, ("id=\"" + unique + "\"").c_str()); ++n) unique = id + "_" + std::to_string(n);
  return unique;
}

// "CUSTOM," and the base64 of the picture; 1033 when the text would not fit
// the session's return area.
[[nodiscard]] plat::STATUS CustomIconText(RAZAviZiredod* session, const void* picture, uint32_t length,
                                          std::string* custom) {
  const uint64_t encoded = (uint64_t(length) + 2) / 3 * 4;
  if (kCustomPrefixLength + encoded + 1 > kReturnAreaSize) return kStatusBufferTooSmall;
  custom->assign(kCustomPrefix, kCustomPrefixLength);
  custom->resize(kCustomPrefixLength + size_t(encoded) + 1);
  const uint32_t n = EncodeBase64(session, custom->data() + kCustomPrefixLength, picture, length, nullptr,
                                  kBase64CRLF, 0);
  custom->resize(kCustomPrefixLength + n);
  return 0;
}

// The picture of one attachment, marked as removed, into the package as
// "<path>.gif" (the name the page shows it by), and its line into the
// manifest.
[[nodiscard]] plat::STATUS AddIconEntry(rtaction_info* c, const char* path, const uint8_t* picture, uint32_t length) {
  char* manifest = c->session->Globals->epub_manifest;
  auto* package = reinterpret_cast<zipstorage*>(c->text2);
  if (!manifest || !package) return 0;
  const std::string entry = std::string(path) + ".gif";
  char href[kPathSize * 6];
  std::snprintf(href, sizeof href, "%s", entry.c_str());
  EscapeHTMLInPlace(href, sizeof href);
  const std::string id = ManifestId(path, manifest);
  const std::string line = std::string("    <item href=\"") + href + "\" id=\"" + id + "\" media-type=\"image/gif\"/>\r\n";
  // A picture whose line has no room is left out whole: the package and
  // its manifest name the same pictures. So is one whose entry the package
  // holds already (a name that is another's with its extension).
  const size_t used = std::strlen(manifest);
  if (used + line.size() >= kEpubManifestSize) {
    LogText(0, "Attachment picture '%s' left out of the package: its manifest is full", entry.c_str());
    return 0;
  }
  if (package->HoldsEntry(entry.c_str())) {
    LogText(0, "Attachment picture '%s' left out of the package: it holds one of that name", entry.c_str());
    return 0;
  }
  if (package->AddDataToZip(entry.c_str(), picture, length, 1, 1, 0)) return kStatusBadInput;
  std::memcpy(manifest + used, line.c_str(), line.size() + 1);
  return 0;
}

// An attachment's time as the standard date and time text of the
// international settings; an empty text for a time that names no instant.
std::string FileTimeText(const plat::TIMEDATE& time) {
  char text[128];  // room for any date and time text
  uint16_t length = 0;
  if (plat::TimeToTextFormatted(nullptr, nullptr, &time, text, uint16_t(sizeof text), &length) != 0) length = 0;
  return std::string(text, length);
}

}  // namespace

[[nodiscard]] plat::STATUS ReadFileName(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  AnswerText* slot = &c->answer->first;
  if (c->number1 == kPropertyOLEFileName) {
    if (s != kSigOleObject) return 0;
    uint32_t at = kOleName;
    const vr::Bytes name = vr::Take(record, length, &at, RecordWord(record, length, kOleNameLength));
    AnswerShortText(slot, name.data, name.length);
    if (name.length) c->done = 1;
    return 0;
  }
  const FileHotspot h = ReadFileHotspot(record, s, length);
  if (h.is_file) {
    const bool original = c->number1 == kPropertyOriginalFileName && h.original.length;
    const vr::Bytes name = original ? h.original : h.name;
    AnswerShortText(slot, name.data, h.data_length ? name.length : 0);
    if (h.data_length) c->done = 1;
  } else if (s == kSigStorageLink) {
    const vr::Bytes name = StorageLinkName(record, length);
    AnswerShortText(slot, name.data, name.length);
    if (name.length) c->done = 1;
  }
  return 0;
}

[[nodiscard]] plat::STATUS ReadFileTime(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  const FileHotspot h = ReadFileHotspot(record, s, length);
  if (!h.is_file || !h.data_length) return 0;
  c->done = 1;
  const std::string name = ShortText(h.name.data, h.name.length);
  plat::TIMEDATE found{};
  const bool created = c->number1 == kPropertyFileCreated;
  // The look-up reads every attachment and ends its scan with "not found"
  // whether or not a name matched: that end is no failure of the getter.
  const plat::STATUS status = GetAttachmentInfo(c->chunk->Item->Handle, name.c_str(),
                                                created ? &found : nullptr, created ? nullptr : &found, nullptr);
  if (!plat::TimeIsNull(&found)) {
    c->session->Globals->attachment_time = found;
    c->answer->returned.Put(FileTimeText(found));
  }
  return PastMissingAttachment(status);
}

[[nodiscard]] plat::STATUS AddFileSize(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  const FileHotspot h = ReadFileHotspot(record, s, length);
  if (!h.is_file || !h.data_length) return 0;
  const std::string name = ShortText(h.name.data, h.name.length);
  uint32_t size = 0;
  const plat::STATUS status = GetAttachmentSize(c->chunk->Item->DatabaseHandle, c->chunk->Item->Handle,
                                                name.c_str(), &size,
                                                c->action_code == kActionCompressedFileSize ? 1 : 0);
  if (status) size = 0;
  // The sum so far is the answer of the attachments before, 0 at the first.
  AnswerText* sum = &c->answer->third;
  AnswerFormatted(sum, "%lld", std::atoll(sum->text.c_str()) + static_cast<long long>(size));
  return PastMissingAttachment(status);
}

[[nodiscard]] plat::STATUS DigestAttachmentValue(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                   ReemitRecord*) {
  if (c->done) return 0;
  const FileHotspot h = ReadFileHotspot(record, s, length);
  if (!h.is_file) return 0;
  char digest[kMD5TextSize] = "";
  plat::STATUS status = 0;
  if (h.data_length) {
    c->done = 1;
    status = DigestAttachment(c->chunk->Item->Handle, digest, ShortText(h.name.data, h.name.length).c_str(), nullptr);
  }
  c->answer->first.Put(digest);
  return status;
}

[[nodiscard]] plat::STATUS ReadFileCompression(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                 ReemitRecord*) {
  if (s != kSigHotspotBegin && s != kSigHotspotBeginV4) return 0;
  AnswerText* answer = &c->answer->first;
  answer->Put("Unknown");
  const FileHotspot h = ReadFileHotspot(record, s, length);
  if (!h.is_file || !h.data_length) return 0;
  uint16_t kind = kNoCompressionTold;
  const plat::STATUS status = GetAttachmentCompression(c->chunk->Item->DatabaseHandle, c->chunk->Item->Handle,
                                                       ShortText(h.name.data, h.name.length).c_str(), &kind);
  static const char* const kKinds[] = {"None", "Huffman", "LZ1", "Huffman recompressed"};
  if (kind < sizeof kKinds / sizeof kKinds[0]) answer->Put(kKinds[kind]);
  return PastMissingAttachment(status);
}

[[nodiscard]] plat::STATUS AddAttachmentsToZip(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                 ReemitRecord*) {
  const FileHotspot h = ReadFileHotspot(record, s, length);
  if (!h.is_file || !h.data_length) return 0;
  RAZAviZiredod* session = c->session;
  char path[kPathSize + 8];
  if (!EntryPath(c->text1, h, path)) return kStatusBadArgument;
  const char* slash = std::strrchr(path, '/');
  const char* caption = slash ? slash + 1 : path;
  const char* extension = ExtensionOf(path);
  AnswerShortText(&c->answer->first, path, uint32_t(std::strlen(path)));
  auto* picture = static_cast<uint8_t*>(TARNO_ALLOC(session, kSegmentSize, 1));
  if (!picture) return kStatusOutOfMemory;
  uint32_t picture_length = kSegmentSize;
  plat::STATUS status =
      plat::AnnotateGifToBuffer(nullptr, caption, picture, &picture_length, 1, 12, extension, nullptr, nullptr,
                                nullptr, nullptr);
  // The "CUSTOM," text of the first picture is the icon of the second and
  // stays the answer.
  std::string custom;
  if (!status) status = CustomIconText(session, picture, picture_length, &custom);
  if (!status) {
    c->answer->returned.Put(custom);
    std::memset(picture, 0, kSegmentSize);
    picture_length = kSegmentSize;
    status = plat::AnnotateGifToBuffer(custom.c_str(), "(Attachment removed)", picture, &picture_length, 1, 11,
                                       extension, "rgba(255,255,0,1)", nullptr, nullptr, nullptr);
  }
  if (!status) status = AddIconEntry(c, path, picture, picture_length);
  TARNO_FREE(session, picture);
  return status;
}
