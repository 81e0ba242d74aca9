/*
 * Reads the system clocks and converts dates between SYSTEMTIME, struct tm, time_t, a six-byte
 * packed form and text. Text is read on two routes: parse_system_time chooses between weekday-led
 * and numeric dates by the first character, while time_to_string follows a caller's format through
 * read_by_format. SYSTEMTIME holds full years and months from 1, struct tm years since 1900 and
 * months from 0, and the conversions shift between the two. The tick offset is the only state that
 * changes between calls.
 */
#include "common/base/time_help.h"

#include "common/utils/unicode_help.h"
#include "common/utils/util.h"

#include <sys/time.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Atomic because threads may read the tick count while the offset is being set.
std::atomic<uint32_t> g_tickOffset{0};

// The position in each name table is the value stored: weekdays count from Sunday as 0 and months
// from January as 0, as in struct tm.
const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
// The unit characters of the numeric date form, GB2312: year, month, day,
// hour, minute, second.
const unsigned char kUnits[6][2] = {{0xC4, 0xEA}, {0xD4, 0xC2}, {0xC8, 0xD5},
                                    {0xCA, 0xB1}, {0xB7, 0xD6}, {0xC3, 0xEB}};

void fill_from_tm(const struct tm& t, long usec, SYSTEMTIME* out) {
  out->wYear = static_cast<uint16_t>(t.tm_year + 1900);
  out->wMonth = static_cast<uint16_t>(t.tm_mon + 1);
  // The weekday is not taken over from t, so code that needs it must get it elsewhere.
  out->wDayOfWeek = 0;
  out->wDay = static_cast<uint16_t>(t.tm_mday);
  out->wHour = static_cast<uint16_t>(t.tm_hour);
  out->wMinute = static_cast<uint16_t>(t.tm_min);
  out->wSecond = static_cast<uint16_t>(t.tm_sec);
  out->wMilliseconds = static_cast<uint16_t>(usec / 1000);
}

// Compares three letters and minds their case, so "Mar" and "March" both give 2 while "MAR" gives
// -1.
int month_index(const char* p) {
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(p, kMonths[i], 3) == 0) return i;
  return -1;
}

uint16_t num(const char* p, int width) {
  return static_cast<uint16_t>(atoix(p, width));
}

// field is the zero-based position of the number just read, so the set depends on what that number
// was: a blank may follow only the day, and a colon only the hour or a later number.
bool separator_allowed(int field, unsigned char c) {
  const bool basic = c == '.' || c == '/' || c == '-';
  switch (field) {
    case 0:
    case 1:
      return basic;
    case 2:
      return basic || c == ' ';
    case 3:
      return basic || c == ':';
    case 4:
      return basic || c == ':' || c == '\'';
    case 5:
    case 6:
      return basic || c == ':' || c == '"';
    default:
      return true;
  }
}

bool parse_named(const char* text, size_t len, SYSTEMTIME* out, int* is_gmt) {
  int weekday = -1;
  for (int i = 0; i < 7; ++i)
    if (std::strncmp(text, kWeekdays[i], 3) == 0) weekday = i;
  // Text that starts with a letter but with no weekday still returns true, with all fields left at
  // 0. is_valid_system_time refuses such a result because its month is 0.
  if (weekday < 0) return true;
  out->wDayOfWeek = static_cast<uint16_t>(weekday);
  int month;
  if (text[3] == ' ') {  // asctime
    // The length test comes first so that every fixed column below lies inside the text. The year
    // fills columns 20 to 23, hence 24 characters.
    if (len < 24 || (month = month_index(text + 4)) < 0) return false;
    out->wDay = num(text + 8, 2);
    out->wHour = num(text + 11, 2);
    out->wMinute = num(text + 14, 2);
    out->wSecond = num(text + 17, 2);
    out->wYear = num(text + 20, 4);
  } else if (text[3] == ',') {  // RFC 1123
    // In "Tue, 05 Mar 2024 14:30:00 GMT" the day is at 5, the month at 8, the year at 12 and the
    // time at 17. The seconds end at column 24, so 25 characters suffice and the zone is optional.
    if (len < 25 || (month = month_index(text + 8)) < 0) return false;
    out->wDay = num(text + 5, 2);
    out->wYear = num(text + 12, 4);
    out->wHour = num(text + 17, 2);
    out->wMinute = num(text + 20, 2);
    out->wSecond = num(text + 23, 2);
    if (len > 28 && is_gmt) *is_gmt = std::strncmp(text + 26, "GMT", 3) == 0;
  } else {  // RFC 850
    // The full weekday name varies in length, so the columns count from its end. In "Tuesday,
    // 05-Mar-24 14:30:00 GMT", n is 7, the day is at 9, the month at 12 and the two-digit year at
    // 16.
    const size_t n = std::strlen(kWeekdayNames[weekday]);
    if (std::strncmp(text, kWeekdayNames[weekday], n) != 0 || len < n + 20 ||
        (month = month_index(text + n + 5)) < 0)
      return false;
    out->wDay = num(text + n + 2, 2);
    // Two-digit years: 70-99 are 1970-1999, 00-69 are 2000-2069.
    const int yy = num(text + n + 9, 2);
    out->wYear = static_cast<uint16_t>(yy >= 70 ? 1900 + yy : 2000 + yy);
    out->wHour = num(text + n + 12, 2);
    out->wMinute = num(text + n + 15, 2);
    out->wSecond = num(text + n + 18, 2);
    if (len >= n + 24 && is_gmt) *is_gmt = std::strncmp(text + n + 21, "GMT", 3) == 0;
  }
  out->wMonth = static_cast<uint16_t>(month + 1);
  return true;
}

