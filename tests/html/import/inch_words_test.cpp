// Lengths in inches written into paragraph words, beside what "%3.2f" writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "html/import/inch_words.h"

namespace {

// Compares AppendInchesWord with the C library's "%3.2f" for the same float. Formatted builds the
// expected word through snprintf and Written takes the one under test, so each test only has to
// choose lengths: a fixed list of special values, then random bit patterns and a sweep of values
// at or near rounding ties.
std::string Formatted(float inches) {
  // The largest float has 39 digits before the point, so the buffer holds any length with room to
  // spare.
  char digits[400];
  std::snprintf(digits, sizeof digits, "%3.2f", double(inches));
  return std::string(" W='") + digits + "in'";
}

std::string Written(float inches) {
  std::string out;
  AppendInchesWord(out, " W", inches);
  return out;
}

TEST(InchWords, TheFormatsDigitsForLengthsOfEveryKind) {
  const float lengths[] = {0.0f, -0.0f, 1.0f, 1.25f, 0.005f, 0.015f, 0.125f, 0.375f, 2.675f, -0.004f, -0.005f,
                           -1.5f, 0.995f, 9.995f, 99999.99f, 1e9f, 1e13f, 1e14f, 1e15f, 1e20f,
                           std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
  for (float inches : lengths) EXPECT_EQ(Written(inches), Formatted(inches)) << inches;
  EXPECT_EQ(Written(1.25f), " W='1.25in'");
  EXPECT_EQ(Written(0.125f), " W='0.12in'") << "a tie goes to the even digit";
  EXPECT_EQ(Written(-0.001f), " W='-0.00in'");
}

// Floats of every exponent and sign, and the ties of hundredths within the
// lengths a page gives.
TEST(InchWords, SeededFloatsAgreeWithTheFormat) {
  std::mt19937 rng(2024);
  for (int i = 0; i < 100000; ++i) {
    const uint32_t bits = rng();
    float inches;
    std::memcpy(&inches, &bits, sizeof inches);
    // Random bits can form a NaN, which is no length, so it is passed over.
    if (std::isnan(inches)) continue;
    ASSERT_EQ(Written(inches), Formatted(inches)) << bits;
  }
  for (int i = -20000; i <= 20000; ++i) {
    const float tie = (float(i) + 0.5f) / 100.0f;
    ASSERT_EQ(Written(tie), Formatted(tie)) << i;
    // Eighths are exact in binary. An odd i gives true ties, such as 1 / 8 = 0.125, while most of
    // the hundredths above only come near one.
    const float eighth = float(i) / 8.0f;
    ASSERT_EQ(Written(eighth), Formatted(eighth)) << i;
  }
}

}  // namespace
