// Texts of the title and category pass.
#include "collection/title_text.h"

#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/memory.h"
#include "render/render.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTypeWordSize = 2;
constexpr uint32_t kRawTitleLength = 63;
constexpr uint32_t kTimeTextSize = 81;    // a time as the platform writes it, at most 80 characters
constexpr uint32_t kEntityNameMax = 10;   // longest entity body a ";" is taken back over
constexpr uint32_t kScratchRoom = kScratchTextSize - 1;

uint32_t PlainText(const uint8_t* value, uint32_t length, char* dest, uint32_t size) {
  uint32_t start = 0;
  while (start < length && value[start] == 0) ++start;
  while (length > start && value[length - 1] == 0) --length;
  uint32_t n = length - start;
  if (n > size - 1) n = size - 1;
  for (uint32_t i = 0; i < n; ++i) {
    const char ch = static_cast<char>(value[start + i]);
    dest[i] = ch == '\0' ? ' ' : ch;
  }
  dest[n] = '\0';
  return n;
}

uint32_t OneTime(const plat::TIMEDATE& time, uint16_t iso_form, char* dest, uint32_t size) {
  char text[kTimeTextSize];
  uint16_t length = 0;
  if (!FormatISODateTime(&time, text, &length, iso_form) || length == 0)
    length = static_cast<uint16_t>(TimeStampToText(time, text, sizeof text));
  return snprintf(dest, size, "%.*s", static_cast<int>(length), text) > 0 ? static_cast<uint32_t>(strlen(dest)) : 0;
}

uint32_t TimeListText(const rangelist_info& list, char* dest, uint32_t size) {
  boundedtext_info out = BoundedText(dest, size, 0);
  char text[2 * kTimeTextSize + 4];
  for (uint32_t i = 0; i < list.single_count; ++i) {
    TimeStampToText(TimeEntry(list, i), text, kTimeTextSize);
    if ((i && !AppendBounded(&out, ";")) || !AppendBounded(&out, text)) return out.length;
  }
  for (uint32_t r = 0; r < list.range_count; ++r) {
    const uint32_t at = list.single_count + 2 * r;
    uint32_t n = TimeStampToText(TimeEntry(list, at), text, kTimeTextSize);
    memcpy(text + n, " - ", 4);
    TimeStampToText(TimeEntry(list, at + 1), text + n + 3, kTimeTextSize);
    if ((out.length && !AppendBounded(&out, ";")) || !AppendBounded(&out, text)) return out.length;
  }
  return out.length;
}

// The character before `end` that may open the entity closed by the ";"
// at end: "&" followed only by letters, digits or "#".
int EntityStart(const char* text, uint32_t end) {
  for (uint32_t back = 1; back <= kEntityNameMax + 1 && back <= end; ++back) {
    const char ch = text[end - back];
    if (ch == '&') return back > 1 ? static_cast<int>(end - back) : -1;
    if (!IsAsciiAlnum(ch) && ch != '#') return -1;
  }
  return -1;
}

}  // namespace

uint32_t ComputedValueToText(const uint8_t* value, uint32_t length, uint16_t iso_form, char* dest,
                             uint32_t size) {
  if (!dest || size == 0) return 0;
  dest[0] = '\0';
  if (!value || length < kTypeWordSize) return 0;
  uint16_t type = 0;
  memcpy(&type, value, sizeof type);
  value += kTypeWordSize;
  length -= kTypeWordSize;
  rangelist_info list{};
  char number[32];
  switch (type) {
    case plat::TYPE_TEXT:
      return PlainText(value, length, dest, size);
    case plat::TYPE_TEXT_LIST: {
      const uint16_t room = static_cast<uint16_t>(size < kReturnAreaSize ? size : kReturnAreaSize);
      return JoinTextList(value, dest, ";", room);
    }
    case plat::TYPE_NUMBER:
      if (length < sizeof(double)) return 0;
      double n;
      memcpy(&n, value, sizeof n);
      snprintf(number, sizeof number, "%g", n);
      return snprintf(dest, size, "%s", number) > 0 ? static_cast<uint32_t>(strlen(dest)) : 0;
    case plat::TYPE_NUMBER_RANGE:
      if (!ReadRangeList(value, length, &list) || list.single_count == 0) return 0;
      snprintf(number, sizeof number, "%g", NumberEntry(list, 0));
      return snprintf(dest, size, "%s", number) > 0 ? static_cast<uint32_t>(strlen(dest)) : 0;
    case plat::TYPE_TIME: {
      if (length < sizeof(plat::TIMEDATE)) return 0;
      plat::TIMEDATE time;
      memcpy(&time, value, sizeof time);
      return OneTime(time, iso_form, dest, size);
    }
    case plat::TYPE_TIME_RANGE:
      if (!ReadRangeList(value, length, &list)) return 0;
      return TimeListText(list, dest, size);
    default:
      return 0;
  }
}

uint32_t EvaluateToText(plat::FORMULAHANDLE compute, plat::NOTEHANDLE note, uint16_t iso_form,
                        char* dest, uint32_t size) {
  dest[0] = '\0';
  plat::FormulaResult result{};
  if (plat::FormulaComputeEvaluate(compute, note, &result) != 0) return 0;
  uint32_t length = 0;
  if (!result.is_error && result.value) {
    length = ComputedValueToText(static_cast<const uint8_t*>(plat::MemLock(result.value)),
                                 result.length, iso_form, dest, size);
    plat::MemUnlock(result.value);
  }
  if (result.value) plat::MemFree(result.value);
  return length;
}

uint32_t TrimEscapedText(char* text, uint32_t length) {
  while (length > kTitleMaxLength) {
    --length;
    if (text[length] == ';') {
      const int start = EntityStart(text, length);
      if (start >= 0) length = static_cast<uint32_t>(start);
    }
    text[length] = '\0';
  }
  return length;
}

void FinishTitleText(RAZAviZiredod* session, const char* raw, int translate, char* field) {
  uint32_t raw_length = static_cast<uint32_t>(strnlen(raw, kRawTitleLength));
  char* work = session->ScratchText1;
  memset(work, 0, kScratchTextSize);
  uint32_t length = 0;
  if (translate) {
    uint32_t reported = kScratchRoom;
    (void)TranslateTextToCharset(session, raw, raw_length, work, &reported, 0);  // always done: a character the set lacks becomes "?"
    length = (reported >= 1 && reported <= kScratchRoom) ? reported : static_cast<uint32_t>(strnlen(work, kScratchRoom));
    work[length] = '\0';
  } else {
    EscapeTextForHTML(session, 0, raw, static_cast<uint16_t>(raw_length), work, kScratchTextSize, 1, 0, 1,
                      0, 0);
    length = static_cast<uint32_t>(strnlen(work, kScratchRoom));
  }
  length = TrimEscapedText(work, length);
  memset(field, 0, kTitleFieldSize);
  memcpy(field, work, length);
}
