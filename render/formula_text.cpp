// Evaluating a formula on a note and writing its result as text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/textlist.h"
#include "render/render_parts.h"
#include "session/session.h"
#include "format/statuses.h"

namespace {

constexpr uint32_t kTypeWordSize = 2;
constexpr uint32_t kNumberRoom = 8;      // what a number list keeps free before each number
constexpr uint32_t kTimeTextSize = 81;   // a time as text, at most 80 characters
constexpr uint32_t kRangeTextSize = 164; // a time range as text, at most 163 characters
constexpr uint16_t kJoinLimit = 0xFFFF;
constexpr uint32_t kTextItemMax = 0xFFFF;  // a text item's length is 16-bit

// What one evaluation works with: where the text goes and the session's
// output character set.
struct formulaout_info {
  RAZAviZiredod* session;
  plat::NOTEHANDLE note;
  boundedtext_info text;
  uint16_t date_style;
  uint16_t translation_mode;
  int list_separator;
  const char* result_item;  // null when no item is to be set
  std::vector<std::string>* list_entries;  // null when a list's entries are not asked for
  bool cut = false;  // the text did not fit whole
};

plat::NlsInfo* OutputConverter(RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->export_converter : nullptr;
}

plat::NlsInfo* CharsetInfo(RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->charset_info : nullptr;
}

const char* ListSeparator(const formulaout_info& out) { return out.list_separator ? "];[" : ";"; }

// Text in the session's output character set, cut to what fits.
// False when the translation had no memory to work in (nothing written).
[[nodiscard]] bool WriteText(formulaout_info& out, const char* text, uint32_t length) {
  if (!OutputConverter(out.session)) {
    const uint32_t room = out.text.size - 1;
    out.cut = out.cut || length > room;
    AppendBounded(&out.text, text, length < room ? length : room);
  } else {
    // The translation is bounded by the room left (its terminator included),
    // so that a text cut to fit ends on a whole character; a larger room
    // takes a longer text (a character translates into at most four bytes,
    // a line end into two).
    const uint32_t left = out.text.size - out.text.length;
    const uint64_t longest = uint64_t(length) * 4 + 16;
    const uint32_t capacity = uint32_t(std::max<uint64_t>(kTranslationCapacity, std::min<uint64_t>(left, longest)));
    char* translated = static_cast<char*>(TARNO_ALLOC(out.session, capacity, 0));
    if (!translated) return false;
    uint32_t translated_length = left < capacity ? left : capacity;
    const uint32_t translation_room = translated_length;
    (void)TranslateTextToCharset(  // always 0: the text as far as it translated
        out.session, text, length, translated, &translated_length, out.translation_mode);
    out.cut = out.cut || translated_length + 1 >= translation_room;
    AppendBounded(&out.text, translated, translated_length);
    TARNO_FREE(out.session, translated);
  }
  // A text longer than an item holds is stored cut to the largest length,
  // never with its length wrapped, and before a character the cut would
  // split: the text is in the output character set, else the process's.
  const std::string_view written(out.text.base, out.text.length);
  plat::NlsInfo* const converter = OutputConverter(out.session);
  const size_t stored = converter ? plat::WholeCharacterLength(converter, written, kTextItemMax)
                                  : plat::WholeCharacterLength(plat::CS_LMBCS, written, kTextItemMax);
  if (out.result_item)
    (void)plat::ItemSetText(out.note, out.result_item, out.text.base, uint16_t(stored));  // a mirror only
  return true;
}

// The entries joined into the text, at most kJoinLimit bytes at a time:
// from entry `first` on, as many as fit. The number of entries written.
uint16_t JoinTextListPart(formulaout_info& out, const uint8_t* list, uint16_t first) {
  const uint16_t count = plat::ListEntryCount(list, false);
  const size_t list_size = plat::ListSize(list, false);
  // The entries from `first` on, as a list of their own.
  std::vector<uint8_t> rest(2 + 2u * (count - first));
  std::vector<uint8_t> texts;
  const uint16_t rest_count = uint16_t(count - first);
  std::memcpy(rest.data(), &rest_count, 2);
  for (uint16_t i = first; i < count; ++i) {
    const char* entry = nullptr;
    uint16_t length = 0;
    if (!plat::ListGetEntry(list, list_size, false, i, &entry, &length)) return 0;
    std::memcpy(rest.data() + 2 + 2u * (i - first), &length, 2);
    texts.insert(texts.end(), entry, entry + length);
  }
  rest.insert(rest.end(), texts.begin(), texts.end());
  const uint32_t room = out.text.size - out.text.length;
  if (room < 2) return 0;
  const uint16_t size = uint16_t(room < kJoinLimit ? room : kJoinLimit);
  char* dest = out.text.base + out.text.length;
  std::vector<uint16_t> ends;
  const uint16_t joined = JoinTextListTranslatedEx(rest.data(), dest, ListSeparator(out), size,
                                                   OutputConverter(out.session), CharsetInfo(out.session),
                                                   out.translation_mode, &ends);
  if (dest[0] == '\0' || ends.empty()) return 0;
  out.text.length += joined;
  if (out.list_entries) {
    const size_t separator = std::strlen(ListSeparator(out));
    size_t start = 0;
    for (const uint16_t end : ends) {
      out.list_entries->emplace_back(dest + start, end - start);
      start = end + separator;
    }
  }
  return uint16_t(ends.size());
}

// The list's entries joined; a list that does not fit the text whole is
// marked cut, at an entry's end. A join holds at most kJoinLimit bytes, so
// a longer list is joined part by part.
void WriteTextList(formulaout_info& out, const uint8_t* list) {
  const uint16_t count = plat::ListEntryCount(list, false);
  uint16_t written = JoinTextListPart(out, list, 0);
  if (written == 0) {
    // An unreadable list, or one of empty entries, leaves no text.
    out.cut = out.cut || (count && out.text.size - out.text.length < 2);
    return;
  }
  while (written < count) {
    const uint32_t before = out.text.length;
    if (!AppendBounded(&out.text, ListSeparator(out))) break;
    const uint16_t more = JoinTextListPart(out, list, written);
    if (more == 0) {  // the next entry does not fit: no separator after the last
      out.text.length = before;
      out.text.base[before] = '\0';
      break;
    }
    written = uint16_t(written + more);
  }
  out.cut = out.cut || written < count;
}

void WriteNumber(formulaout_info& out, double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  AppendBounded(&out.text, text);
  if (out.result_item) (void)plat::ItemSetNumber(out.note, out.result_item, number);  // the item only mirrors the text answered
}

void WriteNumberList(formulaout_info& out, const rangelist_info& list) {
  if (out.result_item)
    (void)plat::ItemDelete(out.note, out.result_item, uint16_t(std::strlen(out.result_item)));  // a missing item needs no delete
  for (uint32_t i = 0; i < list.single_count; ++i) {
    if (out.text.length + kNumberRoom >= out.text.size) return;
    char text[32];
    const double number = NumberEntry(list, i);
    std::snprintf(text, sizeof text, "%s%g", i ? "," : "", number);
    if (!AppendBounded(&out.text, text)) return;
    if (out.result_item)
      (void)AppendNumberToItem(out.session, out.note, out.result_item, number, 1);  // the item only mirrors the text answered
  }
}

// One time: the ISO form of the date style, else the platform's own text.
bool WriteTime(formulaout_info& out, const plat::TIMEDATE& time, const char* before) {
  char text[kTimeTextSize];
  uint16_t length = 0;
  if (!FormatISODateTime(&time, text, &length, out.date_style))
    length = uint16_t(TimeStampToText(time, text, sizeof text));
  const uint32_t mark = out.text.length;
  if (AppendBounded(&out.text, before) && AppendBounded(&out.text, text, length)) return true;
  out.text.length = mark;
  out.text.base[mark] = '\0';
  return false;
}

bool WriteTimeRange(formulaout_info& out, const plat::TIMEDATE& lower,
                    const plat::TIMEDATE& upper) {
  char text[kRangeTextSize];
  const uint32_t lower_length = TimeStampToText(lower, text, kTimeTextSize);
  std::memcpy(text + lower_length, " - ", 3);
  const uint32_t length =
      lower_length + 3 + TimeStampToText(upper, text + lower_length + 3, kTimeTextSize);
  const uint32_t mark = out.text.length;
  if ((!mark || AppendBounded(&out.text, ListSeparator(out))) &&
      AppendBounded(&out.text, text, length))
    return true;
  out.text.length = mark;
  out.text.base[mark] = '\0';
  return false;
}

void WriteTimeList(formulaout_info& out, const rangelist_info& list) {
  for (uint32_t i = 0; i < list.single_count; ++i) {
    if (!WriteTime(out, TimeEntry(list, i), i ? ";" : "")) return;
  }
  for (uint32_t r = 0; r < list.range_count; ++r) {
    const uint32_t at = list.single_count + 2 * r;
    if (!WriteTimeRange(out, TimeEntry(list, at), TimeEntry(list, at + 1))) return;
  }
}

// False when a text result could not be written for want of memory.
[[nodiscard]] bool WriteResult(formulaout_info& out, uint16_t type, const uint8_t* value, uint32_t length) {
  rangelist_info list{};
  switch (type) {
    case plat::TYPE_TEXT:
      return WriteText(out, reinterpret_cast<const char*>(value), length);
    case plat::TYPE_TEXT_LIST:
      WriteTextList(out, value);
      break;
    case plat::TYPE_NUMBER:
      if (length >= sizeof(double)) {
        double number;
        std::memcpy(&number, value, sizeof number);
        WriteNumber(out, number);
      }
      break;
    case plat::TYPE_NUMBER_RANGE:
      if (ReadRangeList(value, length, &list)) WriteNumberList(out, list);
      break;
    case plat::TYPE_TIME:
      if (length >= sizeof(plat::TIMEDATE)) {
        plat::TIMEDATE time;
        std::memcpy(&time, value, sizeof time);
        WriteTime(out, time, "");
      }
      break;
    case plat::TYPE_TIME_RANGE:
      if (ReadRangeList(value, length, &list)) WriteTimeList(out, list);
      break;
    default:
      break;
  }
  return true;
}

// Compiles (unless compiled) and starts the formula.
[[nodiscard]] plat::STATUS StartFormula(const char* formula, uint16_t formula_length, int compiled,
                          plat::FORMULAHANDLE* computation) {
  if (compiled) return plat::FormulaComputeStart(formula, formula_length, computation);
  const uint32_t length = formula_length ? formula_length : uint32_t(std::strlen(formula));
  plat::DHANDLE code = 0;
  uint32_t code_length = 0;
  plat::STATUS status = plat::FormulaCompile(formula, length, &code, &code_length);
  if (status) return status;
  status = plat::FormulaComputeStart(plat::MemLock(code), code_length, computation);
  plat::MemUnlock(code);
  plat::MemFree(code);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS EvaluateFormulaToTextEx(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                     const char* formula, uint16_t formula_length,
                                     plat::FORMULAHANDLE computation, uint16_t* result_type,
                                     char* text, uint32_t size, int append, uint16_t date_style,
                                     int compiled, uint16_t translation_mode, int list_separator,
                                     const char* result_item, std::vector<std::string>* list_entries,
                                     bool* cut) {
  if (list_entries) list_entries->clear();
  if (cut) *cut = false;
  if (!note || !text || !size) return kStatusBadArgument;
  if (!computation && !formula) return kStatusBadArgument;
  plat::FORMULAHANDLE started = 0;
  if (!computation) {
    const plat::STATUS status = StartFormula(formula, formula_length, compiled, &started);
    if (status) return status;
    computation = started;
  }
  plat::FormulaResult result{};
  plat::STATUS status = plat::FormulaComputeEvaluate(computation, note, &result);
  if (status) {
    if (started) plat::FormulaComputeEnd(started);
    return status;
  }
  const uint32_t start = append ? uint32_t(strnlen(text, size - 1)) : 0;
  const uint32_t raw_length = result.length > kTypeWordSize ? result.length - kTypeWordSize : 0;
  text[start] = '\0';
  if (uint64_t(start) + raw_length >= size) {
    status = kStatusBufferTooSmall;
  } else {
    if (result_type) *result_type = result.type;
    formulaout_info out{session,         note,           BoundedText(text, size, start),
                        date_style,      translation_mode, list_separator,
                        result_item && *result_item ? result_item : nullptr, list_entries};
    const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
    if (value && !WriteResult(out, result.type, value + kTypeWordSize, raw_length)) status = kStatusOutOfMemory;
    if (cut) *cut = out.cut;
    plat::MemUnlock(result.value);
  }
  plat::MemFree(result.value);
  if (started) plat::FormulaComputeEnd(started);
  return status;
}

[[nodiscard]] plat::STATUS EvaluateFormulaToText(RAZAviZiredod* session, plat::NOTEHANDLE note,
                                   const char* formula, uint16_t formula_length,
                                   plat::FORMULAHANDLE computation, uint16_t* result_type,
                                   char* text, uint32_t size, int append, uint16_t date_style,
                                   int compiled) {
  return EvaluateFormulaToTextEx(session, note, formula, formula_length, computation,
                                 result_type, text, size, append, date_style, compiled, 0, 0,
                                 nullptr);
}
