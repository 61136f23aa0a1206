// The two colours and the direction of a linear-gradient() background.
#include <cstring>
#include <string>

#include "html/import/style_value.h"
#include "session/session.h"

namespace {

// The colour after `at`: an rgb() form through its parenthesis, else up to
// the next comma, blank, semicolon or closing parenthesis.
std::string GradientColour(const char* at) {
  while (*at == ' ') ++at;
  if (StartsNoCase(at, "rgb")) {
    const char* close = std::strchr(at, ')');
    return close ? std::string(at, close + 1) : std::string(at);
  }
  return std::string(at, std::strcspn(at, ",; )"));
}

}  // namespace

LinearGradient ReadLinearGradient(const char* background, const char* absent) {
  LinearGradient gradient;
  const char* start = background ? FindNoCase(background, "linear-gradient(") : nullptr;
  const char* comma = start ? std::strchr(start, ',') : nullptr;
  if (!comma) return gradient;
  gradient.direction = FindNoCase(background, "bottom") ? 2 : 1;
  gradient.first = GradientColour(comma + 1);
  const char* after = comma + 1;
  while (*after == ' ') ++after;
  after += gradient.first.size();
  const char* next = std::strchr(after, ',');
  gradient.second = next ? GradientColour(next + 1) : absent;
  if (gradient.second.empty()) gradient.second = absent;
  return gradient;
}
