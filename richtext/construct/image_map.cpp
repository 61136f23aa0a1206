// One area of an image map: the map's framing when the area starts one (or
// the map that follows the anchor written again with the area's counter
// raised), then the area with its coordinates, HTML attributes, link or
// formula action and target frame.
#include <cstring>

#include "RAZAviZiredod.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/element_attributes.h"
#include "format/field_layout.h"
#include "richtext/construct/hotspot_records.h"
#include "richtext/construct/image_map.h"
#include "richtext/construct/import_link_hook.h"
#include "richtext/construct/link_records.h"
#include "richtext/construct/scratch_record.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace construct_detail;

namespace {

constexpr uint16_t kMarkerVersion = 1;
constexpr uint32_t kMapLength = 34;
constexpr uint32_t kMapCounters = 10;  // default, rectangle, circle, polygon: a word each
constexpr uint32_t kAreaLength = 30;
constexpr uint32_t kAreaShape = 8;
constexpr uint32_t kAreaTabIndex = 10;
constexpr uint32_t kAreaCoordinates = 30;
constexpr uint32_t kLinkFixed = 26;
constexpr uint32_t kTargetFixed = 12;
constexpr uint16_t kCodeFormula = 1;      // the session's code kind for a compiled formula
constexpr uint16_t kEventOnClick = 1;
constexpr uint16_t kActionFormula = 1;

bool IsMarkerNaming(const cdrecord_info* node, uint16_t marker, uint16_t element) {
  return node && node->record_type == marker && node->record_length >= 6 && ReadWord(node->data + 4) == element;
}

// Where the area goes: the import's insertion point (or its last record)
// while records go to an HTML import, else the record the walk stands at.
const cdrecord_info* AnchorRecord(const rtaction_info* c) {
  const cdrecord_info* anchor = nullptr;
  if (ImportedAnchorRecord(c->writer.alternate_sink, &anchor)) return anchor;
  return c->node;
}

[[nodiscard]] plat::STATUS WriteNewMap(const char* shape, cdwriter_info* w) {
  if (plat::STATUS status = AppendCDBegin(kSigImageMap, kMarkerVersion, w)) return status;
  ScratchRecord map(HeaderForm::kWord, kSigImageMap, kMapLength);
  for (int kind = 0; kind < kAreaKinds; ++kind)
    map.Word(kMapCounters + 2 * kind, ShapeNamesKind(shape, kind) ? 2 : 1);
  return map.Write(w);
}

// The map element record written again with the counter of the new area's
// kind raised; the loaded record stays as it is.
[[nodiscard]] plat::STATUS WriteRaisedMap(RAZAviZiredod* session, const cdrecord_info* node, int kind, cdwriter_info* w) {
  if (kind < 0 || node->record_length < kMapLength) return AppendCDRecord(node->data, node->record_type, node->record_length, w);
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(session, node->record_length + 1, 1));
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, node->data, node->record_length);
  const uint32_t at = kMapCounters + 2 * uint32_t(kind);
  WriteWord(copy + at, uint16_t(ReadWord(copy + at) + 1));
  const plat::STATUS status = AppendCDRecord(copy, node->record_type, node->record_length, w);
  TARNO_FREE(session, copy);
  return status;
}

// The map after the anchor, from its BEGIN up to its END, written again.
[[nodiscard]] plat::STATUS CopyFollowingMap(rtaction_info* c, const cdrecord_info* anchor, const char* shape, bool* met_map) {
  const cdrecord_info* last = ImageMapCopiedThrough(anchor);
  if (!last) return 0;
  const int kind = AreaKindOf(shape);
  for (const cdrecord_info* node = anchor->next; node; node = node->next) {
    plat::STATUS status;
    if (node->record_type == kSigImageMap) {
      *met_map = true;
      status = WriteRaisedMap(c->session, node, kind, &c->writer);
    } else {
      status = AppendCDRecord(node->data, node->record_type, node->record_length, &c->writer);
    }
    if (status) return status;
    if (node == last) break;
  }
  return 0;
}

// The framing before the area; `met_map` tells whether a map element record
// was written (then the caller writes the map's END itself).
[[nodiscard]] plat::STATUS FrameMap(rtaction_info* c, const cdrecord_info* anchor, const char* shape, uint32_t first,
                      bool* met_map) {
  if (c->writer.alternate_sink && !first) return 0;
  if (IsMarkerNaming(anchor, kSigEnd, kSigImageMap)) {
    *met_map = true;  // the caller closes the map it stands in
    return 0;
  }
  if (!IsMarkerNaming(anchor->next, kSigBegin, kSigImageMap)) return WriteNewMap(shape, &c->writer);
  return CopyFollowingMap(c, anchor, shape, met_map);
}

[[nodiscard]] plat::STATUS WriteAreaRecord(const AreaCoordinates& a, const char* options, cdwriter_info* w) {
  ScratchRecord area(HeaderForm::kWord, kSigImageMapArea, kAreaLength + a.Size());
  if (area.status()) return area.status();
  area.Word(kAreaShape, a.shape);
  char value[kOptionValueMax + 1];
  if (options && GetOptionValue(options, "TabIndex=", value)) area.Word(kAreaTabIndex, uint16_t(ReadSignedNumber(value)));
  uint32_t at = kAreaCoordinates;
  if (a.bounds) {
    for (int32_t v : {a.left, a.top, a.right, a.bottom}) {
      area.Dword(at, uint32_t(v));
      at += 4;
    }
  } else if (a.points_written) {
    area.Word(at, a.point_count);
    at += 2;
    for (uint16_t i = 0; i < a.point_count; ++i, at += 8) {
      area.Dword(at, uint32_t(a.points[i][0]));
      area.Dword(at + 4, uint32_t(a.points[i][1]));
    }
  }
  return area.Write(w);
}

