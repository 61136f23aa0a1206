/*
 * Checks how markup is reduced to the words a reader would see, and how a word list is searched
 * for an expected sequence. The first test runs HTML snippets through VisibleWords and compares
 * each result as one bar-joined string. The second calls the search and the excerpt helper on
 * short hand-made lists.
 */
#include "tests/support/visible_words.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  // The bar depends on the output so far, so an empty first word would leave no trace.
  for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
  return out;
}

TEST(VisibleWords, WhatAReaderSeesInOrder) {
  struct Case {
    const char* html;
    const char* words;
  } cases[] = {
      {"<p>one</p><p>two</p>", "one|two"},
      {"a<b>b</b>c <span>d</span>", "abc|d"},
      {"x<br>y<td>z</td>", "x|y|z"},
      {"<head><title>t</title><style>p{}</style></head><body>w</body>", "w"},
      {"<script>var a = '<p>x</p>';</script>after", "after"},
      {"<SCRIPT>hidden</SCRIPT>shown", "shown"},
      {"a<!-- b <p> -->c<!DOCTYPE html>", "ac"},
      {"<a title='x > y' href=u>link</a>", "link"},
      {"a&nbsp;b&amp;c &lt;d&gt; &#233;&#xE9; &unknown; 1 < 2", "a|b&c|<d>|\xC3\xA9\xC3\xA9|&unknown;|1|<|2"},
      {"a\xC2\xA0" "b", "a|b"},
      {"<select><option>one<option>two</select>", "one|two"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(VisibleWords(c.html)), c.words) << c.html;
}

TEST(VisibleWords, FirstWordMissingInOrder) {
  const std::vector<std::string> expected = {"a", "b", "c"};
  EXPECT_EQ(FirstWordMissingInOrder(expected, {"a", "x", "b", "c", "d"}), std::string::npos);
  // Here b matches at index 2, past the c, so expected word 2 has nothing left to match.
  EXPECT_EQ(FirstWordMissingInOrder(expected, {"a", "c", "b"}), 2u);
  EXPECT_EQ(FirstWordMissingInOrder(expected, {"b", "c"}), 0u);
  EXPECT_EQ(FirstWordMissingInOrder({}, {}), std::string::npos);
  EXPECT_EQ(WordsAround(expected, 1, 1), "a [b] c");
}

}  // namespace
}  // namespace testsupport
