// Copying the entries of a package being read into one being written, on
// one side of its "content.xml", so that a package can be rebuilt around a
// new "content.xml" in two passes.

#include <cstdlib>
#include <cstring>
#include <string>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "session/session.h"
#include "zip/zip.h"
#include "zip/zip_index.h"

namespace {

constexpr unsigned kCopyChunk = 8192;

// Copies the reader's current file under its name, in chunks.
void CopyCurrentFile(zipstorage* storage, const char* name, uint8_t* work) {
  if (unzOpenCurrentFile(storage->reader) != UNZ_OK) return;
  bool first = true;
  for (int count; (count = unzReadCurrentFile(storage->reader, work, kCopyChunk)) > 0; first = false)
    storage->AddDataToZip(name, work, uint32_t(count), first, 0, 0);
  // The entry is closed also after a read error, with what was read.
  storage->AddDataToZip(name, work, 0, first, 1, 0);
  unzCloseCurrentFile(storage->reader);
}

}  // namespace

int zipstorage::CopyZipEntries(int before) {
  auto* work = static_cast<uint8_t*>(std::malloc(kCopyChunk));
  if (!work) return ZIP_INTERNALERROR;
  bool copying = before != 0;
  for (int status = unzGoToFirstFile(reader); status == UNZ_OK; status = unzGoToNextFile(reader)) {
    // The entry is copied under its whole name, however long.
    unz_file_info info;
    std::string name;
    if (CurrentFileName(reader, &info, &name) != UNZ_OK) continue;
    if (CompareAsciiNoCase(name.c_str(), "content.xml") == 0) {
      copying = before == 0;
      continue;
    }
    if (copying) CopyCurrentFile(this, name.c_str(), work);
  }
  std::free(work);
  return 0;
}
