// ATTACH properties of an iCalendar entry: the note's file attachments, the
// pictures of the item's records (named as the HTML rendering names them)
// and one icon per kind of Notes link, each as base64 on folded lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/ical.h"
#include "export/ical_text.h"
#include "copy/copy.h"
#include "export/drawn_file_icon.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "render/elements/elements.h"
#include "richtext/records/records.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

// Text written through a scratch file so that every line end leaves as
// CR LF (the base64 writers end their lines with LF).
struct crlf_file {
  std::FILE* out;
  std::FILE* scratch = std::tmpfile();
  explicit crlf_file(std::FILE* o) : out(o) {}
  ~crlf_file() {
    if (!scratch) return;
    std::fflush(scratch);
    (void)CopyICalWithCRLF(scratch, out);  // the attachments are best effort: their writer answers 0
    std::fclose(scratch);
  }
  std::FILE* get() const { return scratch ? scratch : out; }
};

std::string AttachLine(const std::string& file_name) {
  return "ATTACH;ENCODING=BASE64;VALUE=BINARY;X-FILENAME=\"" + ICalParameterText(file_name) + "\":";
}

struct attachment_walk {
  RAZAviZiredod* session;
  plat::NOTEHANDLE note;
  std::FILE* file;
};

// The attachment's base64 goes through a scratch file first: an
// attachment whose content cannot be read (or holds nothing) gets no
// ATTACH property rather than one without a value.
plat::STATUS WriteOneAttachment(void* context, const plat::AttachmentInfo& info) {
  auto* walk = static_cast<attachment_walk*>(context);
  std::FILE* data = std::tmpfile();
  if (!data) return 0;  // the attachments are best effort
  (void)WriteAttachmentBase64(walk->session, walk->note, nullptr, info.name, nullptr, data, kBase64Folded);  // judged by what it wrote
  if (std::ftell(data) > 0) {
    const std::string line = AttachLine(plat::LmbcsToUtf8(info.name)) + "\n";
    std::fputs(line.c_str(), walk->file);
    std::rewind(data);
    char block[8192];
    for (size_t n; (n = std::fread(block, 1, sizeof block, data)) > 0;) (void)std::fwrite(block, 1, n, walk->file);  // best effort, as above
  }
  std::fclose(data);
  return 0;
}

// The state of one walk over the item's records.
struct image_walk {
  KavelRTItem* item = nullptr;
  std::FILE* file = nullptr;
  int attachment_links = 0;
  bool in_attachment = false;
  std::string stored_name;
  std::string shown_name;
  bool icon_written[4] = {};  // document, text, view, database link
};

std::string ZeroEndedText(const uint8_t* data, uint32_t length, uint32_t* at) {
  std::string text;
  while (*at < length && data[*at]) text += static_cast<char>(data[(*at)++]);
  if (*at < length) ++*at;
  return text;
}

void EnterAttachmentHotspot(image_walk& w, const cdrecord_info* r) {
  const uint16_t type = RecordWord(r, 4);
  const uint16_t data_length = RecordWord(r, 10);
  if ((type != 4 && type != 10) || data_length == 0) return;
  const uint32_t end = std::min<uint32_t>(r->record_length, kHotspotBeginLength + data_length);
  uint32_t at = kHotspotBeginLength;
  w.in_attachment = true;
  w.stored_name = plat::LmbcsToUtf8(ZeroEndedText(r->data, end, &at).substr(0, 255));
  w.shown_name = at < end ? plat::LmbcsToUtf8(ZeroEndedText(r->data, end, &at).substr(0, 255)) : w.stored_name;
}

bool IsImageResourceReference(const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  return (s == kSigResource || s == kSigResourceFF71 || s == kSigResourceFF78 || s == kSigResourceFF5A) &&
         RecordWord(r, resource_ref::kType) == resource_ref::kTypeNamedElement &&
         RecordWord(r, resource_ref::kClass) == resource_ref::kClassImage;
}

struct graphic_parts {
  cdrecord_info* header = nullptr;
  const cdrecord_info* alt = nullptr;
  bool resource = false;
};

