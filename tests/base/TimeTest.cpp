/*
 * Pins down the time helpers: tick differences and wraparound, calendar checks, conversion between
 * SYSTEMTIME, tm, time_t and a packed form, and text in both directions. Parsing, packing and
 * format cases sit in tables run through a loop, mostly with the input text added to failure
 * messages. Two tests alter state shared by the whole process, the tick offset and the TZ
 * variable, and put it back at the end because later tests would see it. Checks against the
 * running clock leave some slack.
 */
#include "common/base/time_help.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Builds a SYSTEMTIME from plain ints. Values are narrowed to 16 bits without a range check, which
// lets tests make impossible dates, and fields not set here stay zero.
SYSTEMTIME make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(y);
  t.wMonth = static_cast<uint16_t>(mo);
  t.wDay = static_cast<uint16_t>(d);
  t.wHour = static_cast<uint16_t>(h);
  t.wMinute = static_cast<uint16_t>(mi);
  t.wSecond = static_cast<uint16_t>(s);
  t.wMilliseconds = static_cast<uint16_t>(ms);
  return t;
}

TEST(TimeHelp, ClocksAndDifferences) {
  // An end value below the start counts as a wrap: the distance from 10 up to the maximum, plus 5.
  EXPECT_EQ(get_tick_diff(10, 5), UINT64_MAX - 10 + 5);
  EXPECT_EQ(get_tick_diff(5, 10), 5u);
  const int ms = get_clock_ms();
  EXPECT_GE(ms, 0);
  EXPECT_LE(ms, 999);
  const uint32_t a = get_tick_count();
  EXPECT_EQ(sleep_ms(20), 0);
  EXPECT_GE(get_tick_count() - a, 19u);
  EXPECT_FALSE(set_system_time(2024, 1, 1, 1, 0, 0, 0, 0));

  // The wall clock in ms is truncated to 32 bits explicitly.
  const uint64_t wall = static_cast<uint64_t>(std::time(nullptr)) * 1000u;
  const uint32_t t = get_time_ms();
  // The subtraction is modulo 2^32, so it holds even if the truncated value wraps between the two
  // readings. The wall value has whole seconds and can lag by 999 ms, well inside the 5000
  // allowed.
  EXPECT_LT(static_cast<uint32_t>(t - static_cast<uint32_t>(wall)), 5000u);
}

TEST(TimeHelp, TickSeamCrossesTheWrap) {
  // 10 ms before the wrap; set again if this thread was held back past it.
  uint32_t before = 0;
  auto start = std::chrono::steady_clock::now();
  for (int tries = 0; tries < 100; ++tries) {
    // The offset is cleared first, because the tick reading used to compute the new one would
    // otherwise include the old.
    set_tick_count_offset_for_tests(0);
    // Taken before the first tick reading, so the measured span covers at least the time between
    // before and after.
    start = std::chrono::steady_clock::now();
    // Places the counter 10 ms before the wrap. With a raw tick of 1000 the offset is 4294966286,
    // and the next reading is 4294967286, which is 2^32 - 10.
    set_tick_count_offset_for_tests(0u - get_tick_count() - 10u);
    before = get_tick_count();
    // A thread held back for more than 10 ms reads a small number, already past the wrap, and
    // tries again.
    if (before > 0xFFFFFF00u) break;
  }
  EXPECT_GT(before, 0xFFFFFF00u);
  sleep_ms(30);
  const uint32_t after = get_tick_count();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  // If before is 4294967286 and 30 ms pass, after is 20; 20 minus before in 32 bits is 30 again.
  EXPECT_LT(after, before);  // it wrapped
  // Unsigned differences stay right: the time that really passed, however long.
  EXPECT_GE(after - before, 29u);
  // The extra 1 covers the fraction of a millisecond cut off from waited.
  EXPECT_LE(after - before, static_cast<uint32_t>(waited) + 1u);
  // Later tests in this process read the same counter, so the offset must go back to zero.
  set_tick_count_offset_for_tests(0);
}