// The fields of the numeric form in their order, with the values each takes.
struct NumericField {
  uint16_t SYSTEMTIME::*field;
  unsigned low;
  unsigned high;
};
// Indexed by the position of the number in the text. The day limit is 31 whatever the month.
const NumericField kNumericFields[6] = {
    {&SYSTEMTIME::wYear, 1, 0xFFFF}, {&SYSTEMTIME::wMonth, 1, 12},  {&SYSTEMTIME::wDay, 1, 31},
    {&SYSTEMTIME::wHour, 0, 23},     {&SYSTEMTIME::wMinute, 0, 59}, {&SYSTEMTIME::wSecond, 0, 59}};

bool parse_numeric(const char* text, SYSTEMTIME* out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int fields = 0;
  // Each turn reads one number and the separator or unit after it. "2024-03-05 14:30:00.250" takes
  // seven turns; the seventh number is accepted but not stored.
  while (*p != 0) {
    const unsigned char* start = p;
    while (std::isdigit(*p)) ++p;
    const unsigned value = atoix(reinterpret_cast<const char*>(start), static_cast<int>(p - start));
    if (*p != 0) {
      // The second byte is tested for zero first, so stepping over a two-byte character cannot
      // pass the end of the text. Up to the sixth number, the character must be the unit belonging
      // to that position.
      if (p[1] != 0 && is_valid_gb2312(p[0], p[1])) {
        if (fields > 6)
          p += 2;
        else if (fields <= 5 && p[0] == kUnits[fields][0] && p[1] == kUnits[fields][1])
          p += 2;
        else
          return false;
      } else if (separator_allowed(fields, *p)) {
        ++p;
      } else {
        return false;
      }
    }
    if (fields < 6) {
      const NumericField& f = kNumericFields[fields];
      if (value < f.low || value > f.high) return false;
      out->*f.field = static_cast<uint16_t>(value);
    }
    // An eighth number makes the whole text invalid.
    if (++fields > 7) return false;
  }
  // Missing parts take their first value: "2024" becomes 1 January and "2024-03" becomes 1 March.
  // The time fields keep the zeros set by parse_system_time.
  if (fields == 1) {
    out->wMonth = 1;
    out->wDay = 1;
  } else if (fields == 2) {
    out->wDay = 1;
  }
  return fields >= 1 && fields <= 7;
}

