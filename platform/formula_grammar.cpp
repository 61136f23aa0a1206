// The parser of the formula language. The grammar (keywords and @names
// without regard to case):
//
//   formula    := [statement] { ";" [statement] }
//   statement  := "REM" text
//               | "SELECT" expr
//               | "FIELD" name ":=" expr
//               | "DEFAULT" name ":=" expr
//               | "ENVIRONMENT" name ":=" expr         a setting
//               | name ":=" expr                     temporary variable
//               | expr
//   expr       := not { ("&" | "|") not }
//   not        := "!" not | compare
//   compare    := sum { ("=" | "!=" | "<>" | "=!" | "<" | ">" | "<=" | ">=") sum }
//   sum        := product { ("+" | "-") product }
//   product    := unary { ("*" | "/") unary }
//                 each binary operator of compare, sum and product has a
//                 permuted form with a leading "*" ("*=", "*+", "**" ...)
//   unary      := ("-" | "+" | "!") unary | list
//   list       := element { ":" element }
//   element    := ("-" | "+" | "!") element | postfix
//   postfix    := primary { "[" expr "]" }             subscript, after a name,
//                                                      a call or ")" only
//   primary    := number | text | "[" bracketed "]" | name
//               | @name [ "(" [ statement { ";" statement } ] ")" ]
//               | "(" expr ")"
//   text       := '"' { char | "\" char } '"' | "{" { char } "}"
//   number     := digits [ "." digits ] [ ("e" | "E") ["+" | "-"] digits ]
//   bracketed  := a time-date ("2026-12-12 16:46:12", "12/12/2026", "16:46"),
//                 a range of two ("12/1/2026 - 12/31/2026") or a keyword
//                 ("Compose", "CN")
//   name       := (letter | "_" | "$") { letter | digit | "_" | "$" }
//
// ":" binds tightest, then the unary signs, then * and /, + and -, the
// comparisons, "!", and last "&" and "|". Operators of one level group from
// the left. The functions are listed in FORMULA.md beside this file.
#include <vector>

#include "platform/formula_compiler.h"
#include "platform/formula_functions.h"
#include "platform/formula_lexer.h"
#include "platform/formula_value.h"

namespace plat::formula {
namespace {

struct SyntaxError {
  uint32_t offset, length;
  std::string message;
};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : toks_(std::move(tokens)) {}

  void ParseFormula(Formula* out) {
    for (;;) {
      if (Peek().kind == Tok::Semicolon) {
        Take();
        continue;
      }
      if (Peek().kind == Tok::End) return;
      out->statements.push_back(Statement());
      if (out->statements.back().kind == NodeKind::Select) out->has_select = true;
      if (Peek().kind == Tok::End) return;
      Expect(Tok::Semicolon, "Expected ';'");
    }
  }

