// The per-item state of a KavelRTItem: what the record store and the action
// engine keep for one connected rich text item between and during operations.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtbody_info;
class KavelRTItem;

// Container types.
enum : uint16_t {
  kContainerRichText = 0,
  kContainerMime = 3,  // MIME parts: the engine does not load their records
};

struct rtbackend_info {
  uint16_t container_type;
  // The note and database handles belong to the caller (an item bound to an
  // open note): the item never closes them.
  int32_t borrowed_handles;
  // The item is the body of a design element ("$Body...", "$ImageData"):
  // saving then treats the note as a design note.
  int32_t design_note;
  rtbody_info* records;          // the loaded record list
  rtbody_info* output;           // output list of the edit in progress
  // Header of the text records the engine writes: signature 0xFF85, length,
  // then the 4-byte font (face, attributes, colour, point size).
  uint8_t text_template[8];
  int32_t image_data;            // the item is "$ImageData"
  int32_t record_filter;         // drop records of signature 0xFF68 on write
  uint32_t empty_text;           // an empty text record followed a text begin
  uint16_t ForceToWindow;
  uint32_t client_preference;    // 0 Web, 1 Notes
  char* import_text1;            // pending import texts of AppendHTML
  char* import_text2;
  // While on, the record writer lets table, hotspot and layout-region
  // nesting errors of this item pass (set by Save with an argument).
  int32_t structure_check_override;
  // Conversion scratch blocks (one segment each, from the session's pool):
  // [0] holds the result of the last conversion, [1] the input copy.
  char* convert_scratch[2];
};

// Creates the item's per-item state with its defaults (record filter on,
// text template in face 1, 10 points); false when the heap has no room.
bool CreateItemBackend(KavelRTItem* item);
// Releases the per-item state with its record lists and scratch blocks.
void ReleaseItemBackend(KavelRTItem* item);
// Writes the 8-byte default text-record header: signature, the length, font.
void SetTextTemplateFont(rtbackend_info* backend, uint8_t face, uint8_t attributes,
                         uint8_t colour, uint8_t point_size);
