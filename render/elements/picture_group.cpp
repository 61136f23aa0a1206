// The parts of a picture's record group and the small helpers the picture
// renderers share: attribute values, safe file names, image type names, the
// image folder, URL prefixes, the note's universal ID and the location of a
// picture in its stored item.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/note.h"
#include "platform/status.h"
#include "render/elements/picture_internal.h"
#include "render/elements/table_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

using namespace genopt;

namespace {

// The group stops before a kSigEnd record or the next text record, so neither is taken into the
// picture.
bool EndsGroup(const cdrecord_info* r) {
  return r->record_type == kSigEnd || r->record_type == kSigText || r->record_type == kSigTextRtl;
}

// The extra-attributes copy: the extra text, or with "AutoQuoteHTMLParams="
// its quoted form, NUL-terminated (empty when there is no extra text).
void CopyExtra(const render_info* c, const cdrecord_info* r, picture_group* g) {
  std::string extra = HtmlAttributeText(r, html_attributes::kExtraText);
  if (!extra.empty() && (c->OptionFlagsC & AutoQuoteHTMLParams))
    extra = QuotedExtraAttributes(extra.data(), static_cast<uint32_t>(extra.size()));
  // The NUL is counted in g->extra.size(), and it is added only to non-empty text, so an empty
  // g->extra still means there is no extra text.
  g->extra.assign(extra.begin(), extra.end());
  if (!g->extra.empty()) g->extra.push_back('\0');
}

// Keeps pointers into the record list, not copies; when a kind occurs twice in a group, the later
// record replaces the earlier one.
void Note(const render_info* c, picture_group* g, cdrecord_info* r, int log_improvements, uint16_t* improvements) {
  switch (r->record_type) {
    case kSigImageHeader:
      g->image_header = r;
      g->image_type = ImageTypeOfData(r);
      break;
    case kSigBitmapHeader: g->bitmap_header = r; break;
    case kSigStorageLink: g->storage_link = r; break;
    case kSigCaption: g->caption = r; break;
    case kSigAltText: g->alt_text = r; break;
    case kSigBorder:
      g->border = r;
      if (log_improvements) ++*improvements;
      break;
    case kSigHtmlAttributes: {
      g->html_attributes = r;
      CopyExtra(c, r, g);
      g->name_text = HtmlAttributeText(r, html_attributes::kNameText);
      break;
    }
    case kSigFloatPosition: g->placement = r; break;
    case kSigVerticalAlign: g->vertical_align = r; break;
    case kSigImageMap: g->image_map = r; break;
    default: break;
  }
}

}  // namespace

// Fields whose record does not occur keep the value the caller gave them. g->end is the record
// that stopped the walk, or null when the list ran out. With LogImprovements on, each border adds
// to the run's count, so scanning a group twice counts it twice.
void ScanPictureGroup(render_info* c, cdrecord_info* graphic, picture_group* g) {
  g->graphic = graphic;
  const int log = (c->OptionFlagsD & LogImprovements) != 0;
  cdrecord_info* r = graphic;
  for (; r; r = r->next) {
    if (r != graphic && EndsGroup(r)) break;
    Note(c, g, r, log, &c->ImprovementCount);
  }
  g->end = r;
}

// The texts lie packed after a fixed head of length words, so a text's start is the head plus all
// lengths before it: with lengths 5, 3 and 7, index 2 starts at kHead + 8 and is 7 bytes long.
std::string HtmlAttributeText(const cdrecord_info* r, int index) {
  if (r->record_length < html_attributes::kHead) return {};
  uint32_t at = html_attributes::kHead;
  for (int i = 0; i < index; ++i) at += ReadWord(r->data + html_attributes::kLengths + 2 * i);
  const uint32_t length = ReadWord(r->data + html_attributes::kLengths + 2 * index);
  // The start is tested first, so that the subtraction cannot go below zero; lengths that point
  // past the record give an empty text.
  if (at > r->record_length || length > r->record_length - at) return {};
  return std::string(reinterpret_cast<const char*>(r->data + at), length);
}

