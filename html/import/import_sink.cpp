// The HTML import's record sink: the import's own doubly linked list of
// record nodes, with an insertion point.
#include "html/import/import_sink.h"

#include <cstring>

#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/table_state.h"
#include "platform/charset.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTextHeader = 8;
constexpr uint32_t kMarkerLength = 6;
constexpr uint8_t kDefaultFace = 1;

uint32_t EvenSize(uint32_t length) { return length + (length & 1); }

// The list whose slabs the import's nodes are cut from, where they end up:
// the output list of the writer diverted to the import; null (the heap)
// without one.
rtbody_info* NodeHome(const html_import_context* import) { return WriterOutputList(import->node_writer); }

cdrecord_info* LastOf(cdrecord_info* node) {
  while (node->next) node = node->next;
  return node;
}

cdrecord_info* FirstOf(cdrecord_info* node) {
  while (node->prev) node = node->prev;
  return node;
}

// Links the node after the insertion point (which moves onto it), or at
// the end of the list; it becomes the last record.
void LinkImported(html_import_context* import, cdrecord_info* node) {
  if (import->insertion_point) {
    LinkRecordNodeAfter(import->insertion_point, node);
    import->insertion_point = node;
    if (!import->list_tail) {
      import->list_tail = LastOf(node);
      import->list_head = FirstOf(node);
    } else {
      import->list_tail = LastOf(import->list_tail);
    }
  } else if (!import->list_tail) {
    import->list_tail = import->list_head = node;
  } else {
    cdrecord_info* last = LastOf(import->list_tail);
    last->next = node;
    node->prev = last;
    import->list_tail = node;
  }
  import->last_record = node;
}

[[nodiscard]] plat::STATUS AppendMarker(uint8_t signature, uint16_t element, uint16_t version, html_import_context* import) {
  uint8_t record[kMarkerLength] = {signature, uint8_t(kMarkerLength), 0, 0, 0, 0};
  WriteWord(record + 2, version);
  WriteWord(record + 4, element);
  return AppendImportedRecord(record, signature, kMarkerLength, import);
}

// The empty text record at the insertion point gives way to the text node
// `replacement`: its predecessor becomes the insertion point and takes over
// the list's references to it; a table level that kept it as the place to
// go on from keeps the text that takes its place instead.
void DropEmptyText(html_import_context* import, cdrecord_info* replacement) {
  cdrecord_info* empty = import->insertion_point;
  if (!IsEmptyImportedText(empty) || !empty->prev) return;
  RetargetTableRecords(import, empty, replacement);
  DropImportedRecord(import, empty);
}

// How many bytes of the text go into one record: at most the limit, and
// never part of a multibyte character.
uint32_t RunLength(const char* text, uint32_t length) {
  if (length <= kImportedTextMax) return length;
  const plat::NlsInfo* lmbcs = plat::NlsProcessInfo();
  uint32_t run = 0;
  while (run < length) {
    const uint32_t bytes = plat::NlsCharBytes(lmbcs, text + run, length - run);
    if (run + bytes > kImportedTextMax) break;
    run += bytes;
  }
  return run ? run : kImportedTextMax;
}

}  // namespace

bool IsEmptyImportedText(const cdrecord_info* node) {
  return node && IsTextSignature(node->record_type) && node->record_length == kTextHeader;
}

void DropImportedRecord(html_import_context* import, cdrecord_info* node) {
  if (!import || !node) return;
  cdrecord_info* before = node->prev;
  if (import->insertion_point == node) import->insertion_point = before;
  if (import->list_tail == node) import->list_tail = before;
  if (import->list_head == node) import->list_head = node->next;
  if (import->last_record == node) import->last_record = before;
  RetargetTableRecords(import, node, before);
  NoteDefinitionUnlinked(import, node);
  FreeRecordNode(import->session, node);
}

[[nodiscard]] plat::STATUS AppendImportedRecord(const void* record, uint16_t signature, uint32_t length,
                                  void* import_context) {
  auto* import = static_cast<html_import_context*>(import_context);
  if (!import || (!record && length)) return kStatusBadInput;
  cdrecord_info* node = NewOwningRecordNode(NodeHome(import), record, signature, length, EvenSize(length));
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  LinkImported(import, node);
  if (signature == kSigPabDefinition) NoteDefinitionLinked(import, node);
  return 0;
}

[[nodiscard]] plat::STATUS AppendImportedBegin(uint16_t signature, uint16_t version, html_import_context* import) {
  return AppendMarker(uint8_t(kSigBegin), signature, version, import);
}

[[nodiscard]] plat::STATUS AppendImportedEnd(uint16_t signature, uint16_t version, html_import_context* import) {
  return AppendMarker(uint8_t(kSigEnd), signature, version, import);
}

cdrecord_info* CreateImportedTextRecord(html_import_context* import, const char* text, uint32_t length,
                                        const uint8_t* font, int32_t right_to_left) {
  if (!import || length > kImportedTextMax || (!text && length)) return nullptr;
  const uint16_t signature = right_to_left ? kSigTextRtl : kSigText;
  const uint32_t total = kTextHeader + length;
  cdrecord_info* node = NewRecordNodeFor(NodeHome(import), signature, total, EvenSize(total));
  if (!node) {
    LogOutOfMemory(__LINE__, __FILE__);
    return nullptr;
  }
  uint8_t* data = node->data;
  if (font) {
    std::memcpy(data, font, kTextHeader);
  } else {
    const uint8_t point_size = ImportBasePointSize(import);
    const uint8_t header[kTextHeader] = {0, 0, 0, 0, kDefaultFace, 0, 0, point_size};
    std::memcpy(data, header, kTextHeader);
  }
  WriteWord(data, signature);
  WriteWord(data + 2, uint16_t(total));
  if (length) std::memcpy(data + kTextHeader, text, length);
  if (total & 1) data[total] = 0;
  return node;
}

[[nodiscard]] plat::STATUS AppendImportedText(const char* text, uint32_t length, const uint8_t* font,
                                html_import_context* import) {
  if (!import || (!text && length)) return kStatusBadInput;
  import->paragraph_text += int32_t(length + 20);
  do {
    if (!import->insertion_point && import->list_tail && import->list_tail == import->last_record)
      import->insertion_point = import->list_tail;
    const uint32_t run = RunLength(text, length);
    cdrecord_info* node = CreateImportedTextRecord(import, text, run, font, import->right_to_left);
    if (!node) return kStatusOutOfMemory;
    DropEmptyText(import, node);
    LinkImported(import, node);
    text += run;
    length -= run;
  } while (length > 0);
  return 0;
}

cdrecord_info* ImportWritePlace(html_import_context* import) {
  if (!import) return nullptr;
  if (import->insertion_point) return import->insertion_point;
  return import->list_tail ? LastOf(import->list_tail) : nullptr;
}

cdrecord_info* ImportAnchorRecord(void* import_context) {
  auto* import = static_cast<html_import_context*>(import_context);
  if (!import) return nullptr;
  return import->insertion_point ? import->insertion_point : import->last_record;
}
