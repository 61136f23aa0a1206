// Values of a property string read one key at a time, each into the
// reader's own buffer (valid until the next read), and the comparisons the
// builders make on them.
#pragma once
#include <cstdint>

#include "session/options.h"
#include "session/text_nocase.h"

namespace construct_detail {

class OptionValues {
 public:
  explicit OptionValues(const char* text) : text_(text) {}
  // The key's value, or null when the text does not hold the key.
  const char* Get(const char* key) {
    if (!text_ || !GetOptionValue(text_, key, buffer_)) return nullptr;
    return buffer_;
  }
  bool Has(const char* key) { return Get(key) != nullptr; }
  // Present and "Yes" (any case).
  bool IsYes(const char* key) {
    const char* value = Get(key);
    return value && CompareNoCase(value, "Yes") == 0;
  }
  const char* text() const { return text_; }

 private:
  const char* text_;
  char buffer_[kOptionValueMax + 1];
};

inline bool SameNoCase(const char* text, const char* word) { return text && CompareNoCase(text, word) == 0; }
inline bool PrefixNoCase(const char* text, const char* word) {
  return text && StartsWithNoCase(text, nullptr, word);
}

// The leading integer of a text (0 when none), kept within 32 bits.
int32_t LeadingInt(const char* text);
// The leading decimal number of a text (0 when none or not finite).
double LeadingDouble(const char* text);
// Inches as twips (× 1,440, truncated), kept within 0 to 65,535.
uint16_t InchesToTwips(double inches);

}  // namespace construct_detail
