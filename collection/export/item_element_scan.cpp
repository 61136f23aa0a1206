// The element scan of the iteration export: whether a rich text item holds
// a button, an action hotspot, an OLE object, a section, a popup, computed
// text, a layout region or a tabbed or animated table, as a code text asks.
// Every stored segment of the item is walked.
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/export/iter_run.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Answers whether a rich text item holds one of the elements a code text asks for, and names the
// first one met. ScanItemForIterExport turns the code into switches once, then goes through the
// stored items of the field's name; each segment is copied, its records are walked by ScanSegment,
// and Element judges each record by signature and, for hotspots, by type and flags. The first hit
// ends the whole scan, so record order decides which name is returned.
constexpr size_t kTabbedByte = 18;

struct scan_codes {
  bool buttons = false, ole = false, sections = false, popups = false, computed = false, layouts = false,
       tabbed = false;
};

scan_codes Codes(const char* code) {
  scan_codes c;
  const bool all = code[0] == '*';
  // "*" and "+" count only as the first character: "*" turns everything on, "+" just buttons and
  // OLE objects. Digits count anywhere, so "+7" asks for buttons, OLE objects and popups.
  const bool plus = all || code[0] == '+';
  c.buttons = plus || std::strchr(code, '3');
  c.ole = plus || std::strchr(code, '4');
  c.sections = all || std::strchr(code, '6');
  c.popups = all || std::strchr(code, '7');
  c.computed = all || std::strchr(code, '8');
  c.layouts = all || std::strchr(code, '9');
  c.tabbed = all || std::strchr(code, '2');
  return c;
}

bool IsHotspotBegin(uint16_t signature) {
  return signature == kSigHotspotContinuation || signature == kSigHotspotBegin || signature == kSigHotspotBeginV4;
}

uint16_t Word(const uint8_t* at) {
  uint16_t w = 0;
  std::memcpy(&w, at, 2);
  return w;
}

// The element one record is, by the codes; null when none.
const char* Element(const scan_codes& c, uint16_t signature, const uint8_t* record, uint32_t length) {
  // The type word lies at offset 4 and the four flag bytes at 6, so ten bytes must be present
  // before either is read.
  if (IsHotspotBegin(signature) && length >= 10) {
    const uint16_t type = Word(record + 4);
    uint32_t flags = 0;
    std::memcpy(&flags, record + 6, 4);
    if (c.buttons && type == hotspot_begin::kButton) return "Button";
    if (c.buttons && type == hotspot_begin::kActionHotspot) return "Action Hotspot";
    if (c.sections && (type == hotspot_begin::kSection || type == hotspot_begin::kSectionKind7 || type == hotspot_begin::kSectionKind13)) return "Section";
    // Popups and computed text share one type and differ in a flag, so each test checks it;
    // otherwise computed text would be reported as a popup.
    if (c.popups && ((type == hotspot_begin::kPopup && !(flags & hotspot_begin::kComputedText)) || type == hotspot_begin::kPopupV5)) return "Popup";
    if (c.computed && type == hotspot_begin::kPopup && (flags & hotspot_begin::kComputedText)) return "Computed Text";
    return nullptr;
  }
  if (c.ole && signature == kSigOleObject) return "OLE object";
  if (c.layouts && signature == kSigLayoutRegion) return "Layout region";
  if (c.tabbed && signature == kSigPreTable && length > kTabbedByte && record[kTabbedByte] != 0)
    return "Tabbed or Animated table";
  return nullptr;
}

// Walks one segment's records; the element found, or null.
const char* ScanSegment(const scan_codes& c, const uint8_t* bytes, uint32_t size) {
  uint32_t at = 0;
  while (size - at >= 2) {
    uint32_t length = 0;
    uint16_t signature = 0;
    // A header that cannot be read ends this segment as "nothing found", not as an error. A length
    // of 0 must stop too, since the walk would not move on.
    if (ReadRecordHeader(bytes + at, size - at, &length, &signature) != 0 || length == 0) return nullptr;
    if (const char* found = Element(c, signature, bytes + at, std::min(length, size - at))) return found;
    // Records start at even offsets: one of 7 bytes is followed by a pad byte and the next begins
    // 8 further on. Leaving when the step reaches the end keeps the unsigned size - at from
    // wrapping.
    const uint32_t step = length + (length & 1);
    if (step >= size - at) return nullptr;
    at += step;
  }
  return nullptr;
}

}  // namespace

// Returns 1 when an element is found and 0 when none is; an item that is not rich text also gives
// 0, with the reason in the item's Error. Other values are statuses. The result, if given, needs
// 25 bytes for the longest name.
uint16_t ScanItemForIterExport(KavelRTItem* item, const char* code, char* result) {
  if (!item || !item->Handle || !item->FieldName || !item->FieldName[0] || !code || !code[0]) return kStatusBadInput;
  const scan_codes codes = Codes(code);
  const auto note = static_cast<plat::NOTEHANDLE>(item->Handle);
  const auto name_length = static_cast<uint16_t>(std::strlen(item->FieldName));
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(note, item->FieldName, name_length, &ref); s == 0;
       s = plat::ItemFindNext(note, ref.item, item->FieldName, name_length, &ref)) {
    if (ref.type != plat::TYPE_COMPOSITE) {
      item->Error = kStatusNotRichText;
      return 0;
    }
    // The segment is scanned in a copy taken from the session's pool.
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    auto* copy = value ? static_cast<uint8_t*>(TARNO_ALLOC(item->Session, ref.length, 0)) : nullptr;
    if (!copy) {
      if (value) plat::UnlockBlock(ref.value);
      return kStatusOutOfMemory;
    }
    std::memcpy(copy, value, ref.length);
    plat::UnlockBlock(ref.value);
    // The two-byte type word in front of the records is skipped; a shorter value has no records.
    const char* found = ref.length < 2 ? nullptr : ScanSegment(codes, copy + 2, ref.length - 2);
    TARNO_FREE(item->Session, copy);
    if (found) {
      if (result) std::strcpy(result, found);
      return 1;
    }
  }
  return 0;
}
