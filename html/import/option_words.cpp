// Option words whose values come from the page.
#include "html/import/option_words.h"

#include "session/session.h"

namespace {

bool IsQuoteCharacter(char c) { return c == '\'' || c == '"' || c == '|' || c == '~'; }

// The option readers' key test: a name stands where it begins the text or
// follows a character that is neither a letter, a digit nor a quote.
bool HoldsKey(std::string_view value) {
  for (size_t at = 0; at < value.size(); ++at) {
    if (value[at] != '=' || at == 0 || !IsAsciiAlnum(value[at - 1])) continue;
    size_t start = at - 1;
    while (start > 0 && IsAsciiAlnum(value[start - 1])) --start;
    // A run at the start of the value follows its opening quote.
    if (start > 0 && !IsQuoteCharacter(value[start - 1])) return true;
  }
  return false;
}

}  // namespace

bool IsCarriableOptionValue(std::string_view value) {
  const char quote = ChooseOptionQuote(value.data(), uint32_t(value.size()));
  return value.find(quote) == std::string_view::npos && !HoldsKey(value);
}

bool AppendOptionWord(std::string* out, std::string_view name, std::string_view value, std::string_view before,
                      std::string_view after) {
  if (!IsCarriableOptionValue(value)) return false;
  const char quote = ChooseOptionQuote(value.data(), uint32_t(value.size()));
  out->append(before).append(name).append("=");
  out->push_back(quote);
  out->append(value);
  out->push_back(quote);
  out->append(after);
  return true;
}