// The weekday (0 Sunday) of a date of the Gregorian calendar.
// Computed in 64 bits: a caller's tm may hold any year tm can.
int weekday_of(long long year, int month, int day) {
  static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, which puts the leap day at the end of the
  // counted year.
  if (month < 3) year -= 1;
  // For 5 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 5 = 2522, and 2522 % 7 = 2, a Tuesday.
  // Negative years can leave a negative remainder, which the next line lifts into 0..6.
  const long long w = (year + year / 4 - year / 100 + year / 400 + t[month - 1] + day) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

const char* match_name(const char* text, const char* const* names, int count, int* index) {
  for (int i = 0; i < count; ++i) {
    // The whole name must match, including case. No name in a table begins another one, so the
    // search order does not affect the result.
    const size_t n = std::strlen(names[i]);
    if (std::strncmp(text, names[i], n) == 0) {
      *index = i;
      return text + n;
    }
  }
  return nullptr;
}

// A decimal number (leading blanks and a sign allowed); numbers beyond any
// date field are refused, so that the field arithmetic cannot overflow.
const char* read_number(const char* text, long* value) {
  // strtol takes all the digits that follow, not a fixed width, so adjacent numbers in the text
  // need something between them.
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  // An overflowing number comes back from strtol as the largest or smallest long, which these
  // limits refuse as well.
  if (end == nullptr || end == text || *value > 100000000L || *value < -100000000L) return nullptr;
  return end;
}

// Sets the field a numeric conversion stands for from the number read;
// false for a century whose year tm cannot hold.
bool store_number(char c, long n, struct tm* out) {
  switch (c) {
    case 'C':
      if (n > 1000000L || n < -1000000L) return false;
      // Century 20 gives 2000 - 1900 = 100. The limit above keeps the product within int.
      out->tm_year = static_cast<int>(n * 100 - 1900);
      break;
    case 'd':
    case 'e':
      out->tm_mday = static_cast<int>(n);
      break;
    case 'H':
    case 'k':
      out->tm_hour = static_cast<int>(n);
      break;
    case 'I':
    case 'l':
      // 12 is stored as 0 so that 12 am is hour 0; the 'p' conversion then adds 12 for pm.
      out->tm_hour = n == 12 ? 0 : static_cast<int>(n);
      break;
    case 'j':
      out->tm_yday = static_cast<int>(n - 1);
      break;
    case 'M':
      out->tm_min = static_cast<int>(n);
      break;
    case 'm':
      out->tm_mon = static_cast<int>(n - 1);
      break;
    case 'S':
      out->tm_sec = static_cast<int>(n);
      break;
    case 'Y':
      out->tm_year = static_cast<int>(n - 1900);
      break;
    case 'y':
      // 94 stays 94 for 1994, and 24 becomes 124 for 2024.
      out->tm_year = static_cast<int>(n >= 70 ? n : n + 100);
      break;
    case 'u':
      out->tm_wday = static_cast<int>(n - 1);
      break;
    case 'w':
      out->tm_wday = static_cast<int>(n);
      break;
    default:
      break;
  }
  return true;
}

const char* read_by_format(const char* text, const char* format, struct tm* out, int depth) {
  // The composite formats below expand to plain conversions only, so depth reaches 1. The limit
  // would stop a composite that came to contain itself.
  if (depth > 4) return nullptr;
  while (*format != 0) {
    const unsigned char f = static_cast<unsigned char>(*format);
    // Blank space in the format matches a run of any length in the text, including none.
    if (std::isspace(f)) {
      while (std::isspace(static_cast<unsigned char>(*text))) ++text;
      ++format;
      continue;
    }
    if (f != '%') {
      if (*text != *format) return nullptr;
      ++text;
      ++format;
      continue;
    }
    ++format;
    // The E and O modifiers are accepted and have no effect.
    if (*format == 'E' || *format == 'O') ++format;
    // A lone percent sign at the end of the format is treated like %%.
    const char c = *format == 0 ? '%' : *format;
    if (*format != 0) ++format;
    long n = 0;
    int index = 0;
    const char* composite = nullptr;
    switch (c) {
      case '%':
        if (*text != '%') return nullptr;
        ++text;
        break;
      case 'a':
      case 'A':
        text = match_name(text, c == 'a' ? kWeekdays : kWeekdayNames, 7, &index);
        if (text == nullptr) return nullptr;
        out->tm_wday = index;
        break;
      case 'b':
      case 'h':
      case 'B':
        text = match_name(text, c == 'B' ? kMonthNames : kMonths, 12, &index);
        if (text == nullptr) return nullptr;
        out->tm_mon = index;
        break;
      case 'C':
      case 'd':
      case 'e':
      case 'H':
      case 'k':
      case 'I':
      case 'l':
      case 'j':
      case 'M':
      case 'm':
      case 'S':
      case 'Y':
      case 'y':
      case 'u':
      case 'w':
        if ((text = read_number(text, &n)) == nullptr) return nullptr;
        if (!store_number(c, n, out)) return nullptr;
        break;
      case 'p': {
        if (std::strncmp(text, "am", 2) == 0) {
          text += 2;
        } else if (std::strncmp(text, "pm", 2) == 0) {
          text += 2;
          // Adjusts the hour already in out, so the format must name the hour before am or pm: 3
          // becomes 15, and the 0 stored for 12 becomes 12.
          out->tm_hour = out->tm_hour != 0 ? out->tm_hour + 12 : 12;
        } else {
          return nullptr;
        }
        break;
      }
      case 'U':
      case 'W':
      case 'V': {
        if ((text = read_number(text, &n)) == nullptr) return nullptr;
        // The day of the year is worked out from tm_year and tm_wday, so the year and weekday must
        // be in out before a week number is read.
        const int w1 = weekday_of(static_cast<long long>(out->tm_year) + 1900, 1, 1);
        // Renumbers 1 January's weekday so that Monday is 0 and Sunday is 6.
        const int m1 = (w1 + 6) % 7;
        const int wd = out->tm_wday;
        // For ISO week 10 and a Tuesday in 2024, m1 is 0, so yday = 9 * 7 + 0 + 1 - 0 = 64, which
        // is 5 March counted from 0.
        int yday;
        if (c == 'U')
          yday = static_cast<int>(n * 7) + wd - w1;
        else if (c == 'W')
          yday = static_cast<int>(n * 7) + (wd + 6) % 7 - m1;
        else  // ISO: week 1 holds the year's first Thursday
          yday = static_cast<int>((n - 1) * 7) + (m1 < 4 ? 0 : 7) + (wd + 6) % 7 - m1;
        // A weekday can fall before 1 January within the year's first week; the day of the year
        // then stays at 0.
        if (yday < 0) {
          yday = 0;
          out->tm_wday = c == 'U' ? w1 : (c == 'W' ? (m1 + 1) % 7 : m1);
        }
        out->tm_yday = yday;
        break;
      }
      case 'n':
        if (*text != '\n') return nullptr;
        ++text;
        break;
      case 't':
        if (*text != '\t') return nullptr;
        ++text;
        break;
      // A zone name is neither read nor checked: nothing is consumed, so any zone text is left for
      // the next part of the format.
      case 'Z':
        break;
      case 'c':
        composite = "%a %b %e %H:%M:%S %Y";
        break;
      case 'D':
        composite = "%m/%d/%y";
        break;
      case 'R':
        composite = "%H:%M";
        break;
      case 'r':
        composite = "%I:%M:%S %p";
        break;
      case 'T':
      case 'X':
        composite = "%H:%M:%S";
        break;
      case 'x':
        composite = "%Y:%m:%d";
        break;
      default:
        return nullptr;  // a conversion this reader does not know
    }
    // The composite continues at the current text position and writes to the same out, as if its
    // conversions stood in the outer format.
    if (composite != nullptr && (text = read_by_format(text, composite, out, depth + 1)) == nullptr)
      return nullptr;
  }
  return text;
}

}  // namespace

