// The item's two lists of style mappings.
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "richtext/model/rtbackend.h"
#include "richtext/model/style_mapping.h"
#include "session/session.h"

namespace {

// Returns the address of the list head, not the first node, so that callers can empty the list or
// change its head in place. Without a backend there is no list and the result is null, which
// callers test before they dereference it.
_StyleMapping_Info** ListOf(rtbackend_info* backend, int which) {
  if (!backend) return nullptr;
  // Any value other than 0 selects the renderer's own list.
  return which == 0 ? &backend->StyleMappings : &backend->InternalStyleMappings;
}

// Copies at most size - 1 characters and terminates.
void CopyBounded(char* destination, const char* text, size_t size) {
  // Null text becomes an empty string. For the 32-byte class_name at most 31 characters are kept,
  // so the terminator below always fits.
  const size_t length = text ? strnlen(text, size - 1) : 0;
  if (length) std::memcpy(destination, text, length);
  destination[length] = '\0';
}

}  // namespace

uint32_t StyleMappingFontID(const _StyleMapping_Info* mapping) {
  uint32_t font_id = 0;
  std::memcpy(&font_id, mapping->font, sizeof font_id);
  return font_id;
}

void ClearStyleMappingList(_StyleMapping_Info*& head) {
  while (_StyleMapping_Info* node = head) {
    // The head moves on before the node is freed, because the link to the rest of the list lies
    // inside that node.
    head = node->next;
    std::free(node);
  }
}

void KavelRTItem::ClearStyleMappings(int which) {
  Guarded(this, [&] {
    if (_StyleMapping_Info** list = ListOf(Backend, which)) ClearStyleMappingList(*list);
  });
}

void KavelRTItem::ClearStyleMappings() {
  Guarded(this, [&] {
    ClearStyleMappings(0);
  });
}

void KavelRTItem::CreateInternalStyleMapping(const char* style_name, const char* class_name,
                                             uint32_t font_id) {
  Guarded(this, [&] {
    if (!Backend) return;
    // The zero fill also sets next to null, which ends the list once the node is linked in at the
    // tail.
    auto* node = static_cast<_StyleMapping_Info*>(std::calloc(1, sizeof(_StyleMapping_Info)));
    if (!node) return;
    node->flags = kStyleMappingInternal;
    std::memcpy(node->font, &font_id, sizeof font_id);
    CopyBounded(node->style_name, style_name, sizeof node->style_name);
    CopyBounded(node->class_name, class_name, sizeof node->class_name);
    // Appending at the tail keeps creation order. Font IDs are not checked for duplicates, so when
    // two mappings share one, GetStyleMappingByFontID finds the older.
    _StyleMapping_Info** link = &Backend->InternalStyleMappings;
    while (*link) link = &(*link)->next;
    *link = node;
  });
}

_StyleMapping_Info* KavelRTItem::GetStyleMappingByFontID(uint32_t font_id, int which) {
  return Guarded(this, [&]() -> _StyleMapping_Info* {
    _StyleMapping_Info** list = ListOf(Backend, which);
    for (_StyleMapping_Info* node = list ? *list : nullptr; node; node = node->next) {
      // Mappings with neither flag are skipped, since their font bytes may be just zeros and would
      // match a font ID of 0.
      const bool active = node->flags & (kStyleMappingFont | kStyleMappingInternal);
      if (active && StyleMappingFontID(node) == font_id) return node;
    }
    return nullptr;
  }, nullptr);
}
