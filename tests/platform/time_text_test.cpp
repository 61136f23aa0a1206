/*
 * Checks that times are read from text and written back as text. Parse and Text wrap TimeFromText
 * and TimeToText, and most tests send a value through both. Tables list accepted and refused
 * forms; random time stamps and randomly edited text then cover what the tables do not name. Text
 * without a zone depends on the TZ variable, so the test that reads such text sets it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/status.h"
#include "platform/timedate.h"
#include "scoped_env.h"

using namespace plat;

namespace {

[[nodiscard]] STATUS Parse(const std::string& text, TIMEDATE* td) {
  return TimeFromText(text.data(), static_cast<uint16_t>(text.size()), td);
}

// The reported length must leave out the closing zero, as strlen does.
std::string Text(const TIMEDATE& td) {
  char buf[64];
  uint16_t len = 0;
  EXPECT_EQ(TimeToText(&td, buf, sizeof buf, &len), NOERROR);
  EXPECT_EQ(len, std::strlen(buf));
  return buf;
}

}  // namespace

TEST(TimeText, ReadsEachAcceptedForm) {
  // Fixes the local zone for text that names none: one hour east of UTC, and two from the last
  // Sunday in March to the last Sunday in October. That is why the December row gets +01:00 and
  // the July row +02:00.
  plat_test::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    const char* text;
    // Fractions are cut to hundredths, so .123 is written as .12 and .5 as .50. A date alone or a
    // time alone is written without the other part.
    const char* written;  // TimeToText of the result
  } cases[] = {
      {"2026-12-12 16:46:12 +01:00", "2026-12-12 16:46:12 +01:00"},
      {"2026-12-12T16:46:12Z", "2026-12-12 16:46:12 +00:00"},
      {"2026-12-12T16:46:12.5+05:45", "2026-12-12 16:46:12.50 +05:45"},
      {"2026-12-12T16:46:12,123-0330", "2026-12-12 16:46:12.12 -03:30"},
      {"20261212T164612Z", "2026-12-12 16:46:12 +00:00"},
      {"2026-12-12T16:46+14", "2026-12-12 16:46:00 +14:00"},
      {"2026-12-12T16:46+15:00", "2026-12-12 16:46:00 +15:00"},  // +14:00 in daylight saving
      {"  2026-12-12 16:46:12 -12:00  ", "2026-12-12 16:46:12 -12:00"},
      {"2026-12-12 16:46:12", "2026-12-12 16:46:12 +01:00"},  // local: CET
      {"2026-07-12 16:46:12", "2026-07-12 16:46:12 +02:00"},  // local: CEST
      {"12/31/2026", "2026-12-31"},
      {"1/2/2026 3:04 PM", "2026-01-02 15:04:00 +01:00"},
      {"1/2/2026 12:04:05 am", "2026-01-02 00:04:05 +01:00"},
      {"12/31/2026 12:00 PM GMT", "2026-12-31 12:00:00 +00:00"},
      {"2026-12-12", "2026-12-12"},
      {"16:46:12", "16:46:12"},
      {"7:05", "07:05:00"},
      {"0001-01-01T00:00:00Z", "0001-01-01 00:00:00 +00:00"},
      {"9999-12-31T23:59:59.99Z", "9999-12-31 23:59:59.99 +00:00"},
  };
  for (const auto& c : cases) {
    TIMEDATE td{};
    ASSERT_EQ(Parse(c.text, &td), NOERROR) << c.text;
    EXPECT_EQ(Text(td), c.written) << c.text;
  }
}

TEST(TimeText, RefusesMalformedAndOutOfRangeText) {
  // Some rows fail for less plain reasons. 2026 is no leap year, an offset such as +05:20 is not a
  // whole quarter of an hour, and the hour before AM or PM must be 1 to 12.
  // 0001-01-01T00:00:00+01:00 falls in year 0 once it is moved to UTC.
  const char* bad[] = {"",
                       "   ",
                       "2026-13-01",
                       "2026-02-29",
                       "2026-12-12T25:00Z",
                       "2026-12-12T10:60Z",
                       "2026-12-12T10:00:61Z",
                       "2026-12-12T10:00+05:20",
                       "2026-12-12T10:00+15:15",
                       "2026-12-12T10:00+01:99",
                       "2026-12-12 junk",
                       "13/01/2026",
                       "1/2/26",
                       "1/2/2026 13:00 PM",
                       "1/2/2026 0:30 AM",
                       "0000-12-31",
                       "10000-01-01",
                       "0001-01-01T00:00:00+01:00",
                       "2026/12/12",
                       "T10:00",
                       "10:",
                       "2026-12-12T",
                       "2026-12-12T10:00Z+",
                       "2026-12-12 10:00:00 +01:00 extra"};
  for (const char* text : bad) {
    TIMEDATE td{{1, 2}};
    EXPECT_EQ(Parse(text, &td), ERR_BAD_ARGUMENT) << '"' << text << '"';
  }
  TIMEDATE td{};
  EXPECT_EQ(TimeFromText(nullptr, 5, &td), ERR_BAD_ARGUMENT);
  // The length bounds the text: what follows is not read.
  EXPECT_EQ(TimeFromText("2026-12-12XYZ", 10, &td), NOERROR);
  EXPECT_EQ(Text(td), "2026-12-12");
}

TEST(TimeText, WritesWhatIsPresentAndCutsToTheBuffer) {
  TimeFields f;
  f.year = 2026;
  f.month = 3;
  f.day = 29;
  f.hour = 1;
  f.minute = 2;
  f.second = 3;
  f.hundredth = 4;
  f.zone_minutes = -300;
  // Daylight saving adds an hour to the zone, so -300 minutes is written as -04:00 and not -05:00.
  f.dst = true;
  TIMEDATE td{};
  ASSERT_EQ(TimeFromFields(&f, &td), NOERROR);
  EXPECT_EQ(Text(td), "2026-03-29 01:02:03.04 -04:00");
  // Room for ten characters and the closing zero, which is exactly the date; the rest is cut and
  // reported as ERR_TRUNCATED.
  char small[11];
  uint16_t len = 0;
  EXPECT_EQ(TimeToText(&td, small, sizeof small, &len), ERR_TRUNCATED);
  EXPECT_STREQ(small, "2026-03-29");
  EXPECT_EQ(len, 10);
  TIMEDATE null_td{};
  // An all-zero time stamp has no text. The buffer still holds the date from the call before, so
  // this also shows that it is emptied and the length set to 0.
  EXPECT_EQ(TimeToText(&null_td, small, sizeof small, &len), ERR_BAD_ARGUMENT);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(len, 0);
}

TEST(TimeText, RandomTimeStampsSurviveTextAndBack) {
  // A fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(1108);
  // Minutes east of UTC: 345 is +05:45 and -210 is -03:30. With daylight saving, 840 becomes
  // +15:00, which the parser has to accept.
  const int zones[] = {0, 330, 345, -210, 840, -720, 60, -300};
  for (int i = 0; i < 5000; ++i) {
    TIMEDATE td{};
    const int64_t seconds = static_cast<int64_t>(rng() % 400000000000ULL) - 62000000000LL;
    TimeFromUnix(seconds, static_cast<int>(rng() % 100), zones[rng() % std::size(zones)],
                 rng() % 3 == 0, &td);
    const std::string text = Text(td);
    TIMEDATE back{};
    ASSERT_EQ(Parse(text, &back), NOERROR) << text;
    ASSERT_EQ(TimeCompare(&td, &back), 0) << text;
    // The texts are compared as well as the moments, because they also show the zone offset.
    ASSERT_EQ(Text(back), text);
  }
}

TEST(TimeText, FuzzedTextGivesAStatusNeverACrash) {
  std::mt19937 rng(4242);
  const std::string seeds[] = {"2026-12-12T16:46:12.5+05:45", "12/31/2026 11:59:59 PM",
                               "20261212T164612Z", "16:46"};
  const char alphabet[] = "0123456789-+:/.,TZ APMapm\t";
  for (int i = 0; i < 20000; ++i) {
    std::string text = seeds[rng() % std::size(seeds)];
    const int edits = 1 + rng() % 4;
    for (int e = 0; e < edits; ++e) {
      // Earlier edits may have emptied the text, and a remainder by zero is undefined, so the
      // position falls back to 0, where an insert still works.
      const size_t at = text.empty() ? 0 : rng() % text.size();
      switch (rng() % 4) {
        // The size is taken less one so that the literal's closing zero is never picked.
        case 0: if (!text.empty()) text[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
        case 1: text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        case 2: if (!text.empty()) text.erase(at, 1); break;
        default: text[at % (text.size() + 1)] = static_cast<char>(rng()); break;
      }
    }
    TIMEDATE td{};
    const STATUS status = Parse(text, &td);
    ASSERT_TRUE(status == NOERROR || status == ERR_BAD_ARGUMENT) << text;
    if (status == NOERROR) {
      TimeFields f;
      // Whatever the parser accepts must also split into fields, so a damaged value cannot pass as
      // a good one.
      ASSERT_EQ(TimeToFields(&td, &f), NOERROR) << text;
    }
  }
}
