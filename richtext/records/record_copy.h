// Copying the bytes of one record. Most records are short (a few dozen
// bytes) and every record of an item is copied several times on its way
// through the loader, the writer and the write-back: short copies are done
// inline, in two overlapping moves of a fixed size, instead of by a call.
#pragma once
#include <cstddef>
#include <cstring>

inline void CopyRecordBytes(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (n > 64) {
    std::memcpy(d, s, n);
  } else if (n >= 32) {
    unsigned char head[32], tail[32];
    std::memcpy(head, s, 32);
    std::memcpy(tail, s + n - 32, 32);
    std::memcpy(d, head, 32);
    std::memcpy(d + n - 32, tail, 32);
  } else if (n >= 16) {
    unsigned char head[16], tail[16];
    std::memcpy(head, s, 16);
    std::memcpy(tail, s + n - 16, 16);
    std::memcpy(d, head, 16);
    std::memcpy(d + n - 16, tail, 16);
  } else if (n >= 8) {
    unsigned char head[8], tail[8];
    std::memcpy(head, s, 8);
    std::memcpy(tail, s + n - 8, 8);
    std::memcpy(d, head, 8);
    std::memcpy(d + n - 8, tail, 8);
  } else {
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
  }
}
