// What one chunk operation takes from its caller besides its numbers and
// texts, and what it answers besides its status. The chunk's gateway lends
// the text its method left for the operation and, once the operation is
// over, writes the answered texts where the chunk's readers look for them;
// the engine and the builders it runs work on these values only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One answered text: untouched until the operation puts one.
struct AnswerText {
  bool set = false;
  // The answer gives its length too; without, the caller's length is left
  // as it was and the text is read up to its terminator.
  bool with_length = true;
  std::string text;

  void Put(std::string_view value);
  void Clear() { Put({}); }
};

struct ActionAnswer {
  // The text the chunk's method left for the operation: a compiled formula,
  // a hotspot's data or script code, with its length. Empty when none.
  std::string_view handed;
  // The long answer: a value text of up to 65,341 bytes.
  AnswerText returned;
  // The three short answers, of up to 4,095 bytes each.
  AnswerText first;
  AnswerText second;
  AnswerText third;
};