graphic_parts ScanGraphic(cdrecord_info* graphic) {
  graphic_parts p;
  for (cdrecord_info* r = graphic->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigEnd || IsTextSignature(s)) break;
    if (s == kSigImageHeader) p.header = r;
    else if (s == kSigAltText) p.alt = r;
    else if (IsImageResourceReference(r)) p.resource = true;
  }
  return p;
}

bool IsLinkAltText(const cdrecord_info* alt) {
  if (!alt) return false;
  const uint16_t n = RecordWord(alt, 4);
  if (n < 12 || n > 14 || alt->record_length < 12u + n) return false;
  const std::string text(reinterpret_cast<const char*>(alt->data) + 12, n);
  return text.rfind("Notes doclink", 0) == 0 || text.rfind("Notes viewlink", 0) == 0 ||
         text.rfind("Notes dblink", 0) == 0;
}

bool SkipGraphic(const image_walk& w, const graphic_parts& p) {
  if (!p.header) return !w.in_attachment;
  const cdrecord_info* png = p.header->next && p.header->next->record_type == kSigImageExtension ? p.header->next
                                                                                                  : nullptr;
  if (png) return RecordDword(png, 4) == 0 && !p.resource;
  if (RecordDword(p.header, 12) == 0 && !p.resource) return true;
  if (p.resource) return true;
  return IsLinkAltText(p.alt);
}

// The icon of an attached file's type with its name as caption, or an
// empty text when there is no room or no icon.
std::string AttachmentIcon(image_walk& w, RAZAviZiredod* session) {
  const size_t dot = w.shown_name.rfind('.');
  if (dot == std::string::npos) return {};
  char font[64] = "Arial";
  if (!plat::EnvGetString("TarnoIconFont", font, sizeof font) || !font[0]) std::strcpy(font, "Arial");
  long points = plat::EnvGetLong("TarnoIconPtSize");
  if (points == 0) points = 12;
  points = points > 72 ? 72 : points < 8 ? 8 : points;
  plat::STATUS status = 0;  // a failed drawing leaves the graphic's own picture
  return DrawFileTypeIcon(session, w.shown_name.c_str(), w.shown_name.c_str() + dot, static_cast<int>(points), font,
                          &status);
}

void WriteGraphic(image_walk& w, cdrecord_info* graphic) {
  const auto* position = static_cast<const offset_side_block*>(SideBlockOf(graphic));
  if (!position) return;
  const graphic_parts p = ScanGraphic(graphic);
  if (SkipGraphic(w, p)) return;
  const uint16_t type = p.header ? RecordWord(p.header, 6) : 1;
  const char* extension = type == 1 ? "gif" : type == 3 ? "png" : "jpg";
  char name[320];
  std::snprintf(name, sizeof name, "%s_%d_%x.%s", w.item->FieldName ? w.item->FieldName : "",
                position->segment_index, position->offset, extension);
  if (w.in_attachment && !w.attachment_links) return;
  RAZAviZiredod* session = w.item->Session;
  const std::string icon = w.in_attachment ? AttachmentIcon(w, session) : std::string();
  if (icon.empty() && !p.header) return;  // nothing to attach: no ATTACH without a value
  std::fflush(w.file);
  const std::string line = AttachLine(name) + "\n ";
  std::fputs(line.c_str(), w.file);
  if (!icon.empty())
    (void)EncodeBase64(session, nullptr, icon.data(), static_cast<uint32_t>(icon.size()), w.file, kBase64Folded, 1);
  else
    (void)EncodeImageBase64(session, nullptr, p.header, w.file, kBase64Folded, 1, nullptr);
}

// The note link of a link record: its three texts' anchor and the 40 bytes
// of the link; false when it cannot be resolved.
bool LinkFromIndex(KavelRTItem* item, uint16_t index, uint8_t* link) {
  const plat::NOTEHANDLE eval = item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle;
  if (eval && GetLinksEntry(item->Session, eval, link, index, 1, 0) == 0) return true;
  return item->Handle && item->Handle != eval && GetLinksEntry(item->Session, item->Handle, link, index, 1, 0) == 0;
}

