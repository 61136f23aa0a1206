// Any bytes as the stored segments of a rich text item scanned for the
// elements a code text names: the first line is the code text, the next byte
// the number of segments (and whether a text item of the same name follows
// them), the rest the records, shared out over the segments. The scan
// answers found or not found (or 257 for an empty code), names only an
// element the code selects, writes no more than the longest name, and a text
// item reached without a find leaves the item's error word set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/export/iter_run.h"
#include "format/statuses.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/item.h"
#include "platform/note.h"

namespace {

constexpr size_t kNameRoom = 32;  // the longest element name is 24 characters
constexpr char kUntouched = '\x5A';

// The code characters that select an element, by its name.
const char* Selectors(const std::string& name) {
  if (name == "Button" || name == "Action Hotspot") return "*+3";
  if (name == "OLE object") return "*+4";
  if (name == "Section") return "*6";
  if (name == "Popup") return "*7";
  if (name == "Computed Text") return "*8";
  if (name == "Layout region") return "*9";
  if (name == "Tabbed or Animated table") return "*2";
  return nullptr;
}

bool Selected(const std::string& code, const char* selectors) {
  if (code[0] == '*' || (code[0] == '+' && std::strchr(selectors, '+'))) return true;
  for (const char* digit = selectors; *digit; ++digit)
    if (*digit >= '0' && *digit <= '9' && code.find(*digit) != std::string::npos) return true;
  return false;
}

[[noreturn]] void Fail(const char* what, const std::string& code) {
  std::fprintf(stderr, "%s (code \"%s\")\n", what, code.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  std::string code = input.Line();
  code.resize(std::strlen(code.c_str()));  // the scan reads the code up to its first NUL
  const uint8_t shape = input.Byte();
  const std::vector<uint8_t> records = input.Rest();
  const size_t segments = 1 + shape % 4;
  const bool text_after = (shape & 0x10) != 0;

  // The note is made in memory and never stored: the scan reads items only.
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) std::abort();
  const uint8_t* bytes = records.empty() ? reinterpret_cast<const uint8_t*>("") : records.data();
  const size_t share = records.size() / segments;
  for (size_t i = 0; i < segments; ++i) {
    const size_t from = i * share, to = i + 1 == segments ? records.size() : from + share;
    if (plat::ItemAppend(note, 0, "Body", 4, plat::TYPE_COMPOSITE, bytes + from, static_cast<uint32_t>(to - from)))
      std::abort();
  }
  {
    static RAZAviZiredod session;
    KavelRTItem item(&session);
    // A segment that does not read leaves the item unconnected; the scan
    // walks the stored values all the same.
    (void)item.ConnectBackend(note, "Body", 0);
    item.Error = 0;
    // Added after the connect, which would take a text item in for rich text.
    if (text_after && plat::ItemAppend(note, 0, "Body", 4, plat::TYPE_TEXT, "plain", 5)) std::abort();
    const fuzzsupport::ExactText code_text(code);
    char found[kNameRoom];
    std::memset(found, kUntouched, sizeof found);
    const uint16_t status = ScanItemForIterExport(&item, code_text.get(), found);
    if (code.empty()) {
      if (status != kStatusBadInput) Fail("an empty code is not refused", code);
    } else if (status != 0 && status != 1) {
      Fail("the scan answers neither found nor not found", code);
    } else if (status == 1) {
      if (!std::memchr(found, '\0', sizeof found)) Fail("the element name is not terminated", code);
      const char* selectors = Selectors(found);
      if (!selectors) Fail("the scan names no element of its table", code);
      if (!Selected(code, selectors)) Fail("the scan finds an element the code does not select", code);
    } else {
      if (found[0] != kUntouched) Fail("not found, yet a name is written", code);
      if (text_after && item.Error != kStatusNotRichText) Fail("a text item leaves no error", code);
    }
  }
  (void)plat::NoteClose(note);  // unsaved: nothing to discard but memory
  return 0;
}
