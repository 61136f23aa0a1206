// The full-text query language: parsed into a tree here, evaluated by
// ft_search.cpp. A query is never handed to SQL or to the text index as it
// was written: each leaf becomes one quoted phrase bound as a parameter.
//
// Grammar (keywords in any case; blanks separate words):
//
//   query   := or
//   or      := and { "OR" and }
//   and     := unary { [ "AND" ] unary }        two terms side by side: AND
//   unary   := "NOT" unary | primary
//   primary := "(" or ")" | "[" field "]" "CONTAINS" leaf | leaf
//   leaf    := word [ "*" ] | phrase [ "*" ]
//   word    := characters up to a blank, '"', '(', ')', '[', ']' or a final '*'
//   phrase  := '"' characters '"'               ('""' inside stands for '"')
//   field   := 1 to 64 characters other than ']' (an item name, any case)
//
// A word or phrase matches the documents whose text holds its words in that
// order (letters compared without case and accents; a word such as "e-mail"
// is the phrase "e mail"); a trailing "*" lets its last word be the start of
// a longer word. NOT alone is every indexed document but those that match.
// Limits: 4,096 bytes of query, nesting 32 deep, 128 leaves; past them, and
// for anything the grammar does not produce, ERR_QUERY_SYNTAX.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat::ft {

inline constexpr size_t kMaxQueryBytes = 4096;
inline constexpr int kMaxQueryDepth = 32;
inline constexpr size_t kMaxQueryLeaves = 128;
inline constexpr size_t kMaxFieldName = 64;

struct QueryNode {
  enum class Kind { Leaf, And, Or, Not };
  Kind kind = Kind::Leaf;
  std::string field;   // Leaf: the item name it is limited to ("" = any)
  std::string text;    // Leaf: the word or phrase, as written
  bool prefix = false; // Leaf: the last word may begin a longer one
  std::vector<std::unique_ptr<QueryNode>> children;  // And, Or: 2+; Not: 1
};

// Parses a query; on failure *error_offset (when given) is the byte where
// the grammar broke off.
[[nodiscard]] STATUS ParseQuery(std::string_view text, std::unique_ptr<QueryNode>* out,
                  size_t* error_offset = nullptr);

// The text-index expression of a leaf: its text quoted with '"' doubled, and
// " *" for a prefix. It is bound as a parameter, never spliced into SQL.
std::string LeafExpression(const QueryNode& leaf);

// The query in normal form (keywords upper case, fields bracketed, phrases
// quoted), for tests and messages.
std::string PrintQuery(const QueryNode& node);

}  // namespace plat::ft
