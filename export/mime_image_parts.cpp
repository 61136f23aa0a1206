// The pictures the HTML part refers to by "cid:" as parts of the related
// level: the document's background, the link icons, the check-list boxes,
// the section collapse icon and the graphics of the item, found in two
// passes over its records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/import.h"
#include "platform/item.h"
#include "platform/status.h"
#include "render/elements/elements.h"
#include "richtext/records/records.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLargeData = 32703;     // base64 above this leaves the part block for an attachment
constexpr size_t kBackgroundSize = 64318;
constexpr uint32_t kCallerIconRoom = 133;  // free buffer bytes the background and link icons need
constexpr size_t kLineLength = 76;
constexpr size_t kHandlingSize = 63;
constexpr char kActOnTextCache[] = "ActOnText";
constexpr char kDataPrefix[] = "data:image/gif;base64,";
// The twisty of an expanded section, 16 x 16 (GIF89a).
constexpr char kCollapseIcon[] =
    "R0lGODlhEAAQAIAAAP///0BAQCH5BAEAAAAALAAAAAAQABAAAAKRBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAEC"
    "BIgwYcKECQMCBAgwYcKECQECBAgQYcKEAQECBAgQYMKEAAECBAgQIMKAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQIECAAAECBAgQ"
    "IECAAAECBAgQIECAAAECBQA7";

// The targets an image part can take.
enum class image_road { file, note, caller };

image_road RoadOf(const mime_export& x) {
  if (x.target == mime_target::caller && x.part_number == 0) return image_road::caller;
  if (MimePartFile(x)) return image_road::file;
  return x.target == mime_target::note ? image_road::note : image_road::caller;
}

// A base64 text held in one line, in lines of 76 characters.
std::string InLines(std::string_view base64, const std::string& eol) {
  std::string out;
  for (size_t at = 0; at < base64.size(); at += kLineLength) out += std::string(base64.substr(at, kLineLength)) + eol;
  return out;
}

uint32_t Free(const mime_export& x) { return x.capacity > x.fill + 1 ? x.capacity - x.fill - 1 : 0; }

// One part whose base64 text is at hand.
void WriteTextPart(mime_export& x, const std::string& type, const std::string& content_id,
                   const std::string& base64, bool needs_room) {
  const std::string eol = kMimeEol;
  ++x.image_counter;
  if (x.json) {
    if (needs_room && x.target == mime_target::caller && Free(x) < kCallerIconRoom) MimeFlush(x);
    return WriteMimeJsonPicture(x, type, content_id, base64, true);
  }
  switch (RoadOf(x)) {
    case image_road::file:
      WriteToPartFile(x, "--" + x.related_boundary + eol + "Content-Type: " + type + eol +
                         "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol + eol +
                         base64 + eol);
      break;
    case image_road::note:
      AppendMimePartItem(x, mimepart::kBody, mimepart::kHasBoundary | mimepart::kHasHeaders,
                         "--" + x.related_boundary + eol,
                         "Content-Type: " + type + eol + "Content-ID: " + content_id + eol +
                             "Content-Transfer-Encoding: base64" + eol + eol,
                         base64);
      break;
    case image_road::caller: {
      const std::string text = "--" + x.related_boundary + eol + "Content-Type: " + type + eol +
                               "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol +
                               eol + base64 + eol;
      if (needs_room && Free(x) < kCallerIconRoom) break;
      MimeWrite(x, text);
      MimeFlush(x);
      break;
    }
  }
}

// The document's background picture, kept by the rendering as a data URL.
void WriteBackground(mime_export& x) {
  if (!plat::ItemIsPresent(x.document, "$$BackgroundUsed", 16)) return;
  std::string value(kBackgroundSize + 1, '\0');
  value.resize(plat::ItemGetText(x.document, "$$BackgroundUsed", value.data(), static_cast<uint16_t>(kBackgroundSize)));
  const size_t semicolon = value.find(';');
  const size_t data = value.find("base64,");
  if (value.rfind("data:", 0) != 0 || semicolon == std::string::npos || data == std::string::npos) return;
  const std::string type = value.substr(5, semicolon - 5);
  WriteTextPart(x, type, "<_background_image>", InLines(value.substr(data + 7), kMimeEol) + kMimeEol, true);
}

void WriteLinkIcons(mime_export& x) {
  struct used_icon {
    int flag;
    link_icon_kind kind;
    const char* content_id;
  };
  static constexpr used_icon kIcons[] = {{0, link_icon_kind::kDocument, "<_a_doclink>"},
                                         {1, link_icon_kind::kView, "<_a_viewlink>"},
                                         {2, link_icon_kind::kDatabase, "<_a_dblink>"},
                                         {3, link_icon_kind::kAnchor, "<_an_anchorlink>"}};
  for (const used_icon& icon : kIcons) {
    if (!x.icon_flags[icon.flag]) continue;
    WriteTextPart(x, "image/gif", icon.content_id, InLines(LinkIcon(icon.kind).base64, kMimeEol), true);
  }
}

