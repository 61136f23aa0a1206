// A computed formula result as one text: the form the renderer shows and the
// link-matching keys and values take.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "platform/timedate.h"
#include "RAZAviZiredod.h"
#include "session/textlists.h"
#include "session/value_entries.h"
#include "session/value_text.h"

namespace {

constexpr uint32_t kTypeWord = 2;
constexpr uint32_t kTimeTextMax = 80;
constexpr uint32_t kRangeTextMax = 163;

std::string TimeText(const plat::TIMEDATE& time) {
  char text[kTimeTextMax + 1] = {};
  (void)plat::TimeToText(&time, text, sizeof text);  // an unconvertible time gives the empty text
  return text;
}

std::string TimeListText(const rangelist_info& list) {
  std::string joined;
  for (uint32_t i = 0; i < list.single_count; ++i) {
    if (!joined.empty()) joined += ';';
    joined += TimeText(TimeEntry(list, i));
  }
  for (uint32_t r = 0; r < list.range_count; ++r) {
    const uint32_t at = list.single_count + 2 * r;
    char text[kRangeTextMax + 1];
    std::snprintf(text, sizeof text, "%s - %s", TimeText(TimeEntry(list, at)).c_str(),
                  TimeText(TimeEntry(list, at + 1)).c_str());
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

}  // namespace

std::string FormulaResultText(uint16_t type, const uint8_t* value, uint32_t length) {
  if (!value || length < kTypeWord) return "";
  const uint8_t* data = value + kTypeWord;
  length -= kTypeWord;
  rangelist_info list{};
  switch (type) {
    case plat::TYPE_TEXT:
      return std::string(reinterpret_cast<const char*>(data), length);
    case plat::TYPE_TEXT_LIST: {
      std::string joined(kReturnAreaSize, '\0');
      const uint16_t n = JoinTextList(data, joined.data(), ";", uint16_t(kReturnAreaSize));
      const size_t written = std::strlen(joined.c_str());
      joined.resize(written < n ? written : n);
      return joined;
    }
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
      return TimeText(time);
    }
    case plat::TYPE_TIME_RANGE:
      return ReadRangeList(data, length, &list) ? TimeListText(list) : "";
    default:
      return "";
  }
}

void EvaluateComputationText(plat::FORMULAHANDLE computation, plat::NOTEHANDLE note, char* text, uint32_t size) {
  if (!text || !size) return;
  text[0] = '\0';
  plat::FormulaResult result{};
  if (!computation || plat::FormulaComputeEvaluate(computation, note, &result) != 0) return;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  const std::string converted = value ? FormulaResultText(result.type, value, result.length) : "";
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  const size_t taken = converted.size() < size - 1 ? converted.size() : size - 1;
  std::memcpy(text, converted.data(), taken);
  text[taken] = '\0';
}
