#include "platform/formula_ast.h"

namespace plat::formula {

Level LevelOf(Op op) {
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
  }
  return Level::Primary;
}

Level LevelOf(const Node& node) {
  switch (node.kind) {
    case NodeKind::Unary: return LevelOf(node.op);
    case NodeKind::Chain: return node.ops.empty() ? Level::Primary : LevelOf(node.ops[0]);
    case NodeKind::Assign:
    case NodeKind::FieldAssign:
    case NodeKind::DefaultAssign:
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
  }
  return "?";
}

}  // namespace plat::formula
