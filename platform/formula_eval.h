// The evaluator: walks a formula's tree against one note (or none) with its
// temporary variables, the note's fields, and a bounded budget of work.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/formula_ast.h"
#include "platform/formula_value.h"
#include "platform/types.h"

namespace plat::formula {

// Limits of one evaluation.
inline constexpr uint64_t kMaxWork = 5'000'000;      // nodes, list entries and 32-byte runs made
inline constexpr size_t kMaxValueBytes = 1u << 20;    // bytes one value may hold
inline constexpr size_t kMaxEntries = 0xFFFF;         // entries one list may hold

struct Outcome {
  Value value;
  bool selected = false;   // SELECT said true (or, without SELECT, a true result)
  bool modified = false;   // a field of the note was written
  bool deleted = false;    // @DeleteDocument asked to delete the note
};

class Evaluator {
 public:
  explicit Evaluator(NOTEHANDLE note) : note_(note) {}

  Outcome Run(const Formula& formula);
  Value Eval(const Node& node);

  // Ends the evaluation with `value` as its result (@Return).
  [[noreturn]] void Return(Value value);

  NOTEHANDLE note() const { return note_; }
  // A field of the note ("" when absent or when there is no note).
  Value ReadField(std::string_view name);
  bool FieldPresent(std::string_view name);
  // Writes a field (replacing every item of the name); returns an error value
  // when it cannot be stored, else the value written. Without a note nothing
  // is written.
  Value WriteField(std::string_view name, const Value& value);
  // The value of a name: a temporary variable, else a field, else its DEFAULT.
  Value Lookup(std::string_view name);
  // A name given to a function as a bare name or as a text.
  bool NameArgument(const Node& arg, std::string* name);

  void MarkDeleted() { deleted_ = true; }
  // Counts work; throws the evaluation out when the budget is spent.
  void Charge(uint64_t units);
  // The value, or an error when it is larger than a value may be; counts
  // its entries and size as work.
  Value Bounded(Value value);

 private:
  Value EvalCall(const Node& node);
  Value EvalChain(const Node& node);
  Value Statement(const Node& node);

  NOTEHANDLE note_;
  std::unordered_map<std::string, Value> variables_;  // by lower-case name
  std::unordered_map<std::string, Value> defaults_;
  uint64_t work_ = 0;
  bool modified_ = false;
  bool deleted_ = false;
  bool select_seen_ = false;
  bool select_value_ = false;
};

// The value of a [bracketed] constant: a time-date, or else the keyword as
// text (formula_fn_time.cpp).
Value BracketValue(const std::string& text);

// Operators (formula_ops.cpp).
Value ApplyUnary(Op op, const Value& v);
Value ApplyBinary(Op op, const Value& a, const Value& b);

}  // namespace plat::formula
