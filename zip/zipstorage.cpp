// A ZIP package: construction, its path name and its list of entries.
#include <ctime>
#include <new>

#include "platform/timedate.h"
#include "session/session.h"
#include "zip/zip.h"
#include "zip/zip_index.h"

// Keeps a package's entries in a doubly linked list, with an index beside it that finds them by
// name. Registering a name already found there updates its entry rather than adding another. The
// destructor releases the buffer, path name and entries; the first two are freed through the
// session, which must therefore outlive the storage.
zipstorage::zipstorage(RAZAviZiredod* session)
    : owner(session),
      buffer(nullptr),
      cursor(nullptr),
      writer(nullptr),
      reader(nullptr),
      length(0),
      capacity(0),
      error(0),
      file(nullptr),
      isFile(0),
      created{},
      modified{},
      pathName(nullptr),
      entries(nullptr),
      index(std::make_unique<ZipIndex>()) {
  plat::TimeNow(&created);
  modified = created;
}

zipstorage::~zipstorage() {
  if (buffer) TARNO_FREE(owner, buffer);
  if (pathName) TARNO_FREE(owner, pathName);
  while (zipentry* entry = entries) {
    // The head moves on first, because the link is gone once the entry is deleted.
    entries = entry->next;
    delete entry;
  }
}

char* zipstorage::SetPathName(const char* path) {
  if (!path || !*path) return nullptr;
  // Copying before freeing keeps the old name if allocation fails, and lets path point at the
  // current name.
  char* copy = KavelAllocateString(owner, __LINE__, __FILE__, path, 0);
  if (!copy) return nullptr;
  if (pathName) TARNO_FREE(owner, pathName);
  pathName = copy;
  return pathName;
}

char* zipstorage::GetPathName() const { return pathName; }

int zipstorage::RegisterZipEntry(const char* name, const void* bytes, uint32_t count) {
  if (!name) return -1;
  zipentry* last = nullptr;
  zipentry* entry = index->FindEntry(entries, name, &last);
  if (!entry) {
    entry = new (std::nothrow) zipentry(owner, name);
    if (!entry || !entry->name) {
      delete entry;
      return -1;
    }
    entry->prev = last;
    // Numbering follows the tail: 1 for an empty list, 4 after an entry numbered 3.
    entry->sequence = last ? uint16_t(last->sequence + 1) : 1;
    if (last) last->next = entry;
    else entries = entry;
    index->AddEntry(entry);
  }
  if (count > 0) {
    entry->SetData(bytes, count);
    entry->flags = uint16_t((entry->flags & ~(zipentry::kListed | zipentry::kWritten)) | zipentry::kLoaded);
  } else {
    // A zero count leaves the entry's data untouched here and only changes its flags.
    entry->flags = uint16_t((entry->flags & ~(zipentry::kListed | zipentry::kLoaded)) | zipentry::kWritten);
  }
  return 0;
}
