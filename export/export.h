// Document export: what the rest of the library may call of it.
#pragma once

#include <cstdint>

#include "export/ical.h"
#include "export/mail_file.h"
#include "export/mail_names.h"
#include "export/xml_text.h"

// The text handlers the exports install when the host gives none: the text
// appended to the session's named cache "ActOnText", or to the chunk or the
// text items an HTML export into text writes to.
uint16_t CacheTextCallback(void* chunk, char* text, uint16_t length);
uint16_t AppendTextCallback(void* chunk, char* text, uint16_t length);
// A buffer the HTML export of an item writes into: the text starts at its
// ninth byte (at its first when the export also writes a file) and holds at
// most the capacity.
inline constexpr uint32_t kHTMLBufferTextOffset = 8;
inline constexpr uint32_t kHTMLBufferCapacity = 65394;
// Commits cached records of the item, or loads them; false when the item
// has none (mime_worker.cpp).
bool LoadExportRecords(KavelRTItem* item);
// An export that wrote the item's own note and name over it: the item's
// content is what the export stored now, so its loaded records go and no
// commit writes them back over it (mime_worker.cpp).
void ForgetRecordsReplacedBy(KavelRTItem* item, plat::NOTEHANDLE note, const char* name);
// The document export's entries are members of KavelRTItem
// (include/KavelRTItem.h): SaveAsMimeInternal writes a web archive (.mht),
// a mail message (.eml, .mbox) or MIME part items; the front ends
// (ExportToMIME and the rest) forward to it.
