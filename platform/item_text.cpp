// Item values as text, and the readers of the first item of a name.
#include <cstdio>
#include <cstring>
#include <string>

#include "format/field_layout.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_random.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/timedate.h"
#include "platform/value_lists.h"

namespace plat {
namespace {

using store::Item;

constexpr const char* kItemTextSeparator = ";";
constexpr size_t kRfc822Header = 8;  // version, name, delimiter and body lengths

// Writes into a caller's buffer, always terminated. What does not fit in
// size-1 bytes is cut between whole characters of the platform's set, and
// nothing after the cut is written (a later entry or separator would stand
// where the cut text should be).
class TextSink {
 public:
  TextSink(char* buf, uint32_t size) : buf_(buf), size_(size) {
    if (size_ > 0) buf_[0] = '\0';
  }
  // A text longer than the room is cut between two characters of the Notes
  // set, and nothing is appended after a cut.
  void Append(const char* text, size_t len) {
    if (size_ == 0 || cut_) return;
    const size_t room = size_ - 1 - used_;
    size_t n = len;
    if (len > room) {
      n = WholeCharacterLength(NlsProcessInfo(), std::string_view(text, len), room);
      cut_ = true;
    }
    if (n) std::memcpy(buf_ + used_, text, n);
    used_ += static_cast<uint32_t>(n);
    buf_[used_] = '\0';
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  uint32_t used() const { return used_; }

 private:
  char* buf_;
  uint32_t size_;
  uint32_t used_ = 0;
  bool cut_ = false;
};

void AppendNumber(TextSink& out, const uint8_t* p) {
  double number;
  std::memcpy(&number, p, sizeof number);
  char text[32];
  int n = std::snprintf(text, sizeof text, "%.15g", number);
  out.Append(text, n > 0 ? static_cast<size_t>(n) : 0);
}

void AppendTime(TextSink& out, const uint8_t* p) {
  TIMEDATE td;
  std::memcpy(&td, p, sizeof td);
  char text[48];
  uint16_t len = 0;
  if (TimeToText(&td, text, sizeof text, &len) != NOERROR) len = 0;
  out.Append(text, len);
}

// A compiled formula as its text; foreign or damaged bytes give no text.
void AppendFormulaText(TextSink& out, const uint8_t* data, size_t len) {
  DHANDLE text = 0;
  uint32_t text_len = 0;
  if (FormulaDecompile(data, static_cast<uint32_t>(len), &text, &text_len) != NOERROR) return;
  if (const char* p = static_cast<const char*>(MemLock(text))) {
    out.Append(std::string_view(p, text_len));
    MemUnlock(text);
  }
  MemFree(text);
}

// Singles, then ranges as "lower - upper", all joined by the separator.
void AppendRangeList(TextSink& out, const uint8_t* data, size_t len, std::string_view separator,
                     void (*entry)(TextSink&, const uint8_t*)) {
  store::RangeList list;
  if (!store::ParseRangeList(data, len, 8, &list)) return;
  bool first = true;
  auto next = [&] {
    if (!first) out.Append(separator);
    first = false;
  };
  for (size_t i = 0; i < list.single_count; ++i) {
    next();
    entry(out, list.singles + 8 * i);
  }
  for (size_t i = 0; i < list.range_count; ++i) {
    next();
    entry(out, list.ranges + 16 * i);
    out.Append(" - ");
    entry(out, list.ranges + 16 * i + 8);
  }
}

uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A message header item: its body, folded lines unfolded (a line break
// followed by blanks or tabs is dropped). A value cut short gives no text.
// The descriptor form of the MIME export (its first word holds the
// descriptor's size) reads as its native value.
bool AppendRfc822Native(TextSink& out, const uint8_t* data, size_t len) {
  if (len < rfc822text::kFixed || WordAt(data + rfc822text::kSizeWord) != rfc822text::kFixed)
    return false;
  const size_t native = WordAt(data + rfc822text::kNativeLength);
  const size_t rest = size_t{WordAt(data + rfc822text::kNameLength)} +
                      WordAt(data + rfc822text::kDelimiterLength) + WordAt(data + rfc822text::kBodyLength);
  if (rfc822text::kFixed + native + rest <= len)
    out.Append(reinterpret_cast<const char*>(data) + rfc822text::kFixed, native);
  return true;
}

void AppendRfc822Text(TextSink& out, const uint8_t* data, size_t len) {
  if (AppendRfc822Native(out, data, len)) return;
  if (len < kRfc822Header) return;
  const size_t name = WordAt(data + 2), delimiter = WordAt(data + 4), body = WordAt(data + 6);
  if (kRfc822Header + name + delimiter + body > len) return;
  const char* text = reinterpret_cast<const char*>(data) + kRfc822Header + name + delimiter;
  std::string unfolded;
  for (size_t i = 0; i < body; ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < body && text[i + 1] == '\n';
    const size_t after = i + (crlf ? 2 : 1);
    if ((crlf || text[i] == '\n') && after < body && (text[after] == ' ' || text[after] == '\t')) {
      i = after - 1;
      continue;
    }
    unfolded.push_back(text[i]);
  }
  out.Append(unfolded);
}

void AppendValue(TextSink& out, const uint8_t* value, uint32_t length, std::string_view separator) {
  if (length < 2) return;
  uint16_t type = static_cast<uint16_t>(value[0] | (value[1] << 8));
  const uint8_t* data = value + 2;
  size_t len = length - 2;
  switch (type) {
    case TYPE_TEXT:
      out.Append(reinterpret_cast<const char*>(data), len);
      break;
    case TYPE_TEXT_LIST: {
      std::vector<std::string_view> entries;
      if (!store::ParseTextList(data, len, &entries)) return;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out.Append(separator);
        out.Append(entries[i]);
      }
      break;
    }
    case TYPE_NUMBER:
      if (len >= 8) AppendNumber(out, data);
      break;
    case TYPE_TIME:
      if (len >= 8) AppendTime(out, data);
      break;
    case TYPE_NUMBER_RANGE:
      AppendRangeList(out, data, len, separator, AppendNumber);
      break;
    case TYPE_TIME_RANGE:
      AppendRangeList(out, data, len, separator, AppendTime);
      break;
    case TYPE_FORMULA:
      AppendFormulaText(out, data, len);
      break;
    case TYPE_RFC822_TEXT:
      AppendRfc822Text(out, data, len);
      break;
    default:
      break;  // composite, objects and the rest have no text
  }
}

// The first single entry of a number or time item (8 bytes); false when none.
bool FirstEightBytes(const Item* item, uint16_t single_type, uint16_t list_type, void* out) {
  if (item == nullptr) return false;
  const uint8_t* data = item->value.data() + 2;
  size_t len = item->value.size() - 2;
  if (item->type() == single_type && len >= 8) {
    std::memcpy(out, data, 8);
    return true;
  }
  store::RangeList list;
  if (item->type() != list_type || !store::ParseRangeList(data, len, 8, &list) ||
      list.single_count == 0)
    return false;
  std::memcpy(out, list.singles, 8);
  return true;
}

}  // namespace

uint32_t ValueToText(const void* value, uint32_t length, char* buf, uint32_t size,
                     const char* separator) {
  if (buf == nullptr || size == 0) return 0;
  TextSink out(buf, size);
  if (value != nullptr)
    AppendValue(out, static_cast<const uint8_t*>(value), length, separator ? separator : "");
  return out.used();
}

uint32_t ItemConvertToText(NOTEHANDLE note, const char* name, char* buf, uint32_t size,
                           const char* separator) {
  if (buf == nullptr || size == 0) return 0;
  buf[0] = '\0';
  const Item* item = store::FirstItemNamed(note, name);
  if (item == nullptr) return 0;
  return ValueToText(item->value.data(), static_cast<uint32_t>(item->value.size()), buf, size,
                     separator);
}

uint16_t ItemGetText(NOTEHANDLE note, const char* name, char* buf, uint16_t size) {
  return static_cast<uint16_t>(ItemConvertToText(note, name, buf, size, kItemTextSeparator));
}

bool ItemGetNumber(NOTEHANDLE note, const char* name, double* number) {
  return number != nullptr &&
         FirstEightBytes(store::FirstItemNamed(note, name), TYPE_NUMBER, TYPE_NUMBER_RANGE, number);
}

bool ItemGetTime(NOTEHANDLE note, const char* name, TIMEDATE* td) {
  return td != nullptr && FirstEightBytes(store::FirstItemNamed(note, name), TYPE_TIME, TYPE_TIME_RANGE, td);
}

uint16_t ItemTextListCount(NOTEHANDLE note, const char* name) {
  const Item* item = store::FirstItemNamed(note, name);
  if (item == nullptr) return 0;
  if (item->type() == TYPE_TEXT) return 1;
  std::vector<std::string_view> entries;
  if (item->type() != TYPE_TEXT_LIST ||
      !store::ParseTextList(item->value.data() + 2, item->value.size() - 2, &entries))
    return 0;
  return static_cast<uint16_t>(entries.size());
}

uint16_t ItemGetTextListEntry(NOTEHANDLE note, const char* name, uint16_t index, char* buf,
                              uint16_t size) {
  if (buf == nullptr || size == 0) return 0;
  TextSink out(buf, size);
  const Item* item = store::FirstItemNamed(note, name);
  if (item == nullptr) return 0;
  std::string_view data(reinterpret_cast<const char*>(item->value.data() + 2), item->value.size() - 2);
  if (item->type() == TYPE_TEXT && index == 0) {
    out.Append(data);
  } else if (item->type() == TYPE_TEXT_LIST) {
    std::vector<std::string_view> entries;
    if (store::ParseTextList(item->value.data() + 2, data.size(), &entries) && index < entries.size())
      out.Append(entries[index]);
  }
  return static_cast<uint16_t>(out.used());
}

}  // namespace plat
