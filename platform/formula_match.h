// The pattern matcher behind @Matches.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat::formula {

enum class MatchResult : uint8_t { NoMatch, Match, BadPattern, TooLarge };

// Text length times pattern length is bounded so that matching stays cheap.
inline constexpr size_t kMaxMatchCells = 4u << 20;

MatchResult MatchPattern(std::string_view text, std::string_view pattern);

}  // namespace plat::formula
