// Fuzz entry point for the columns of a view format: the first byte chooses whether
// formulas are read back and whether a first categorized column is left
// out; the rest is a "$ViewFormat" value (after its type word). Every
// outcome is a status or a column list whose texts end within their fields.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RAZAviZiredod.h"
#include "collection/collection.h"

namespace {

RAZAviZiredod& Session() {
  static RAZAviZiredod session;
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  // An exact-size copy, so that a read past the value is caught.
  std::vector<uint8_t> value(data + 1, data + size);
  view_format format{};
  view_column* first = nullptr;
  uint32_t stored = 0;
  const plat::STATUS status = DecodeViewColumns(&Session(), value.data(), static_cast<uint32_t>(value.size()),
                                                &format, data[0] & 1, data[0] & 2, &first, &stored);
  if (status != 0 && first != nullptr) std::abort();
  uint32_t kept = 0;
  for (view_column* c = first; c; c = c->next, ++kept) {
    if (strnlen(c->item_name, sizeof c->item_name) == sizeof c->item_name) std::abort();
    if (strnlen(c->title, sizeof c->title) == sizeof c->title) std::abort();
    if (c->column_number != kept) std::abort();
  }
  if (kept > stored) std::abort();
  FreeViewColumns(&Session(), first);
  return 0;
}
