// A computed formula result as one text. The renderer, link matching, the
// collection's titles and the script's formula arguments all take their text
// from here; `valuetext_form` holds where they differ.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "platform/timedate.h"
#include "RAZAviZiredod.h"
#include "session/dates.h"
#include "session/textlists.h"
#include "session/value_entries.h"
#include "session/value_text.h"

namespace {

constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kTimeTextMax = 80;
constexpr uint32_t kRangeTextMax = 163;
constexpr uint32_t kISOTextSize = 41;  // FormatISODateTime writes at most 40 bytes

std::string PlatformTimeText(const plat::TIMEDATE& time) {
  char text[kTimeTextMax + 1] = {};
  (void)plat::TimeToText(&time, text, sizeof text);  // an unconvertible time gives the empty text
  return text;
}

// A time in the ISO style when `iso` is on and the style gives a text, else
// the platform's text.
std::string TimeText(const plat::TIMEDATE& time, bool iso, uint16_t style) {
  if (iso) {
    char text[kISOTextSize] = {};
    uint16_t length = 0;
    if (FormatISODateTime(&time, text, &length, style) && length) return std::string(text, length);
  }
  return PlatformTimeText(time);
}

std::string TimeListText(const rangelist_info& list, const valuetext_form& form) {
  std::string joined;
  for (uint32_t i = 0; i < list.single_count; ++i) {
    if (!joined.empty()) joined += ';';
    joined += TimeText(TimeEntry(list, i), form.iso_list_times, form.iso_style);
  }
  for (uint32_t r = 0; r < list.range_count; ++r) {
    const uint32_t at = list.single_count + 2 * r;
    char text[kRangeTextMax + 1];
    std::snprintf(text, sizeof text, "%s - %s", PlatformTimeText(TimeEntry(list, at)).c_str(),
                  PlatformTimeText(TimeEntry(list, at + 1)).c_str());
    if (!joined.empty()) joined += ';';
    joined += text;
  }
  return joined;
}

std::string NumberText(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// A text value: its bytes, or with `trim_nuls` without its leading and
// trailing NULs and with its inner NULs as blanks.
std::string TextValue(const uint8_t* data, uint32_t length, bool trim_nuls) {
  std::string text(reinterpret_cast<const char*>(data), length);
  if (!trim_nuls) return text;
  const size_t first = text.find_first_not_of('\0');
  if (first == std::string::npos) return "";
  text = text.substr(first, text.find_last_not_of('\0') - first + 1);
  for (char& ch : text)
    if (ch == '\0') ch = ' ';
  return text;
}

}  // namespace

std::string FormulaResultText(uint16_t type, const uint8_t* value, uint32_t length, const valuetext_form& form) {
  if (!value || length < kTypeWord) return "";
  const uint8_t* data = value + kTypeWord;
  length -= kTypeWord;
  rangelist_info list{};
  switch (type) {
    case plat::TYPE_TEXT:
      return TextValue(data, length, form.trim_nuls);
    case plat::TYPE_TEXT_LIST:
      return JoinedTextList(data, length, ";");
    case plat::TYPE_NUMBER: {
      if (length < sizeof(double)) return "";
      double number;
      std::memcpy(&number, data, sizeof number);
      return NumberText(number);
    }
    case plat::TYPE_NUMBER_RANGE:
      if (!ReadRangeList(data, length, &list) || list.single_count == 0) return "";
      return NumberText(NumberEntry(list, 0));
    case plat::TYPE_TIME: {
      if (length < sizeof(plat::TIMEDATE)) return "";
      plat::TIMEDATE time;
      std::memcpy(&time, data, sizeof time);
      return TimeText(time, form.iso_times, form.iso_style);
    }
    case plat::TYPE_TIME_RANGE:
      return ReadRangeList(data, length, &list) ? TimeListText(list, form) : "";
    default:
      return "";
  }
}

uint32_t FormulaResultTextInto(uint16_t type, const uint8_t* value, uint32_t length, const valuetext_form& form,
                               char* text, uint32_t size) {
  if (!text || !size) return 0;
  const std::string converted = FormulaResultText(type, value, length, form);
  const size_t taken = converted.size() < size - 1 ? converted.size() : size - 1;
  std::memcpy(text, converted.data(), taken);
  text[taken] = '\0';
  return uint32_t(taken);
}

void EvaluateComputationText(plat::FORMULAHANDLE computation, plat::NOTEHANDLE note, char* text, uint32_t size) {
  if (!text || !size) return;
  text[0] = '\0';
  plat::FormulaResult result{};
  if (!computation || plat::FormulaComputeEvaluate(computation, note, &result) != 0) return;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  if (value) (void)FormulaResultTextInto(result.type, value, result.length, {}, text, size);  // the length; the text stays
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
}