void WriteCheckBox(mime_export& x, check_list_state state) {
  bool& written = state == check_list_state::checked ? x.wrote_checked : x.wrote_unchecked;
  if (written) return;
  written = true;
  const char* data = state == check_list_state::checked ? kCheckedListImage : kUncheckedListImage;
  const std::string base64 = std::string(data).substr(sizeof kDataPrefix - 1);
  WriteTextPart(x, "image/gif", state == check_list_state::checked ? "<_a_checked>" : "<_a_unchecked>",
                InLines(base64, kMimeEol), false);
}

// The collapse icon, once a section bar is met after the rendering named it;
// once a message.
void WriteCollapseIcon(mime_export& x) {
  if (!x.fifth) return;
  x.fifth = 0;
  WriteTextPart(x, "image/gif", "<_a_collapse>", InLines(kCollapseIcon, kMimeEol), false);
}

// What a graphic record brings along: the records up to the next end of
// group or text.
struct graphic_group {
  const cdrecord_info* header = nullptr;
  const cdrecord_info* extension = nullptr;  // an 82 record right after the header
  std::string alt_text;
  bool resource = false;
};

graphic_group CompanionsOf(const cdrecord_info* graphic) {
  graphic_group g;
  for (const cdrecord_info* r = graphic->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigEnd || IsTextSignature(s)) break;
    if (s == kSigImageHeader) {
      g.header = r;
      g.extension = r->next && r->next->record_type == kSigImageExtension ? r->next : nullptr;
    } else if (s == kSigAltText) {
      const uint32_t length = RecordWord(r, 4);
      if (12 + length <= r->record_length) g.alt_text.assign(reinterpret_cast<const char*>(r->data + 12), length);
    } else if (IsResourceSignature(s) && RecordWord(r, 10) == 19 && RecordWord(r, 8) == 3) {
      g.resource = true;
    }
  }
  return g;
}

bool IsLinkPicture(const std::string& alt) {
  if (alt.size() < 12 || alt.size() > 14) return false;
  return alt.compare(0, 13, "Notes doclink") == 0 || alt.compare(0, 14, "Notes viewlink") == 0 ||
         alt.compare(0, 12, "Notes dblink") == 0;
}

// DataImages= of the generation options: the largest picture the rendering
// writes as a data URL (0 none).
uint32_t DataImagesLimit(const mime_export& x) {
  const std::string value = MimeGenerationOption(x, "DataImages=");
  if (value.empty() || CompareAsciiNoCase(value.c_str(), "No") == 0) return 0;
  if (CompareAsciiNoCase(value.c_str(), "Yes") == 0) return 8192;
  if (CompareAsciiNoCaseUpTo(value.c_str(), "Max", 3) == 0) return 0xFFFFFFFFu;
  const unsigned long n = std::strtoul(value.c_str(), nullptr, 10);
  return n < 256 ? 256 : static_cast<uint32_t>(n > 0xFFFFFFFFul ? 0xFFFFFFFFul : n);
}

bool PassesFilters(const mime_export& x, const graphic_group& g, bool in_hotspot) {
  if (!g.header && in_hotspot) return true;
  if (!g.header) return false;
  const uint32_t size = RecordDword(g.header, image_header::kDataSize);
  if (g.extension) {
    if (!g.resource && RecordDword(g.extension, 4) == 0) return false;
  } else {
    const uint32_t limit = DataImagesLimit(x);
    if (g.resource || size == 0 || (limit && size <= limit)) return false;
  }
  return !IsLinkPicture(g.alt_text);
}

const char* Subtype(uint16_t type) { return type == 1 ? "gif" : type == 3 ? "png" : "jpeg"; }
int Kind(uint16_t type) { return type == 1 ? 1 : type == 3 ? 3 : 2; }

