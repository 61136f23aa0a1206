// Note IDs and handles written as numbers in a host's text.
#include "collection/id_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

uint32_t Unsigned32Text(const char* text, int base) {
  if (!text) return 0;
  const char* start = text + std::strspn(text, " \t\n\v\f\r");
  if (*start == '-') return 0;
  errno = 0;
  const unsigned long long value = std::strtoull(start, nullptr, base);
  if (errno == ERANGE || value > UINT32_MAX) return 0;
  return static_cast<uint32_t>(value);
}
