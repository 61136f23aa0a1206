// ZIP package storage in a file or a growable memory buffer.
#pragma once
#include <cstdint>

class zipstorage {
 public:
  zipstorage();
  ~zipstorage();
  zipstorage(const zipstorage&) = delete;
  zipstorage& operator=(const zipstorage&) = delete;

  void CloseZipReader();
};
