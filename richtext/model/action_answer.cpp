#include "richtext/model/action_answer.h"

// Out of line: GCC 12 inlines the assign of a short literal at -O2 and up and
// then reports a false overlapping copy inside std::string (-Wrestrict).
void AnswerText::Put(std::string_view value) {
  set = true;
  text.assign(value.data(), value.size());
}