uint32_t get_tick_count() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  const uint64_t ms =
      static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
  // The sum wraps modulo 2^32, about every 49.7 days. Subtracting two counts as uint32_t still
  // gives the right interval across one wrap.
  return static_cast<uint32_t>(ms) + g_tickOffset.load(std::memory_order_relaxed);
}

void set_tick_count_offset_for_tests(uint32_t offset) {
  g_tickOffset.store(offset, std::memory_order_relaxed);
}

uint64_t get_tick_diff(uint64_t start, uint64_t end) {
  return end >= start ? end - start : (UINT64_MAX - start) + end;
}

int get_clock_ms() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  // Only the millisecond part of the current second, 0 to 999, so the value starts over each
  // second.
  return static_cast<int>(tv.tv_usec / 1000);
}

uint32_t get_time_ms() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  const uint64_t ms =
      static_cast<uint64_t>(tv.tv_sec) * 1000u + static_cast<uint64_t>(tv.tv_usec) / 1000u;
  // Wall-clock milliseconds since 1970 cut to their low 32 bits. Unlike get_tick_count, this value
  // jumps when the system clock is set.
  return static_cast<uint32_t>(ms & 0xFFFFFFFFu);
}

int sleep_ms(unsigned ms) {
  timespec t;
  t.tv_sec = static_cast<time_t>(ms / 1000);
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // The time left after an interrupting signal is not slept; the caller gets -1 instead.
  return nanosleep(&t, nullptr) == 0 ? 0 : -1;
}

