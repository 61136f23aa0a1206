/*
 * Reads formula source left to right and hands out one token per call. Next() calls Scan(), which
 * skips blanks, picks a reader by the first character and stamps the token's place in the source.
 * Next() then remembers the token's kind, because the meaning of a following "[" depends on it, so
 * tokens have to be read in order. Errors come back as Tok::Bad with a message, and the position
 * still moves on.
 */
#include "platform/formula_lexer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/formula_value.h"

namespace plat::formula {

bool IsNameStart(unsigned char c) {
  // Bytes from 0x80 up count as letters, which keeps multi-byte characters whole inside a name.
  // The parameter is unsigned because a signed char would never reach 0x80.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c >= 0x80;
}

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

void Lexer::SkipBlanks() {
  while (pos_ < src_.size() && IsBlank(src_[pos_])) ++pos_;
}

Token Lexer::Next() {
  Token t = Scan();
  // Set only after Scan(), which still needs the previous token's kind to judge a "[".
  prev_kind_ = t.kind;
  prev_keyword_ = false;
  if (t.kind == Tok::Name)
    for (const char* word : {"SELECT", "FIELD", "DEFAULT", "ENVIRONMENT", "REM"})
      prev_keyword_ = prev_keyword_ || EqualsNoCase(t.text, word);
  return t;
}

// "[" right after a name, a call, ")" or "]" opens a subscript; anywhere
// else it opens a time-date or keyword constant. Keywords are not names.
bool Lexer::SubscriptMayFollow() const {
  switch (prev_kind_) {
    case Tok::Name: return !prev_keyword_;
    case Tok::AtName:
    case Tok::RParen:
    case Tok::RBracket: return true;
    // Also covers the start of the source, and a "[" after a bracket constant, since that token is
    // Tok::Bracket and not Tok::RBracket.
    default: return false;
  }
}

Token Lexer::Scan() {
  SkipBlanks();
  const uint32_t start = pos_;
  Token t;
  if (pos_ >= src_.size()) {
    t.offset = start;
    // The default kind is Tok::End, so further calls at the end keep returning it with length 0.
    return t;
  }
  const char c = src_[pos_];
  if (c == '"') {
    t = Quoted('"', true);
  } else if (c == '{') {
    t = Quoted('}', false);
  } else if (c == '[' && SubscriptMayFollow()) {
    ++pos_;
    ++open_subscripts_;
    t.kind = Tok::LBracket;
  } else if (c == ']' && open_subscripts_ > 0) {
    ++pos_;
    --open_subscripts_;
    t.kind = Tok::RBracket;
  } else if (c == '[') {
    t = BracketText();
  } else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() && IsDigit(src_[pos_ + 1]))) {
    t = NumberToken();
  } else if (c == '@' || IsNameStart(static_cast<unsigned char>(c))) {
    t = Word();
  } else {
    t = Operator();
  }
  t.offset = start;
  // Length counts source characters, not text: "a\"b" has length 6 but a text of 3.
  t.length = pos_ - start;
  return t;
}

Token Lexer::Quoted(char close, bool escapes) {
  Token t;
  t.kind = Tok::Text;
  ++pos_;  // the opening quote or brace
  while (pos_ < src_.size()) {
    char c = src_[pos_++];
    if (c == close) return t;
    // The character after a backslash is taken literally, so \" does not close the text and \n
    // gives a plain n. Brace texts pass escapes as false and keep their backslashes.
    if (escapes && c == '\\') {
      if (pos_ >= src_.size()) break;
      c = src_[pos_++];
    }
    t.text.push_back(c);
  }
  t.kind = Tok::Bad;
  t.problem = close == '"' ? "Text constant without closing quote" : "Text constant without closing brace";
  return t;
}

Token Lexer::BracketText() {
  Token t;
  // The first "]" ends the constant; there is no nesting or escape. Without one, the rest of the
  // source is consumed and the next token is Tok::End.
  const size_t close = src_.find(']', pos_ + 1);
  if (close == std::string_view::npos) {
    pos_ = static_cast<uint32_t>(src_.size());
    t.kind = Tok::Bad;
    t.problem = "Missing ']'";
    return t;
  }
  std::string_view inner = src_.substr(pos_ + 1, close - pos_ - 1);
  while (!inner.empty() && IsBlank(inner.front())) inner.remove_prefix(1);
  while (!inner.empty() && IsBlank(inner.back())) inner.remove_suffix(1);
  pos_ = static_cast<uint32_t>(close + 1);
  t.kind = Tok::Bracket;
  t.text.assign(inner);
  if (inner.empty()) {
    t.kind = Tok::Bad;
    t.problem = "Empty []";
  }
  return t;
}

