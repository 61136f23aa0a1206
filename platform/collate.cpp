// Comparison of two texts under collation flags, through the ICU collator of
// the root locale.
#include "platform/collate.h"

#include <memory>
#include <string>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include "platform/charset.h"

namespace plat {
namespace {

// Compares texts, or turns one into a sort key, by converting LMBCS to UTF-8 and handing it to one
// of four shared ICU collators, one per flag combination. Without a collator both routes fall back
// to the UTF-8 bytes, so comparison and key still agree on the order.
std::unique_ptr<icu::Collator> MakeCollator(uint16_t flags) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), error));
  if (U_FAILURE(error) || !collator) return nullptr;
  const bool accents = flags & COLLATE_ACCENT_SENSITIVE;
  const bool cases = flags & COLLATE_CASE_SENSITIVE;
  // Primary strength looks at base letters only and secondary adds accents. Case has its own
  // level, so it can count while accents do not: with flags 2, "a" and "A" differ but "a" and "á"
  // are equal.
  collator->setStrength(accents ? icu::Collator::SECONDARY : icu::Collator::PRIMARY);
  if (cases) collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, error);
  return collator;
}

// Made once, on first use, for every thread: comparing does not change a
// collator.
icu::Collator* CollatorFor(uint16_t flags) {
  // Slot n must hold the collator made for flags n, because the lookup below indexes by the two
  // low flag bits and drops the rest.
  static const std::unique_ptr<icu::Collator> collators[4] = {MakeCollator(0), MakeCollator(1), MakeCollator(2),
                                                              MakeCollator(3)};
  return collators[flags & 3].get();
}

}  // namespace

int CollateCompare(const char* a, uint32_t a_length, const char* b, uint32_t b_length,
                   uint16_t flags) {
  // A null text counts as empty, whatever length comes with it.
  const std::string left = LmbcsToUtf8(std::string_view(a ? a : "", a ? a_length : 0));
  const std::string right = LmbcsToUtf8(std::string_view(b ? b : "", b ? b_length : 0));
  icu::Collator* collator = CollatorFor(flags);
  if (!collator) return left.compare(right);
  UErrorCode error = U_ZERO_ERROR;
  const UCollationResult result = collator->compareUTF8(left, right, error);
  if (U_FAILURE(error)) return left.compare(right);
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

std::string CollateSortKey(const char* text, uint32_t length, uint16_t flags) {
  const std::string utf8 = LmbcsToUtf8(std::string_view(text ? text : "", text ? length : 0));
  icu::Collator* collator = CollatorFor(flags);
  if (!collator) return utf8;
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(utf8);
  std::string key(64, '\0');
  int32_t needed = collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()),
                                        static_cast<int32_t>(key.size()));
  // getSortKey returns the full size needed, final zero included, even when the buffer is too
  // small. A key needing 90 bytes therefore takes a second call and ends up 89 long.
  if (needed > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(needed));
    needed = collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), needed);
  }
  // The key ends with a zero byte, which the comparison does not need.
  key.resize(needed > 0 ? static_cast<size_t>(needed - 1) : 0);
  return key;
}

}  // namespace plat