// The area's id alone, or the "Hotspot" HTML attributes of the options
// when at least one of them has a value.
[[nodiscard]] plat::STATUS WriteAreaAttributes(RAZAviZiredod* session, const char* id, const char* options, cdwriter_info* w) {
  ScratchRecord record(HeaderForm::kWord, kSigHtmlAttributes, kScratchRecordSize);
  if (id && *id) {
    const size_t length = std::strlen(id);
    if (!FitsScratch(html_attributes::kHead, length)) return kStatusBadInput;
    record.Word(html_attributes::kLengths, uint16_t(length));
    record.Bytes(html_attributes::kHead, id, uint32_t(length));
    record.SetLength(html_attributes::kHead + uint32_t(length));
    return record.Write(w);
  }
  if (!options) return 0;
  return WriteHtmlAttributeRecord(session, kSigHtmlAttributes, "Hotspot", options, w);
}

[[nodiscard]] plat::STATUS WriteFormulaEvent(uint16_t signature, std::string_view formula, cdwriter_info* w) {
  const uint32_t length = uint32_t(formula.size());
  ScratchRecord event(HeaderForm::kWord, signature, cdevent::kLength + length);
  if (event.status()) return event.status();
  event.Word(cdevent::kEventType, kEventOnClick);
  event.Word(cdevent::kActionType, kActionFormula);
  event.Dword(cdevent::kActionLength, length);
  event.Bytes(cdevent::kLength, formula.data(), length);
  return event.Write(w);
}

// A link to the URL, or the compiled formula the caller gave as the
// area's click event (a second time as the common event when asked).
[[nodiscard]] plat::STATUS WriteAreaAction(rtaction_info* c, const char* url, const char* options,
                                           std::string_view formula) {
  RAZAviZiredod* session = c->session;
  if (url) {
    const size_t length = std::strlen(url);
    if (!FitsScratch(kLinkFixed, length)) return kStatusBadInput;
    return WriteUrlResource(session, std::string_view(url, length), &c->writer);
  }
  if (session->Globals->HotspotCodeKind != kCodeFormula) return 0;
  if (plat::STATUS status = WriteFormulaEvent(kSigScriptEvent, formula, &c->writer)) return status;
  char value[kOptionValueMax + 1];
  if (!options || !GetOptionYesNo(options, "CommonJavaScript=", value, 0)) return 0;
  return WriteFormulaEvent(kSigCommonEvent, formula, &c->writer);
}

[[nodiscard]] plat::STATUS WriteAreaTarget(RAZAviZiredod* session, const char* target, cdwriter_info* w) {
  if (!target || !*target) return 0;
  const size_t length = std::strlen(target);
  if (!FitsScratch(kTargetFixed, length)) return kStatusBadInput;
  return WriteTargetRecord(session, target, uint32_t(length), w);
}

}  // namespace

const cdrecord_info* ImageMapCopiedThrough(const cdrecord_info* anchor) {
  const cdrecord_info* begin = anchor ? anchor->next : nullptr;
  if (!IsMarkerNaming(begin, kSigBegin, kSigImageMap)) return nullptr;
  const cdrecord_info* last = nullptr;
  for (const cdrecord_info* node = begin; node->next && !IsMarkerNaming(node, kSigEnd, kSigImageMap);
       node = node->next)
    last = node;
  return last;
}

[[nodiscard]] plat::STATUS CreateImageMapHotspot(const char* shape, const char* coordinates, const char* url, const char* id,
                                   const char* target, uint32_t first, uint32_t last, const char* options,
                                   uint32_t, std::string_view formula, rtaction_info* c) {
  if (!c || !c->session || !c->session->Globals) return kStatusBadInput;
  const cdrecord_info* anchor = AnchorRecord(c);
  if (!anchor) return kStatusBadArgument;
  cdwriter_info* w = &c->writer;
  bool met_map = false;
  if (plat::STATUS status = FrameMap(c, anchor, shape, first, &met_map)) return status;
  if (plat::STATUS status = AppendCDBegin(kSigImageMapArea, kMarkerVersion, w)) return status;
  const AreaCoordinates area = ReadAreaCoordinates(shape, coordinates, options);
  if (plat::STATUS status = WriteAreaRecord(area, options, w)) return status;
  if (plat::STATUS status = WriteAreaAttributes(c->session, id, options, w)) return status;
  if (plat::STATUS status = WriteAreaAction(c, url, options, formula)) return status;
  if (plat::STATUS status = WriteAreaTarget(c->session, target, w)) return status;
  plat::STATUS status = AppendCDEnd(kSigImageMapArea, kMarkerVersion, w);
  if (!status && last && (w->alternate_sink || !met_map)) status = AppendCDEnd(kSigImageMap, kMarkerVersion, w);
  return status;
}