// Setting the clock is not supported: the arguments are ignored and every call reports failure.
bool set_system_time(int, int, int, int, int, int, int, int) {
  return false;
}

namespace {

// The present moment through gmtime_r or localtime_r.
void now_as_system_time(struct tm* (*split)(const time_t*, struct tm*), SYSTEMTIME* out) {
  if (out == nullptr) return;
  timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm t;
  const time_t secs = tv.tv_sec;
  // Both functions passed here fill the caller's struct tm rather than a shared static one, so
  // threads can ask for the time at once.
  split(&secs, &t);
  fill_from_tm(t, tv.tv_usec, out);
}

}  // namespace

void GetSystemTime(SYSTEMTIME* out) {
  now_as_system_time(gmtime_r, out);
}

void GetLocalTime(SYSTEMTIME* out) {
  now_as_system_time(localtime_r, out);
}

int compare_system_time(const SYSTEMTIME* a, const SYSTEMTIME* b) {
  // Ordered from the most to the least significant field, so the first difference decides. Weekday
  // and milliseconds are left out: two times within the same second compare equal.
  const uint16_t SYSTEMTIME::*fields[] = {&SYSTEMTIME::wYear,   &SYSTEMTIME::wMonth,
                                          &SYSTEMTIME::wDay,    &SYSTEMTIME::wHour,
                                          &SYSTEMTIME::wMinute, &SYSTEMTIME::wSecond};
  for (auto f : fields) {
    if (a->*f < b->*f) return -1;
    if (a->*f > b->*f) return 1;
  }
  return 0;
}

bool is_valid_system_time(const SYSTEMTIME* t) {
  // Each field is checked by itself, so 30 February passes; get_month_days gives the real length
  // of a month. Year, weekday and milliseconds are not looked at.
  return t != nullptr && t->wMonth >= 1 && t->wMonth <= 12 && t->wDay >= 1 && t->wDay <= 31 &&
         t->wHour <= 23 && t->wMinute <= 59 && t->wSecond <= 59;
}

bool system_time_to_time(const SYSTEMTIME* t, struct tm* out) {
  // Weekday, day of the year and the daylight-saving flag stay 0, so callers that need one of them
  // set it afterwards.
  std::memset(out, 0, sizeof *out);
  out->tm_year = t->wYear - 1900;
  out->tm_mon = t->wMonth - 1;
  out->tm_mday = t->wDay;
  out->tm_hour = t->wHour;
  out->tm_min = t->wMinute;
  out->tm_sec = t->wSecond;
  return true;
}

void time_to_system_time(const struct tm* in, SYSTEMTIME* out) {
  std::memset(out, 0, sizeof *out);
  fill_from_tm(*in, 0, out);
}

bool system_time_to_time_t(const SYSTEMTIME* t, time_t* out) {
  // mktime reads the fields as local time and carries excess days over: 31 April becomes 1 May.
  struct tm tm;
  system_time_to_time(t, &tm);
  tm.tm_isdst = -1;  // let the zone's rules decide whether daylight saving applies
  *out = mktime(&tm);
  return true;
}

bool time_t_to_system_time(time_t t, SYSTEMTIME* out) {
  struct tm tm;
  // The fields come out in UTC. gmtime_r returns null when the year does not fit struct tm.
  if (gmtime_r(&t, &tm) == nullptr) return false;
  time_to_system_time(&tm, out);
  return true;
}

int string_to_system_time(char* buf, int size, const char* format, const SYSTEMTIME* t) {
  if (buf == nullptr || size <= 0 || format == nullptr || t == nullptr) return 0;
  struct tm tm;
  system_time_to_time(t, &tm);
  // system_time_to_time leaves the weekday at 0, so without this line %a would print Sunday for
  // every date.
  tm.tm_wday = t->wDayOfWeek;
  return static_cast<int>(std::strftime(buf, static_cast<size_t>(size), format, &tm));
}

int string_to_time_t(char* buf, int size, const char* format, time_t t) {
  if (buf == nullptr || size <= 0 || format == nullptr) return 0;
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr) return 0;
  // Writes the time in UTC. strftime returns 0 when the text and its zero byte do not fit, and buf
  // must not be used then.
  return static_cast<int>(std::strftime(buf, static_cast<size_t>(size), format, &tm));
}

