// Character-set numbers and the ICU converters that serve them.
#include "platform/charset.h"

namespace plat {
namespace {

struct CharsetRow {
  uint16_t charset;
  const char* icu_name;
};

// Numbers without a converter here (BASE64 3299, EUC 23, TCA 25, T61 2816,
// T50 2817, ASN1 2832, EACC 3275, CCCII 3278, JIS2 3300, IA5JIS 3305,
// JP1TEXT 3312, VIQR 3313, VISCII 3314-3316 and 3338) are refused by NlsLoad.
constexpr CharsetRow kCharsets[] = {
    {171, "UTF-8"},
    {170, "UTF-7"},
    {160, "UTF-16LE"},         // UNICODE, ISO10646
    {256, "LMBCS-1"},          // LMBCS, LMBCS10
    {257, "LMBCS-1"},          // LMBCS11
    {258, "LMBCS-1"},          // LMBCS12
    {31, "US-ASCII"},
    {32, "ISO-8859-1"},
    {33, "ISO-8859-2"},
    {34, "ISO-8859-3"},
    {35, "ISO-8859-4"},
    {36, "ISO-8859-5"},
    {37, "ISO-8859-6"},
    {38, "ISO-8859-7"},        // also IBMCP813
    {39, "ISO-8859-8"},
    {40, "ISO-8859-9"},
    {3311, "ISO-8859-10"},
    {3356, "ISO-8859-8-I"},
    {3357, "ISO-8859-8-E"},
    {64, "IBM037"},
    {80, "windows-1250"},
    {81, "windows-1251"},
    {82, "windows-1252"},      // ANSI
    {85, "windows-1255"},
    {3310, "windows-1258"},    // IBMCP1258
    {144, "TIS-620"},          // THAI
    {3072, "ibm-856"},
    {3306, "ibm-921"},
    {3307, "ibm-922"},
    {3309, "ibm-720"},
    {3308, "KOI8-R"},
    {26, "Big5"},
    {27, "GB18030"},           // GBK, GB, GB2312, GB18030
    {3304, "EUC-CN"},
    {3302, "EUC-TW"},
    {28, "windows-31j"},       // NECESJIS: Shift-JIS with the NEC extensions
    {3301, "EUC-JP"},
    {3276, "ISO-2022-JP"},
    {3277, "ISO-2022-JP"},     // JIS
    {3303, "EUC-KR"},          // EUC-KR, ISO-2022-KR, KS_C_5601
    {3358, "ISCII,version=0"}, // ISCII (Devanagari)
};

}  // namespace

const char* CharsetIcuName(uint16_t charset) {
  for (const auto& row : kCharsets) {
    if (row.charset == charset) return row.icu_name;
  }
  return "";
}

std::vector<uint16_t> KnownCharsets() {
  std::vector<uint16_t> numbers;
  for (const auto& row : kCharsets) numbers.push_back(row.charset);
  return numbers;
}

}  // namespace plat