 private:
  const Token& Peek(size_t ahead = 0) const {
    const size_t i = pos_ + ahead;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  Token Take() {
    Token t = Peek();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  [[noreturn]] void Fail(const Token& at, std::string message) {
    throw SyntaxError{at.offset, at.length, std::move(message)};
  }
  void Expect(Tok kind, const char* message) {
    if (Peek().kind == Tok::Bad) Fail(Peek(), Peek().problem);
    if (Peek().kind != kind) Fail(Peek(), message);
    Take();
  }
  static bool IsKeyword(const Token& t, const char* word) {
    return t.kind == Tok::Name && EqualsNoCase(t.text, word);
  }
  static bool IsReserved(const Token& t) {
    return IsKeyword(t, "SELECT") || IsKeyword(t, "FIELD") || IsKeyword(t, "DEFAULT") ||
           IsKeyword(t, "REM") || IsKeyword(t, "ENVIRONMENT");
  }

  // Nesting guard: every nested call, parenthesis and prefix operator counts.
  struct Nest {
    Parser& p;
    Nest(Parser& parser, const Token& at) : p(parser) {
      if (++p.depth_ > kMaxNesting) p.Fail(at, "Formula is nested too deeply");
    }
    ~Nest() { --p.depth_; }
  };

  Node Statement() {
    const Token& t = Peek();
    if (IsKeyword(t, "REM")) {
      Take();
      if (Peek().kind != Tok::Text) Fail(Peek(), "REM must be followed by a text constant");
      Node n;
      n.kind = NodeKind::Rem;
      n.text = Take().text;
      return n;
    }
    if (IsKeyword(t, "SELECT")) {
      Take();
      Node n;
      n.kind = NodeKind::Select;
      n.kids.push_back(Expr());
      return n;
    }
    if (IsKeyword(t, "FIELD")) {
      Take();
      return AssignTo(NodeKind::FieldAssign);
    }
    if (IsKeyword(t, "DEFAULT")) {
      Take();
      return AssignTo(NodeKind::DefaultAssign);
    }
    if (IsKeyword(t, "ENVIRONMENT")) {
      Take();
      return AssignTo(NodeKind::EnvironmentAssign);
    }
    if (t.kind == Tok::Name && Peek(1).kind == Tok::Assign) return AssignTo(NodeKind::Assign);
    return Expr();
  }

  Node AssignTo(NodeKind kind) {
    if (Peek().kind != Tok::Name || IsReserved(Peek())) Fail(Peek(), "Expected a field name");
    Node n;
    n.kind = kind;
    n.text = Take().text;
    Expect(Tok::Assign, "Expected ':='");
    n.kids.push_back(Expr());
    return n;
  }

  // One left-grouping level: operands parsed by `operand`, operators of `level`.
  template <typename Operand>
  Node ChainOf(Level level, Operand operand) {
    Node first = (this->*operand)();
    if (!IsOpOf(Peek(), level)) return first;
    Node chain;
    chain.kind = NodeKind::Chain;
    chain.kids.push_back(std::move(first));
    while (IsOpOf(Peek(), level)) {
      chain.ops.push_back(Take().op);
      chain.kids.push_back((this->*operand)());
    }
    return chain;
  }
  static bool IsOpOf(const Token& t, Level level) {
    return t.kind == Tok::Op && t.op != Op::Not && LevelOf(t.op) == level;
  }

  Node Expr() { return ChainOf(Level::Logic, &Parser::NotExpr); }
  Node NotExpr() {
    if (Peek().kind == Tok::Op && Peek().op == Op::Not) return Prefix(Op::Not, &Parser::NotExpr);
    return Compare();
  }
  Node Compare() { return ChainOf(Level::Compare, &Parser::Sum); }
  Node Sum() { return ChainOf(Level::Sum, &Parser::Product); }
  Node Product() { return ChainOf(Level::Product, &Parser::Unary); }
  Node Unary() {
    if (const Op op = PrefixOp(); op != Op::Add) return Prefix(op, &Parser::Unary);
    return ChainOf(Level::List, &Parser::Element);
  }
  Node Element() {
    if (const Op op = PrefixOp(); op != Op::Add) return Prefix(op, &Parser::Element);
    return Postfix();
  }

  // Subscripts: the lexer only gives "[" as LBracket where one may stand.
  Node Postfix() {
    Node n = Primary();
    while (Peek().kind == Tok::LBracket) {
      Nest guard(*this, Peek());
      Take();
      Node sub;
      sub.kind = NodeKind::Subscript;
      sub.kids.push_back(std::move(n));
      sub.kids.push_back(Expr());
      Expect(Tok::RBracket, "Expected ']'");
      n = std::move(sub);
    }
    return n;
  }

  // The prefix operator at the current token: Neg, Plus, Not, or Add for none.
  Op PrefixOp() const {
    const Token& t = Peek();
    if (t.kind != Tok::Op) return Op::Add;
    if (t.op == Op::Sub) return Op::Neg;
    if (t.op == Op::Add) return Op::Plus;
    if (t.op == Op::Not) return Op::Not;
    return Op::Add;
  }

  Node Prefix(Op op, Node (Parser::*operand)()) {
    Nest guard(*this, Peek());
    Take();
    Node n;
    n.kind = NodeKind::Unary;
    n.op = op;
    n.kids.push_back((this->*operand)());
    return n;
  }

  Node Primary() {
    const Token& t = Peek();
    Node n;
    switch (t.kind) {
      case Tok::Number:
        n.kind = NodeKind::Number;
        n.num = Take().num;
        return n;
      case Tok::Text:
        n.kind = NodeKind::Text;
        n.text = Take().text;
        return n;
      case Tok::Bracket:
        n.kind = NodeKind::Bracket;
        n.text = Take().text;
        return n;
      case Tok::Name:
        if (IsReserved(t)) Fail(t, "Keyword " + UpperAscii(t.text) + " used as a name");
        n.kind = NodeKind::Name;
        n.text = Take().text;
        return n;
      case Tok::AtName: return Call();
      case Tok::LParen: {
        Nest guard(*this, t);
        Take();
        n = Expr();
        Expect(Tok::RParen, "Expected ')'");
        return n;
      }
      case Tok::Bad: Fail(t, t.problem);
      case Tok::End: Fail(t, "Unexpected end of formula");
      case Tok::RParen: Fail(t, "Unexpected ')'");
      case Tok::Assign: Fail(t, "Unexpected ':='");
      case Tok::RBracket: Fail(t, "Unexpected ']'");
      default: Fail(t, "Expected a value");
    }
  }

  Node Call() {
    const Token name = Take();
    Nest guard(*this, name);
    Node n;
    n.kind = NodeKind::Call;
    n.text = name.text;
    n.fn = FindFunction(name.text);
    if (n.fn == nullptr) Fail(name, "Unknown @Function: " + name.text);
    if (Peek().kind == Tok::LParen) {
      Take();
      if (Peek().kind != Tok::RParen) {
        for (;;) {
          if (n.kids.size() >= kMaxArguments) Fail(Peek(), "Too many arguments");
          n.kids.push_back(Statement());
          if (Peek().kind != Tok::Semicolon) break;
          Take();
        }
      }
      Expect(Tok::RParen, "Expected ')' or ';'");
    }
    if (n.kids.size() < n.fn->min_args || n.kids.size() > n.fn->max_args)
      Fail(name, std::string("Wrong number of arguments for ") + n.fn->name);
    return n;
  }

  std::vector<Token> toks_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

bool Parse(std::string_view text, Formula* out, ParseError* error) {
  std::vector<Token> tokens;
  Lexer lexer(text);
  for (;;) {
    tokens.push_back(lexer.Next());
    if (tokens.back().kind == Tok::End) break;
  }
  *out = Formula{};
  try {
    Parser(std::move(tokens)).ParseFormula(out);
  } catch (SyntaxError& e) {
    if (error) *error = ParseError{e.offset, e.length, std::move(e.message)};
    *out = Formula{};
    return false;
  }
  return true;
}

}  // namespace plat::formula
