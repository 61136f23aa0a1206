// HTML import entry points.
#include "html/import/html_import.h"

#include "session/session.h"

// not built yet: importing HTML from a file (the file is refused)
[[nodiscard]] plat::STATUS ImportHTMLFromFile(const char*, const char*, rtaction_info*) { return kStatusNoNote; }
// not built yet: importing HTML held in memory (nothing is written)
[[nodiscard]] plat::STATUS ImportHTMLFromMemory(const char*, uint32_t, const char*, rtaction_info*, void*, int32_t) {
  return kStatusBadInput;
}
// not built yet: importing HTML held in rich text (nothing is written)
[[nodiscard]] plat::STATUS ImportHTMLFromRichText(char*, char*, const char*, rtaction_info*) { return kStatusBadInput; }
