// Scans over stored items and text matches, without a record list.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;

// Match modes of MatchTextByMode.
enum : uint16_t {
  kMatchAny = 0,
  kMatchEquals = 1,
  kMatchStartsWith = 2,
  kMatchEndsWith = 3,
  kMatchContains = 4,
};

// 1 when the text matches the pattern under the mode, else 0. The switches
// and the character-set value go to the wildcard search unchanged.
int MatchTextByMode(const char* text, uint32_t text_length, const char* pattern,
                    uint32_t pattern_length, uint16_t mode, int wildcards, int case_sensitive,
                    int accent_sensitive, int word_boundaries, int regular_expression,
                    const void* charset_data, uint32_t* match_length);

inline constexpr uint32_t kLinksEntrySize = 40;

// Copies entry `index` (from 0, counted across the items) of the note's
// "$Links" items, else of its "$FormLinks" items, into `entry` (40 bytes).
// A failure is shown unless the session holds its messages back.
[[nodiscard]] plat::STATUS GetLinksEntry(RAZAviZiredod* session, plat::NOTEHANDLE note, void* entry, uint16_t index, int use_links,
                           int use_form_links);

// Extraction modes.
enum : uint16_t { kExtractText = 0, kExtractFileResource = 1 };

// The extraction context of ExtractItemText.
struct ExtractContext {
  uint16_t mode;
  int32_t paragraphs_as_blanks;
  uint32_t length;    // running length
  char* buffer;       // none in the measuring pass
  uint32_t capacity;  // bytes the buffer holds before its terminator
};

// Reads the text of a rich text item (or the data of a file resource) into
// *buffer, a block of the ordinary heap (malloc) that is reused when large
// enough and otherwise replaced; *size gets the text length.
[[nodiscard]] plat::STATUS ExtractItemText(plat::NOTEHANDLE note, const char* item_name, char** buffer,
                             uint32_t* size, int paragraphs_as_blanks, uint16_t mode,
                             int whitespace_to_blanks, int strip_comments);
// One canonical record of ExtractItemText: 0 to go on, 546 to stop, 1027
// for a file segment that declares more data than it holds.
[[nodiscard]] plat::STATUS AppendRecordText(const uint8_t* record, uint16_t signature, uint32_t length,
                              ExtractContext* context);
