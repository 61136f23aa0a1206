// The parts of a resource record.
#include "richtext/engine/resource_parts.h"

#include "format/record_layout.h"
#include "richtext/records/records.h"

namespace valuerec {

bool IsResource(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF5A || s == kSigResourceFF71 || s == kSigResourceFF78;
}

Bytes Take(const uint8_t* record, uint32_t length, uint32_t* at, uint32_t wanted) {
  // A position already past the end is pulled back to the end, so damaged lengths give an empty
  // part and never a pointer beyond the record.
  const uint32_t start = *at < length ? *at : length;
  // Comparing with what is left avoids a sum that could overflow. With length 50, *at 46 and
  // wanted 10, the part holds 4 bytes and *at becomes 50.
  const uint32_t n = wanted < length - start ? wanted : length - start;
  *at = start + n;
  return {record + start, n};
}

ResourceParts ReadResource(const uint8_t* record, uint32_t length) {
  ResourceParts p{};
  p.flags = RecordDword(record, length, resource_ref::kFlags);
  p.type = RecordWord(record, length, resource_ref::kType);
  // The variable parts lie back to back with no offsets of their own, so each one must be taken in
  // this order, even if unused, for the next to start at the right byte.
  uint32_t at = resource_ref::kTexts;
  p.hint = Take(record, length, &at, RecordWord(record, length, resource_ref::kServerHintLength));
  p.popup = Take(record, length, &at, RecordWord(record, length, resource_ref::kFileHintLength));
  if (p.type == resource_ref::kTypeNoteLink) {
    if (p.flags & resource_ref::kLinkInRecord) {
      const Bytes link = Take(record, length, &at, doc_link::kSize);
      // A link cut short by the record's end is dropped whole, since readers of the pointer count
      // on its full size.
      p.link = link.length == doc_link::kSize ? link.data : nullptr;
    } else {
      const Bytes index = Take(record, length, &at, resource_ref::kLinkIndexSize);
      p.link_index = index.length == resource_ref::kLinkIndexSize ? ReadWord(index.data) : 0;
    }
  } else if (p.type == resource_ref::kTypeNamedElement) {
    // The bytes are not kept; the call only moves the position to the main text.
    Take(record, length, &at, p.flags & resource_ref::kLongElement ? resource_ref::kLongElementData : resource_ref::kElementData);
  }
  p.main_offset = at;
  p.main = Take(record, length, &at, RecordWord(record, length, resource_ref::kNameLength));
  return p;
}

bool IsImageResourceReference(const uint8_t* record, uint16_t s, uint32_t length) {
  return IsResource(s) && length >= resource_ref::kTexts &&
         RecordWord(record, length, resource_ref::kType) == resource_ref::kTypeNamedElement &&
         RecordWord(record, length, resource_ref::kClass) == resource_ref::kClassImage;
}

}  // namespace valuerec
