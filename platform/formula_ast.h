// The syntax tree of a formula: what the parser builds, what the compiled
// form stores and what the printer and the evaluator walk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::formula {

struct FunctionInfo;  // formula_functions.h

enum class NodeKind : uint8_t {
  Number = 1,      // num
  Text = 2,        // text: a quoted constant
  Bracket = 3,     // text: what stands between [ and ] (a time or a keyword)
  Name = 4,        // text: a field or temporary variable
  Call = 5,        // text: the @name as written; kids: the arguments
  Unary = 6,       // op; kids[0]
  Chain = 7,       // kids[0] ops[0] kids[1] ops[1] kids[2] ... (left to right)
  Assign = 8,      // text: variable name; kids[0]
  FieldAssign = 9, // FIELD text := kids[0]
  DefaultAssign = 10,  // DEFAULT text := kids[0]
  Select = 11,     // SELECT kids[0]
  Rem = 12,        // REM text
  EnvironmentAssign = 13,  // ENVIRONMENT text := kids[0]
  Subscript = 14,  // kids[0][kids[1]]
};

enum class Op : uint8_t {
  Add = 1, Sub, Mul, Div, List,             // + - * / :
  Eq, Ne, Lt, Gt, Le, Ge,                   // = != < > <= >=
  And, Or,                                  // & |
  Neg, Plus, Not,                           // unary - + !
  // Permuted: every entry of the left list with every entry of the right.
  PermAdd, PermSub, PermMul, PermDiv,       // *+ *- ** */
  PermEq, PermNe, PermLt, PermGt, PermLe, PermGe,  // *= *!= *< *> *<= *>=
};
inline constexpr Op kLastOp = Op::PermGe;

// Binding strength, tightest first; a chain holds operators of one level.
enum class Level : uint8_t {
  Primary = 0, List = 1, Unary = 2, Product = 3, Sum = 4, Compare = 5, Not = 6, Logic = 7,
  Statement = 8,
};

struct Node {
  NodeKind kind = NodeKind::Number;
  Op op = Op::Add;            // Unary
  double num = 0;             // Number
  std::string text;           // Text, Bracket, Name, Call, Assign..., Rem
  std::vector<Node> kids;
  std::vector<Op> ops;        // Chain: ops.size() == kids.size() - 1
  const FunctionInfo* fn = nullptr;  // Call: resolved function, nullptr when unknown
};

struct Formula {
  std::vector<Node> statements;
  bool has_select = false;
};

// Limits shared by the parser and the decoder of compiled formulas.
// Parentheses, calls and prefix operators nest at most kMaxNesting deep; each
// nesting level holds at most one chain per operator level, so no tree made
// by the parser is deeper than kMaxTreeDepth.
inline constexpr int kMaxNesting = 100;
inline constexpr int kMaxTreeDepth = 8 * (kMaxNesting + 1);
inline constexpr uint32_t kMaxArguments = 1024;

Level LevelOf(Op op);
Level LevelOf(const Node& node);
const char* OpText(Op op);
bool IsPermuted(Op op);
// The operator a permuted one applies to each pair (Op::Add for Op::PermAdd).
Op BaseOp(Op op);

}  // namespace plat::formula
