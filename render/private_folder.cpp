/*
 * Makes at most one folder for a run, on first use, and deletes it with its contents on request.
 * PrivateFolder carries the state between the calls: null means no folder yet, so a failed attempt
 * is repeated at the next call, and removal sets it back to null.
 */
#include "render/private_folder.h"

#include <cstring>

#include "platform/environment.h"
#include "platform/files.h"
#include "session/session.h"

namespace {

constexpr size_t kTempSettingSize = 257;  // "$TarnoTempDirectory": up to 256 characters
constexpr size_t kFolderPathSize = 2048;
constexpr char kFolderPrefix[] = "tarno-run-";

}  // namespace

std::string RendererTempFolder() {
  char setting[kTempSettingSize] = {};
  if (plat::EnvGetString("$TarnoTempDirectory", setting, sizeof setting) && setting[0]) return setting;
  return plat::TempDirectory();
}

void KeepRunFilesPrivate(render_info* c) { c->PrivateFiles = 1; }

const char* RunPrivateFolder(render_info* c) {
  if (c->PrivateFolder) return c->PrivateFolder;
  std::string parent = RendererTempFolder();
  // The setting may lack a separator; without one the prefix would join the last folder's name
  // instead of naming a folder below it.
  if (parent.back() != '/' && parent.back() != '\\') parent += '/';
  char path[kFolderPathSize] = {};
  if (plat::CreatePrivateFolder(parent.c_str(), kFolderPrefix, path, sizeof path) != 0) {
    LogText(0, "TARNO: No private folder could be made for the files of a rendering; they are not written");
    return "";
  }
  const size_t length = std::strlen(path);
  auto* kept = static_cast<char*>(TARNO_ALLOC(c->Session, length + 1, 0));
  if (!kept) {
    (void)plat::RemoveFolderTree(path);  // empty: made just now
    return "";
  }
  std::memcpy(kept, path, length + 1);
  c->PrivateFolder = kept;
  return kept;
}

void RemoveRunPrivateFolder(render_info* c) {
  if (!c->PrivateFolder) return;
  if (plat::RemoveFolderTree(c->PrivateFolder) != 0)
    LogText(0, "TARNO: The private folder '%s' of a rendering could not be removed", c->PrivateFolder);
  // The path is released even when the removal failed, so a folder left behind is not tried again.
  TARNO_FREE(c->Session, c->PrivateFolder);
  c->PrivateFolder = nullptr;
}