TEST(TimeHelp, CalendarHelpers) {
  // 2000 is a leap year because 400 divides it, while 1900 is not, being divisible by 100 but not
  // by 400. Month numbers 0 and 13 give 0 days.
  struct {
    int year;
    unsigned month;
    int days;
  } months[] = {{2000, 2, 29}, {1900, 2, 28},  {2024, 2, 29}, {2023, 2, 28},
                {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0}};
  for (const auto& m : months)
    EXPECT_EQ(get_month_days(m.year, m.month), m.days) << m.year << "-" << m.month;

  // The two times differ in milliseconds alone and compare as equal: the comparison goes no finer
  // than seconds.
  SYSTEMTIME a = make(2024, 5, 1, 13, 45, 7, 100), b = make(2024, 5, 1, 13, 45, 7, 900);
  EXPECT_EQ(compare_system_time(&a, &b), 0);
  b.wSecond = 8;
  EXPECT_EQ(compare_system_time(&a, &b), -1);
  EXPECT_EQ(compare_system_time(&b, &a), 1);

  SYSTEMTIME late = make(2024, 1, 1, 23, 59, 59);
  EXPECT_TRUE(is_valid_system_time(&late));
  late.wHour = 24;
  EXPECT_FALSE(is_valid_system_time(&late));

  SYSTEMTIME st = make(2024, 3, 5, 10, 20, 30);
  struct tm tm;
  system_time_to_time(&st, &tm);
  // A tm counts years from 1900 and months from 0, so 2024 becomes 124 and March becomes 2.
  EXPECT_EQ(tm.tm_year, 124);
  EXPECT_EQ(tm.tm_mon, 2);
  SYSTEMTIME back;
  time_to_system_time(&tm, &back);
  EXPECT_EQ(compare_system_time(&st, &back), 0);

  SYSTEMTIME utc;
  // 1970 had 365 days, so this many seconds after the epoch is exactly 1 January 1971.
  ASSERT_TRUE(time_t_to_system_time(86400 * 365, &utc));
  EXPECT_EQ(utc.wYear, 1971);
  EXPECT_EQ(utc.wMonth, 1);
  EXPECT_EQ(utc.wDay, 1);
  char buf[32];
  // Despite its name this formats a time_t into the buffer. It returns the number of characters
  // written without the terminator, 16 here; string_to_system_time does the same for a SYSTEMTIME.
  EXPECT_EQ(string_to_time_t(buf, sizeof buf, "%Y-%m-%d %H:%M", 0), 16);
  EXPECT_STREQ(buf, "1970-01-01 00:00");
  EXPECT_EQ(string_to_system_time(buf, sizeof buf, "%d/%m/%Y", &st), 10);
  EXPECT_STREQ(buf, "05/03/2024");
}

