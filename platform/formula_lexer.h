// Splits formula text into tokens.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/formula_ast.h"

namespace plat::formula {

enum class Tok : uint8_t {
  End, Number, Text, Bracket, Name, AtName, Op, Assign, LParen, RParen, Semicolon, Bad,
  LBracket, RBracket,  // around a subscript: x[2]
};

struct Token {
  Tok kind = Tok::End;
  Op op = Op::Add;       // Tok::Op
  double num = 0;        // Tok::Number
  std::string text;      // Text (unescaped), Bracket (trimmed), Name, AtName (with '@')
  uint32_t offset = 0;   // where the token starts in the source
  uint32_t length = 0;
  const char* problem = nullptr;  // Tok::Bad: what is wrong
};

class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}
  Token Next();
  uint32_t Offset() const { return pos_; }

 private:
  Token Scan();
  bool SubscriptMayFollow() const;
  void SkipBlanks();
  Token Quoted(char close, bool escapes);
  Token BracketText();
  Token NumberToken();
  Token Word();
  Token Operator();

  std::string_view src_;
  uint32_t pos_ = 0;
  Tok prev_kind_ = Tok::End;  // the token before the one being read
  bool prev_keyword_ = false;  // it is a keyword (SELECT, FIELD ...), not a name
  uint32_t open_subscripts_ = 0;
};

bool IsNameStart(unsigned char c);
bool IsNameChar(unsigned char c);

}  // namespace plat::formula
