// Face names as the font table keeps them: cleaned, generic CSS family names
// mapped to the standard faces, well-known faces in their usual spelling.
#pragma once
#include <cstdint>

#include "richtext/model/rtbackend.h"

// Letters, digits and blanks of the name, at most 31, up to the first line
// break; everything else is dropped. `cleaned` receives the terminated name.
void CleanFaceName(const char* name, char cleaned[kFaceNameSize]);
// The standard face of a generic family name ("sans-serif" as given;
// "serif", "cursive", "fantasy", "monospace" as cleaned; case counts), or -1.
int GenericFaceID(const char* given, const char* cleaned);
// Replaces a well-known face name written in any case by its usual spelling.
void RespellKnownFace(char cleaned[kFaceNameSize]);

// Reading a stored font-table record (canonical form, after the type word):
// the number of its entries that lie within `available` bytes and within
// the record's own length.
uint16_t ReadableFaceCount(const uint8_t* record, uint32_t available);
inline constexpr uint32_t kFontTableHeaderSize = 6;

struct FontFaceList;
class KavelRTItem;
// The item's font table as the font-specification parser reads it (empty
// without per-item state), with its session's client preference.
FontFaceList ItemFontFaces(const KavelRTItem* item);
