/*
 * Answers questions about operators and nodes from fixed tables: how tightly they bind, how they
 * are spelled, and which plain operator a permuted one stands on. The binding level of a permuted
 * operator is found through its plain one, so the two can share a chain. There is no state, and
 * the results depend on the arguments alone.
 */
#include "platform/formula_ast.h"

namespace plat::formula {

// Relies on the permuted operators being the last, unbroken run of the enum, ending at kLastOp.
bool IsPermuted(Op op) { return op >= Op::PermAdd && op <= kLastOp; }

Op BaseOp(Op op) {
  switch (op) {
    case Op::PermAdd: return Op::Add;
    case Op::PermSub: return Op::Sub;
    case Op::PermMul: return Op::Mul;
    case Op::PermDiv: return Op::Div;
    case Op::PermEq: return Op::Eq;
    case Op::PermNe: return Op::Ne;
    case Op::PermLt: return Op::Lt;
    case Op::PermGt: return Op::Gt;
    case Op::PermLe: return Op::Le;
    case Op::PermGe: return Op::Ge;
    default: return op;
  }
}

Level LevelOf(Op op) {
  // Recurses once at most, since BaseOp gives a plain operator: PermMul becomes Mul, which is
  // Level::Product.
  if (IsPermuted(op)) return LevelOf(BaseOp(op));
  switch (op) {
    case Op::List: return Level::List;
    case Op::Neg:
    case Op::Plus: return Level::Unary;
    case Op::Mul:
    case Op::Div: return Level::Product;
    case Op::Add:
    case Op::Sub: return Level::Sum;
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: return Level::Compare;
    case Op::Not: return Level::Not;
    case Op::And:
    case Op::Or: return Level::Logic;
    default: break;  // the permuted operators, handled above
  }
  return Level::Primary;
}

Level LevelOf(const Node& node) {
  switch (node.kind) {
    case NodeKind::Unary: return LevelOf(node.op);
    // A chain holds operators of one level, so the first one speaks for all.
    case NodeKind::Chain: return node.ops.empty() ? Level::Primary : LevelOf(node.ops[0]);
    case NodeKind::Assign:
    case NodeKind::FieldAssign:
    case NodeKind::DefaultAssign:
    case NodeKind::EnvironmentAssign:
    case NodeKind::Select:
    case NodeKind::Rem: return Level::Statement;
    default: return Level::Primary;
  }
}

const char* OpText(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::List: return ":";
    case Op::Eq: return "=";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Gt: return ">";
    case Op::Le: return "<=";
    case Op::Ge: return ">=";
    case Op::And: return "&";
    case Op::Or: return "|";
    case Op::Neg: return "-";
    case Op::Plus: return "+";
    case Op::Not: return "!";
    case Op::PermAdd: return "*+";
    case Op::PermSub: return "*-";
    case Op::PermMul: return "**";
    case Op::PermDiv: return "*/";
    case Op::PermEq: return "*=";
    case Op::PermNe: return "*!=";
    case Op::PermLt: return "*<";
    case Op::PermGt: return "*>";
    case Op::PermLe: return "*<=";
    case Op::PermGe: return "*>=";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace plat::formula
