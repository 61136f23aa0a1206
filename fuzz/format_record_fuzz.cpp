// Fuzz entry point for format records: the input fills an international
// settings record, a number format, a time format and the date-time
// formatter's record (its four texts from the rest of the input, possibly
// without terminators inside their bytes), and a number and a time stamp;
// each is written as text into a small buffer. Every input gives a status
// (success, or a text cut to the buffer), never a crash or a write past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/intl.h"
#include "platform/status.h"

namespace {

constexpr size_t kFixed = sizeof(plat::INTLFORMAT) + 4 + 4 + 17 + 8 + 8;

bool Acceptable(plat::STATUS status) {
  return status == plat::NOERROR || status == plat::ERR_TRUNCATED || status == plat::ERR_BAD_ARGUMENT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kFixed) return 0;
  plat::INTLFORMAT intl;
  plat::NFMT nfmt;
  plat::TFMT tfmt;
  plat::DTFORMAT dt{};
  double number;
  plat::TIMEDATE td;
  const uint8_t* p = data;
  std::memcpy(&intl, p, sizeof intl), p += sizeof intl;
  std::memcpy(&nfmt, p, 4), p += 4;
  std::memcpy(&tfmt, p, 4), p += 4;
  std::memcpy(&dt, p, 17), p += 17;
  std::memcpy(&number, p, 8), p += 8;
  std::memcpy(&td, p, 8), p += 8;
  // The separators: the rest split in four terminated texts.
  const std::string rest(reinterpret_cast<const char*>(p), size - kFixed);
  std::string texts[4];
  for (size_t i = 0; i < rest.size(); ++i) texts[i % 4].push_back(rest[i]);
  dt.DateSeparator1 = texts[0].c_str();
  dt.DateSeparator2 = texts[1].c_str();
  dt.DateSeparator3 = texts[2].c_str();
  dt.TimeSeparator = texts[3].c_str();
  char out[48 + 1];
  out[48] = '\x7F';
  if (!Acceptable(plat::NumberToTextFormatted(&intl, &nfmt, number, out, 48, nullptr))) std::abort();
  if (!Acceptable(plat::TimeToTextFormatted(&intl, &tfmt, &td, out, 48, nullptr))) std::abort();
  plat::HDTFORMATTER formatter = 0;
  if (plat::DateTimeFormatterCreate(&formatter) == plat::NOERROR) {
    if (!Acceptable(plat::DateTimeFormat(formatter, &intl, &dt, &td, out, 48, nullptr))) std::abort();
    plat::DateTimeFormatterFree(formatter);
  }
  if (out[48] != '\x7F') std::abort();
  return 0;
}