TEST(TimeHelp, ParseSystemTimeTable) {
  struct Case {
    std::string text;
    bool ok;
    int y, mo, d, h, mi, s;
    // Expected flag: 1 for the rows whose text ends in GMT, 0 for the other accepted rows. The row
    // with +0100 parses, but its hour stays 10 and the flag stays 0.
    int gmt;
  };
  // Two-digit years are placed in a century, 24 as 2024 and 94 as 1994. A missing month or day
  // becomes 1 and a missing time 0. Text without a date, such as "Hello world", is accepted with
  // zero fields, while empty text is refused. The literals with hex escapes are split because an
  // escape takes in all hex digits that follow, so a digit of the date would become part of it.
  const Case cases[] = {
      {"Tue, 05 Mar 2024 10:20:30 GMT", true, 2024, 3, 5, 10, 20, 30, 1},
      {"Tue, 05 Mar 2024 10:20:30 +0100", true, 2024, 3, 5, 10, 20, 30, 0},
      {"Tuesday, 05-Mar-24 10:20:30 GMT", true, 2024, 3, 5, 10, 20, 30, 1},
      {"Sunday, 06-Nov-94 08:49:37 GMT", true, 1994, 11, 6, 8, 49, 37, 1},
      {"Tue Mar  5 10:20:30 2024", true, 2024, 3, 5, 10, 20, 30, 0},
      {"Tue, 05 Xyz 2024 10:20:30 GMT", false, 0, 0, 0, 0, 0, 0, 0},
      {"Tue, 05 Mar", false, 0, 0, 0, 0, 0, 0, 0},
      {"Tuesda, 05-Mar-24 10:20:30 GMT", false, 0, 0, 0, 0, 0, 0, 0},
      {"Hello world", true, 0, 0, 0, 0, 0, 0, 0},
      {"2024-03-05 10:20:30", true, 2024, 3, 5, 10, 20, 30, 0},
      {"2024/3/5", true, 2024, 3, 5, 0, 0, 0, 0},
      {"2024.03", true, 2024, 3, 1, 0, 0, 0, 0},
      {"2024", true, 2024, 1, 1, 0, 0, 0, 0},
      {"2024\xC4\xEA"
       "1\xD4\xC2"
       "31\xC8\xD5",
       true, 2024, 1, 31, 0, 0, 0, 0},
      {"2024\xC4\xEA"
       "1\xC8\xD5",
       false, 0, 0, 0, 0, 0, 0, 0},  // a day unit for the month
      {"2024-13-01", false, 0, 0, 0, 0, 0, 0, 0},
      {"2024-12-01 24:00", false, 0, 0, 0, 0, 0, 0, 0},
      {"2024-12-01 23:60", false, 0, 0, 0, 0, 0, 0, 0},
      {"0-1-1", false, 0, 0, 0, 0, 0, 0, 0},
      {"2024:01", false, 0, 0, 0, 0, 0, 0, 0},
      {"2024-1-2 3:4'5\"", true, 2024, 1, 2, 3, 4, 5, 0},
      {"1-2-3 4:5:6.7.8", false, 0, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t;
    // Starts at -1, so a row that expects 0 proves that the parser wrote the flag.
    int gmt = -1;
    const bool ok = parse_system_time(c.text.c_str(), &t, &gmt);
    EXPECT_EQ(ok, c.ok) << c.text;
    // Fields are compared just for rows that parse and should. After a refusal t may hold nothing
    // usable, since it starts uninitialised.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(t.wYear, c.y) << c.text;
    EXPECT_EQ(t.wMonth, c.mo) << c.text;
    EXPECT_EQ(t.wDay, c.d) << c.text;
    EXPECT_EQ(t.wHour, c.h) << c.text;
    EXPECT_EQ(t.wMinute, c.mi) << c.text;
    EXPECT_EQ(t.wSecond, c.s) << c.text;
    EXPECT_EQ(gmt, c.gmt) << c.text;
  }
  time_t when = 0;
  // The flag pointer may be null when the caller does not need it.
  EXPECT_TRUE(parse_time("2024-03-05 10:20:30", &when, nullptr));
  // The bound lies in November 2023, months before the parsed date, so the check holds whatever
  // the zone offset.
  EXPECT_GT(when, 1700000000);
  EXPECT_FALSE(parse_time("2024-13", &when, nullptr));
}

TEST(TimeHelp, PackedTimeRoundTripsAndKeepsTheUnusedBits) {
  // The last row is no real date: it fills the fields to their full width, 16 bits for the year, 4
  // for the month, 5 each for day and hour, 6 each for minute and second, 42 in total. A value
  // that spilled into its neighbour would show.
  const SYSTEMTIME cases[] = {make(2024, 12, 31, 23, 59, 59), make(1, 1, 1, 0, 0, 0),
                              make(65535, 15, 31, 31, 63, 63)};
  for (const SYSTEMTIME& st : cases) {
    PACKEDTIME p;
    // Starting from ones shows two things: packing must clear bits inside the fields as well as
    // set them, and must leave the bits above them alone.
    std::memset(&p, 0xFF, sizeof p);
    SYSTEMTIME2PACKEDTIME(&st, &p);
    EXPECT_EQ(p.bytes[5] & 0xFC, 0xFC);  // bits 42..47 untouched
    SYSTEMTIME out = make(0, 0, 0);
    // The packed form has no room for milliseconds, so unpacking must leave this marker as it is.
    out.wMilliseconds = 777;
    PACKEDTIME2SYSTEMTIME(&p, &out);
    EXPECT_EQ(compare_system_time(&st, &out), 0);
    EXPECT_EQ(out.wMilliseconds, 777);
  }
  // The layout: 2024-12-31 23:59:59.
  PACKEDTIME p{};
  const SYSTEMTIME st = make(2024, 12, 31, 23, 59, 59);
  SYSTEMTIME2PACKEDTIME(&st, &p);
  // Assembled byte by byte, lowest first, so the expected layout does not depend on the byte order
  // of the host.
  const uint64_t v =
      static_cast<uint64_t>(p.bytes[0]) | static_cast<uint64_t>(p.bytes[1]) << 8 |
      static_cast<uint64_t>(p.bytes[2]) << 16 | static_cast<uint64_t>(p.bytes[3]) << 24 |
      static_cast<uint64_t>(p.bytes[4]) << 32 | static_cast<uint64_t>(p.bytes[5]) << 40;
  EXPECT_EQ(v, 2024ull | 12ull << 16 | 31ull << 20 | 23ull << 25 | 59ull << 30 | 59ull << 36);
}

TEST(TimeHelp, TimeToStringTable) {
  struct Case {
    const char* text;
    const char* format;
    bool ok;
    int hour, min, sec, mday, mon, year, wday, yday;
    size_t used;
  };
  // A -1 marks a field the format must not touch. With %p, 12 am becomes hour 0 and 12 pm stays
  // 12. The years 24 and 69 both land after 2000, as 124 and 169. Day 100 of the year is stored as
  // 99, since tm_yday counts from 0.
  const Case cases[] = {
      {"12:30", "%H:%M", true, 12, 30, -1, -1, -1, -1, -1, -1, 5},
      {"1:05pm", "%I:%M%p", true, 13, 5, -1, -1, -1, -1, -1, -1, 6},
      {"1:05am", "%I:%M%p", true, 1, 5, -1, -1, -1, -1, -1, -1, 6},
      {"12:00am", "%I:%M%p", true, 0, 0, -1, -1, -1, -1, -1, -1, 7},
      {"12:00pm", "%I:%M%p", true, 12, 0, -1, -1, -1, -1, -1, -1, 7},
      {"Tue Mar  5 10:20:30 2024", "%c", true, 10, 20, 30, 5, 2, 124, 2, -1, 24},
      {"03/05/24", "%D", true, -1, -1, -1, 5, 2, 124, -1, -1, 8},
      {"03/05/69", "%D", true, -1, -1, -1, 5, 2, 169, -1, -1, 8},
      {"December 7", "%B %e", true, -1, -1, -1, 7, 11, -1, -1, -1, 10},
      {"Dec  7", "%b %e", true, -1, -1, -1, 7, 11, -1, -1, -1, 6},
      {"Monday", "%A", true, -1, -1, -1, -1, -1, -1, 1, -1, 6},
      {"100%", "%j%%", true, -1, -1, -1, -1, -1, -1, -1, 99, 4},
      {"  42", " %S", true, -1, -1, 42, -1, -1, -1, -1, -1, 4},
      {"x12", "%H", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"12-30", "%H:%M", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"Foo", "%b", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"10", "%Q", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"99999999999999999999", "%C", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // beyond any date field
      {"-22222222", "%C", false, 0, 0, 0, 0, 0, 0, 0, 0, 0},             // a year tm cannot hold
  };
  for (const Case& c : cases) {
    struct tm tm;
    std::memset(&tm, 0xFF, sizeof tm);  // every field -1: untouched ones stay so
    // Despite its name this parses text into a tm. It returns a pointer to the first unread
    // character, or null if text and format do not match.
    const char* end = time_to_string(c.text, c.format, &tm);
    EXPECT_EQ(end != nullptr, c.ok) << c.text << " / " << c.format;
    if (end == nullptr || !c.ok) continue;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.used) << c.text;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.text;
    EXPECT_EQ(tm.tm_min, c.min) << c.text;
    EXPECT_EQ(tm.tm_sec, c.sec) << c.text;
    EXPECT_EQ(tm.tm_mday, c.mday) << c.text;
    EXPECT_EQ(tm.tm_mon, c.mon) << c.text;
    EXPECT_EQ(tm.tm_year, c.year) << c.text;
    EXPECT_EQ(tm.tm_wday, c.wday) << c.text;
    EXPECT_EQ(tm.tm_yday, c.yday) << c.text;
  }
}

TEST(TimeHelp, WeekNumbers) {
  // 2024-01-01 was a Monday (w1 = 1).
  struct tm tm {};
  // The year has to be in place before parsing: the text gives just weekday and week, and the day
  // of the year depends on the weekday of 1 January.
  tm.tm_year = 124;
  ASSERT_NE(time_to_string("1 2", "%w %U", &tm), nullptr);  // Monday of week 2 (from Sunday)
  // Week 2 times 7, plus weekday 1, minus weekday 1 of 1 January, gives 14, which is 15 January.
  EXPECT_EQ(tm.tm_yday, 2 * 7 + 1 - 1);
  tm = {};
  tm.tm_year = 124;
  ASSERT_NE(time_to_string("1 1", "%w %W", &tm), nullptr);
  EXPECT_EQ(tm.tm_yday, 7);
  tm = {};
  tm.tm_year = 124;
  ASSERT_NE(time_to_string("1 1", "%w %V", &tm), nullptr);  // ISO week 1 starts 2024-01-01
  EXPECT_EQ(tm.tm_yday, 0);
  tm = {};
  tm.tm_year = 121;  // 2021-01-01 was a Friday: ISO week 1 starts on 4 January
  ASSERT_NE(time_to_string("3 1", "%w %V", &tm), nullptr);
  EXPECT_EQ(tm.tm_yday, 5);  // Wednesday 6 January
  tm = {};
  tm.tm_year = 124;
  ASSERT_NE(time_to_string("0 0", "%w %U", &tm), nullptr);  // before 1 January: clamped
  // The Sunday of week 0 would be 0 * 7 + 0 - 1 = -1, the last day of 2023. The day is held at 0
  // and the weekday becomes Monday, to agree with 1 January.
  EXPECT_EQ(tm.tm_yday, 0);
  EXPECT_EQ(tm.tm_wday, 1);
  // A week number over the largest and smallest years a tm can hold.
  for (int year : {INT_MAX, INT_MIN}) {
    tm = {};
    tm.tm_year = year;
    // Adding 1900 to INT_MAX does not fit an int, so the weekday cannot be worked out in plain int
    // arithmetic from the calendar year. The exact day is left open here.
    EXPECT_NE(time_to_string("1 2", "%w %U", &tm), nullptr);
    EXPECT_GE(tm.tm_yday, 0);
  }
}

TEST(TimeHelp, LocalTimeStringShapes) {
  char buf[40];
  // The flags select date, time and milliseconds. The content changes with the clock, so lengths
  // and separators are checked instead.
  local_time_string(buf, true, true, false);
  // 10-character date, comma and blank, 8-character time, blank.
  EXPECT_EQ(std::strlen(buf), 21u);
  EXPECT_EQ(buf[4], '-');
  EXPECT_EQ(buf[10], ',');
  EXPECT_EQ(buf[20], ' ');
  local_time_string(buf, true, true, true);
  EXPECT_EQ(std::strlen(buf), 25u);  // 26 bytes with the terminator
  EXPECT_EQ(buf[20], '.');
  local_time_string(buf, true, false, false);
  EXPECT_EQ(std::strlen(buf), 10u);
  // Without the date the time is appended to what the buffer holds, so it must already contain a
  // terminated string: 1 character, 8 of time and a blank make 10.
  std::strcpy(buf, ">");
  local_time_string(buf, false, true, false);
  EXPECT_EQ(std::strlen(buf), 10u);
  EXPECT_EQ(buf[0], '>');
}

// Daylight saving counts in local time: in a zone with summer time, a July
// date shows the summer offset.
TEST(TimeHelp, LocalTimeFollowsDaylightSaving) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may replace the storage getenv pointed to. Afterwards old just tells
  // whether TZ was set at all.
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  SYSTEMTIME st = make(2024, 7, 1, 12, 0, 0);
  time_t t = 0;
  ASSERT_TRUE(system_time_to_time_t(&st, &t));
  EXPECT_EQ(t, 1719828000);  // 2024-07-01 10:00:00 UTC
  SYSTEMTIME winter = make(2024, 1, 1, 12, 0, 0);
  ASSERT_TRUE(system_time_to_time_t(&winter, &t));
  EXPECT_EQ(t, 1704106800);  // 2024-01-01 11:00:00 UTC

  // GetLocalTime shows the zone's current offset, summer time included.
  for (const char* zone : {"Europe/Berlin", "Australia/Sydney", "America/New_York"}) {
    setenv("TZ", zone, 1);
    tzset();
    // The two clocks are read one after the other, so a second may tick over in between. Readings
    // with unequal seconds are thrown away, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
      SYSTEMTIME utc, local;
      GetSystemTime(&utc);
      GetLocalTime(&local);
      const time_t now = std::time(nullptr);
      struct tm parts;
      localtime_r(&now, &parts);
      if (utc.wSecond != local.wSecond) continue;  // a second passed in between: look again
      const int utc_min = utc.wHour * 60 + utc.wMinute;
      const int local_min = local.wHour * 60 + local.wMinute;
      // Brings the difference into 0 to 1439, as the two clocks may be on different days. For UTC
      // 02:00 and local 21:00 it is 1260 - 120 = 1140, the same as -300 minutes modulo a day.
      const int offset = ((local_min - utc_min) % 1440 + 1440) % 1440;
      EXPECT_EQ(offset, static_cast<int>((parts.tm_gmtoff / 60 % 1440 + 1440) % 1440)) << zone;
      break;
    }
  }
  // An unset TZ must be removed again, since an empty value is not the same as none.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
