// The international settings (defaults and setting names in intl.h).
#include <cstring>
#include <string>

#include "platform/environment.h"
#include "platform/intl.h"
#include "platform/timedate.h"

namespace plat {
namespace {

// The field's size comes from its array type, so a 4-byte field keeps at most three bytes of text.
// Longer settings are cut without an error.
template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

// A setting's value, or `fallback` when it is absent.
std::string Setting(const char* name, const char* fallback) {
  char value[64];
  return EnvGetString(name, value, sizeof value) ? std::string(value) : std::string(fallback);
}

// Only all capitals or all small letters are known; "Dmy" or anything else falls back to month
// first.
uint16_t DateOrder(const std::string& order) {
  if (order == "DMY" || order == "dmy") return INTL_DATE_DMY;
  if (order == "YMD" || order == "ymd") return INTL_DATE_YMD;
  return INTL_DATE_MDY;
}

}  // namespace

void IntlGetSettings(INTLFORMAT* intl) {
  if (intl == nullptr) return;
  std::memset(intl, 0, sizeof *intl);
  intl->Length = sizeof *intl;
  intl->CurrencyDigits = 2;
  uint16_t flags = INTL_NUMBER_LEADING_ZERO | DateOrder(Setting("DateOrder", "MDY"));
  // Any value but exactly "24" keeps the 12-hour clock.
  if (Setting("Clock", "12") == "24") flags |= INTL_CLOCK_24_HOUR;
  // The one setting turns on both flags, giving "1.00 $" with the blank.
  if (Setting("CurrencySuffix", "0") == "1") flags |= INTL_CURRENCY_SUFFIX | INTL_CURRENCY_SPACE;
  if (Setting("FourDigitYear", "1") == "1") flags |= INTL_DATE_4DIGIT_YEAR;
  // Minutes east of GMT, well within int16_t: +14:00 is 840.
  int zone = 0;
  bool dst = false;
  TimeLocalZone(nullptr, &zone, &dst);
  if (dst) flags |= INTL_DAYLIGHT_SAVINGS;
  intl->Flags = flags;
  intl->TimeZone = static_cast<int16_t>(zone);
  Put(intl->AMString, "AM");
  Put(intl->PMString, "PM");
  Put(intl->CurrencyString, Setting("CurrencySymbol", "$").c_str());
  Put(intl->ThousandString, Setting("ThousandsSeparator", ",").c_str());
  Put(intl->DecimalString, Setting("DecimalSeparator", ".").c_str());
  Put(intl->DateString, Setting("DateSeparator", "/").c_str());
  Put(intl->TimeString, Setting("TimeSeparator", ":").c_str());
  // These three words are fixed, as are AM and PM; no setting changes them.
  Put(intl->YesterdayString, "Yesterday");
  Put(intl->TodayString, "Today");
  Put(intl->TomorrowString, "Tomorrow");
}

}  // namespace plat
