// Universal-ID and document-ID texts: the first byte picks which of the
// empty, "*NONE*" and JSON forms are accepted, the rest is the text. A
// UNID that is read formats to a text that reads back to the same UNID.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/fuzz_input.h"
#include "rtitem/connection.h"
#include "session/notes_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const fuzzsupport::ExactText text(input.RestAsText());

  plat::UNIVERSALNOTEID unid{};
  if (ParseUNIDText(&unid, text.get(), choice & 1, choice & 2, choice & 4)) {
    char formatted[kUNIDTextSize];
    FormatUNID(&unid, formatted);
    plat::UNIVERSALNOTEID again{};
    if (!ParseUNIDText(&again, formatted, 0, 0, 0) || std::memcmp(&again, &unid, sizeof unid) != 0) {
      std::fprintf(stderr, "unid: %s does not read back\n", formatted);
      std::abort();
    }
  }
  uint32_t note_id = 0;
  plat::UNIVERSALNOTEID document{};
  ReadDocumentIDText(text.get(), &note_id, &document);
  return 0;
}
