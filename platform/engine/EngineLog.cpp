#include "platform/engine/EngineLog.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

void engineLog(int level, const char* format, ...) {
  static const char* const kTags[] = {"D", "I", "W", "E"};
  if (level < kLogDebug || level > kLogError) level = kLogError;
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  fprintf(stderr, "[engine/%s] %s\n", kTags[level], line);
}

}  // namespace engine
