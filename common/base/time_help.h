#pragma once
// Clocks, sleeping, a calendar record (SYSTEMTIME), its conversions, date
// parsers (internet mail / HTTP dates and a numeric form), a packed 6-byte
// date, a format-driven date reader and the local-time text of log lines.
// Everything is safe to call from any thread.
#include <cstdint>
#include <ctime>

struct SYSTEMTIME {
  uint16_t wYear;       // full year, e.g. 2024
  uint16_t wMonth;      // 1..12
  uint16_t wDayOfWeek;  // 0 Sunday..6
  uint16_t wDay;        // 1..31
  uint16_t wHour;       // 0..23
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

// Year (16 bits), month (4), day (5), hour (5), minute (6), second (6) as
// bit fields of a little-endian 48-bit number; the top 6 bits are unused.
struct PACKEDTIME {
  unsigned char bytes[6];
};

// Clocks.
uint32_t get_tick_count();  // monotonic ms, wraps at 2^32
uint64_t get_tick_diff(uint64_t start, uint64_t end);
int get_clock_ms();         // ms part of the wall-clock second
uint32_t get_time_ms();     // wall-clock ms, truncated to 32 bits
int sleep_ms(unsigned ms);  // 0, -1 when a signal cut it short
bool set_system_time(int year, int month, int day, int day_of_week, int hour, int minute,
                     int second, int milliseconds);  // not supported: false

// Calendar record.
void GetSystemTime(SYSTEMTIME* out);  // UTC
void GetLocalTime(SYSTEMTIME* out);   // local time, daylight saving included
int compare_system_time(const SYSTEMTIME* a, const SYSTEMTIME* b);
bool is_valid_system_time(const SYSTEMTIME* t);
bool system_time_to_time(const SYSTEMTIME* t, struct tm* out);
void time_to_system_time(const struct tm* in, SYSTEMTIME* out);
bool system_time_to_time_t(const SYSTEMTIME* t, time_t* out);  // as local time
bool time_t_to_system_time(time_t t, SYSTEMTIME* out);         // as UTC
int string_to_system_time(char* buf, int size, const char* format, const SYSTEMTIME* t);
int string_to_time_t(char* buf, int size, const char* format, time_t t);
// Reads "Tue, 05 Mar 2024 10:20:30 GMT" (RFC 1123), the RFC 850 and asctime
// forms, and numeric dates like "2024-03-05 10:20:30"; true when accepted.
bool parse_system_time(const char* text, SYSTEMTIME* out, int* is_gmt);
bool parse_time(const char* text, time_t* out, int* is_gmt);
void SYSTEMTIME2PACKEDTIME(const SYSTEMTIME* t, PACKEDTIME* out);
void PACKEDTIME2SYSTEMTIME(const PACKEDTIME* in, SYSTEMTIME* out);
bool is_leap_year(int year);
int get_month_days(int year, unsigned month);
// Reads text by a strptime-like format into out; the position after what
// was read, or null when the text does not match.
const char* time_to_string(const char* text, const char* format, struct tm* out);
// "2024-05-01, 13:45:07.123 " (parts selectable); 26 bytes hold the longest.
void local_time_string(char* buf, bool with_date, bool with_time, bool with_ms);

// Test seam: moves get_tick_count by an offset (to put it near its wrap).
// Nothing in the system itself calls it.
void set_tick_count_offset_for_tests(uint32_t offset);
