/*
 * Walks a formula's tree and computes its value on a note. Run goes through the statements, which
 * hand expressions to Eval, and Eval recurses into operands and arguments. Errors inside a formula
 * travel as values and end the statement list, while an early return and an exhausted work limit
 * unwind as exceptions. Variables, defaults, the SELECT outcome and the work count live in the
 * evaluator, and Run does not reset them, so each run needs a new one.
 */
#include "platform/formula_eval.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/formula_compiler.h"
#include "platform/formula_functions.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"

namespace plat::formula {
namespace {

// Carries the value of an early return up to the nearest Run or RunNested.
struct ReturnSignal {
  Value value;
};
// Caught by Run alone, so spending the limit inside a nested formula ends the outer one too.
struct BudgetSpent {};

}  // namespace

Outcome Evaluator::Run(const Formula& formula) {
  Outcome out;
  try {
    out.value = Statements(formula.statements);
  } catch (ReturnSignal& r) {
    out.value = std::move(r.value);
  } catch (BudgetSpent&) {
    out.value = Value::Error("Formula evaluation exceeded its limit of work");
  } catch (std::bad_alloc&) {
    out.value = Value::Error("Insufficient memory to evaluate the formula");
  }
  // SELECT decides when one was executed, even if the final value says otherwise. Without it, an
  // error or a number whose first entry is 0 does not select, and any text does.
  if (select_seen_) {
    out.selected = select_value_;
  } else {
    out.selected = !out.value.IsError() &&
                   !(out.value.kind == Kind::Number && out.value.numbers.front() == 0);
  }
  // Set after the handlers, so fields written before an error or an early return are still
  // reported.
  out.modified = modified_;
  out.deleted = deleted_;
  return out;
}

Value Evaluator::Statements(const std::vector<Node>& statements) {
  Value last;
  for (const auto& s : statements) {
    last = Statement(s);
    if (last.IsError()) break;
  }
  return last;
}

// Runs a formula inside the current one, with the same variables, defaults and work count. An
// early return in it ends only the nested formula.
Value Evaluator::RunNested(const Formula& formula) {
  if (eval_depth_ >= kMaxEvalDepth) return Value::Error("@Eval is nested too deeply");
  ++eval_depth_;
  // A destructor lowers the depth, so it is restored when an exception passes through as well.
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{eval_depth_};
  try {
    return Statements(formula.statements);
  } catch (ReturnSignal& r) {
    return std::move(r.value);
  }
}

void Evaluator::Return(Value value) { throw ReturnSignal{std::move(value)}; }

void Evaluator::Charge(uint64_t units) {
  work_ += units;
  if (work_ > kMaxWork) throw BudgetSpent{};
}

// Charges for size, then rejects values over the limits. A list of 10 entries and 640 bytes costs
// 10 + 640 / 32 = 30 units, on top of the 1 that Eval charges per node.
Value Evaluator::Bounded(Value value) {
  const size_t bytes = value.Bytes();
  Charge(value.Count() + bytes / 32);
  if (value.Count() > kMaxEntries || bytes > kMaxValueBytes)
    return Value::Error("Formula value is too large");
  return FiniteOrError(std::move(value));
}

Value Evaluator::Statement(const Node& n) {
  switch (n.kind) {
    case NodeKind::Rem: return Value::Text("");
    case NodeKind::Select: {
      Value v = Eval(n.kids[0]);
      Value error;
      select_seen_ = true;
      select_value_ = Truth(v, &error);
      return v;
    }
    case NodeKind::Assign: {
      Value v = Eval(n.kids[0]);
      // An error is stored as well, but it is also returned and so stops the statements that
      // follow.
      SetVariable(n.text, v);
      return v;
    }
    case NodeKind::EnvironmentAssign: {
      Value v = Eval(n.kids[0]);
      // An error is never written out; the earlier setting stays as it was.
      if (v.IsError()) return v;
      return WriteSetting(n.text, v);
    }
    case NodeKind::FieldAssign: {
      Value v = Eval(n.kids[0]);
      if (v.IsError()) return v;
      return WriteField(n.text, v);
    }
    case NodeKind::DefaultAssign: {
      Value v = Eval(n.kids[0]);
      defaults_[LowerAscii(n.text)] = v;
      return v;
    }
    default: return Eval(n);
  }
}

Value Evaluator::Eval(const Node& n) {
  Charge(1);
  Value v;
  switch (n.kind) {
    case NodeKind::Number: return Value::Number(n.num);
    case NodeKind::Text: return Value::Text(n.text);
    case NodeKind::Bracket: v = BracketValue(n.text); break;
    case NodeKind::Name: v = Lookup(n.text); break;
    case NodeKind::Call: v = EvalCall(n); break;
    case NodeKind::Unary: v = ApplyUnary(n.op, Eval(n.kids[0])); break;
    case NodeKind::Chain: v = EvalChain(n); break;
    case NodeKind::Subscript: v = EvalSubscript(n); break;
    // Statement sends kinds it does not know to Eval, and Eval does the reverse. The two sets do
    // not overlap, so the calls cannot bounce back and forth.
    default: return Statement(n);  // assignments given as arguments
  }
  return Bounded(std::move(v));
}

Value Evaluator::EvalChain(const Node& n) {
  Value acc = Eval(n.kids[0]);
  for (size_t i = 1; i < n.kids.size(); ++i) {
    if (acc.IsError()) return acc;
    const Op op = n.ops[i - 1];
    if (op == Op::And || op == Op::Or) {
      Value error;
      const bool left = Truth(acc, &error);
      if (error.IsError()) return error;
      // The left side already settles this step: true with |, or false with &. The right operand
      // is then not evaluated, so its side effects do not happen. The loop goes on because & and |
      // share one level: in a | b & c with a true, b is skipped but c still counts.
      if (left == (op == Op::Or)) {
        acc = Value::Bool(left);
        continue;
      }
    }
    acc = Bounded(ApplyBinary(op, acc, Eval(n.kids[i])));
  }
  return acc;
}

// list[index]: the entry at a 1-based index, truncated toward zero.
Value Evaluator::EvalSubscript(const Node& n) {
  Value list = Eval(n.kids[0]);
  if (list.IsError()) return list;
  Value index = Eval(n.kids[1]);
  if (index.IsError()) return index;
  if (index.kind != Kind::Number) return TypeError(Kind::Number);
  const double at = std::trunc(index.numbers.front());
  // Written as a negation so that NaN fails too. With three entries, 2.9 becomes 2 and gives the
  // second entry, while 0.5 becomes 0 and is out of range.
  if (!(at >= 1 && at <= static_cast<double>(list.Count())))
    return Value::Error("List subscript is out of range");
  return list.At(static_cast<size_t>(at) - 1);
}

Value Evaluator::EvalCall(const Node& n) {
  if (n.fn == nullptr) return Value::Error("Unknown @Function: " + n.text);
  // A lazy function receives the unevaluated node and decides which arguments to evaluate.
  if (n.fn->lazy) return n.fn->lazy(*this, n);
  std::vector<Value> args;
  args.reserve(n.kids.size());
  for (const auto& k : n.kids) {
    args.push_back(Eval(k));
    // The first error ends the call, and later arguments are not evaluated, unless the function
    // takes errors.
    if (args.back().IsError() && !n.fn->takes_errors) return args.back();
  }
  return n.fn->strict(*this, args);
}

void Evaluator::SetVariable(std::string_view name, Value value) {
  variables_[LowerAscii(name)] = std::move(value);
}

bool Evaluator::FindVariable(std::string_view name, Value* value) const {
  auto it = variables_.find(LowerAscii(name));
  if (it == variables_.end()) return false;
  *value = it->second;
  return true;
}

void Evaluator::EraseVariable(std::string_view name) { variables_.erase(LowerAscii(name)); }

// A variable hides a field of the same name, and a default applies only while the note has no such
// field. Names are compared in lower case.
Value Evaluator::Lookup(std::string_view name) {
  const std::string key = LowerAscii(name);
  if (auto it = variables_.find(key); it != variables_.end()) return it->second;
  if (!defaults_.empty() && !FieldPresent(name)) {
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
  }
  return ReadField(name);
}

bool Evaluator::FieldPresent(std::string_view name) {
  if (note_ == 0 || name.size() > 0xFFFF) return false;
  return ItemIsPresent(note_, name.data(), static_cast<uint16_t>(name.size()));
}

Value ReadNoteField(NOTEHANDLE note, std::string_view name) {
  ItemRef ref{};
  if (note == 0 || name.size() > 0xFFFF ||
      ItemFind(note, name.data(), static_cast<uint16_t>(name.size()), &ref) != NOERROR)
    return Value::Text("");
  const void* data = LockBlock(ref.value);
  Value v;
  // The value is decoded while the block is locked, and the block is unlocked before either
  // outcome returns. An absent field reads as "", but one that cannot be decoded is an error.
  const bool ok = data != nullptr && ValueFromItem(data, ref.length, &v);
  if (data) UnlockBlock(ref.value);
  if (!ok) return Value::Error("Field " + std::string(name) + " holds a value that cannot be read");
  return v;
}

Value WriteNoteField(NOTEHANDLE note, std::string_view name, const Value& value, bool* modified) {
  if (note == 0) return value;  // no note: nothing to write to
  if (name.empty() || name.size() > 0xFFFF)
    return Value::Error("Field " + std::string(name) + " cannot be stored");
  const auto len = static_cast<uint16_t>(name.size());
  if (value.mark == Mark::RemoveField) {
    const STATUS s = ItemDelete(note, name.data(), len);
    // Removing a field that is not there succeeds and leaves *modified alone.
    if (s != NOERROR && s != ERR_ITEM_NOT_FOUND)
      return Value::Error("Field " + std::string(name) + " cannot be removed");
    if (s == NOERROR) *modified = true;
    return value;
  }
  std::string bytes;
  if (!ValueToItem(value, &bytes)) return Value::Error("Field " + std::string(name) + " cannot be stored");
  uint16_t type;
  // ValueToItem puts the type word first, but ItemReplace takes it separately: of 10 bytes, 2
  // become the type and 8 the value.
  std::memcpy(&type, bytes.data(), 2);
  const STATUS s = ItemReplace(note, ITEM_SUMMARY, name.data(), len, type, bytes.data() + 2,
                               static_cast<uint32_t>(bytes.size() - 2));
  if (s != NOERROR) return Value::Error("Field " + std::string(name) + " cannot be stored");
  *modified = true;
  return value;
}

Value Evaluator::ReadField(std::string_view name) { return ReadNoteField(note_, name); }

Value Evaluator::WriteField(std::string_view name, const Value& value) {
  return WriteNoteField(note_, name, value, &modified_);
}

DBHANDLE Evaluator::Database() const {
  DBHANDLE db = 0;
  // The note's own database comes first; the view's serves when there is no note or its header
  // gives none. 0 means neither exists.
  if (note_ != 0 && NoteGetHeader(note_, NOTE_DB, &db) == NOERROR && db != 0) return db;
  return context_.view ? context_.view->db : 0;
}

bool Evaluator::NameArgument(const Node& arg, std::string* name) {
  // A bare name stands for itself and is not looked up, so Status and "Status" name the same
  // field. Other arguments are evaluated and must give text, whose first entry is used.
  if (arg.kind == NodeKind::Name) {
    *name = arg.text;
    return true;
  }
  Value v = Eval(arg);
  if (v.kind != Kind::Text) return false;
  *name = v.texts.front();
  return true;
}

}  // namespace plat::formula
