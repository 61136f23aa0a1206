// ZIP package storage in a file or a growable memory buffer.
#pragma once
#include <cstdint>

// One entry of a container; its data is loaded on request.
class zipentry {
 public:
  uint32_t size = 0;
  // The loaded data (size bytes), or null.
  void* GetData();
  void FreeData();
};

class zipstorage {
 public:
  // The entry of that relative path (case-insensitive when asked), or null.
  static zipentry* FindZipEntry(zipstorage* storage, const char* path, int ignore_case);
  // Loads the entry's data: 0, or 2 when the reader cannot find it.
  static uint16_t LoadZipEntry(zipstorage* storage, zipentry* entry, int a, int b);

  zipstorage();
  ~zipstorage();
  zipstorage(const zipstorage&) = delete;
  zipstorage& operator=(const zipstorage&) = delete;

  void CloseZipReader();
};
