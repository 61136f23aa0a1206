// The item's font table as a list of names and as an RTF font table.
#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Entries from 8 on carry RTF numbers from 5 on; 3 is the RTF table's own
// Wingdings, used when the item has none.
constexpr int kRtfNumberOffset = 3;
constexpr uint16_t kNoWingdings = 3;

uint16_t UsedFaces(const rtbackend_info* backend) {
  if (!backend) return 0;
  return backend->FaceCount < kFaceTableSize ? backend->FaceCount : kFaceTableSize;
}

const char* FamilyKeyword(uint8_t family) {
  switch (family & 0xF0) {
    case 0x10: return "\\froman";
    case 0x20: return "\\fswiss";
    case 0x30: return "\\fmodern";
    case 0x40: return "\\fscript";
    case 0x50: return "\\fdecor";
    default: return "\\fnil";
  }
}

// The entry's name, at most 31 characters.
int NameLength(const CDFACE& entry) { return int(strnlen(entry.Name, kFaceNameSize - 1)); }

}  // namespace

int KavelRTItem::ListFontFaces(char* destination) {
  return Guarded(this, [&]() -> int {
    if (!destination) return 1;
    char* out = destination;
    const uint16_t count = UsedFaces(Backend);
    for (uint16_t i = 0; i < count; ++i) {
      if (i) *out++ = ',';
      const CDFACE& entry = Backend->FaceTable[i];
      std::memcpy(out, entry.Name, size_t(NameLength(entry)));
      out += NameLength(entry);
    }
    *out = '\0';
    return 1;
  }, 0);
}

int KavelRTItem::ListFontFacesAsRTF(char* destination, uint16_t* wingdings_number) {
  return Guarded(this, [&]() -> int {
    if (!destination) return 1;
    const uint16_t count = UsedFaces(Backend);
    int wingdings_entry = -1;
    if (wingdings_number) {
      *wingdings_number = kNoWingdings;
      for (uint16_t i = kDefaultFaceCount; i < count; ++i) {
        if (CompareAsciiNoCaseUpTo(Backend->FaceTable[i].Name, "Wingdings", kFaceNameSize) == 0) {
          wingdings_entry = i;
          *wingdings_number = uint16_t(i - kRtfNumberOffset);
          break;
        }
      }
    }
    char* out = destination;
    out += std::sprintf(out, "{\\fonttbl{\\f0\\froman Tms Rmn;}{\\f1\\fswiss Helv;}{\\f2\\fmodern Courier;}");
    if (wingdings_number && *wingdings_number == kNoWingdings)
      out += std::sprintf(out, "{\\f3\\fnil\\fcharset2 \nWingdings;}");
    for (uint16_t i = kDefaultFaceCount; i < count; ++i) {
      const CDFACE& entry = Backend->FaceTable[i];
      const int number = i - kRtfNumberOffset;
      if (i == wingdings_entry) {
        out += std::sprintf(out, "{\\f%d\\fnil\\fcharset2 \nWingdings;}", number);
      } else {
        out += std::sprintf(out, "{\\f%d%s \\fcharset0 \n%.*s;}", number, FamilyKeyword(entry.Family),
                            NameLength(entry), entry.Name);
      }
    }
    std::strcpy(out, "}");
    return 1;
  }, 0);
}

// The name of the first face in the table with this ID, leading blanks
// removed; 0 and the destination untouched when there is none.
uint32_t KavelRTItem::FindFaceByID(uint8_t face_id, char* destination) {
  return Guarded(this, [&]() -> uint32_t {
    if (!destination) return 0;
    const uint16_t used = UsedFaces(Backend);
    for (uint16_t i = 0; i < used; ++i) {
      const CDFACE& entry = Backend->FaceTable[i];
      if (entry.Face != face_id) continue;
      const char* name = entry.Name;
      size_t length = strnlen(name, kFaceNameSize - 1);
      while (length && *name == ' ') ++name, --length;
      memcpy(destination, name, length);
      destination[length] = '\0';
      return 1;
    }
    return 0;
  }, 0);
}
