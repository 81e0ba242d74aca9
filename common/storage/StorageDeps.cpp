/*
 * Thin wrappers that pass logging, file tests and time text on to the platform and base helpers.
 */
#include "common/storage/StorageDeps.h"

#include <cstdarg>
#include <cstdio>

#include "common/base/time_help.h"
#include "common/utils/file_help.h"
#include "platform/log/SystemLog.h"

void storage_log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SystemLog::vprint(SystemLog::PRIO_DEBUG, SystemLog::TAG_DEBUG, format, args);
  va_end(args);
}

bool storage_is_file(const char* path) {
  return path && is_file(path);
}

void storage_local_time(char* out, size_t size) {
  // Built in a local buffer first, so snprintf can cut the text to the caller's size.
  char text[32] = {0};
  local_time_string(text, true, true, false);
  snprintf(out, size, "%s", text);
}
