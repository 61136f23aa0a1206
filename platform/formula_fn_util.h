// Helpers shared by the @function families.
#pragma once
#include <string>
#include <vector>

#include "platform/formula_eval.h"
#include "platform/formula_functions.h"

namespace plat::formula {

// Applies f to every text entry; a non-text value is a type error.
template <typename F>
Value MapTexts(const Value& v, F f) {
  if (v.kind != Kind::Text) return TypeError(Kind::Text);
  std::vector<std::string> out;
  out.reserve(v.texts.size());
  for (const auto& t : v.texts) out.push_back(f(t));
  return Value::Texts(std::move(out));
}

// Applies f (text -> number) to every text entry.
template <typename F>
Value MapTextsToNumbers(const Value& v, F f) {
  if (v.kind != Kind::Text) return TypeError(Kind::Text);
  std::vector<double> out;
  out.reserve(v.texts.size());
  for (const auto& t : v.texts) out.push_back(f(t));
  return Value::Numbers(std::move(out));
}

// Applies f to every number entry.
template <typename F>
Value MapNumbers(const Value& v, F f) {
  if (v.kind != Kind::Number) return TypeError(Kind::Number);
  std::vector<double> out;
  out.reserve(v.numbers.size());
  for (double d : v.numbers) out.push_back(f(d));
  return Value::Numbers(std::move(out));
}

// The first number of a value; false (with *error) for another kind.
bool FirstNumber(const Value& v, double* out, Value* error);
// The first text of a value; false (with *error) for another kind.
bool FirstText(const Value& v, std::string* out, Value* error);

// An error value for a text that may not stand where it was given.
Value ArgumentError(const char* function, const char* what);

// A hierarchical name in canonical form ("CN=Ann Lee/O=Acme"); a flat name
// stays as it is (formula_fn_name.cpp).
std::string CanonicalName(const std::string& name);

// A UNID as @DocumentUniqueID writes it: 32 hexadecimal digits
// (formula_fn_note.cpp).
std::string UnidText(const TIMEDATE& file, const TIMEDATE& note);

// @Text with format codes (formula_fn_format.cpp).
Value FormatAsText(const Value& v, std::string_view format);

// A count or offset given as a number: truncated toward zero and held to
// 0..limit (NaN counts as 0). Numbers never reach a size_t cast otherwise.
size_t ClampCount(double d, size_t limit);
// A number truncated toward zero that fits an int in [lo, hi]; false for
// anything else (NaN and infinities included).
bool WholeInRange(double d, double lo, double hi, int* out);

}  // namespace plat::formula
