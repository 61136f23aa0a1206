// CSS lengths in inches and pixels, with the import's unit factors.
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/import/css_rules.h"
#include "html/import/import_context.h"
#include "session/session.h"

namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kDefaultPixelMultiplier = 15.0f;
constexpr float kDefaultEmMultiplier = 0.15f;
constexpr float kInchesPerCm = 0.39370078f;
constexpr float kInchesPerMm = 0.03937008f;
constexpr float kInchesPerPoint = 0.013888889f;

float OptionNumber(const char* options, const char* key) {
  if (!options) return 0;
  char value[kOptionValueMax + 1] = {};
  if (!GetOptionValueN(options, key, value, 31)) return 0;
  return std::strtof(value, nullptr);
}

// The text's first token: from its first non-blank character to the next
// blank. A unit counts only inside it.
std::string FirstToken(const char* text) {
  while (IsCssBlank(*text)) ++text;
  const char* end = text;
  while (*end && !IsCssBlank(*end)) ++end;
  return std::string(text, size_t(end - text));
}

float Number(const std::string& text) { return std::strtof(text.c_str(), nullptr); }
long Integer(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

bool Has(const std::string& text, const char* unit) { return text.find(unit) != std::string::npos; }

// A length begins with its number: a keyword that holds a unit's letters
// ("thin", "inherit") is no length.
bool LeadsWithNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  (void)std::strtod(start, &end);
  return end != start;
}

// A bare number of pixels: digits at both ends, and at least 1 unless zero
// is allowed.
bool BarePixels(const html_import_context* import, const std::string& text) {
  if (text.empty() || !IsAsciiDigit(text.front()) || !IsAsciiDigit(text.back())) return false;
  return import->allow_zero || Integer(text) >= 1;
}

float PixelMultiplier(const html_import_context* import) {
  return import->pixel_multiplier > 0 ? import->pixel_multiplier : kDefaultPixelMultiplier;
}

// The length in inches when its unit is one of the physical or font units;
// pixels are left to the caller.
bool UnitInches(const html_import_context* import, const std::string& t, float* inches) {
  if (Has(t, "in")) *inches = Number(t);
  else if (Has(t, "cm")) *inches = Number(t) * import->cm_factor;
  else if (Has(t, "mm")) *inches = Number(t) * import->mm_factor;
  else if (Has(t, "pt")) *inches = Number(t) * import->point_factor;
  else if (Has(t, "pc")) *inches = Number(t) * import->point_factor * 12;
  else return false;
  return true;
}

}  // namespace

void SetImportUnitFactors(html_import_context* import, const char* pixel_options) {
  if (!import) return;
  const float pixels = OptionNumber(pixel_options, "PixelMultiplier=");
  import->pixel_multiplier = pixels >= 1 && pixels <= 99 ? pixels : kDefaultPixelMultiplier;
  const float em = OptionNumber(import->options, "EMMultiplier=");
  import->em_multiplier = em >= 0.05f && em <= 1 ? em : kDefaultEmMultiplier;
  import->cm_factor = kInchesPerCm;
  import->mm_factor = kInchesPerMm;
  import->point_factor = kInchesPerPoint;
}

namespace {

float LengthInches(const html_import_context* import, const char* text, float fallback) {
  const std::string token = FirstToken(text);
  float inches = 0;
  if (LeadsWithNumber(token)) {
    if (UnitInches(import, token, &inches)) return inches;
    if (Has(token, "px")) return float(Integer(token)) * PixelMultiplier(import) / kTwipsPerInch;
    if (Has(token, "em")) return Number(token) * import->em_multiplier;
    if (Has(token, "ex")) return Number(token) * import->em_multiplier * 0.5f;
  }
  // A leading blank makes the whole text the number, which then fails.
  const std::string whole(text);
  if (!BarePixels(import, whole)) return fallback;
  return float(Integer(whole)) * PixelMultiplier(import) / kTwipsPerInch;
}

}  // namespace

bool LeadingNumber(const char* text, double* number) {
  *number = std::strtod(text, nullptr);
  return *number == *number;
}

// The C library reads "nan" as a number, CSS knows no such length: it is
// unreadable like any other.
float CssLengthToInches(const html_import_context* import, const char* text, float fallback) {
  if (!import || !text) return fallback;
  const float inches = LengthInches(import, text, fallback);
  return inches == inches ? inches : fallback;
}

// The unit is looked for in the first token as for inches: a later word
// such as "inset" in "1px inset" is no unit.
uint16_t CssLengthToPixels(const html_import_context* import, const char* text, uint16_t fallback) {
  if (!import || !text) return fallback;
  const std::string token = FirstToken(text);
  const float per_inch = kTwipsPerInch / PixelMultiplier(import);
  float inches = 0;
  float pixels = 0;
  const bool number = LeadsWithNumber(token);
  if (number && UnitInches(import, token, &inches)) pixels = inches * per_inch;
  else if (number && Has(token, "px")) pixels = float(Integer(token));
  else if (number && (Has(token, "em") || Has(token, "ex"))) pixels = Number(token) * import->em_multiplier * per_inch;
  else if (BarePixels(import, std::string(text))) pixels = float(Integer(text));
  else return fallback;
  if (pixels != pixels) return fallback;  // "nan" is no length
  if (pixels <= 0) return 0;
  return pixels >= 65535.0f ? uint16_t(65535) : uint16_t(pixels);
}

float CssLengthOrPercentToInches(const html_import_context* import, const char* text) {
  if (!text) return 0;
  if (std::strchr(text, '%')) return std::strtof(text, nullptr) * kInchesPerPercent;
  return CssLengthToInches(import, text, 0);
}

// The product is nudged up by a hair before it is truncated so that a
// whole number of pixels that went through inches comes back whole.
int32_t InchesToPixels(const html_import_context* import, float inches) {
  const double pixels = double(inches) * kTwipsPerInch / PixelMultiplier(import);
  return ClampedWholeNumber(pixels + (pixels >= 0 ? 1e-4 : -1e-4));
}

uint16_t ClampedWord(double value) {
  if (!(value > 0)) return 0;
  return value >= 65535.0 ? uint16_t(65535) : uint16_t(value);
}

int32_t ClampedWholeNumber(double value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return int32_t(value);
}