bool parse_system_time(const char* text, SYSTEMTIME* out, int* is_gmt) {
  if (out == nullptr) return false;
  // Cleared before any check, so fields the text does not supply read as 0 even after a failure.
  std::memset(out, 0, sizeof *out);
  if (is_gmt) *is_gmt = 0;
  if (text == nullptr) return false;
  if (std::isalpha(static_cast<unsigned char>(text[0])))
    return parse_named(text, std::strlen(text), out, is_gmt);
  return parse_numeric(text, out);
}

bool parse_time(const char* text, time_t* out, int* is_gmt) {
  SYSTEMTIME st;
  if (!parse_system_time(text, &st, is_gmt)) return false;
  return system_time_to_time_t(&st, out);
}

void SYSTEMTIME2PACKEDTIME(const SYSTEMTIME* t, PACKEDTIME* out) {
  uint64_t v = 0;
  // The old bytes are read first because the top six bits are carried over, so out must be
  // initialised before the call.
  for (int i = 0; i < 6; ++i) v |= static_cast<uint64_t>(out->bytes[i]) << (8 * i);
  v &= ~((1ULL << 42) - 1);  // keep the 6 unused bits
  // From bit 0 upwards: 16 bits of year, 4 of month, 5 of day, 5 of hour, 6 of minute and 6 of
  // second. With the top bits clear, 2024-03-05 14:30:00 is stored as E8 07 53 9C 07 00. Weekday
  // and milliseconds are not kept.
  v |= static_cast<uint64_t>(t->wYear);
  v |= static_cast<uint64_t>(t->wMonth & 0xF) << 16;
  v |= static_cast<uint64_t>(t->wDay & 0x1F) << 20;
  v |= static_cast<uint64_t>(t->wHour & 0x1F) << 25;
  v |= static_cast<uint64_t>(t->wMinute & 0x3F) << 30;
  v |= static_cast<uint64_t>(t->wSecond & 0x3F) << 36;
  for (int i = 0; i < 6; ++i) out->bytes[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The weekday and milliseconds in out are not written, so they keep whatever the caller had there.
void PACKEDTIME2SYSTEMTIME(const PACKEDTIME* in, SYSTEMTIME* out) {
  uint64_t v = 0;
  for (int i = 0; i < 6; ++i) v |= static_cast<uint64_t>(in->bytes[i]) << (8 * i);
  out->wYear = static_cast<uint16_t>(v & 0xFFFF);
  out->wMonth = static_cast<uint16_t>((v >> 16) & 0xF);
  out->wDay = static_cast<uint16_t>((v >> 20) & 0x1F);
  out->wHour = static_cast<uint16_t>((v >> 25) & 0x1F);
  out->wMinute = static_cast<uint16_t>((v >> 30) & 0x3F);
  out->wSecond = static_cast<uint16_t>((v >> 36) & 0x3F);
}

bool is_leap_year(int year) {
  // 2024 and 2000 are leap years; 1900 is not, because it divides by 100 but not by 400.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int get_month_days(int year, unsigned month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return is_leap_year(year) ? 29 : 28;
    default:
      // A month outside 1 to 12 has no days, which lets callers use 0 as the sign of a bad month.
      return 0;
  }
}

const char* time_to_string(const char* text, const char* format, struct tm* out) {
  if (text == nullptr || format == nullptr || out == nullptr) return nullptr;
  // The result points at the first character not read, so trailing text is accepted and can be
  // checked by the caller. Fields the format does not name keep their values, and a null result
  // may leave some fields already changed.
  return read_by_format(text, format, out, 0);
}

void local_time_string(char* buf, bool with_date, bool with_time, bool with_ms) {
  if (buf == nullptr) return;
  SYSTEMTIME t;
  GetLocalTime(&t);
  char date[32];
  char time[48];
  // buf has to hold the longest result: 10 characters of date, 2 of separator, 13 of time with
  // milliseconds and trailing blank, and the zero byte, 26 in all for a four-digit year.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
  if (with_ms)
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d ", t.wHour, t.wMinute, t.wSecond,
                  t.wMilliseconds);
  else
    std::snprintf(time, sizeof time, "%02d:%02d:%02d ", t.wHour, t.wMinute, t.wSecond);
  if (with_date) {
    std::strcpy(buf, date);
    if (with_time) std::strcat(buf, ", ");
  }
  // Without a date the time is added to the text already in buf, which must therefore be a
  // terminated string.
  if (with_time) std::strcat(buf, time);
}
