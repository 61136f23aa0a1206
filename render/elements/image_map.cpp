// The map element of a picture's image map: one area per area record with
// its shape, coordinates, link, alternative text, target frame and HTML
// attributes. Stored texts are escaped for the attribute values they fill;
// the map's id is a valid name and every area has an alt, which each
// flavour's document type asks for, except an area without a link on a
// page of an EPUB 3 book: HTML takes no alt on an area without href.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/elements.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

bool Ends(const cdrecord_info* r) {
  return r->record_type == kSigEnd || r->record_type == kSigParagraph;
}

uint16_t Wrapped(const cdrecord_info* r) {
  return r->record_length >= kGroupSignature + 2 ? ReadWord(r->data + kGroupSignature) : 0;
}

// The map record the node names: itself, or the first map record of the
// group it begins (before the group's first END).
cdrecord_info* MapRecordOf(cdrecord_info* node) {
  if (!node) return nullptr;
  if (node->record_type == kSigImageMap) return node;
  if (node->record_type != kSigBegin || Wrapped(node) != kSigImageMap) return nullptr;
  for (cdrecord_info* r = node->next; r && r->record_type != kSigEnd; r = r->next)
    if (r->record_type == kSigImageMap) return r;
  return nullptr;
}

int32_t Long(const cdrecord_info* r, uint32_t at) {
  return at + 4 <= r->record_length ? static_cast<int32_t>(ReadDword(r->data + at)) : 0;
}

void WriteShape(render_info* c, const cdrecord_info* area) {
  const uint16_t shape = area->record_length >= map_area::kShape + 2 ? ReadWord(area->data + map_area::kShape) : 0;
  const uint32_t at = map_area::kCoordinates;
  const int32_t left = Long(area, at), top = Long(area, at + 4), right = Long(area, at + 8),
                bottom = Long(area, at + 12);
  switch (shape) {
    case map_area::kRectangle:
      AppendOutputFormat(c, kMainOutput, " shape=\"rect\" coords=\"%d,%d,%d,%d\"", left, top, right, bottom);
      break;
    case map_area::kCircle: {
      const int32_t x = static_cast<int32_t>((int64_t{left} + right) / 2);
      const int32_t y = static_cast<int32_t>((int64_t{top} + bottom) / 2);
      AppendOutputFormat(c, kMainOutput, " shape=\"circle\" coords=\"%d,%d,%d\"", x, y,
                         static_cast<int32_t>(int64_t{right} - x));
      break;
    }
    case map_area::kPolygon: {
      const uint32_t stored = area->record_length >= map_area::kPointCount + 2
                                  ? ReadWord(area->data + map_area::kPointCount) : 0;
      const uint32_t room = area->record_length > map_area::kPoints
                                ? (area->record_length - map_area::kPoints) / 8 : 0;
      const uint32_t points = stored < room ? stored : room;
      AppendOutputString(c, kMainOutput, " shape=\"poly\" coords=\"");
      for (uint32_t i = 0; i < points; ++i)
        AppendOutputFormat(c, kMainOutput, "%s%d,%d", i ? "," : "", Long(area, map_area::kPoints + 8 * i),
                           Long(area, map_area::kPoints + 8 * i + 4));
      AppendOutputString(c, kMainOutput, "\"");
      break;
    }
    case map_area::kDefault:
      AppendOutputString(c, kMainOutput, " shape=\"default\"");
      break;
    default:
      break;
  }
}

// A text of the record: its 16-bit length at `length_at`, the text from
// `text_at`; empty when the record is too short.
std::string RecordText(const cdrecord_info* r, uint32_t length_at, uint32_t text_at) {
  if (r->record_length < length_at + 2) return {};
  const uint32_t length = ReadWord(r->data + length_at);
  if (text_at > r->record_length || length > r->record_length - text_at) return {};
  return std::string(reinterpret_cast<const char*>(r->data + text_at), length);
}

// The URL of a link record of kind 1 (after its two texts), or empty.
std::string LinkURL(const cdrecord_info* r) {
  if (r->record_length < resource_ref::kTexts) return {};
  if (ReadWord(r->data + resource_ref::kType) != resource_ref::kTypeURL) return {};
  const uint32_t skip = uint32_t{ReadWord(r->data + resource_ref::kServerHintLength)} +
                        ReadWord(r->data + resource_ref::kFileHintLength);
  return RecordText(r, resource_ref::kNameLength, resource_ref::kTexts + skip);
}

void WriteAttribute(render_info* c, const char* name, const std::string& value) {
  AppendOutputFormat(c, kMainOutput, " %s=\"", name);
  WriteAttributeText(c, value.data(), static_cast<uint32_t>(value.size()));
  AppendOutputString(c, kMainOutput, "\"");
}

// The alternative text an area lacking one gets: the title of its HTML
// attributes, or empty (an area without alt is invalid in every flavour).
std::string AreaTitle(const cdrecord_info* area) {
  for (const cdrecord_info* r = area->next; r && !Ends(r); r = r->next)
    if (r->record_type == kSigHtmlAttributes) {
      std::string title = HtmlAttributeText(r, html_attributes::kTitleText);
      if (!title.empty()) return title;
    }
  return {};
}

// Whether the area's records up to the next END or paragraph record give it
// a link.
bool AreaHasLink(const cdrecord_info* area) {
  for (const cdrecord_info* r = area->next; r && !Ends(r); r = r->next)
    if (r->record_type == kSigResource && !LinkURL(r).empty()) return true;
  return false;
}

