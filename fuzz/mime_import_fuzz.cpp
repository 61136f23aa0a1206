// Fuzz entry point for the conversion of MIME items into rich text: the
// input, cut at each "\x01" line into parts (first byte: part type and
// flags, then the header text up to an empty line, then the body), is
// stored as the part items of "Body" beside an attachment, and the item is
// connected, which converts it; then the same parts, stored again, are
// converted by the exported conversion with remote images refused. Every
// outcome is a rich text item or the MIME items exactly as they were
// stored, never a crash or a half-converted item; and a body part read with
// remote images refused never shows one.
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/field_layout.h"
#include "fuzz/support/fuzz_store.h"
#include "fuzz/support/mime_input.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "rtitem/mime_import.h"

namespace {

constexpr size_t kMaxInput = 1u << 14;
constexpr size_t kMaxParts = 8;

bool AllOfType(plat::NOTEHANDLE note, uint16_t type) {
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(note, "Body", 4, &ref); s == 0; s = plat::ItemFindNext(note, ref.item, "Body", 4, &ref))
    if (ref.type != type) return false;
  return true;
}

// The same parts stored again and converted into a new rich text item of
// the note by the exported conversion, with remote images refused (a body
// that shows one is read as its plain-text part unless the note allows
// them).
void ConvertRefusingRemoteImages(testsupport::TestDatabase& db, const std::vector<testsupport::ItemSpec>& items) {
  const plat::NOTEID id = db.AddDocument(items);
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.ConnectBackend(note, "Converted", 1) == 0 && item.IsConnected)
      (void)item.ConvertFromMIMEBackend(note, "Body", "AllowRemoteImages=No", 0, nullptr, 0);  // any status
  }
  plat::NoteClose(note);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only
}

// The HTML part read with remote images refused: a text it answers holds
// no "src" whose value (after blanks, an opening quote and blanks) is not
// a "cid:" one. NULs are read through, as the import drops them.
void CheckNoRemoteImagePasses(plat::NOTEHANDLE note) {
  char* text = nullptr;
  uint32_t length = 0;
  if (ImportMimeBodyPart(note, "Body", "text/html", 0, &text, &length, nullptr) == 0 && text) {
    std::string read;
    for (uint32_t i = 0; i < length; ++i)
      if (text[i] != '\0') read.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
    const auto blanks = [&](size_t p) {
      while (p < read.size() && std::strchr(" \t\r\n\f", read[p]) && read[p]) ++p;
      return p;
    };
    for (size_t at = read.find("src"); at != std::string::npos; at = read.find("src", at + 1)) {
      size_t v = blanks(at + 3);
      if (v >= read.size() || read[v] != '=') continue;
      v = blanks(v + 1);
      if (v < read.size() && (read[v] == '"' || read[v] == '\'')) v = blanks(v + 1);
      if (read.compare(v, 4, "cid:") != 0) std::abort();  // a remote image passed
    }
  }
  std::free(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<testsupport::ItemSpec> items = fuzzsupport::MimePartItemsOf(input, kMaxParts);
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument(items);
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  CheckNoRemoteImagePasses(note);
  plat::DBHANDLE handle = db.handle();
  if (AttachBufferAsFile(handle, note, "a.gif", "GIF89a", 6)) std::abort();
  const auto before = fuzzsupport::BodyValues(note);
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    (void)item.ConnectBackend(note, "Body", 0);  // any status
    if (item.IsConnected) {
      if (!AllOfType(note, plat::TYPE_COMPOSITE)) std::abort();
    } else if (fuzzsupport::BodyValues(note) != before) {
      std::abort();  // a conversion that did not finish changed the MIME items
    }
  }
  plat::NoteClose(note);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only
  ConvertRefusingRemoteImages(db, items);
  return 0;
}
