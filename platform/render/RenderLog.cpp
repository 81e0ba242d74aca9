/*
 * Formats a message into a 1024-byte stack buffer and logs it as an error; longer text is cut.
 */
#include "platform/render/RenderLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/engine/EngineLog.h"

namespace engine {

void renderLog(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  engineLog(kLogError, "%s", line);
}

}  // namespace engine
