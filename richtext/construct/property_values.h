// What the readers of property texts share: values read into a buffer of
// the reader's own, numbers read from their leading digits, whole-word
// comparisons and the 16-bit fields of records under construction.
#pragma once
#include <cstdint>

#include "RAZAviZiredod.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {

// Reads values of one property text, each into one buffer of its own.
class PropertyReader {
 public:
  PropertyReader(RAZAviZiredod* session, const char* text);
  // The key's value, or null when the text does not hold the key; valid
  // until the next call.
  const char* Value(const char* key);
  bool Has(const char* key);
  const char* text() const { return text_; }
  // What the colour words among the values mean: the session's client
  // preference (1 Notes without a session).
  uint32_t client_preference() const { return client_preference_; }

 private:
  const char* text_;
  uint32_t client_preference_;
  char value_[kScratchTextSize];
};

// The leading decimal number of a text (0 when none, and for values that are
// not finite).
double LeadingNumber(const char* text);
// The leading integer of a text, within the range of a signed 32-bit number.
int32_t LeadingInteger(const char* text);
// Truncates toward zero into the range of a signed 64-bit number (NaN: 0).
int64_t TruncateToInteger(double value);
// Inches as twips: 1,440 × the leading number, truncated, kept as 16 bits.
uint16_t InchesToTwipsWord(const char* text);
// Inches as twips (× 1,440, truncated), held within 0 to 65,535.
uint16_t InchesToTwipsHeld(double inches);

// A whole value equal to the word, or beginning with it, without regard to case.
inline bool EqualsNoCase(const char* text, const char* word) {
  return text && CompareAsciiNoCase(text, word) == 0;
}

// Little-endian fields of a record by offset, through the record format's readers and writers.
inline uint16_t GetWord(const uint8_t* record, uint32_t offset) { return ReadWord(record + offset); }
inline void PutWord(uint8_t* record, uint32_t offset, uint16_t value) { WriteWord(record + offset, value); }
inline uint32_t GetDword(const uint8_t* record, uint32_t offset) { return ReadDword(record + offset); }
inline void PutDword(uint8_t* record, uint32_t offset, uint32_t value) { WriteDword(record + offset, value); }
inline void OrWord(uint8_t* record, uint32_t offset, uint16_t bits) {
  PutWord(record, offset, uint16_t(GetWord(record, offset) | bits));
}
inline void ClearWord(uint8_t* record, uint32_t offset, uint16_t bits) {
  PutWord(record, offset, uint16_t(GetWord(record, offset) & ~bits));
}
inline void OrDword(uint8_t* record, uint32_t offset, uint32_t bits) {
  PutDword(record, offset, GetDword(record, offset) | bits);
}
inline void ClearDword(uint8_t* record, uint32_t offset, uint32_t bits) {
  PutDword(record, offset, GetDword(record, offset) & ~bits);
}
// A ColorValue at `offset`: flags | `flags`, then the RGB value's bytes.
void PutColourValue(uint8_t* record, uint32_t offset, uint16_t flags, uint32_t rgb);

}  // namespace construct_detail
