// Dates as text. The expected texts were computed independently with
// Python's datetime and checked by reading each back with Python's ISO 8601
// and RFC 822 parsers (same instant, same offset).
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/timedate.h"
#include "session/dates.h"

namespace {

// One instant and the texts it must give. The offset in the texts is zone_minutes, plus 60 when
// dst is set: -300 with dst gives -04:00, and 720 with dst gives +13:00.
struct DateCase {
  int64_t unix_seconds;
  // Shown by styles 0 and 4 alone, as two digits: 4 becomes ".04". The other styles drop them
  // without rounding, so 99 hundredths leave the second as it is.
  int hundredths;
  int zone_minutes;  // east of UTC
  bool dst;
  // Styles 0 to 3 and 6 give local time, where 0 and 1 add the offset and 6 leaves it out; 4, 5
  // and 7 give UTC with a Z. Styles 2 and 3 are the local date alone.
  const char* iso[8];  // styles 0 to 7
  const char* rfc822;
};

// In the first row the instant is 13:05:09 UTC, and 60 minutes east make it 14:05:09. The offsets
// run from -12:00 to +14:00 and include half and quarter hours. Some rows fall on different days,
// even years, in local time and UTC: 23:30 on 31 December at -05:00 is 04:30 on 1 January in UTC.
// One-digit days are padded with a space in the mail form.
const DateCase kDates[] = {
    {1772370309LL, 25, 60, false,
     {"2026-03-01T14:05:09.25+01:00", "20260301T140509+0100", "2026-03-01", "20260301", "2026-03-01T13:05:09.25Z", "20260301T130509Z", "20260301T140509", "2026-03-01T13:05:09Z"},
     "Sun,  1 Mar 2026 14:05:09 +0100"},
    {1768483800LL, 0, -300, false,
     {"2026-01-15T08:30:00.00-05:00", "20260115T083000-0500", "2026-01-15", "20260115", "2026-01-15T13:30:00.00Z", "20260115T133000Z", "20260115T083000", "2026-01-15T13:30:00Z"},
     "Thu, 15 Jan 2026 08:30:00 -0500"},
    {1784118600LL, 99, -300, true,
     {"2026-07-15T08:30:00.99-04:00", "20260715T083000-0400", "2026-07-15", "20260715", "2026-07-15T12:30:00.99Z", "20260715T123000Z", "20260715T083000", "2026-07-15T12:30:00Z"},
     "Wed, 15 Jul 2026 08:30:00 -0400"},
    {1764527399LL, 50, 330, false,
     {"2025-11-30T23:59:59.50+05:30", "20251130T235959+0530", "2025-11-30", "20251130", "2025-11-30T18:29:59.50Z", "20251130T182959Z", "20251130T235959", "2025-11-30T18:29:59Z"},
     "Sun, 30 Nov 2025 23:59:59 +0530"},
    {1551331923LL, 4, -270, false,
     {"2019-02-28T01:02:03.04-04:30", "20190228T010203-0430", "2019-02-28", "20190228", "2019-02-28T05:32:03.04Z", "20190228T053203Z", "20190228T010203", "2019-02-28T05:32:03Z"},
     "Thu, 28 Feb 2019 01:02:03 -0430"},
    {1709164800LL, 0, 0, false,
     {"2024-02-29T00:00:00.00+00:00", "20240229T000000+0000", "2024-02-29", "20240229", "2024-02-29T00:00:00.00Z", "20240229T000000Z", "20240229T000000", "2024-02-29T00:00:00Z"},
     "Thu, 29 Feb 2024 00:00:00 +0000"},
    {1781913600LL, 0, 720, false,
     {"2026-06-20T12:00:00.00+12:00", "20260620T120000+1200", "2026-06-20", "20260620", "2026-06-20T00:00:00.00Z", "20260620T000000Z", "20260620T120000", "2026-06-20T00:00:00Z"},
     "Sat, 20 Jun 2026 12:00:00 +1200"},
    {1767980730LL, 12, 720, true,
     {"2026-01-10T06:45:30.12+13:00", "20260110T064530+1300", "2026-01-10", "20260110", "2026-01-09T17:45:30.12Z", "20260109T174530Z", "20260110T064530", "2026-01-09T17:45:30Z"},
     "Sat, 10 Jan 2026 06:45:30 +1300"},
    {1788552672LL, 13, 840, false,
     {"2026-09-05T10:11:12.13+14:00", "20260905T101112+1400", "2026-09-05", "20260905", "2026-09-04T20:11:12.13Z", "20260904T201112Z", "20260905T101112", "2026-09-04T20:11:12Z"},
     "Sat,  5 Sep 2026 10:11:12 +1400"},
    {1788646272LL, 13, -720, false,
     {"2026-09-05T10:11:12.13-12:00", "20260905T101112-1200", "2026-09-05", "20260905", "2026-09-05T22:11:12.13Z", "20260905T221112Z", "20260905T101112", "2026-09-05T22:11:12Z"},
     "Sat,  5 Sep 2026 10:11:12 -1200"},
    {1776169800LL, 0, 345, false,
     {"2026-04-14T18:15:00.00+05:45", "20260414T181500+0545", "2026-04-14", "20260414", "2026-04-14T12:30:00.00Z", "20260414T123000Z", "20260414T181500", "2026-04-14T12:30:00Z"},
     "Tue, 14 Apr 2026 18:15:00 +0545"},
    {1782905400LL, 0, -210, true,
     {"2026-07-01T09:00:00.00-02:30", "20260701T090000-0230", "2026-07-01", "20260701", "2026-07-01T11:30:00.00Z", "20260701T113000Z", "20260701T090000", "2026-07-01T11:30:00Z"},
     "Wed,  1 Jul 2026 09:00:00 -0230"},
    {1798777800LL, 0, -300, false,
     {"2026-12-31T23:30:00.00-05:00", "20261231T233000-0500", "2026-12-31", "20261231", "2027-01-01T04:30:00.00Z", "20270101T043000Z", "20261231T233000", "2027-01-01T04:30:00Z"},
     "Thu, 31 Dec 2026 23:30:00 -0500"},
    {1798715700LL, 0, 780, false,
     {"2027-01-01T00:15:00.00+13:00", "20270101T001500+1300", "2027-01-01", "20270101", "2026-12-31T11:15:00.00Z", "20261231T111500Z", "20270101T001500", "2026-12-31T11:15:00Z"},
     "Fri,  1 Jan 2027 00:15:00 +1300"},
    {1791032613LL, 33, -570, false,
     {"2026-10-03T03:33:33.33-09:30", "20261003T033333-0930", "2026-10-03", "20261003", "2026-10-03T13:03:33.33Z", "20261003T130333Z", "20261003T033333", "2026-10-03T13:03:33Z"},
     "Sat,  3 Oct 2026 03:33:33 -0930"},
    {1774744200LL, 0, 60, true,
     {"2026-03-29T02:30:00.00+02:00", "20260329T023000+0200", "2026-03-29", "20260329", "2026-03-29T00:30:00.00Z", "20260329T003000Z", "20260329T023000", "2026-03-29T00:30:00Z"},
     "Sun, 29 Mar 2026 02:30:00 +0200"},
};

// The zone and the dst flag are stored in the TIMEDATE along with the instant, so the formatters
// need no other argument to give local time.
plat::TIMEDATE At(const DateCase& c) {
  plat::TIMEDATE td;
  plat::TimeFromUnix(c.unix_seconds, c.hundredths, c.zone_minutes, c.dst, &td);
  return td;
}

std::string Iso(const plat::TIMEDATE& td, uint16_t style) {
  char text[64];
  // The filling keeps stray zero bytes in the buffer from hiding a missing terminator: strlen
  // would run on into the x's and differ from length.
  std::memset(text, 'x', sizeof text);
  uint16_t length = 0;
  const int ok = FormatISODateTime(&td, text, &length, style);
  EXPECT_EQ(ok, 1) << "style " << style;
  EXPECT_EQ(length, std::strlen(text));
  return text;
}

TEST(FormatISODateTime, EveryStyleInZonesEastAndWest) {
  for (const auto& c : kDates) {
    SCOPED_TRACE(c.rfc822);
    const plat::TIMEDATE td = At(c);
    for (uint16_t style = 0; style < 8; ++style) EXPECT_EQ(Iso(td, style), c.iso[style]);
    // Style 99 stands apart from 0 to 7 and gives the mail date.
    EXPECT_EQ(Iso(td, 99), c.rfc822);
  }
}

TEST(FormatRFC822Date, MatchesMailDates) {
  for (const auto& c : kDates) {
    const plat::TIMEDATE td = At(c);
    char text[64];
    ASSERT_EQ(FormatRFC822Date(&td, text), 1);
    EXPECT_STREQ(text, c.rfc822);
  }
}

TEST(FormatISODateTime, RefusesUnknownStylesAndMissingArguments) {
  const plat::TIMEDATE td = At(kDates[0]);
  char text[64] = "untouched";
  uint16_t length = 77;
  // 8 is the first value past the ISO styles, and 98 and 100 lie on either side of 99. A refused
  // style must leave both the text and the length as they were.
  for (uint16_t style : {uint16_t(8), uint16_t(98), uint16_t(100)}) {
    EXPECT_EQ(FormatISODateTime(&td, text, &length, style), 0);
  }
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(length, 77);
  EXPECT_EQ(FormatISODateTime(nullptr, text, &length, 0), 0);
  EXPECT_EQ(FormatISODateTime(&td, text, nullptr, 0), 0);
  EXPECT_EQ(FormatRFC822Date(nullptr, text), 0);
  // After the calls with a missing argument the text is empty, unlike after a refused style.
  EXPECT_STREQ(text, "");
}

TEST(FormatISODateTime, ADateWithoutTimeOfDayGivesTheDateAlone) {
  plat::TimeFields f;
  f.year = 2026;
  f.month = 7;
  f.day = 4;
  f.date_only = true;
  plat::TIMEDATE td;
  ASSERT_EQ(plat::TimeFromFields(&f, &td), 0);
  // The rest of the test relies on this mark for a missing time of day.
  ASSERT_EQ(td.Innards[0], plat::TIME_ANYTIME);
  // Styles that would show a time lose it together with the offset or Z, but keep their
  // punctuation: 0, 2, 4 and 7 have dashes, the others none.
  const char* expected[8] = {"2026-07-04", "20260704", "2026-07-04", "20260704",
                             "2026-07-04", "20260704", "20260704", "2026-07-04"};
  for (uint16_t style = 0; style < 8; ++style) EXPECT_EQ(Iso(td, style), expected[style]);
  char text[64];
  ASSERT_EQ(FormatRFC822Date(&td, text), 1);
  // A mail date cannot go without a time, so noon stands in. The 26 characters end just before the
  // offset, which is not compared.
  EXPECT_EQ(std::string(text).substr(0, 26), "Sat,  4 Jul 2026 12:00:00 ");
}

}  // namespace
