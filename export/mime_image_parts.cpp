// The pictures the HTML part refers to by "cid:" as parts of the related
// level: the document's background, the link icons, the check-list boxes,
// the section collapse icon and the graphics of the item (the icons of its
// attached files drawn afresh with their names), found in two passes over
// its records.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/drawn_file_icon.h"
#include "export/mime_export.h"
#include "format/capsule_navigation.h"
#include "format/contents_icon.h"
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
constexpr uint32_t kTextItemMax = 0xFFFF;  // the longest text item a note holds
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

// The targets an image part can take; none leaves it out.
enum class image_road { file, note, caller, none };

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

// A built-in picture, or the background, whose base64 text is at hand.
struct text_part {
  std::string type;
  std::string content_id;
  std::string base64;        // in its lines
  bool needs_room = false;   // the background and the link icons: left out of a nearly full buffer
  bool id_first = false;     // the navigation bar and the contents icon: Content-ID before the encoding
  bool selectable = false;   // with a positive part number, in the buffer only as the part asked for
};

// With a positive part number the caller's buffer takes the background and
// the link icons, and of the other built-in pictures only the one whose
// part number was asked for; the others go to the FILE given, else nowhere.
image_road TextPartRoad(const mime_export& x, const text_part& p) {
  if (x.target != mime_target::caller || x.part_number <= 0) return RoadOf(x);
  if (!p.selectable || x.image_counter + 3 == static_cast<uint32_t>(x.part_number)) return image_road::caller;
  return MimePartFile(x) ? image_road::file : image_road::none;
}

std::string TextPartHeaders(const text_part& p, bool id_first) {
  const std::string eol = kMimeEol;
  const std::string type = "Content-Type: " + p.type + eol;
  const std::string id = "Content-ID: " + p.content_id + eol;
  const std::string encoding = std::string("Content-Transfer-Encoding: base64") + eol;
  return type + (id_first ? id + encoding : encoding + id) + eol;
}

void WriteTextPart(mime_export& x, const text_part& p) {
  const std::string eol = kMimeEol;
  ++x.image_counter;
  if (x.json) {
    if (p.needs_room && x.target == mime_target::caller && Free(x) < kCallerIconRoom) MimeFlush(x);
    return WriteMimeJsonPicture(x, p.type, p.content_id, p.base64, true);
  }
  switch (TextPartRoad(x, p)) {
    case image_road::file:
      WriteToPartFile(x, "--" + x.related_boundary + eol + TextPartHeaders(p, p.id_first) + p.base64 + eol);
      break;
    case image_road::note:
      // A background too large for the part goes as an attachment.
      AppendMimePicturePart(x, "mime0_" + x.unid_text.substr(24) + "." + p.type.substr(p.type.find('/') + 1),
                            TextPartHeaders(p, true), p.base64);
      break;
    case image_road::caller:
      // A nearly full buffer is handed on first (the part is never left
      // out): without a handler that can take it the export fails.
      if (p.needs_room && Free(x) < kCallerIconRoom) MimeFlush(x);
      MimeWrite(x, "--" + x.related_boundary + eol + TextPartHeaders(p, p.id_first) + p.base64 + eol);
      MimeFlush(x);
      break;
    case image_road::none:
      break;
  }
}

// The navigation bar of a collection's combined export and the icon of its
// table of contents, when the rendering names them.
void WriteCollectionPictures(mime_export& x) {
  if (!x.collection) return;
  if (WritesNavigationBar(x))
    WriteTextPart(x, {"image/jpeg", "<_a_capsulenavbar>", InLines(kCapsuleNavigationImage, "\n"), false, true, true});
  bool threadmap = false, contents = false;
  const std::string map = MimeGenerationOption(x, "Threadmap=", &threadmap);
  const std::string toc = MimeGenerationOption(x, "IncludeTOC=", &contents);
  const bool listed = !contents || CompareAsciiNoCase(toc.c_str(), "No") != 0;
  if (threadmap && CompareAsciiNoCase(map.c_str(), "No") != 0 && listed)
    WriteTextPart(x, {"image/gif", "<_a_tocicon>", InLines(kContentsIconGif, kMimeEol), false, true, true});
}

