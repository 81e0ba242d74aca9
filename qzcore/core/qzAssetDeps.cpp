/*
 * Gives the asset loaders plain functions in front of the logger, clock, string and file helpers
 * and event bus, so callers need none of those headers. The three log functions share one
 * formatter and differ only in the logger method they pass to it. The event functions only queue;
 * handlers run later, when the bus is processed.
 */
#include "qzcore/core/qzAssetDeps.h"

#include <cstdarg>
#include <cstdio>

#include "common/base/time_help.h"
#include "common/log/QZLog.h"
#include "common/utils/LzmaUtil.h"
#include "common/utils/QZStringUtil.h"
#include "common/utils/file_help.h"
#include "qzcore/core/qzEventDispatcher.h"

namespace {

// Formats into a bounded line and hands it to one of the logger's levels.
void log_formatted(void (QZLog::*put)(const char*), const char* fmt, va_list args) {
  char line[1024];
  // vsnprintf keeps at most 1023 characters and a terminating zero, so a longer message is cut
  // rather than written past the array.
  vsnprintf(line, sizeof line, fmt, args);
  (QZSingleton<QZLog>::get_instance().*put)(line);
}

}  // namespace

void asset_log_error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  log_formatted(&QZLog::error_str, fmt, args);
  va_end(args);
}

void asset_log_info(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  log_formatted(&QZLog::info_str, fmt, args);
  va_end(args);
}

void asset_log_debug(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  log_formatted(&QZLog::debug_str, fmt, args);
  va_end(args);
}

uint32_t asset_tick_count() {
  return get_tick_count();
}

void asset_split(std::vector<std::string>& out, const char* text, char separator) {
  QZStringUtil::split_string(out, text, separator);
}

std::string asset_top_folder(const std::string& path) {
  return QZStringUtil::rootdir(path, '/');
}

bool asset_check_path(const char* path) {
  return check_path(path);
}

unsigned char* asset_read_file(const char* path, uint32_t& length) {
  unsigned char* data = nullptr;
  length = 0;
  // The helper's result decides, not the pointer: on failure the caller gets null whatever was
  // left in data.
  return LzmaUtil::read_file_to_buffer(path, data, &length) ? data : nullptr;
}

void asset_post_event(uint32_t id, int value) {
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(id, value);
}

void asset_post_event(uint32_t id, const std::vector<std::string>& args) {
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(id, args);
}
