// Fuzz entry point for writing a MIME message's parts to a folder and
// pointing its HTML at them: the input, cut into parts as for the MIME
// conversion, is stored as the part items of "Body", connected as MIME and
// written to a fresh folder. Any status is fine; a crash, a leak, a file
// outside the folder, or a failure that changed the stored parts is not.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_store.h"
#include "fuzz/support/mime_input.h"
#include "platform/database.h"
#include "platform/note.h"

namespace {

constexpr size_t kMaxInput = 1u << 14;
constexpr size_t kMaxParts = 8;

// Names the parts are written under never leave the folder: everything the
// run left is a plain file directly inside it.
bool OnlyPlainFilesInside(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (!entry.is_regular_file()) return false;
  return !error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument(fuzzsupport::MimePartItemsOf(input, kMaxParts));
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpen(db.handle(), id, 0, &note)) std::abort();
  const std::filesystem::path root = std::filesystem::path(plat::DataDirectory()) / "cid-fuzz";
  const std::filesystem::path folder = root / "out";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(folder);
  const auto before = fuzzsupport::BodyValues(note);
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.ConnectMimeBackend(note, "Body", 0, nullptr) == 0) {
      int converted = 0;
      const uint16_t status = item.ConvertCIDToDisk(folder.string().c_str(), &converted);
      if (status && (converted || fuzzsupport::BodyValues(note) != before)) std::abort();
    }
  }
  if (!OnlyPlainFilesInside(folder)) std::abort();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error))
    if (entry.path() != folder) std::abort();  // a file beside the folder
  std::filesystem::remove_all(root);
  plat::NoteClose(note);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only
  return 0;
}
