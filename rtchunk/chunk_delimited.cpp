// MarkDelimitedHTML: "[<" ... ">]" in the text of an item become pass-through
// HTML, so that a writer can put HTML into rich text between two delimiters.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "richtext/records/records.h"
#include "rtchunk/chunk_generation.h"
#include "session/session.h"

namespace {

// Walks a record list once and turns delimiter records into pass-through sections. Each
// delimiter's text is replaced by an HTML comment with one angle bracket, and begin and end
// markers are linked around the section.
constexpr uint32_t kMarkerLength = 8;
constexpr uint32_t kTwoCharacters = kTextChars + 2;

cdrecord_info* NewMarker(rtbody_info* list, uint16_t signature) {
  uint8_t record[kMarkerLength] = {};
  WriteWord(record, signature);
  WriteWord(record + kRecordLengthField, kMarkerLength);
  return NewOwningRecordNode(list, record, signature, kMarkerLength, kMarkerLength);
}

// A marker put before the first record becomes the new head of the list. It shares the record
// number of its neighbour.
void LinkBefore(rtbody_info* list, cdrecord_info* at, cdrecord_info* node) {
  InsertRecordNodeBefore(at, node);
  if (list->first_record == at) list->first_record = node;
  node->record_number = at->record_number;
}

void LinkAfter(cdrecord_info* at, cdrecord_info* node) {
  LinkRecordNodeAfter(at, node);
  node->record_number = at->record_number;
}

// The text record's characters become `text`; its header (and font) stays.
bool ReplaceText(RAZAviZiredod* s, cdrecord_info* node, const std::string& text) {
  // The length counts header and text, and must fit the 16-bit length field of the record.
  const uint32_t length = kTextChars + static_cast<uint32_t>(text.size());
  if (length > 0xFFFF) return false;
  auto* data = static_cast<uint8_t*>(TARNO_ALLOC(s, length + 1, 1));
  if (!data) return false;
  std::memcpy(data, node->data, kTextChars);
  std::memcpy(data + kTextChars, text.data(), text.size());
  WriteWord(data + kRecordLengthField, static_cast<uint16_t>(length));
  // The old data goes only now, after its header has been copied.
  ReleaseSideBlock(s, node);
  ReleaseNodeData(s, node);
  node->data = data;
  node->flags |= kNodeOwnsData;
  node->record_length = length;
  return true;
}

// Matches only a record of exactly two characters, so a delimiter inside a longer text is not
// seen.
bool HasChars(const cdrecord_info* node, const char* two) {
  return node->record_type == kSigText && node->record_length == kTwoCharacters &&
         std::memcmp(node->data + kTextChars, two, 2) == 0;
}

}  // namespace

// Null start or end texts get the defaults. The flag `inside` also follows markers already in the
// list, so "[<" within pass-through HTML stays as it is.
uint16_t MarkDelimitedHTML(RAZAviZiredod* s, rtbody_info* list, const char* start,
                           const char* end) {
  if (!s || !list) return 0;
  const std::string opening = std::string(start ? start : "<!--DelimitedStart-->") + "<";
  const std::string closing = ">" + std::string(end ? end : "<!--DelimitedEnd-->");
  bool inside = false;
  for (cdrecord_info* node = list->first_record; node; node = node->next) {
    if (node->record_type == kSigPassthruBegin) inside = true;
    else if (node->record_type == kSigPassthruEnd) inside = false;
    else if (!inside && HasChars(node, "[<")) {
      cdrecord_info* begin = NewMarker(list, kSigPassthruBegin);
      // The marker is linked only after the text was replaced, so a failure adds no unmatched
      // begin marker here.
      if (!begin || !ReplaceText(s, node, opening)) return kStatusOutOfMemory;
      LinkBefore(list, node, begin);
      inside = true;
    } else if (inside && HasChars(node, ">]")) {
      cdrecord_info* finish = NewMarker(list, kSigPassthruEnd);
      if (!finish || !ReplaceText(s, node, closing)) return kStatusOutOfMemory;
      LinkAfter(node, finish);
      node = finish;
      inside = false;
    }
    // A section still open at the last record is closed there, so that its begin marker gets an
    // end.
    if (!node->next && inside) {
      cdrecord_info* finish = NewMarker(list, kSigPassthruEnd);
      if (!finish) return kStatusOutOfMemory;
      LinkAfter(node, finish);
      break;
    }
  }
  return 0;
}
