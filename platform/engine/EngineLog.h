// The engine's own log lines, written to the system log under the tag
// "engine". Everything the engine layer reports goes through engineLog.
#pragma once

namespace engine {

enum LogLevel { kLogDebug = 0, kLogInfo = 1, kLogWarn = 2, kLogError = 3 };

// printf-style; one line per call (a trailing newline is added).
void engineLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace engine
