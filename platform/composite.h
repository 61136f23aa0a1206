// Walks over composite (rich text) values record by record. Records are in
// canonical layout; each begins with a header in byte, word or long form, and
// a record of odd length is followed by one pad byte.
#pragma once
#include <string>

#include "platform/types.h"

namespace plat {

using RecordCallback = STATUS (*)(void* ctx, const char* record, uint16_t signature,
                                  uint32_t length);

// Reads one record header; false when fewer bytes remain than a header needs.
// The length is the whole record's, header included. The high byte of the
// first word chooses the form: 0xFF word form (signature word, 16-bit
// length), 0x00 long form (signature word, 32-bit length), any other byte
// form (signature = low byte, length = high byte).
bool ReadRecordHeaderRaw(const char* p, uint32_t avail, uint16_t* signature, uint32_t* length,
                         uint32_t* header_size);

// Records of a value that begins after its type word. The callback gets each
// record from its header on. A record that runs past the end, one shorter
// than its own header (zero length included) or a header cut off at the end
// gives ERR_CORRUPT_VALUE (records before it have been handed out); a pad
// byte missing at the very end is accepted. A nonzero callback return stops
// the walk and is returned.
[[nodiscard]] STATUS CompositeEnumerate(const void* records, uint32_t length, RecordCallback cb, void* ctx);
// Every item of the name, in order (each value's type word must be
// TYPE_COMPOSITE, else ERR_CORRUPT_VALUE); ERR_ITEM_NOT_FOUND when the note
// has no item of the name.
[[nodiscard]] STATUS CompositeEnumerateItems(NOTEHANDLE note, const char* name, RecordCallback cb, void* ctx);
// A CD-record file: a type word (TYPE_COMPOSITE) followed by records. ERR_IO
// when the file cannot be read, ERR_CORRUPT_VALUE for another type word.
[[nodiscard]] STATUS CompositeEnumerateFile(const char* path, RecordCallback cb, void* ctx);

// The plain text of composite records (after the type word): the text of
// every text record (0xFF85; its 4-byte font ID skipped), a line feed for
// every paragraph record (129) after the first. Records that do not parse
// end the text where they begin (ERR_CORRUPT_VALUE; the text so far stays).
[[nodiscard]] STATUS CompositePlainText(const void* records, uint32_t length, std::string* text);

}  // namespace plat
