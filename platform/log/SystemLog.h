#pragma once
// The system log of the phone (the Android log on the device). Here every
// line goes to stderr as "<tag>: <text>" (an error line of a tag other than
// "ANDROID_E" as "<tag>: ERROR <text>"), and a test can install a capture
// hook that sees each line before it is echoed.
//
//   SystemLog::write(SystemLog::PRIO_DEBUG, "ANDROID_D", "text");
//   SystemLog::print(SystemLog::PRIO_DEBUG, "ANDROID_D", "%d files", n);
//
// Thread-safe: any thread may write; lines never interleave on stderr.
#include <cstdarg>
#include <functional>

namespace SystemLog {

// The priorities of the system log that the game uses.
enum Priority { PRIO_DEBUG = 3, PRIO_INFO = 4, PRIO_WARN = 5, PRIO_ERROR = 6 };

// The four tags the game writes under.
extern const char* const TAG_DEBUG;  // "ANDROID_D"
extern const char* const TAG_INFO;   // "ANDROID_I"
extern const char* const TAG_WARN;   // "ANDROID_W"
extern const char* const TAG_ERROR;  // "ANDROID_E"

// The tag that goes with a priority (the debug tag for unknown ones).
const char* tag_for(int priority);

// Writes one line of plain text (never interpreted as a format).
void write(int priority, const char* tag, const char* text);

// Formats and writes one line (cut at 1024 bytes).
void print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same with the arguments of a caller's own printf-style function.
void vprint(int priority, const char* tag, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Called with every line before it is echoed; an empty function removes it.
using Hook = std::function<void(int priority, const char* tag, const char* text)>;
void set_hook(Hook hook);

// Turns the stderr echo on or off (on by default).
void set_echo(bool on);

}  // namespace SystemLog
