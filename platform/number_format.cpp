// Numbers as text by number format record.
//
// General: up to 15 significant digits, the shortest form ("%.15g"), an
// exponent as "E+20". Fixed and currency: Digits decimals (at most 15),
// trailing zero decimals dropped when varying. Scientific: Digits decimals
// and an exponent ("1.50E+03"). Then: the settings' decimal separator;
// thousands separators in the integer part when punctuated (not with an
// exponent); no "0" before the separator without the leading-zero setting;
// the currency symbol before (or, with the suffix setting, after) the
// number, a blank between with the space setting; "%" after a percentage
// (the number times 100); a negative number with "-" before it, or in
// parentheses. A number that comes out as zero is never negative.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/intl.h"
#include "platform/status.h"
#include "platform/text_out.h"

namespace plat {
namespace {

std::string Printf(const char* format, int digits, double value) {
  char text[512];
  const int n = std::snprintf(text, sizeof text, format, digits, value);
  return n > 0 ? std::string(text, static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1) : std::string();
}

std::string Group(const std::string& digits, const char* separator) {
  std::string out;
  const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i >= first && (i - first) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

bool AnyNonZeroDigit(const std::string& mantissa) {
  for (char c : mantissa)
    if (c >= '1' && c <= '9') return true;
  return false;
}

std::string FormatNumber(const INTLFORMAT& intl, const NFMT& format, double value) {
  const bool percent = format.Attributes & NATTR_PERCENT;
  if (percent) value *= 100;
  const int digits = format.Digits > 15 ? 15 : format.Digits;
  const double magnitude = std::fabs(value);
  std::string text;
  switch (format.Format) {
    case NFMT_FIXED:
    case NFMT_CURRENCY: text = Printf("%.*f", digits, magnitude); break;
    case NFMT_SCIENTIFIC: text = Printf("%.*E", digits, magnitude); break;
    default: text = Printf("%.*g", 15, magnitude); break;
  }
  std::string exponent;
  if (const size_t e = text.find_first_of("eE"); e != std::string::npos) {
    exponent = "E" + text.substr(e + 1);
    text.resize(e);
  }
  if ((format.Attributes & NATTR_VARYING) && exponent.empty() &&
      (format.Format == NFMT_FIXED || format.Format == NFMT_CURRENCY) && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  const bool negative = value < 0 && AnyNonZeroDigit(text);
  const size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  if ((format.Attributes & NATTR_PUNCTUATED) && exponent.empty())
    whole = Group(whole, FieldText(intl.ThousandString).c_str());
  if (!(intl.Flags & INTL_NUMBER_LEADING_ZERO) && whole == "0" && !fraction.empty()) whole.clear();
  text = whole + (fraction.empty() ? std::string() : FieldText(intl.DecimalString) + fraction) + exponent;
  if (format.Format == NFMT_CURRENCY) {
    const std::string space = (intl.Flags & INTL_CURRENCY_SPACE) ? " " : "";
    const std::string symbol = FieldText(intl.CurrencyString);
    text = (intl.Flags & INTL_CURRENCY_SUFFIX) ? text + space + symbol : symbol + space + text;
  }
  if (percent) text += '%';
  if (negative) text = (format.Attributes & NATTR_PARENS) ? "(" + text + ")" : "-" + text;
  return text;
}

}  // namespace

[[nodiscard]] STATUS NumberToTextFormatted(const INTLFORMAT* intl, const NFMT* format, double value, char* text,
                             uint16_t size, uint16_t* length) {
  if (length) *length = 0;
  if (text == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  text[0] = '\0';
  if (!std::isfinite(value)) return ERR_BAD_ARGUMENT;
  INTLFORMAT settings;
  if (intl == nullptr) IntlGetSettings(&settings);
  const NFMT general{0, NFMT_GENERAL, 0, 0};
  return CopyText(FormatNumber(intl ? *intl : settings, format ? *format : general, value), text, size, length);
}

}  // namespace plat