// Empty both for a missing key and for a key without a value; ExtraHas tells the two apart.
std::string ExtraValue(const picture_group& g, const char* key) {
  std::string value;
  if (!ExtraHas(g, key, &value)) return {};
  return value;
}

bool ExtraHas(const picture_group& g, const char* key, std::string* value) {
  if (g.extra.empty()) return false;
  // The value whole: the extra text is at most a record's long.
  std::string found(g.extra.size() + 1, '\0');
  // The size parameter has 16 bits: without the cap, an extra text of 65536 bytes would be passed
  // as size 0.
  if (!GetOptionValueN(g.extra.data(), key, found.data(),
                       static_cast<uint16_t>(std::min<size_t>(g.extra.size(), UINT16_MAX))))
    return false;
  found.resize(std::strlen(found.c_str()));
  if (value) *value = std::move(found);
  return true;
}

// Stops at the first NUL inside the given length: "ab", NUL, "cd" with length 5 writes only "ab".
// The copy supplies a terminator, so strlen cannot run past the length.
void WriteAttributeText(render_info* c, const char* text, uint32_t length) {
  OutEscaped(c, text, std::strlen(std::string(text, length).c_str()));
}

// Only backslashes and blanks change, as "a\b c.gif" to "a/b%20c.gif"; a path already converted
// comes out the same.
std::string URLFilePath(const render_info* c, const std::string& path) {
  if (!(c->OptionFlagsB & URLEncodeFilenames)) return path;
  std::string encoded;
  for (char ch : path) {
    if (ch == '\\') encoded += '/';
    else if (ch == ' ') encoded += "%20";
    else encoded += ch;
  }
  return encoded;
}

// Each type other than 1 and 3 counts as JPEG, in this and the next three helpers alike; a new
// type has to be added to all four.
const char* ImageExtension(uint16_t type) { return type == 1 ? "gif" : type == 3 ? "png" : "jpg"; }
const char* ImageDataType(uint16_t type) { return type == 1 ? "gif" : type == 3 ? "png" : "jpeg"; }
const char* ImageAltName(uint16_t type) { return type == 1 ? "GIF" : type == 3 ? "PNG" : "JPEG"; }
int ImageContentIdNumber(uint16_t type) { return type == 1 ? 1 : type == 3 ? 3 : 2; }

// Callers append their own separator to the folder. On false the folder may already be filled in,
// so only the result tells whether it can be used.
bool ImageFolderReady(render_info* c, std::string* folder) {
  if (c->ImageDirectory && *c->ImageDirectory) {
    *folder = c->ImageDirectory;
    if (!c->ImageDirectoryCreated) {
      // The flag is set only after success, so a failed creation is tried again for the next
      // picture.
      if (!CreateDirectoryPath(c->ImageDirectory)) return false;
      c->ImageDirectoryCreated = 1;
    }
    return true;
  }
  // A run of an export keeps its files private: without a folder there is
  // nowhere to write them.
  *folder = c->PrivateFiles ? RunPrivateFolder(c) : plat::TempDirectory();
  while (folder->size() > 1 && (folder->back() == '/' || folder->back() == '\\')) folder->pop_back();
  return !folder->empty();
}

std::string ImageURLPrefix(const render_info* c) {
  const char* dir = c->ImageURLDirectory ? c->ImageURLDirectory : "";
  std::string prefix = dir[0] && dir[1] == ':' ? "file://" : "";
  prefix += dir;
  if (*dir) prefix += "/";
  return prefix;
}

namespace {

constexpr size_t kLongestDatabasePath = size_t{1} << 16;

// The database's path as the platform names it, whole; empty when it has
// none.
std::string DatabasePathOf(plat::DBHANDLE db) {
  // The buffer doubles as long as the path is reported truncated; the doubling ends once a buffer
  // above 65536 bytes was still too small.
  for (size_t room = kScratchTextSize;; room *= 2) {
    std::string path(room, '\0');
    const plat::STATUS status = plat::DbGetPath(db, path.data(), path.size());
    if (status == 0) {
      path.resize(std::strlen(path.c_str()));
      return path;
    }
    if (status != plat::ERR_TRUNCATED || room > kLongestDatabasePath) return {};
  }
}

}  // namespace

