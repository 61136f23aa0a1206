/*
 * Builds the values of the formula language, turns them into text, compares text without case, and
 * converts values to and from the bytes an item stores. The factories turn an empty list into one
 * empty text, so a value they make has at least one entry and its first can be read unchecked. The
 * kind tells which list is in use, and the other functions branch on it. ValueFromItem reads
 * stored bytes through bounds-checked helpers into the factories, and ValueToItem writes the same
 * layouts. Calculation failures travel as error values, while the item conversions return false.
 */
#include "platform/formula_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/item.h"
#include "platform/timedate.h"

namespace plat::formula {

namespace {

// A list of one kind; an empty list becomes the empty text.
template <typename T>
Value MakeList(Kind kind, std::vector<T> Value::*member, std::vector<T> list) {
  // The result has kind Text whatever kind was asked for, so code that finds Kind::Number does not
  // meet an empty list from here.
  if (list.empty()) return Value::Text("");
  Value v;
  v.kind = kind;
  v.*member = std::move(list);
  return v;
}

}  // namespace

Value Value::Text(std::string s) {
  Value v;
  v.texts.push_back(std::move(s));
  return v;
}

Value Value::Texts(std::vector<std::string> list) {
  return MakeList(Kind::Text, &Value::texts, std::move(list));
}

Value Value::Number(double d) { return Numbers({d}); }

Value Value::Numbers(std::vector<double> list) {
  return MakeList(Kind::Number, &Value::numbers, std::move(list));
}

Value Value::Time(const TIMEDATE& td) { return Times({td}); }

Value Value::Times(std::vector<TIMEDATE> list) {
  return MakeList(Kind::Time, &Value::times, std::move(list));
}

Value Value::Error(std::string message) {
  Value v;
  v.kind = Kind::Error;
  v.error = std::move(message);
  return v;
}

Value Value::Marked(Mark mark) {
  // The mark sits on an ordinary empty text, so code that looks only at kind and texts sees the
  // same as for a missing field.
  Value v = Text("");
  v.mark = mark;
  return v;
}

size_t Value::Count() const {
  switch (kind) {
    case Kind::Text: return texts.size();
    case Kind::Number: return numbers.size();
    case Kind::Time: return times.size();
    case Kind::Error: return 1;
  }
  return 1;
}

// The entry is built anew by a factory, so its mark is None even when this value has one. An error
// returns itself whole, whatever i is.
Value Value::At(size_t i) const {
  switch (kind) {
    case Kind::Text: return Text(texts[i]);
    case Kind::Number: return Number(numbers[i]);
    case Kind::Time: return Time(times[i]);
    case Kind::Error: break;
  }
  return *this;
}

size_t Value::Bytes() const {
  switch (kind) {
    case Kind::Text: {
      size_t n = 0;
      // The 2 matches the length word a text has in a stored text list: "ab" and "c" give 4 + 3 =
      // 7.
      for (const auto& t : texts) n += t.size() + 2;
      return n;
    }
    case Kind::Number: return numbers.size() * 8;
    case Kind::Time: return times.size() * 8;
    case Kind::Error: return error.size();
  }
  return 0;
}

Value TypeError(Kind expected) {
  const char* what = expected == Kind::Number ? "Number"
                     : expected == Kind::Time ? "Time/Date"
                                              : "Text";
  return Value::Error(std::string("Incorrect data type for operator or @Function: ") + what +
                      " expected");
}

// Later entries have no say: {0, 5} is false and {2, 0} is true. False can also mean a failure,
// and *error is written only then, so the caller should pass in a value that is not an error and
// test it afterwards.
bool Truth(const Value& v, Value* error) {
  if (v.IsError()) {
    *error = v;
    return false;
  }
  if (v.kind != Kind::Number) {
    *error = TypeError(Kind::Number);
    return false;
  }
  // front() needs a non-empty list, which the factories guarantee for Kind::Number.
  return v.numbers.front() != 0;
}

// One infinite or NaN entry replaces the whole list with the error; the other kinds pass through
// unchanged.
Value FiniteOrError(Value v) {
  if (v.kind == Kind::Number)
    for (double d : v.numbers)
      if (!std::isfinite(d)) return Value::Error("Number is out of range");
  return v;
}

std::string NumberToText(double d) {
  // NaN is the one number unequal to itself. It is caught here because C libraries differ in how
  // they print it.
  if (d != d) return "NaN";
  char buf[40];
  // 15 digits hide the noise of binary fractions, and %g drops trailing zeros: 0.1 + 0.2 gives
  // "0.3", 2.0 gives "2" and 1e20 gives "1e+20". Sign, digits, point and exponent fit easily in 40
  // bytes.
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

std::string TimeToText(const TIMEDATE& td) {
  char buf[80];
  uint16_t len = 0;
  // The qualified name selects the platform function that fills a buffer. A nonzero status becomes
  // the empty text, so the caller cannot tell the failure from a blank.
  if (plat::TimeToText(&td, buf, sizeof buf, &len) != 0) return "";
  return std::string(buf, len);
}

std::string EntryToText(const Value& v, size_t i) {
  switch (v.kind) {
    case Kind::Text: return v.texts[i];
    case Kind::Number: return NumberToText(v.numbers[i]);
    case Kind::Time: return TimeToText(v.times[i]);
    case Kind::Error: return v.error;
  }
  return "";
}

// Errors pass through so that the caller still sees a failure, whereas EntryToText would turn one
// into its message. A text value comes back as it is and keeps its mark.
Value ToText(const Value& v) {
  if (v.kind == Kind::Text || v.IsError()) return v;
  std::vector<std::string> out;
  out.reserve(v.Count());
  for (size_t i = 0; i < v.Count(); ++i) out.push_back(EntryToText(v, i));
  return Value::Texts(std::move(out));
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is the start of the other, the shorter comes first: "ab" against "ABC" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

namespace {

// memcpy works at odd addresses, where reading through a uint16_t pointer would be undefined. The
// bytes are taken in the machine's own order, as PutU16 writes them.
uint16_t ReadU16(const unsigned char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void PutU16(std::string* out, uint16_t v) { out->append(reinterpret_cast<const char*>(&v), 2); }

// A range list (769, 1025): u16 single entries, u16 range entries, then the
// single entries and the range pairs, each entry 8 bytes.
template <typename T>
bool ReadRangeList(const unsigned char* p, uint32_t len, std::vector<T>* out) {
  if (len < 4) return false;
  const uint32_t singles = ReadU16(p), ranges = ReadU16(p + 2);
  // The sum is done in 64 bits and cannot wrap with 16-bit counts. 1 single and 2 ranges need 4 +
  // 8 + 32 = 44 bytes; a shorter body is refused before the copy, and extra bytes are ignored.
  if (4 + 8ull * singles + 16ull * ranges > len) return false;
  // A range gives two entries, its bounds, so 1 single and 2 ranges make 5.
  const uint32_t count = singles + 2 * ranges;
  out->resize(count);
  if (count) std::memcpy(out->data(), p + 4, 8ull * count);
  return true;
}

// One 8-byte entry (768, 1024) or a range list (769, 1025).
template <typename T>
bool ReadEntries(const unsigned char* p, uint32_t len, bool single, std::vector<T>* out) {
  if (!single) return ReadRangeList(p, len, out);
  if (len < 8) return false;
  out->resize(1);
  std::memcpy(out->data(), p, 8);
  return true;
}

bool ReadTextList(const unsigned char* p, uint32_t len, std::vector<std::string>* out) {
  if (len < 2) return false;
  const uint32_t count = ReadU16(p);
  if (2 + 2ull * count > len) return false;
  // The texts start after the count and the length words, end to end. For "ab" and "c" that is 2 +
  // 2 * 2 = 6, and the second text starts at 8.
  uint64_t at = 2 + 2ull * count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t n = ReadU16(p + 2 + 2 * i);
    if (at + n > len) return false;
    out->emplace_back(reinterpret_cast<const char*>(p + at), n);
    at += n;
  }
  return true;
}

bool OtherToText(const void* data, uint32_t length, Value* out) {
  const uint32_t size = length * 2 + 256;
  std::string buf(size, '\0');
  const uint32_t n = plat::ValueToText(data, length, buf.data(), size, ";");
  // A length that does not fit below size gives the empty text, not a cut one.
  buf.resize(n < size ? n : 0);
  *out = Value::Text(std::move(buf));
  return true;
}

}  // namespace

bool ValueFromItem(const void* data, uint32_t length, Value* out) {
  if (data == nullptr || length < 2) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  const uint16_t type = ReadU16(p);
  const unsigned char* body = p + 2;
  const uint32_t len = length - 2;
  switch (type) {
    case TYPE_TEXT:
      *out = Value::Text(std::string(reinterpret_cast<const char*>(body), len));
      return true;
    case TYPE_TEXT_LIST: {
      std::vector<std::string> list;
      // *out is written only once the whole list has been read, so a false return leaves the
      // caller's value as it was.
      if (!ReadTextList(body, len, &list)) return false;
      *out = Value::Texts(std::move(list));
      return true;
    }
    case TYPE_NUMBER:
    case TYPE_NUMBER_RANGE: {
      std::vector<double> list;
      if (!ReadEntries(body, len, type == TYPE_NUMBER, &list)) return false;
      *out = Value::Numbers(std::move(list));
      return true;
    }
    case TYPE_TIME:
    case TYPE_TIME_RANGE: {
      std::vector<TIMEDATE> list;
      if (!ReadEntries(body, len, type == TYPE_TIME, &list)) return false;
      *out = Value::Times(std::move(list));
      return true;
    }
    default:
      return OtherToText(data, length, out);
  }
}

// *out counts only when the result is true: an oversized list entry is noticed after the type
// word, the count and perhaps some lengths have been appended.
bool ValueToItem(const Value& v, std::string* out) {
  out->clear();
  const size_t count = v.Count();
  if (v.IsError() || count > 0xFFFF) return false;
  const bool single = count == 1;
  switch (v.kind) {
    case Kind::Text:
      if (single) {
        PutU16(out, TYPE_TEXT);
        out->append(v.texts[0]);
        return true;
      }
      PutU16(out, TYPE_TEXT_LIST);
      PutU16(out, static_cast<uint16_t>(count));
      // Two passes, because the layout puts the lengths of the whole list ahead of the first text.
      for (const auto& t : v.texts) {
        if (t.size() > 0xFFFF) return false;
        PutU16(out, static_cast<uint16_t>(t.size()));
      }
      for (const auto& t : v.texts) out->append(t);
      return true;
    case Kind::Number:
    case Kind::Time: {
      const bool number = v.kind == Kind::Number;
      const void* entries = number ? static_cast<const void*>(v.numbers.data())
                                   : static_cast<const void*>(v.times.data());
      if (single) {
        PutU16(out, number ? TYPE_NUMBER : TYPE_TIME);
      } else {
        PutU16(out, number ? TYPE_NUMBER_RANGE : TYPE_TIME_RANGE);
        PutU16(out, static_cast<uint16_t>(count));
        // The range count is 0: bounds that were read from ranges are written back as single
        // entries.
        PutU16(out, 0);
      }
      out->append(static_cast<const char*>(entries), 8 * count);
      return true;
    }
    case Kind::Error:
      return false;
  }
  return false;
}

}  // namespace plat::formula
