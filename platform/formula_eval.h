// The evaluator: walks a formula's tree against one note (or none) with its
// temporary variables, the note's fields, and a bounded budget of work.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/formula_ast.h"
#include "platform/formula_value.h"
#include "platform/types.h"
#include "platform/view.h"

namespace plat::formula {

// Limits of one evaluation.
inline constexpr uint64_t kMaxWork = 5'000'000;      // nodes, list entries and 32-byte runs made
inline constexpr size_t kMaxValueBytes = 1u << 20;    // bytes one value may hold
inline constexpr size_t kMaxEntries = 0xFFFF;         // entries one list may hold

// Where a formula runs besides its note. A column or selection formula of a
// view also knows the note's place in the view (its row number, level and
// responses); the view functions answer from it (view.h).
using ViewPosition = ::plat::ViewEvalContext;
struct Context {
  const ViewPosition* view = nullptr;  // none: the view functions give an error value
};

// How deep @Eval may nest formulas in formulas.
inline constexpr int kMaxEvalDepth = 8;

struct Outcome {
  Value value;
  bool selected = false;   // SELECT said true (or, without SELECT, a true result)
  bool modified = false;   // a field of the note was written
  bool deleted = false;    // @DeleteDocument asked to delete the note
};

class Evaluator {
 public:
  explicit Evaluator(NOTEHANDLE note, Context context = {}) : note_(note), context_(context) {}

  // Runs the statements in order; an error value from any statement ends
  // the evaluation with that error.
  Outcome Run(const Formula& formula);
  Value Eval(const Node& node);
  // Runs a formula made while evaluating (@Eval) with this evaluation's
  // variables; @Return inside it ends only it.
  Value RunNested(const Formula& formula);

  // Ends the evaluation with `value` as its result (@Return).
  [[noreturn]] void Return(Value value);

  NOTEHANDLE note() const { return note_; }
  // The database the formula runs in: the note's, else the view's (0: none).
  DBHANDLE Database() const;
  const ViewPosition* view() const { return context_.view; }
  // A field of the note ("" when absent or when there is no note).
  Value ReadField(std::string_view name);
  bool FieldPresent(std::string_view name);
  // Writes a field (replacing every item of the name); returns an error value
  // when it cannot be stored, else the value written. Without a note nothing
  // is written.
  Value WriteField(std::string_view name, const Value& value);
  // The value of a name: a temporary variable, else a field, else its DEFAULT.
  Value Lookup(std::string_view name);
  // Temporary variables, by name without regard to case.
  void SetVariable(std::string_view name, Value value);
  bool FindVariable(std::string_view name, Value* value) const;
  void EraseVariable(std::string_view name);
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
  Value EvalSubscript(const Node& node);
  Value Statement(const Node& node);
  Value Statements(const std::vector<Node>& statements);

  NOTEHANDLE note_;
  Context context_;
  int eval_depth_ = 0;
  std::unordered_map<std::string, Value> variables_;  // by lower-case name
  std::unordered_map<std::string, Value> defaults_;
  uint64_t work_ = 0;
  bool modified_ = false;
  bool deleted_ = false;
  bool select_seen_ = false;
  bool select_value_ = false;
};

// A field of another note ("" when absent), and writing one (replacing every
// item of the name; *modified is set when the note changed). They serve the
// evaluator's own note and the notes other functions open.
Value ReadNoteField(NOTEHANDLE note, std::string_view name);
Value WriteNoteField(NOTEHANDLE note, std::string_view name, const Value& value, bool* modified);

// The value of a [bracketed] constant: a time-date, or else the keyword as
// text (formula_fn_time.cpp).
Value BracketValue(const std::string& text);

// Writes the setting "$name" in the platform's settings file (ENVIRONMENT,
// @SetEnvironment); the value or an error value (formula_fn_session.cpp).
Value WriteSetting(std::string_view name, const Value& value);

// Operators (formula_ops.cpp).
Value ApplyUnary(Op op, const Value& v);
Value ApplyBinary(Op op, const Value& a, const Value& b);

}  // namespace plat::formula
