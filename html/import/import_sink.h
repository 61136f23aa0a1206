// The HTML import's record sink: while an import runs, the record writer
// hands every record to the import's own output list, where converters may
// also insert records in the middle of what they wrote before.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct cdrecord_info;
struct html_import_context;

// The longest text one text record carries (its 16-bit length counts the
// 8-byte header too).
inline constexpr uint32_t kImportedTextMax = 65535 - 8;

// Copies the record into a new node of the import's list (odd lengths get a
// zero pad byte, the length field keeps the odd length), after its
// insertion point, else at the end: 0 or 263.
// A text record without text (its header only).
bool IsEmptyImportedText(const cdrecord_info* node);
[[nodiscard]] plat::STATUS AppendImportedRecord(const void* record, uint16_t signature, uint32_t length,
                                  void* import_context);
// A CDBEGIN or CDEND naming the element signature and version.
[[nodiscard]] plat::STATUS AppendImportedBegin(uint16_t signature, uint16_t version, html_import_context* import);
[[nodiscard]] plat::STATUS AppendImportedEnd(uint16_t signature, uint16_t version, html_import_context* import);
// A text record node, not linked: bidirectional when `right_to_left`, with
// the font bytes of `font` (an 8-byte text-record header) or face 1 in the
// base point size. Null when memory runs out (logged, 263).
cdrecord_info* CreateImportedTextRecord(html_import_context* import, const char* text, uint32_t length,
                                        const uint8_t* font, int32_t right_to_left);
// Adds text records at the insertion point, replacing an empty text record
// (a font and no text) that stands there; a text longer than
// kImportedTextMax goes into several records. 0 or 263.
[[nodiscard]] plat::STATUS AppendImportedText(const char* text, uint32_t length, const uint8_t* font,
                                html_import_context* import);

// Unlinks and frees a record of the import's list; the insertion point, the
// tail and the last record move to the record before it, the head to the
// one after it.
void DropImportedRecord(html_import_context* import, cdrecord_info* node);

// The record of the import's output list at which new records go: its
// insertion point, else its last record; null when the list is empty.
cdrecord_info* ImportAnchorRecord(void* import_context);
// The record after which the next record goes: the insertion point, else
// the end of the output list (after a table that is its trailing
// paragraph, not the last record written into its cells); null when the
// list is empty.
cdrecord_info* ImportWritePlace(html_import_context* import);
