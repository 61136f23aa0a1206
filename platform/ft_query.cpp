// The full-text query parser (grammar in ft_query.h).
#include "platform/ft_query.h"

#include <cctype>

#include "platform/status.h"

namespace plat::ft {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A '*' does not end a word, so "a*b" is one word; Advance takes off those at the end.
bool EndsWord(char c) {
  return IsBlank(c) || c == '"' || c == '(' || c == ')' || c == '[' || c == ']';
}

// The keyword must be given in upper case, since only the other side is folded. Both have to end
// together, so "or" matches OR and "order" does not.
bool SameWord(std::string_view a, const char* keyword) {
  size_t i = 0;
  for (; i < a.size() && keyword[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != keyword[i]) return false;
  return i == a.size() && keyword[i] == '\0';
}

struct Token {
  enum class Kind { End, Word, Phrase, Open, Close, Field, Star };
  Kind kind = Kind::End;
  std::string text;
  size_t offset = 0;
};

// A recursive descent parser with one token of lookahead: token_ is the token under inspection and
// pos_ the byte after it. Control goes from ParseOr, which binds loosest, down to ParseLeaf, so a
// b OR c becomes Or(And(a, b), c). Once ok_ is false it stays so; the methods unwind and the
// unfinished tree is dropped.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  [[nodiscard]] STATUS Run(std::unique_ptr<QueryNode>* out, size_t* error_offset) {
    Advance();
    std::unique_ptr<QueryNode> root = ParseOr(0);
    // A token left over is an error too: "a ) b" parses a and then fails at offset 2.
    if (ok_ && token_.kind != Token::Kind::End) Fail();
    if (!ok_) {
      if (error_offset) *error_offset = error_at_;
      return ERR_QUERY_SYNTAX;
    }
    *out = std::move(root);
    return NOERROR;
  }

 private:
  void Fail() {
    // Keeps the first error, because callers may fail again while they unwind.
    if (ok_) error_at_ = token_.offset;
    ok_ = false;
  }

