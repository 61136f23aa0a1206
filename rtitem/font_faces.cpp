// Face-name cleaning and the reading of stored font-table records.
#include "richtext/model/model.h"

#include "KavelRTItem.h"
#include "richtext/construct/construct.h"

#include <initializer_list>
#include <cstring>

#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Sorted without regard to case: the scan stops at the first one that
// sorts after the name.
constexpr const char* kKnownFaces[] = {
    "Arial",          "Arial Black",         "Comic Sans MS",     "Courier New",
    "Georgia",        "Impact",              "Lucida Console",    "Lucida Sans Unicode",
    "Palatino Linotype", "Tahoma",           "Times New Roman",   "Trebuchet MS",
    "Verdana",
};

}  // namespace

// Copying ends at the first line break, and other characters that are not ASCII letters, digits or
// spaces are dropped: "Times-New, Roman" becomes "TimesNew Roman". A null name gives "".
void CleanFaceName(const char* name, char cleaned[kFaceNameSize]) {
  size_t length = 0;
  for (const char* p = name; p && *p && *p != '\r' && *p != '\n'; ++p) {
    if (length == kFaceNameSize - 1) break;
    if (IsAsciiAlnum(*p) || *p == ' ') cleaned[length++] = *p;
  }
  cleaned[length] = '\0';
}

int GenericFaceID(const char* given, const char* cleaned) {
  // This needs the name as given, because cleaning drops the hyphen and leaves "sansserif".
  if (std::strcmp(given, "sans-serif") == 0) return 1;
  for (const char* word : {"serif", "cursive", "fantasy"}) {
    if (std::strcmp(cleaned, word) == 0) return 0;
  }
  if (std::strcmp(cleaned, "monospace") == 0) return 4;
  return -1;
}

// "ARIAL" becomes "Arial"; "Calibri" stays as it is, since the scan ends at "Comic Sans MS".
void RespellKnownFace(char cleaned[kFaceNameSize]) {
  for (const char* known : kKnownFaces) {
    const int order = CompareAsciiNoCase(known, cleaned);
    if (order > 0) return;
    if (order == 0) {
      // Names that are equal apart from case have the same length, so the copy fits.
      std::strcpy(cleaned, known);
      return;
    }
  }
}

uint16_t ReadableFaceCount(const uint8_t* record, uint32_t available) {
  if (!record || available < kFontTableHeaderSize) return 0;
  const uint32_t length = ReadWord(record + 2);
  const uint32_t bytes = (length < available ? length : available);
  // A stored length shorter than the header would make the unsigned subtraction below wrap to a
  // huge number.
  if (bytes < kFontTableHeaderSize) return 0;
  const uint32_t fits = (bytes - kFontTableHeaderSize) / sizeof(CDFACE);
  const uint32_t count = ReadWord(record + 4);
  // If the record claims 5 faces but its bytes hold only 3 whole entries, the answer is 3.
  return uint16_t(count < fits ? count : fits);
}

// The entries point into the backend's own table, so the list must not outlive it. Without an item
// or backend the list is empty but still carries a client preference.
FontFaceList ItemFontFaces(const KavelRTItem* item) {
  FontFaceList list{nullptr, 0, ClientPreference(item ? item->Session : nullptr)};
  if (const rtbackend_info* backend = item ? item->Backend : nullptr) {
    list.entries = reinterpret_cast<const uint8_t*>(backend->FaceTable);
    list.count = backend->FaceCount;
  }
  return list;
}
