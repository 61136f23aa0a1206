// Notes text of several scripts, converted from UTF-8, for the tests of
// every place that cuts a text: a cut ends between two characters of the
// platform's multibyte set, or it splits a character. Rows of other cuts
// add themselves to the tables that use these samples.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

struct ScriptSample {
  const char* script;
  std::string notes;  // the sample in the platform's multibyte set
};

// Latin with accents, Greek, Cyrillic, Hebrew, Arabic, Devanagari, Han,
// Hangul, kana (half-width too), emoji and symbols whose bytes in the
// platform's set equal a quote, a slash, a backslash or a line feed; each
// sample long enough that cuts fall inside characters of one, two and
// three bytes.
const std::vector<ScriptSample>& ScriptSamples();

// Whether `cut` is a start of `whole` that ends between two characters of
// the platform's multibyte set.
::testing::AssertionResult CutBetweenCharacters(const std::string& whole, const std::string& cut);

}  // namespace testsupport