  // Reads the next token into token_.
  void Advance() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    token_ = Token{};
    // Set before the token is read, so an unclosed quote or bracket is reported where it opens.
    token_.offset = pos_;
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (c == '(') return Single(Token::Kind::Open);
    if (c == ')') return Single(Token::Kind::Close);
    if (c == '*') return Single(Token::Kind::Star);
    if (c == '"') return ReadPhrase();
    if (c == '[') return ReadField();
    if (c == ']') return Fail();
    size_t end = pos_;
    while (end < text_.size() && !EndsWord(text_[end])) ++end;
    // A final '*' belongs to the leaf, not to the word.
    size_t word_end = end;
    while (word_end > pos_ && text_[word_end - 1] == '*') --word_end;
    // For "ab**" the word is "ab" and pos_ stays on the first '*', which comes next as a Star
    // token. The word has at least one byte, since a leading '*' was handled above.
    token_.kind = Token::Kind::Word;
    token_.text.assign(text_.substr(pos_, word_end - pos_));
    pos_ = word_end;
  }
  void Single(Token::Kind kind) {
    token_.kind = kind;
    ++pos_;
  }
  void ReadPhrase() {
    ++pos_;
    std::string phrase;
    for (;;) {
      if (pos_ >= text_.size()) return Fail();
      const char c = text_[pos_++];
      // pos_ is already past c, so a quote followed by another is told from the closing one by
      // looking at text_[pos_]: "a""b" reads as a"b.
      if (c != '"') {
        phrase.push_back(c);
      } else if (pos_ < text_.size() && text_[pos_] == '"') {
        phrase.push_back('"');
        ++pos_;
      } else {
        break;
      }
    }
    token_.kind = Token::Kind::Phrase;
    token_.text = std::move(phrase);
  }
  void ReadField() {
    const size_t close = text_.find(']', pos_ + 1);
    if (close == std::string_view::npos) return Fail();
    // For "[Subject]" at the start, close is 8 and the length 8 - 0 - 1 = 7.
    const size_t length = close - pos_ - 1;
    if (length == 0 || length > kMaxFieldName) return Fail();
    token_.kind = Token::Kind::Field;
    token_.text.assign(text_.substr(pos_ + 1, length));
    pos_ = close + 1;
  }

  // A quoted "and" is a Phrase and so is not taken for a keyword.
  bool AtKeyword(const char* keyword) const {
    return token_.kind == Token::Kind::Word && SameWord(token_.text, keyword);
  }
  // Decides whether an AND is implied. NOT starts a term, so "a NOT b" means a AND NOT b.
  bool StartsTerm() const {
    switch (token_.kind) {
      case Token::Kind::Word:
        return !AtKeyword("OR") && !AtKeyword("AND") && !AtKeyword("CONTAINS");
      case Token::Kind::Phrase:
      case Token::Kind::Open:
      case Token::Kind::Field:
        return true;
      default:
        return false;
    }
  }

  // Makes chains flat: a AND b AND c is one node with three children. Only the left side is
  // merged, so a AND (b AND c) keeps its inner node. Neither side may be null, which is why the
  // callers test ok_ first.
  std::unique_ptr<QueryNode> Combine(QueryNode::Kind kind, std::unique_ptr<QueryNode> left,
                                     std::unique_ptr<QueryNode> right) {
    if (left->kind == kind) {
      left->children.push_back(std::move(right));
      return left;
    }
    auto node = std::make_unique<QueryNode>();
    node->kind = kind;
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return node;
  }

  std::unique_ptr<QueryNode> ParseOr(int depth) {
    std::unique_ptr<QueryNode> left = ParseAnd(depth);
    while (ok_ && AtKeyword("OR")) {
      Advance();
      std::unique_ptr<QueryNode> right = ParseAnd(depth);
      if (!ok_) return nullptr;
      left = Combine(QueryNode::Kind::Or, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<QueryNode> ParseAnd(int depth) {
    std::unique_ptr<QueryNode> left = ParseUnary(depth);
    while (ok_) {
      if (AtKeyword("AND")) {
        // A term has to follow: for "a AND" ParseUnary meets the end of the text and fails.
        Advance();
      } else if (!StartsTerm()) {
        break;
      }
      std::unique_ptr<QueryNode> right = ParseUnary(depth);
      if (!ok_) return nullptr;
      left = Combine(QueryNode::Kind::And, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<QueryNode> ParseUnary(int depth) {
    // NOT and parentheses each go one level deeper, and levels 0 to 31 pass. This bounds the
    // recursion here as well as in Print and Evaluator::Run, which walk the finished tree.
    if (depth >= kMaxQueryDepth) {
      Fail();
      return nullptr;
    }
    if (AtKeyword("NOT")) {
      Advance();
      std::unique_ptr<QueryNode> inner = ParseUnary(depth + 1);
      if (!ok_) return nullptr;
      auto node = std::make_unique<QueryNode>();
      node->kind = QueryNode::Kind::Not;
      node->children.push_back(std::move(inner));
      return node;
    }
    return ParsePrimary(depth);
  }

  std::unique_ptr<QueryNode> ParsePrimary(int depth) {
    if (token_.kind == Token::Kind::Open) {
      Advance();
      // Parentheses leave no node of their own; the grouping lives in the shape of the tree.
      std::unique_ptr<QueryNode> inner = ParseOr(depth + 1);
      if (!ok_) return nullptr;
      if (token_.kind != Token::Kind::Close) {
        Fail();
        return nullptr;
      }
      Advance();
      return inner;
    }
    if (token_.kind == Token::Kind::Field) {
      // Copied because Advance replaces token_. The name limits just the one leaf after CONTAINS,
      // so [a] CONTAINS (b c) is an error.
      std::string field = token_.text;
      Advance();
      if (!AtKeyword("CONTAINS")) {
        Fail();
        return nullptr;
      }
      Advance();
      std::unique_ptr<QueryNode> leaf = ParseLeaf();
      if (leaf) leaf->field = std::move(field);
      return leaf;
    }
    return ParseLeaf();
  }

  std::unique_ptr<QueryNode> ParseLeaf() {
    const bool word = token_.kind == Token::Kind::Word && !AtKeyword("AND") &&
                      !AtKeyword("OR") && !AtKeyword("NOT") && !AtKeyword("CONTAINS");
    // The count rises only for a token that can be a leaf, and the 129th fails.
    if ((!word && token_.kind != Token::Kind::Phrase) || ++leaves_ > kMaxQueryLeaves) {
      Fail();
      return nullptr;
    }
    auto leaf = std::make_unique<QueryNode>();
    leaf->text = token_.text;
    // The byte right after the word or phrase. In "cat*" it is 3 and so is the offset of the star,
    // which makes a prefix; in "cat *" the star is at 4 and fails below, as does the second star
    // of "cat**".
    const size_t end = pos_;
    Advance();
    // A '*' that follows the word or phrase directly makes it a prefix.
    if (token_.kind == Token::Kind::Star && token_.offset == end) {
      leaf->prefix = true;
      Advance();
    }
    if (token_.kind == Token::Kind::Star) Fail();
    if (!ok_) return nullptr;
    return leaf;
  }

  std::string_view text_;
  size_t pos_ = 0;
  Token token_;
  bool ok_ = true;
  size_t error_at_ = 0;
  size_t leaves_ = 0;
};

// nested is true below NOT, AND and OR, so inner groups get parentheses and the outermost does
// not: a b OR c prints as ("a" AND "b") OR "c".
void Print(const QueryNode& node, bool nested, std::string* out) {
  switch (node.kind) {
    case QueryNode::Kind::Leaf: {
      if (!node.field.empty()) *out += "[" + node.field + "] CONTAINS ";
      *out += '"';
      for (char c : node.text) {
        if (c == '"') *out += '"';
        *out += c;
      }
      *out += '"';
      if (node.prefix) *out += '*';
      return;
    }
    case QueryNode::Kind::Not:
      *out += "NOT ";
      Print(*node.children[0], true, out);
      return;
    case QueryNode::Kind::And:
    case QueryNode::Kind::Or: {
      const char* op = node.kind == QueryNode::Kind::And ? " AND " : " OR ";
      if (nested) *out += '(';
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i) *out += op;
        Print(*node.children[i], true, out);
      }
      if (nested) *out += ')';
      return;
    }
  }
}

}  // namespace

[[nodiscard]] STATUS ParseQuery(std::string_view text, std::unique_ptr<QueryNode>* out, size_t* error_offset) {
  if (out == nullptr) return ERR_BAD_ARGUMENT;
  // After a failure the caller holds no tree, not even one from an earlier call.
  out->reset();
  if (text.size() > kMaxQueryBytes) {
    if (error_offset) *error_offset = kMaxQueryBytes;
    return ERR_QUERY_SYNTAX;
  }
  if (text.find('\0') != std::string_view::npos) {
    if (error_offset) *error_offset = text.find('\0');
    return ERR_QUERY_SYNTAX;
  }
  return Parser(text).Run(out, error_offset);
}

// Inside quotes FTS5 takes AND, NEAR, a colon or a minus as text, not as syntax. The star has to
// stand outside them to mean a prefix: cat* becomes "cat" *.
std::string LeafExpression(const QueryNode& leaf) {
  std::string expression = "\"";
  for (char c : leaf.text) {
    if (c == '"') expression += '"';
    expression += c;
  }
  expression += '"';
  if (leaf.prefix) expression += " *";
  return expression;
}

std::string PrintQuery(const QueryNode& node) {
  std::string out;
  Print(node, false, &out);
  return out;
}

}  // namespace plat::ft