// A picture type of a data URL: "image/" and a format word.
bool IsPictureType(std::string_view type) {
  constexpr std::string_view kImage = "image/";
  if (type.size() <= kImage.size() || type.substr(0, kImage.size()) != kImage) return false;
  return std::all_of(type.begin() + kImage.size(), type.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

// The base64 text at the start of a text: it ends before the first other
// character (a line break could open a header or a boundary line).
std::string_view LeadingBase64(std::string_view text) {
  const size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");
  return text.substr(0, end);
}

// The base64 text of a data URL read whole: the rendering keeps it in
// lines, whose line ends are dropped here.
std::string DataURLBase64(std::string_view data) {
  std::string joined;
  joined.reserve(data.size());
  for (const char c : data)
    if (c != '\r' && c != '\n') joined.push_back(c);
  return std::string(LeadingBase64(joined));
}

// The document's background picture, kept by the rendering as a data URL.
// The item is the document's: a value that is no picture's data URL gives
// no part.
void WriteBackground(mime_export& x) {
  if (!plat::ItemIsPresent(x.document, "$$BackgroundUsed", 16)) return;
  const std::string value = ItemTextWhole(x.document, "$$BackgroundUsed", kTextItemMax);
  const size_t semicolon = value.find(';');
  const size_t data = value.find("base64,");
  if (value.rfind("data:", 0) != 0 || semicolon == std::string::npos || data == std::string::npos) return;
  const std::string type = value.substr(5, semicolon - 5);
  if (!IsPictureType(type)) return;
  WriteTextPart(x, {type, "<_background_image>", InLines(DataURLBase64(std::string_view(value).substr(data + 7)), kMimeEol) + kMimeEol,
                    true});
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
    WriteTextPart(x, {"image/gif", icon.content_id, InLines(LinkIcon(icon.kind).base64, kMimeEol), true});
  }
}

void WriteCheckBox(mime_export& x, check_list_state state) {
  bool& written = state == check_list_state::checked ? x.wrote_checked : x.wrote_unchecked;
  if (written) return;
  written = true;
  const char* data = state == check_list_state::checked ? kCheckedListImage : kUncheckedListImage;
  const std::string base64 = std::string(data).substr(sizeof kDataPrefix - 1);
  WriteTextPart(x, {"image/gif", state == check_list_state::checked ? "<_a_checked>" : "<_a_unchecked>",
                    InLines(base64, kMimeEol), false, false, true});
}

// The collapse icon, once a section bar is met after the rendering named it;
// once a message.
void WriteCollapseIcon(mime_export& x) {
  if (!x.fifth) return;
  x.fifth = 0;
  WriteTextPart(x, {"image/gif", "<_a_collapse>", InLines(kCollapseIcon, kMimeEol), false, false, true});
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
  const auto* place = static_cast<const offset_side_block*>(SideBlockOf(graphic));
  char text[64];
  std::snprintf(text, sizeof text, "<_%d_%.6d%.6x%s>", Kind(type), place->segment_index, place->offset,
                x.unid_text.substr(16).c_str());
  for (char* c = text; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  return text;
}

// The data of a graphic part: the picture that follows its image header,
// or the GIF of an attachment icon drawn afresh.
struct graphic_data {
  const cdrecord_info* header = nullptr;
  std::string icon;
};

// The data's base64 in CR LF lines of 76.
std::string DataBase64(mime_export& x, const graphic_data& d) {
  if (!d.icon.empty()) {
    std::string text(d.icon.size() / 57 * 78 + 82, '\0');
    text.resize(EncodeBase64(x.session, text.data(), d.icon.data(), static_cast<uint32_t>(d.icon.size()), nullptr,
                             kBase64CRLF, 1));
    return text;
  }
  auto* node = const_cast<cdrecord_info*>(d.header);
  const uint32_t length = GetImageRecordEncodedLength(node, kBase64CRLF, 1);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(EncodeImageBase64(x.session, text.data(), node, nullptr, kBase64CRLF, 1, nullptr));
  return text;
}

void DataToFile(mime_export& x, const graphic_data& d) {
  std::FILE* file = MimePartFile(x);
  if (!d.icon.empty())
    (void)EncodeBase64(x.session, nullptr, d.icon.data(), static_cast<uint32_t>(d.icon.size()), file, kBase64CRLF,
                       1);  // writes to the file only: no count to look at
  else
    (void)EncodeImageBase64(x.session, nullptr, const_cast<cdrecord_info*>(d.header), file, kBase64CRLF, 1,
                            nullptr);  // as above
}

// The caller target's data go straight to the "ActOnText" cache.
void DataToCache(mime_export& x, const graphic_data& d) {
  if (!d.icon.empty())
    (void)EncodeBase64ToCache(x.session, d.icon.data(), static_cast<uint32_t>(d.icon.size()), kActOnTextCache,
                              kBase64Folded, 1);  // the count of characters cached is not needed
  else
    (void)EncodeImageBase64ToCache(x.session, kActOnTextCache, const_cast<cdrecord_info*>(d.header), kBase64Folded,
                                   1);  // as above
}

// The header lines of a graphic part item: for an appointment whose
// calendar options hold "I" the part also names a file, made of its
// content ID and subtype.
std::string NoteGraphicHeaders(const mime_export& x, const std::string& subtype, const std::string& content_id) {
  const std::string eol = kMimeEol;
  const std::string file = content_id + "." + subtype;
  if (x.calendar_options.find('I') == std::string::npos)
    return "Content-Type: image/" + subtype + eol + "Content-Transfer-Encoding: base64" + eol +
           "Content-ID: " + content_id + eol + eol;
  return "Content-Type: image/" + subtype + "; name=" + file + eol + "Content-Disposition: inline; filename=" + file +
         eol + "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol + eol;
}

// One graphic part: the picture kind (and so the content ID the HTML part
// names) and the content type are those of the data.
void WriteGraphicPart(mime_export& x, const cdrecord_info* graphic, const graphic_data& d) {
  const std::string eol = kMimeEol;
  const uint16_t type = d.header ? ImageTypeOfData(d.header) : 1;
  const std::string subtype = d.icon.empty() ? Subtype(type) : "gif";
  const std::string content_id = GraphicContentId(x, graphic, type);
  const std::string headers = "Content-Type: image/" + subtype + eol + "Content-Transfer-Encoding: base64" + eol +
                              "Content-ID: " + content_id + eol + eol;
  if (x.json) return WriteMimeJsonPicture(x, "image/" + subtype, content_id, DataBase64(x, d), true);
  switch (RoadOf(x)) {
    case image_road::file:
      WriteToPartFile(x, "--" + x.related_boundary + eol + headers);
      DataToFile(x, d);
      WriteToPartFile(x, eol);
      break;
    case image_road::note: {
      const uint32_t number = d.header ? d.header->record_number : graphic->record_number;
      const std::string large_name = "mime" + std::to_string(number) + "_" + x.unid_text.substr(24) + "." + subtype;
      AppendMimePicturePart(x, large_name, NoteGraphicHeaders(x, subtype, content_id) + eol, DataBase64(x, d));
      break;
    }
    case image_road::caller:
      MimeWrite(x, "--" + x.related_boundary + eol + headers);
      MimeFlush(x);
      DataToCache(x, d);
      MimeWrite(x, eol);
      break;
    case image_road::none:
      break;
  }
}

// What the walk knows of the file hotspot it is in.
struct walk_state {
  int pass = 0;
  bool in_file_hotspot = false;
  mime_attachment_names names;
};

bool SkippedInHotspot(const mime_export& x) {
  if (x.message) return true;
  const std::string handling = MimeGenerationOption(x, "AttachmentHandling=").substr(0, kHandlingSize);
  return FindNoCase(handling.c_str(), "NAME") || FindNoCase(handling.c_str(), "REF");
}

// A drawing that fails is the export's failure, recorded in the item.
void RecordIconFailure(mime_export& x, plat::STATUS status) {
  x.item->Status = status;
  x.item->Error = kStatusDependencyFailed;
  if (!x.status) x.status = status;
}

// The icon of the hotspot's attachment drawn with its file name under it;
// empty when the name has no extension or the drawing failed.
std::string AttachmentIconGif(mime_export& x, const walk_state& w) {
  const size_t dot = w.names.d8.rfind('.');
  if (dot == std::string::npos) return {};
  char face[kIconFontFileSize] = {};
  uint32_t points = 0;
  (void)GetIconFontForText(x.session, w.names.d.c_str(), x.options.c_str(), 1, face, &points);  // outputs given: 1
  plat::STATUS status = 0;
  std::string gif = DrawFileTypeIcon(x.session, w.names.d8.c_str(), w.names.d8.c_str() + dot,
                                     static_cast<int>(points), face, &status);
  if (status) RecordIconFailure(x, status);
  return gif;
}

void LookAtGraphic(mime_export& x, const cdrecord_info* r, walk_state& w) {
  if (!SideBlockOf(r)) return;  // no stored position: nothing the HTML can name
  if (w.in_file_hotspot && SkippedInHotspot(x)) return;
  const graphic_group g = CompanionsOf(r);
  if (!PassesFilters(x, g, w.in_file_hotspot)) return;
  ++x.image_counter;
  const bool pass_allows = (w.pass == 0) == w.in_file_hotspot;
  const bool empty = g.header && ((!g.extension && RecordDword(g.header, image_header::kDataSize) == 0) ||
                                  (g.extension && RecordDword(g.extension, 4) == 0));
  if (pass_allows && !empty) {
    // An attachment's icon is drawn afresh with its file name; without an
    // extension, or when the drawing fails, the hotspot's own picture goes.
    graphic_data d;
    d.header = g.header;
    if (w.in_file_hotspot) d.icon = AttachmentIconGif(x, w);
    if (d.header || !d.icon.empty()) WriteGraphicPart(x, r, d);
  }
  w.in_file_hotspot = false;
}

// A file hotspot: its names, and its attachment marked as shown.
void EnterFileHotspot(mime_export& x, const cdrecord_info* r, walk_state& w) {
  w.in_file_hotspot = true;
  w.names = MimeHotspotNames(x, r);
  for (mime_file_image* node = x.item->Backend->FileImages; node; node = node->next)
    if (w.names.a == node->second_name) node->in_use = 1;
}

void WalkRecords(mime_export& x, walk_state& w) {
  if (!x.item->Backend || !x.item->Backend->records) return;
  for (const cdrecord_info* r = x.item->Backend->records->first_record; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigPabDefinition) {
      const check_list_state state = CheckListStateOf(r);
      if (state != check_list_state::none) WriteCheckBox(x, state);
    } else if (IsFileHotspot(r)) {
      EnterFileHotspot(x, r, w);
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

bool WritesNavigationBar(const mime_export& x) {
  if (!x.collection) return false;
  bool present = false;
  const std::string capsule = MimeGenerationOption(x, "Capsule=", &present);
  return x.json ? CompareAsciiNoCase(capsule.c_str(), "Yes") == 0
                : !present || CompareAsciiNoCase(capsule.c_str(), "No") != 0;
}

uint16_t WriteMimeImageParts(mime_export& x) {
  x.image_counter = 1;
  WriteCollectionPictures(x);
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
