/*
 * Maps the engine's log levels to system log priorities and forwards the formatted line.
 */
#include "platform/engine/EngineLog.h"

#include <cstdarg>

#include "platform/log/SystemLog.h"

namespace engine {

void engineLog(int level, const char* format, ...) {
  static const int kPriorities[] = {SystemLog::PRIO_DEBUG, SystemLog::PRIO_INFO,
                                    SystemLog::PRIO_WARN, SystemLog::PRIO_ERROR};
  // A level outside 0 to 3, such as 7, becomes an error, which keeps the table index in range.
  if (level < kLogDebug || level > kLogError) level = kLogError;
  va_list args;
  va_start(args, format);
  SystemLog::vprint(kPriorities[level], "engine", format, args);
  va_end(args);
}

}  // namespace engine
