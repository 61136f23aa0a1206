// Creation and release of an item's per-item state.
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

// Frees the list's contents first and then the list block itself. The pointer is taken by
// reference and nulled, so a repeated call does nothing.
void ReleaseRecordList(RAZAviZiredod* session, rtbody_info*& list) {
  if (!list) return;
  FreeRecordList(session, list);
  TARNO_FREE(session, list);
  list = nullptr;
}

namespace {

void ReleaseScratch(RAZAviZiredod* session, char*& block) {
  if (block) TARNO_FREE(session, block);
  block = nullptr;
}

// An ID is not a position: the entry at index 3 has ID 4 and the one at index 4 has ID 3. IDs also
// repeat, and FindFaceByID returns the first match, so ID 4 gives "Default Monospace" and not
// "COURIER".
struct StandardFace {
  const char* name;
  uint8_t face;
};

// The standard faces in table order; IDs 0 to 4 name the platform's own faces.
constexpr StandardFace kStandardFaces[kDefaultFaceCount] = {
    {"Default Serif", 0},          {"Default Sans Serif", 1}, {"Default MultiLingual", 2},
    {"Default Monospace", 4},      {"Default User Interface", 3}, {"COURIER", 4},
    {"Roman", 0},                  {"Swiss", 1},
};

}  // namespace

// Overwrites just the first eight bytes of the template; text after them stays.
void SetTextTemplateFont(rtbackend_info* backend, uint8_t face, uint8_t attributes,
                         uint8_t colour, uint8_t point_size) {
  const uint8_t header[8] = {0x85, 0xFF, 8, 0, face, attributes, colour, point_size};
  std::memcpy(backend->TextTemplate, header, sizeof header);
}

// Rewrites the standard entries only. Note faces behind them keep their bytes but are hidden by
// the lowered FaceCount.
void ResetFaceTable(rtbackend_info* backend) {
  for (uint16_t i = 0; i < kDefaultFaceCount; ++i) {
    CDFACE& entry = backend->FaceTable[i];
    std::memset(&entry, 0, sizeof entry);
    entry.Face = kStandardFaces[i].face;
    std::strcpy(entry.Name, kStandardFaces[i].name);
  }
  backend->FaceCount = kDefaultFaceCount;
}

// Wipes pointers without freeing them, so whatever the state owns must be released beforehand.
void ClearItemBackend(rtbackend_info* backend) {
  std::memset(backend, 0, sizeof *backend);
  backend->client_preference = 1;
}

// An existing state is kept as it is. The item gets the pointer last, once everything is set, and
// keeps a null Backend if the allocation fails.
bool CreateItemBackend(KavelRTItem* item) {
  if (item->Backend) return true;
  // Cleared once, with its defaults, by ClearItemBackend.
  auto* backend = static_cast<rtbackend_info*>(std::malloc(sizeof(rtbackend_info)));
  if (!backend) return false;
  ClearItemBackend(backend);
  backend->RecordFilter = 1;
  // DefaultFont is passed back to front, from face at index 3 to point size at index 0, so the
  // constructor must fill it before this call.
  SetTextTemplateFont(backend, item->DefaultFont[3], item->DefaultFont[2], item->DefaultFont[1],
                      item->DefaultFont[0]);
  ResetFaceTable(backend);
  item->Backend = backend;
  return true;
}

// Leaves the state itself, its face table and its borrowed flags in place, so CleanupTraces can
// call it on an item that lives on.
void ReleaseItemWorkingState(KavelRTItem* item) {
  rtbackend_info* backend = item->Backend;
  if (!backend) return;
  ClearStyleMappingList(backend->StyleMappings);
  ClearStyleMappingList(backend->InternalStyleMappings);
  ReleaseScratch(item->Session, backend->convert_scratch[0]);
  ReleaseRecordList(item->Session, backend->records);
  ReleaseRecordList(item->Session, backend->OutputRecords);
  ReleaseScratch(item->Session, backend->convert_scratch[1]);
}

// Has to follow CloseHandles, which reads the borrowed flags from this state.
void ReleaseItemBackend(KavelRTItem* item) {
  rtbackend_info* backend = item->Backend;
  if (!backend) return;
  ReleaseItemWorkingState(item);
  FreeFileImageList(backend);
  std::free(backend);
  item->Backend = nullptr;
}

void FreeFileImageList(rtbackend_info* backend) {
  while (mime_file_image* node = backend->FileImages) {
    // The head moves on before the node is freed, so the list ends up null.
    backend->FileImages = node->next;
    std::free(node);
  }
}

// Removes the first node that has the name as either of its two names, matching case. `link`
// addresses the pointer that leads to the node, so the head needs no special case: removing B from
// A, B, C sets A's `next` to C.
void RemoveFileImage(rtbackend_info* backend, const char* name) {
  if (!name) return;
  mime_file_image** link = &backend->FileImages;
  for (mime_file_image* node = *link; node; link = &node->next, node = node->next) {
    // Unset names are skipped, so an empty argument removes nothing.
    const bool first = node->name[0] && std::strcmp(node->name, name) == 0;
    const bool second = node->second_name[0] && std::strcmp(node->second_name, name) == 0;
    if (first || second) {
      *link = node->next;
      std::free(node);
      return;
    }
  }
}
