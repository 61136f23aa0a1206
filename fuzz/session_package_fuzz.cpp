// Fuzz entry point of the package a session keeps between imports: the
// input's first two lines are the options of two HTML imports in turn, its
// third line the page they import, and its rest the bytes of the package
// file. "%P" in the options stands for the entry's own folder (with its
// slash) and the package file is "%Ppackage.zip"; the input's own slashes
// and backslashes are dropped, so a "Package=" names nothing outside that
// folder but a bare name. Each import opens the package its options name,
// keeps the one already open from the same path or drops it, and reads the
// page's pictures and style sheets from it; an import without "Package="
// drops it. Any status is fine; a crash, a leak, a read outside the
// package's bytes or a package kept after options that name none is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_options.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "fuzz/zip_fuzz_target.h"
#include "platform/note.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kMaxInput = 1u << 16;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The package the session keeps stays inside its own bytes.
void CheckPackage(const RAZAviZiredod& session) {
  const zipstorage* package = session.Globals ? session.Globals->SessionPackage : nullptr;
  if (!package) return;
  zipfuzz::CheckBounds(*package, nullptr);
  for (const zipentry* entry = package->entries; entry; entry = entry->next) zipfuzz::CheckBounds(*package, entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  static const fuzzsupport::OutputFolder output("session-package");
  fuzzsupport::InputReader input(data, size);
  const std::string first = input.Line();
  const std::string second = input.Line();
  const std::string page = input.Line();
  const std::string package_path = output.Path() + "/package.zip";
  if (!WriteFile(package_path, input.Rest())) std::abort();
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument({testsupport::TextItem("Subject", "package")});
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (item.Connect("", db.path().c_str(), id, "Body", 1, "") == 0) {
      KavelRTChunk* chunk = item.DefineChunk("Everything");
      if (!chunk) std::abort();
      for (const std::string& line : {first, second}) {
        (void)chunk->AppendHTML("INLINE", page.c_str(), fuzzsupport::ConfinedOptions(line, output.Path()).c_str());  // any answer will do
        CheckPackage(session);
      }
      (void)chunk->AppendHTML("NONE", nullptr, "");
      if (session.Globals->SessionPackage) std::abort();  // options that name no package drop it
    }
  }
  std::remove(package_path.c_str());
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only
  return 0;
}