std::string GraphicContentId(const mime_export& x, const cdrecord_info* graphic, uint16_t type) {
  const auto* place = static_cast<const offset_side_block*>(graphic->side_block);
  char text[64];
  std::snprintf(text, sizeof text, "<_%d_%.6d%.6x%s>", Kind(type), place->segment_index, place->offset,
                x.unid_text.substr(16).c_str());
  for (char* c = text; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  return text;
}

// The picture's base64 in CR LF lines of 76.
std::string PictureBase64(mime_export& x, const cdrecord_info* header) {
  auto* node = const_cast<cdrecord_info*>(header);
  const uint32_t length = GetImageRecordEncodedLength(node, kBase64CRLF, 1);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(EncodeImageBase64(x.session, text.data(), node, nullptr, kBase64CRLF, 1, nullptr));
  return text;
}

void WriteGraphicPart(mime_export& x, const cdrecord_info* graphic, const cdrecord_info* header) {
  const std::string eol = kMimeEol;
  const uint16_t type = RecordWord(header, image_header::kType);
  const std::string subtype = Subtype(type);
  const std::string content_id = GraphicContentId(x, graphic, type);
  auto* node = const_cast<cdrecord_info*>(header);
  const std::string headers = "Content-Type: image/" + subtype + eol + "Content-Transfer-Encoding: base64" + eol +
                              "Content-ID: " + content_id + eol + eol;
  if (x.json) return WriteMimeJsonPicture(x, "image/" + subtype, content_id, PictureBase64(x, header), true);
  switch (RoadOf(x)) {
    case image_road::file:
      WriteToPartFile(x, "--" + x.related_boundary + eol + headers);
      (void)EncodeImageBase64(x.session, nullptr, node, MimePartFile(x), kBase64CRLF, 1, nullptr);
      WriteToPartFile(x, eol);
      break;
    case image_road::note: {
      const std::string large_name = "mime" + std::to_string(header->record_number) + "_" +
                                     x.unid_text.substr(24) + "." + subtype;
      AppendMimePicturePart(x, large_name, headers + eol, PictureBase64(x, header));
      break;
    }
    case image_road::caller:
      MimeWrite(x, "--" + x.related_boundary + eol + headers);
      MimeFlush(x);
      (void)EncodeImageBase64ToCache(x.session, kActOnTextCache, node, kBase64Folded, 1);
      MimeWrite(x, eol);
      break;
  }
}

struct walk_state {
  int pass = 0;
  bool in_file_hotspot = false;
};

bool SkippedInHotspot(const mime_export& x) {
  if (x.message) return true;
  const std::string handling = MimeGenerationOption(x, "AttachmentHandling=").substr(0, kHandlingSize);
  return FindNoCase(handling.c_str(), "NAME") || FindNoCase(handling.c_str(), "REF");
}

void LookAtGraphic(mime_export& x, const cdrecord_info* r, walk_state& w) {
  if (!r->side_block) return;  // no stored position: nothing the HTML can name
  if (w.in_file_hotspot && SkippedInHotspot(x)) return;
  const graphic_group g = CompanionsOf(r);
  if (!PassesFilters(x, g, w.in_file_hotspot)) return;
  ++x.image_counter;
  const bool pass_allows = (w.pass == 0) == w.in_file_hotspot;
  const bool empty = g.header && ((!g.extension && RecordDword(g.header, image_header::kDataSize) == 0) ||
                                  (g.extension && RecordDword(g.extension, 4) == 0));
  // The drawn attachment icon is not made here: a hotspot's graphic goes
  // with its own picture.
  if (pass_allows && !empty && g.header) WriteGraphicPart(x, r, g.header);
  w.in_file_hotspot = false;
}

void MarkShown(mime_export& x, const cdrecord_info* r) {
  const uint32_t end = std::min<uint32_t>(r->record_length, kHotspotData + RecordWord(r, kHotspotDataLength));
  if (end <= kHotspotData) return;
  const std::string name(reinterpret_cast<const char*>(r->data + kHotspotData),
                         strnlen(reinterpret_cast<const char*>(r->data + kHotspotData), end - kHotspotData));
  for (mime_file_image* node = x.item->Backend->FileImages; node; node = node->next)
    if (name == node->second_name) node->in_use = 1;
}

void WalkRecords(mime_export& x, walk_state& w) {
  if (!x.item->Backend || !x.item->Backend->records) return;
  for (const cdrecord_info* r = x.item->Backend->records->first_record; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigPabDefinition) {
      const check_list_state state = CheckListStateOf(r);
      if (state != check_list_state::none) WriteCheckBox(x, state);
    } else if (IsFileHotspot(r)) {
      w.in_file_hotspot = true;
      MarkShown(x, r);
    } else if (s == kSigSectionTitle) {
      WriteCollapseIcon(x);
    } else if (s == kSigHotspotEnd) {
      w.in_file_hotspot = false;
    } else if (s == kSigGraphic) {
      LookAtGraphic(x, r, w);
    } else if (w.pass == 1 && IsResourceSignature(s)) {
      WriteMimeResourcePart(x, r);
    }
  }
}

}  // namespace

void AppendMimePicturePart(mime_export& x, const std::string& large_name, const std::string& headers,
                           std::string body) {
  uint32_t flags = mimepart::kHasBoundary | mimepart::kHasHeaders;
  if (body.size() > kLargeData) {
    // A large picture goes as an attachment of the document; the part names it.
    if (plat::STATUS status = AttachBufferAsFile(x.item->DatabaseHandle, x.item->Handle, large_name.c_str(),
                                                 body.data(), static_cast<uint32_t>(body.size()))) {
      x.item->Status = static_cast<uint16_t>(status);
      x.item->Error = kStatusDependencyFailed;
      if (!x.status) x.status = static_cast<uint16_t>(status);
      return;
    }
    body = large_name;
    flags |= mimepart::kBodyInFile;
  }
  AppendMimePartItem(x, mimepart::kBody, flags, "--" + x.related_boundary + kMimeEol, headers, body);
}

uint16_t WriteMimeImageParts(mime_export& x) {
  x.image_counter = 1;
  const bool first_pass = (x.levels.mixed && !x.levels.forced_only) || x.levels.images;
  for (int pass = first_pass ? 0 : 1; pass < 2; ++pass) {
    walk_state w;
    w.pass = pass;
    if (pass == 1) {
      WriteBackground(x);
      if (x.convert_first) WriteLinkIcons(x);
    }
    if (x.convert_first) WalkRecords(x, w);
  }
  return 0;
}