// Whether the area is written with an alt: always in HTML 4 and XHTML 1.x
// (they ask for one), on an EPUB 3 book's page (HTML) only with a link.
bool AreaTakesAlt(const render_info* c, const cdrecord_info* area) {
  return !IsBookPage(c) || IsEpub2BookPage(c) || AreaHasLink(area);
}

// One area: its attributes from the records after it up to the next END or
// paragraph record, where the visit goes on. The element takes one alt.
cdrecord_info* WriteArea(render_info* c, cdrecord_info* area) {
  const bool takes_alt = AreaTakesAlt(c, area);
  AppendOutputString(c, kMainOutput, "<area style=\"cursor:pointer;\"");
  WriteShape(c, area);
  cdrecord_info* r = area->next;
  for (; r && !Ends(r); r = r->next) {
    switch (r->record_type) {
      case kSigHtmlAttributes:
        (void)WriteIdNameAttributes(r->data, c, nullptr, nullptr);  // a shortage is already the run's write status
        break;
      case kSigResource: {
        const std::string url = LinkURL(r);
        if (!url.empty()) WriteAttribute(c, "href", url);
        break;
      }
      case kSigAltText:
        if (takes_alt && !OpenTagHasAttribute(c, "alt")) WriteAttribute(c, "alt", RecordText(r, 4, alt_text::kHead));
        break;
      case kSigTargetFrame: {
        const std::string target = RecordText(r, 4, alt_text::kHead);
        if (IsTargetFrameWritten(c, target.data(), static_cast<uint16_t>(target.size())))
          WriteAttribute(c, "target", target);
        break;
      }
      default:
        break;
    }
  }
  if (takes_alt && !OpenTagHasAttribute(c, "alt")) WriteAttribute(c, "alt", AreaTitle(area));
  AppendOutputFormat(c, kMainOutput, "%s>", c->EmptyTagEnd ? c->EmptyTagEnd : "");
  return r;
}

// An area record, or the area of a BEGIN that wraps one.
cdrecord_info* AreaAt(cdrecord_info* r) {
  if (r->record_type == kSigImageMapArea) return r;
  if (r->record_type != kSigBegin || Wrapped(r) != kSigImageMapArea) return nullptr;
  for (cdrecord_info* a = r->next; a && !Ends(a); a = a->next)
    if (a->record_type == kSigImageMapArea) return a;
  return nullptr;
}

// The name of the image map: the map record's own, else one made of the
// replica ID, the item's name and the record's number.
std::string ImageMapName(render_info* c, const cdrecord_info* map) {
  std::string stored = RecordText(map, image_map::kNameLength, image_map::kName);
  if (!stored.empty()) return stored;
  char name[512];
  const char* item = c->RenderedItem && c->RenderedItem->FieldName ? c->RenderedItem->FieldName : "";
  const uint8_t* replica = RunReplicaId(c);
  std::snprintf(name, sizeof name, "m%08X%08X-%s-%u", ReadDword(replica + 4), ReadDword(replica), item,
                map->record_number);
  return name;
}

bool IsMapIdLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The map's name as an id every flavour takes (an XML name without colons,
// an SGML name token): an ASCII letter first ("m" put before a name that
// begins otherwise), then letters, digits, "-", "_" and "."; any other byte
// (a blank, "$", a byte of a non-ASCII letter) becomes "_".
std::string MapIdOf(const std::string& name) {
  std::string id = name.empty() || !IsMapIdLetter(name[0]) ? "m" : "";
  for (const char ch : name) {
    const bool kept = IsMapIdLetter(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.';
    id += kept ? ch : '_';
  }
  return id;
}

// The map's start tag. Its id is a valid name, unique on the page. HTML
// keeps the map's name (the picture's usemap names it); XHTML names the map
// by its id, the name (where the page takes one) the same, since a name and
// an id of one map must agree there; XHTML 1.1 (an EPUB 2 page) has no name
// on a map. The text the picture's usemap names.
std::string WriteMapStart(render_info* c, const cdrecord_info* map) {
  const std::string name = ImageMapName(c, map);
  const std::string id = UniqueRunId(c, MapIdOf(name));
  AppendOutputString(c, kMainOutput, "<map");
  if (!WritesXhtml(c)) WriteAttribute(c, "name", name);
  else if (!IsEpub2BookPage(c)) WriteAttribute(c, "name", id);
  WriteAttribute(c, "id", id);
  AppendOutputString(c, kMainOutput, ">");
  return WritesXhtml(c) ? id : name;
}

}  // namespace

uint16_t WriteImageMap(render_info* c, cdrecord_info* node, std::string* usemap) {
  if (usemap) usemap->clear();
  cdrecord_info* map = c ? MapRecordOf(node) : nullptr;
  if (!map) return 0;
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", "PXMLL - IN");
  CatchUpMainCursor(c);
  const std::string named = WriteMapStart(c, map);
  if (usemap) *usemap = named;
  for (cdrecord_info* r = map->next; r && !Ends(r);) {
    cdrecord_info* area = AreaAt(r);
    if (!area) {
      r = r->next;
      continue;
    }
    cdrecord_info* stop = WriteArea(c, area);
    // A paragraph record, or the END of the map's own group, ends the map.
    if (!stop || stop->record_type == kSigParagraph || Wrapped(stop) == kSigImageMap) break;
    r = stop->next;
  }
  AppendOutputString(c, kMainOutput, "</map>");
  c->AtBlockStart = 0;
  return 0;
}

uint16_t ProcessXMLImageMap(render_info* c, cdrecord_info* node, uint16_t /*nested_kind*/,
                            uint16_t /*level*/) {
  return WriteImageMap(c, node, nullptr);
}