// An open database handle takes precedence over the item's file path. With the data directory
// "/srv/data", "/srv/data/mail/x.db" becomes "mail/x.db".
std::string RenderedDatabasePath(render_info* c) {
  KavelRTItem* item = c->RenderedItem;
  std::string rest = item && item->DatabaseHandle ? DatabasePathOf(item->DatabaseHandle)
                     : item && item->FilePath    ? std::string(item->FilePath)
                                                 : std::string();  // no path: the relative path is empty
  const std::string data = plat::DataDirectory();
  if (!data.empty() && StartsWithNoCase(rest.c_str(), rest.c_str() + rest.size(), data.c_str()))
    rest.erase(0, data.size());
  for (char& ch : rest)
    if (ch == '\\') ch = '/';
  // Everything up to and including "!!" goes, so "srv!!apps/y.db" leaves "apps/y.db".
  const size_t bang = rest.find("!!");
  if (bang != std::string::npos) rest.erase(0, bang + 2);
  // A database outside the data directory keeps its own path, without the
  // leading "/": after a server's "/" a second would make it a host name.
  rest.erase(0, std::min(rest.size(), rest.find_first_not_of('/')));
  return rest;
}

// Also fills an unset ImageURLDirectory, so from then on ImageURLPrefix puts this path before
// picture names. A directory that is set, even to an empty string, is kept.
uint16_t PrepareLinkDatabasePath(render_info* c, std::string* path) {
  *path = RenderedDatabasePath(c);
  if (!c->ImageURLDirectory) {
    c->ImageURLDirectory = KavelAllocateString(c->Session, __LINE__, __FILE__, path->c_str(), 0);
    if (!c->ImageURLDirectory) return kStatusOutOfMemory;
  }
  return 0;
}

std::string PictureUNID(render_info* c, uint32_t* note_high, uint32_t* note_low) {
  plat::ORIGINATORID oid{};
  // The given ID is passed over only when a MIME generation run has an EvalNoteHandle; the ID is
  // then read from that note.
  const bool given = c->HasGivenOriginatorId &&
                     !(c->RenderedItem && c->RenderedItem->EvalNoteHandle && c->MimeGenerationRun);
  if (given) {
    oid = c->GivenOriginatorId;
  } else if (c->RenderedItem) {
    const plat::NOTEHANDLE note =
        c->RenderedItem->EvalNoteHandle ? c->RenderedItem->EvalNoteHandle : c->RenderedItem->Handle;
    (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // no header: the zero ID names the picture
  }
  uint32_t words[4];
  std::memcpy(words, &oid, sizeof words);
  // File part (database) high and low, then note part high and low.
  char text[40];
  // Within each pair the second word is printed first: words 1, 2, 3, 4 give
  // 00000002000000010000000400000003, always 32 digits.
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", words[1], words[0], words[3], words[2]);
  if (note_high) *note_high = words[3];
  if (note_low) *note_low = words[2];
  return text;
}

// Location() builds file names from this pair, segment 2 and offset 420 giving "2_1a4", so a
// change in either value renames the pictures. Both stay 0 when no segment is found.
void PictureLocation(render_info* c, cdrecord_info* record, uint16_t* segment, uint32_t* offset) {
  *segment = 0;
  *offset = 0;
  const auto* block = static_cast<const offset_side_block*>(SideBlockOf(record));
  // The side block is read as an offset block only for these two record types; other records take
  // the segment walk.
  if (block && (record->record_type == kSigGraphic || record->record_type == kSigBitmapHeader)) {
    *segment = block->segment_index;
    *offset = block->offset;
    return;
  }
  rtbody_info* list = c->RenderedItem && c->RenderedItem->Backend ? c->RenderedItem->Backend->records : nullptr;
  for (rtsegment_info* s = list ? list->first_segment : nullptr; s; s = s->next) {
    // The first segment whose last number reaches the record's holds it: with segments ending at
    // 40 and 90, record 57 is in the second. This relies on the segments being listed in record
    // order.
    if (s->last_record_number < record->record_number) continue;
    *segment = s->index;
    *offset = RunCanonicalLength(c->RenderedItem, s, record);
    return;
  }
}
