// Values of the formula language. Every value is a list (a single value is a
// list of one) of texts, numbers or time stamps, or an error with its text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat::formula {

enum class Kind : uint8_t { Text, Number, Time, Error };

// What a few functions answer besides their value: @Nothing (an entry that
// @Transform leaves out) and @DeleteField / @Unavailable (a field that FIELD
// and @SetField remove). Any operation on such a value gives a plain one.
enum class Mark : uint8_t { None, Nothing, RemoveField };

struct Value {
  Kind kind = Kind::Text;
  std::vector<std::string> texts;
  std::vector<double> numbers;
  std::vector<TIMEDATE> times;
  std::string error;
  Mark mark = Mark::None;

  static Value Text(std::string s);
  static Value Texts(std::vector<std::string> list);  // an empty list becomes ""
  static Value Number(double d);
  static Value Numbers(std::vector<double> list);     // an empty list becomes ""
  static Value Time(const TIMEDATE& td);
  static Value Times(std::vector<TIMEDATE> list);     // an empty list becomes ""
  static Value Bool(bool b) { return Number(b ? 1 : 0); }
  static Value Error(std::string message);
  static Value Marked(Mark mark);  // "" carrying the mark

  bool IsError() const { return kind == Kind::Error; }
  size_t Count() const;  // entries (1 for an error)
  Value At(size_t i) const;  // entry i (< Count()) as a value of its own
  // Bytes the value holds (texts' lengths, 8 per number or time).
  size_t Bytes() const;
  // A single empty text: what a missing field reads as.
  bool IsEmptyText() const { return kind == Kind::Text && texts.size() == 1 && texts[0].empty(); }
};

// The errors the language reports for wrong types.
Value TypeError(Kind expected);

// Truth of a condition: the first number is not 0. Other kinds are a type
// error (returned in *error).
bool Truth(const Value& v, Value* error);

// An error for numbers that are not finite (an overflow or an undefined
// result); the value itself otherwise.
Value FiniteOrError(Value v);

// Text forms used by @Text, concatenation and the item conversions.
std::string NumberToText(double d);  // up to 15 significant digits
std::string TimeToText(const TIMEDATE& td);
std::string EntryToText(const Value& v, size_t i);
Value ToText(const Value& v);

std::string LowerAscii(std::string_view s);
std::string UpperAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

// Stored values (type word first) <-> values. Number and time range entries
// read as their lower and upper bounds; other types read as their text.
// Returns false for a value too short or malformed for its type.
bool ValueFromItem(const void* data, uint32_t length, Value* out);
// Type word and bytes as an item stores them: 1280/1281, 768/769, 1024/1025.
// Returns false when the value cannot be stored (an error, a text list entry
// of 64 KB or more, more than 65,535 entries).
bool ValueToItem(const Value& v, std::string* out);

}  // namespace plat::formula