bool ResolveLink(image_walk& w, const cdrecord_info* r, uint8_t* link, bool* anchor) {
  const uint16_t s = r->record_type;
  if (s == kSigDocLinkIndexed || s == kSigDocLinkInline) {
    const uint32_t texts = s == kSigDocLinkIndexed ? 6 : 4 + kLinksEntrySize;
    if (r->record_length < texts) return false;
    uint32_t at = texts;
    (void)ZeroEndedText(r->data, r->record_length, &at);  // display comment
    (void)ZeroEndedText(r->data, r->record_length, &at);  // server hint
    *anchor = !ZeroEndedText(r->data, r->record_length, &at).empty();
    if (s == kSigDocLinkInline) {
      std::memcpy(link, r->data + 4, kLinksEntrySize);
      return true;
    }
    return LinkFromIndex(w.item, RecordWord(r, 4), link);
  }
  if ((s == kSigResource || s == kSigResourceFF71 || s == kSigResourceFF78 || s == kSigResourceFF5A) &&
      RecordWord(r, resource_ref::kType) == 2) {
    const uint32_t at = resource_ref::kTexts + RecordWord(r, resource_ref::kServerHintLength) +
                        RecordWord(r, resource_ref::kFileHintLength);
    *anchor = RecordWord(r, resource_ref::kNameLength) != 0;
    if (RecordDword(r, resource_ref::kFlags) & resource_ref::kLinkInRecord) {
      if (at + kLinksEntrySize > r->record_length) return false;
      std::memcpy(link, r->data + at, kLinksEntrySize);
      return true;
    }
    return at + 2 <= r->record_length && LinkFromIndex(w.item, RecordWord(r, at), link);
  }
  return false;
}

bool BothHalves(const uint8_t* link, uint32_t offset) {
  return ReadDword(link + offset) != 0 && ReadDword(link + offset + 4) != 0;
}

void WriteLinkIcon(image_walk& w, const uint8_t* link, bool anchor) {
  // The link's parts: replica ID 0, view UNID 8 (its time part at 16), note
  // UNID 24 (its time part at 32).
  int slot;
  link_icon_kind kind;
  if (BothHalves(link, 32)) {
    slot = anchor ? 1 : 0;
    kind = anchor ? link_icon_kind::kAnchor : link_icon_kind::kDocument;
  } else if (BothHalves(link, 16)) {
    slot = 2;
    kind = link_icon_kind::kView;
  } else if (BothHalves(link, 0)) {
    slot = 3;
    kind = link_icon_kind::kDatabase;
  } else {
    return;
  }
  if (w.icon_written[slot]) return;
  w.icon_written[slot] = true;
  const link_icon& icon = LinkIcon(kind);
  std::string text = AttachLine(icon.file_name);
  const std::string base64 = icon.base64;
  for (size_t at = 0; at < base64.size(); at += 72) text += "\n " + base64.substr(at, 72);
  text += "\n";
  std::fputs(text.c_str(), w.file);
}

}  // namespace

uint16_t WriteICalendarAttachments(RAZAviZiredod* session, plat::NOTEHANDLE note, std::FILE* file) {
  if (!file || !note) return 0;
  crlf_file out(file);
  attachment_walk walk{session, note, out.get()};
  (void)plat::AttachmentList(note, WriteOneAttachment, &walk);  // a failed read leaves the attachments out
  return 0;
}

uint16_t WriteICalendarImagesAndLinks(KavelRTItem* item, std::FILE* file, int attachment_links) {
  if (!file || !item || !item->Backend || !item->Backend->records) return 0;
  crlf_file out(file);
  image_walk w;
  w.item = item;
  w.file = out.get();
  w.attachment_links = attachment_links;
  for (cdrecord_info* r = item->Backend->records->first_record; r; r = r->next) {
    uint8_t link[kLinksEntrySize];
    bool anchor = false;
    if (r->record_type == kSigHotspotBegin) EnterAttachmentHotspot(w, r);
    else if (r->record_type == kSigHotspotEnd) w.in_attachment = false;
    else if (r->record_type == kSigGraphic) WriteGraphic(w, r);
    else if (ResolveLink(w, r, link, &anchor)) WriteLinkIcon(w, link, anchor);
  }
  return 0;
}
