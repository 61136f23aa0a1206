// Document export: what the rest of the library may call of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "export/ical.h"
#include "export/mail_file.h"
#include "export/mail_names.h"
#include "export/xml_text.h"

class KavelRTItem;
class zipstorage;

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
// The note an "EvalHandle=" value names: a note open in this process, else
// 0 (a number that names no open note is ignored, never used as a handle)
// (eval_handle.cpp).
plat::NOTEHANDLE EvalHandleNote(const std::string& value);
// Commits cached records of the item, or loads them; false when the item
// has none (mime_worker.cpp).
bool LoadExportRecords(KavelRTItem* item);
// An export that wrote the item's own note and name over it: the item's
// content is what the export stored now, so its loaded records go and no
// commit writes them back over it (mime_worker.cpp).
void ForgetRecordsReplacedBy(KavelRTItem* item, plat::NOTEHANDLE note, const char* name);
// The pictures of an item's page in a book: each JPEG, GIF or PNG graphic
// of the item written into the package as `folder`, the note's UNID, "-",
// the item's name and the picture's place ('.' made '_') and its extension,
// the name the page gives it; names longer than `longest` are cut.
// `added` hears of each name and whether the package took it
// (epub_pictures.cpp).
void AddEpubPagePictures(KavelRTItem* item, zipstorage* package, const std::string& folder, const std::string& unid,
                         size_t longest, const std::function<void(const std::string& name, bool written)>& added);
// The document export's entries are members of KavelRTItem
// (include/KavelRTItem.h): SaveAsMimeInternal writes a web archive (.mht),
// a mail message (.eml, .mbox) or MIME part items; the front ends
// (ExportToMIME and the rest) forward to it.
