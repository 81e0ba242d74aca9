#include "platform/engine/EngineLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/log/SystemLog.h"

namespace engine {

void engineLog(int level, const char* format, ...) {
  static const int kPriorities[] = {SystemLog::PRIO_DEBUG, SystemLog::PRIO_INFO, SystemLog::PRIO_WARN,
                                    SystemLog::PRIO_ERROR};
  if (level < kLogDebug || level > kLogError) level = kLogError;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  SystemLog::write(kPriorities[level], "engine", line);
}

}  // namespace engine
