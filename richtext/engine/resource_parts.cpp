// The parts of a resource record.
#include "richtext/engine/resource_parts.h"

#include "richtext/records/records.h"

namespace valuerec {

bool IsResource(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF5A || s == kSigResourceFF71 || s == kSigResourceFF78;
}

Bytes Take(const uint8_t* record, uint32_t length, uint32_t* at, uint32_t wanted) {
  const uint32_t start = *at < length ? *at : length;
  const uint32_t n = wanted < length - start ? wanted : length - start;
  *at = start + n;
  return {record + start, n};
}

ResourceParts ReadResource(const uint8_t* record, uint32_t length) {
  ResourceParts p{};
  p.flags = RecordDword(record, length, kResourceFlags);
  p.type = RecordWord(record, length, kResourceType);
  uint32_t at = kResourceFixed;
  p.hint = Take(record, length, &at, RecordWord(record, length, kResourceHintLength));
  p.popup = Take(record, length, &at, RecordWord(record, length, kResourcePopupLength));
  if (p.type == kResourceNoteLink) {
    if (p.flags & kResourceLinkInRecord) {
      const Bytes link = Take(record, length, &at, kLinkSize);
      p.link = link.length == kLinkSize ? link.data : nullptr;
    } else {
      const Bytes index = Take(record, length, &at, kLinkIndexSize);
      p.link_index = index.length == kLinkIndexSize ? ReadWord(index.data) : 0;
    }
  } else if (p.type == kResourceNamedElement) {
    Take(record, length, &at, p.flags & kResourceLongElement ? kLongNamedElementData : kNamedElementData);
  }
  p.main_offset = at;
  p.main = Take(record, length, &at, RecordWord(record, length, kResourceMainLength));
  return p;
}

bool IsImageResourceReference(const uint8_t* record, uint16_t s, uint32_t length) {
  return IsResource(s) && length >= kResourceFixed &&
         RecordWord(record, length, kResourceType) == kResourceNamedElement &&
         RecordWord(record, length, kResourceClass) == kResourceClassImage;
}

}  // namespace valuerec
