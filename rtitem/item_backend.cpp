// Creation and release of an item's per-item state.
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "richtext/recordlist.h"
#include "rtitem/rtbackend.h"
#include "session/pool.h"
#include "session/small_services.h"

void ReleaseRecordList(RAZAviZiredod* session, rtbody_info*& list) {
  if (!list) return;
  FreeRecordList(session, list);
  TARNO_FREE(session, list);
  list = nullptr;
}

void SetTextTemplateFont(rtbackend_info* backend, uint8_t face, uint8_t attributes,
                         uint8_t colour, uint8_t point_size) {
  const uint8_t header[8] = {0x85, 0xFF, 8, 0, face, attributes, colour, point_size};
  std::memcpy(backend->text_template, header, sizeof header);
}

bool CreateItemBackend(KavelRTItem* item) {
  if (item->Backend) return true;
  auto* backend = static_cast<rtbackend_info*>(std::calloc(1, sizeof(rtbackend_info)));
  if (!backend) return false;
  backend->record_filter = 1;
  SetTextTemplateFont(backend, 1, 0, 0, 10);
  item->Backend = backend;
  return true;
}

void ReleaseItemBackend(KavelRTItem* item) {
  rtbackend_info* backend = item->Backend;
  if (!backend) return;
  ReleaseRecordList(item->Session, backend->records);
  ReleaseRecordList(item->Session, backend->output);
  for (char*& block : backend->convert_scratch) {
    if (block) TARNO_FREE(item->Session, block);
    block = nullptr;
  }
  std::free(backend);
  item->Backend = nullptr;
}
