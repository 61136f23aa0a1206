/*
 * Makes long texts of several scripts in the platform's multibyte set and checks where a cut
 * through such a text falls. The samples are converted once, on the first call, and shared by the
 * tests that use them.
 */
#include "tests/support/script_samples.h"

#include "platform/charset.h"

namespace testsupport {

namespace {

// Adds whole repetitions until the UTF-8 text has at least that many bytes: the 9 bytes of the Han
// sample are taken 34 times, giving 306. The size is counted before the conversion, and `utf8`
// must not be empty or the loop would not end.
std::string Repeated(const char* utf8, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += utf8;
  return plat::Utf8ToLmbcs(text);
}

}  // namespace

const std::vector<ScriptSample>& ScriptSamples() {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x9F"
  // directly followed by "e" would be read as one escape.
  static const std::vector<ScriptSample> samples = {
      {"Latin", Repeated("Gr\xC3\xB6\xC3\x9F" "e na\xC3\xAF" "ve ", 300)},
      {"Greek", Repeated("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 ", 300)},
      {"Cyrillic", Repeated("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", 300)},
      {"Hebrew", Repeated("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ", 300)},
      {"Arabic", Repeated("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ", 300)},
      {"Devanagari", Repeated("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 ", 300)},
      {"Han", Repeated("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 300)},
      {"Hangul", Repeated("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 ", 300)},
      {"kana", Repeated("\xE3\x81\x8B\xE3\x81\xAA\xEF\xBD\xB1\xEF\xBD\xB2", 300)},
      {"emoji", Repeated("\xF0\x9F\x98\x80 \xF0\x9F\x8C\x8D", 300)},
      {"symbols", Repeated("\xE2\x89\x9C\xE2\xBC\xA2\xE0\xA8\xA2\xE2\x84\xBC", 300)},
      {"mixed", Repeated("a\xCE\xA9" "b\xE4\xB8\xAD" "c\xD0\x96", 300)},
  };
  return samples;
}

::testing::AssertionResult CutBetweenCharacters(const std::string& whole, const std::string& cut) {
  if (cut.size() > whole.size() || whole.compare(0, cut.size(), cut) != 0)
    return ::testing::AssertionFailure() << "the cut text (" << cut.size() << " bytes) is no start of the text";
  // The boundary means something only for a true start of the text, so that is checked first. A
  // cut at 5 whose last whole character ends at 4 fails.
  const size_t boundary = plat::WholeCharacterLength(plat::CS_LMBCS, whole, cut.size());
  if (boundary != cut.size())
    return ::testing::AssertionFailure() << "the cut at " << cut.size() << " bytes splits a character (the last "
                                         << "whole one ends at " << boundary << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
