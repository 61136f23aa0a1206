// Fuzz entry point for the design records of views: the input is read as a
// "$ViewFormat" value and as a "$Collation" value. A value that parses has
// column texts inside the input; every input gives a status, never a crash
// or a read past its end.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/status.h"
#include "platform/view_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so a read past it is caught.
  const std::vector<uint8_t> value(data, data + size);
  plat::ViewFormat format;
  const plat::STATUS a = plat::ParseViewFormat(value.data(), value.size(), &format);
  if (a != plat::NOERROR && a != plat::ERR_CORRUPT_VALUE) std::abort();
  if (a == plat::NOERROR) {
    size_t texts = 0;
    for (const auto& column : format.columns)
      texts += column.item_name.size() + column.title.size() + column.formula.size() + column.constant.size();
    if (texts > size) std::abort();
  }
  plat::Collation collation;
  const plat::STATUS b = plat::ParseCollation(value.data(), value.size(), &collation);
  if (b != plat::NOERROR && b != plat::ERR_CORRUPT_VALUE) std::abort();
  return 0;
}
