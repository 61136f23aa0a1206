// Turns a syntax tree back into formula text in normal form.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/formula_compiler.h"
#include "platform/formula_functions.h"

namespace plat::formula {
namespace {

// The shortest text that reads back as the same double.
std::string NumberLiteral(double d) {
  char buf[40];
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return buf;
}

std::string TextLiteral(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

class Printer {
 public:
  std::string out;

  void Statement(const Node& n) {
    switch (n.kind) {
      case NodeKind::Rem:
        out += "REM ";
        out += TextLiteral(n.text);
        return;
      case NodeKind::Select:
        out += "SELECT ";
        Expr(n.kids[0], Level::Logic, false);
        return;
      case NodeKind::Assign:
      case NodeKind::FieldAssign:
      case NodeKind::DefaultAssign:
      case NodeKind::EnvironmentAssign:
        if (n.kind == NodeKind::FieldAssign) out += "FIELD ";
        if (n.kind == NodeKind::DefaultAssign) out += "DEFAULT ";
        if (n.kind == NodeKind::EnvironmentAssign) out += "ENVIRONMENT ";
        out += n.text;
        out += " := ";
        Expr(n.kids[0], Level::Logic, false);
        return;
      default:
        Expr(n, Level::Logic, false);
    }
  }

 private:
  // Prints n where an operand of `room` is expected; `strict` asks for
  // parentheses around an equal level too (the right operand of a chain).
  void Expr(const Node& n, Level room, bool strict) {
    const Level level = LevelOf(n);
    const bool parens = level > room || (strict && level == room && level != Level::Primary);
    if (parens) out.push_back('(');
    Bare(n);
    if (parens) out.push_back(')');
  }

  void Bare(const Node& n) {
    switch (n.kind) {
      case NodeKind::Number: out += NumberLiteral(n.num); return;
      case NodeKind::Text: out += TextLiteral(n.text); return;
      case NodeKind::Bracket:
        out.push_back('[');
        out += n.text;
        out.push_back(']');
        return;
      case NodeKind::Name: out += n.text; return;
      case NodeKind::Call: Call(n); return;
      case NodeKind::Unary:
        out += OpText(n.op);
        // "- -x" keeps its blank so that it never reads as one token.
        if (n.kids[0].kind == NodeKind::Unary && n.op != Op::Not) out.push_back(' ');
        Expr(n.kids[0], LevelOf(n.op), false);
        return;
      case NodeKind::Chain: Chain(n); return;
      case NodeKind::Subscript: Subscript(n); return;
      default:
        out.push_back('(');
        Statement(n);
        out.push_back(')');
        return;
    }
  }

  void Chain(const Node& n) {
    const Level level = LevelOf(n);
    // Operands of ':' other than plain values are always bracketed.
    const Level room = level == Level::List ? Level::Primary : level;
    Expr(n.kids[0], room, false);
    for (size_t i = 1; i < n.kids.size(); ++i) {
      if (level == Level::List) {
        out += ":";
      } else {
        out.push_back(' ');
        out += OpText(n.ops[i - 1]);
        out.push_back(' ');
      }
      Expr(n.kids[i], room, true);
    }
  }

  // A subscript reads as one only after a name, a call, ")" or "]".
  void Subscript(const Node& n) {
    const NodeKind base = n.kids[0].kind;
    const bool bare = base == NodeKind::Name || base == NodeKind::Call || base == NodeKind::Subscript;
    if (!bare) out.push_back('(');
    Bare(n.kids[0]);
    if (!bare) out.push_back(')');
    out.push_back('[');
    Expr(n.kids[1], Level::Logic, false);
    out.push_back(']');
  }

  void Call(const Node& n) {
    out += n.fn ? n.fn->name : n.text.c_str();
    if (n.kids.empty()) return;
    out.push_back('(');
    for (size_t i = 0; i < n.kids.size(); ++i) {
      if (i) out += "; ";
      Statement(n.kids[i]);
    }
    out.push_back(')');
  }
};

}  // namespace

std::string Print(const Formula& formula) {
  Printer p;
  for (size_t i = 0; i < formula.statements.size(); ++i) {
    if (i) p.out += "; ";
    p.Statement(formula.statements[i]);
  }
  return p.out;
}

}  // namespace plat::formula