Token Lexer::NumberToken() {
  Token t;
  t.kind = Tok::Number;
  const uint32_t start = pos_;
  while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
  if (pos_ < src_.size() && src_[pos_] == '.') {
    ++pos_;
    while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
  }
  if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
    // Looks ahead with p and moves pos_ only once a digit is found: "2e+x" gives the number 2,
    // then e, + and x.
    uint32_t p = pos_ + 1;
    if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
    if (p < src_.size() && IsDigit(src_[p])) {
      while (p < src_.size() && IsDigit(src_[p])) ++p;
      pos_ = p;
    }
  }
  // strtod needs a terminated string, which a view into the source does not provide.
  std::string digits(src_.substr(start, pos_ - start));
  t.num = std::strtod(digits.c_str(), nullptr);
  // An overflow such as 1e999 makes strtod return infinity.
  if (!std::isfinite(t.num)) {
    t.kind = Tok::Bad;
    t.problem = "Number is too large";
  }
  return t;
}

Token Lexer::Word() {
  Token t;
  const uint32_t start = pos_;
  t.kind = src_[pos_] == '@' ? Tok::AtName : Tok::Name;
  ++pos_;
  while (pos_ < src_.size() && IsNameChar(static_cast<unsigned char>(src_[pos_]))) ++pos_;
  t.text.assign(src_.substr(start, pos_ - start));
  if (t.kind == Tok::AtName && t.text.size() == 1) {
    t.kind = Tok::Bad;
    t.problem = "'@' without a function name";
  }
  return t;
}

Token Lexer::Operator() {
  struct Spelling {
    const char* text;
    Tok kind;
    // Means something only for Tok::Op; the other rows carry Op::Add as filler.
    Op op;
  };
  // Longest spellings first: "*<=" before "*<" before "*".
  static constexpr Spelling kSpellings[] = {
      {"*!=", Tok::Op, Op::PermNe}, {"*<>", Tok::Op, Op::PermNe}, {"*=!", Tok::Op, Op::PermNe},
      {"*<=", Tok::Op, Op::PermLe}, {"*>=", Tok::Op, Op::PermGe}, {"*=", Tok::Op, Op::PermEq},
      {"*<", Tok::Op, Op::PermLt},  {"*>", Tok::Op, Op::PermGt},  {"*+", Tok::Op, Op::PermAdd},
      {"*-", Tok::Op, Op::PermSub}, {"**", Tok::Op, Op::PermMul}, {"*/", Tok::Op, Op::PermDiv},
      {":=", Tok::Assign, Op::Add}, {"!=", Tok::Op, Op::Ne}, {"<>", Tok::Op, Op::Ne},
      {"=!", Tok::Op, Op::Ne},      {"<=", Tok::Op, Op::Le}, {">=", Tok::Op, Op::Ge},
      {"+", Tok::Op, Op::Add},      {"-", Tok::Op, Op::Sub}, {"*", Tok::Op, Op::Mul},
      {"/", Tok::Op, Op::Div},      {":", Tok::Op, Op::List}, {"=", Tok::Op, Op::Eq},
      {"<", Tok::Op, Op::Lt},       {">", Tok::Op, Op::Gt},  {"&", Tok::Op, Op::And},
      {"|", Tok::Op, Op::Or},       {"!", Tok::Op, Op::Not}, {"(", Tok::LParen, Op::Add},
      {")", Tok::RParen, Op::Add},  {";", Tok::Semicolon, Op::Add},
  };
  Token t;
  std::string_view rest = src_.substr(pos_);
  for (const auto& s : kSpellings) {
    const size_t n = std::strlen(s.text);
    // The first match wins, so "a=!b" reads "=!" as one operator, not "=" and then "!".
    if (rest.substr(0, n) == s.text) {
      pos_ += static_cast<uint32_t>(n);
      t.kind = s.kind;
      t.op = s.op;
      return t;
    }
  }
  // Stepping over the character keeps the next call from meeting it again.
  ++pos_;
  t.kind = Tok::Bad;
  t.problem = "Unexpected character";
  return t;
}

}  // namespace plat::formula
