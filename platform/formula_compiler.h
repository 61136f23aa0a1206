// Formula text -> syntax tree -> compiled bytes, and back.
#pragma once
#include <string>
#include <string_view>

#include "platform/formula_ast.h"
#include "platform/types.h"

namespace plat::formula {

struct ParseError {
  uint32_t offset = 0;  // byte offset of the offending token
  uint32_t length = 0;  // its length
  std::string message;  // without the position
};

// Parses formula text; false with *error on a syntax error.
bool Parse(std::string_view text, Formula* out, ParseError* error);

// The compiled layout: a 16-byte header (magic "TFOR", version, flags, body
// length, checksum of the body) and the tree in prefix order.
void Encode(const Formula& formula, std::string* out);
// ERR_FORMULA_FOREIGN for bytes without our header or of another version,
// ERR_CORRUPT_VALUE for our header over a damaged body.
[[nodiscard]] STATUS Decode(const void* data, uint32_t length, Formula* out);

// The formula's text in normal form: one blank around binary operators but
// none around ':', "; " between statements and arguments, keywords in upper
// case, functions in their own spelling, text constants in double quotes.
std::string Print(const Formula& formula);

}  // namespace plat::formula
