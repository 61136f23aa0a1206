// Fuzz entry point for mail files, names and addresses: the input, written
// to a file, is read into a stored note by ImportMimeFileToNote, whose
// part items then write out as text again (all of them, and each on its
// own with its HTML alone); cut into texts at each line feed it goes
// through the address and the display-name forms of ExtractMailAddress
// and through ScrubName. Every outcome is a status or a
// text of fewer than 256 characters that the call may have rewritten,
// never a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

constexpr size_t kTextSize = 256;

void Check(const char* text) {
  if (strnlen(text, kTextSize) >= kTextSize) std::abort();
}

void OneText(const std::string& line) {
  char text[kTextSize] = {};
  std::strncpy(text, line.c_str(), kTextSize - 1);
  const std::string given = text;
  for (int display = 0; display < 2; ++display) {
    std::strncpy(text, given.c_str(), kTextSize - 1);
    const int changed = ExtractMailAddress(text, display ? nullptr : "Display Name", display);
    Check(text);
    if (!changed && given != text) std::abort();
  }
  std::strncpy(text, given.c_str(), kTextSize - 1);
  ScrubName(text);
  Check(text);
  for (const char* c = text; *c; ++c)
    if (*c == ' ') std::abort();
}

// The part items written one by one, their HTML alone, as a caller that
// walks the items itself writes them.
void WritePartByPart(RAZAviZiredod* session, plat::NOTEHANDLE note, std::FILE* out) {
  plat::ItemRef ref{};
  uint16_t counter = 0;
  for (plat::STATUS s = plat::ItemFind(note, "Body", 4, &ref); s == 0;
       s = plat::ItemFindNext(note, ref.item, "Body", 4, &ref))
    (void)WriteStoredMimePart(session, note, ref.item, ref.value, ref.length, &counter, out, 1);  // answers 0
}

void MailFile(const std::string& input) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  char path[1024];
  if (plat::CreateTemporaryFile("tarno_fuzz_", path, sizeof path)) std::abort();
  if (std::FILE* file = std::fopen(path, "wb")) {
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
  }
  const plat::NOTEID id = db.AddDocument({});
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  {
    RAZAviZiredod session;
    (void)ImportMimeFileToNote(&session, 0, note, path);  // any status; the note must stay usable
    if (std::FILE* out = std::tmpfile()) {
      (void)WriteMIMEItemsToFile(&session, note, "Body", out, 0);
      WritePartByPart(&session, note, out);
      std::fclose(out);
    }
  }
  plat::NoteClose(note);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only
  std::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Without a "From " line the reader only reads to the end: such inputs
  // skip the store.
  if (FindNoCaseIn(input.data(), input.size(), "from ", 5)) MailFile(input);
  size_t at = 0;
  while (at <= input.size()) {
    const size_t end = input.find('\n', at);
    OneText(input.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}
