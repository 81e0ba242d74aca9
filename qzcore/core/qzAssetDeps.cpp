#include "qzcore/core/qzAssetDeps.h"

#include <cstdarg>
#include <cstdio>

#include "common/base/time_help.h"
#include "common/log/QZLog.h"
#include "common/utils/QZStringUtil.h"
#include "common/utils/file_help.h"
#include "qzcore/core/qzEventDispatcher.h"

namespace {

void format(char* line, size_t size, const char* fmt, va_list args) { vsnprintf(line, size, fmt, args); }

} // namespace

void asset_log_error(const char* fmt, ...)
{
    char line[1024];
    va_list args;
    va_start(args, fmt);
    format(line, sizeof line, fmt, args);
    va_end(args);
    QZSingleton<QZLog>::get_instance().error_str(line);
}

void asset_log_info(const char* fmt, ...)
{
    char line[1024];
    va_list args;
    va_start(args, fmt);
    format(line, sizeof line, fmt, args);
    va_end(args);
    QZSingleton<QZLog>::get_instance().info_str(line);
}

void asset_log_debug(const char* fmt, ...)
{
    char line[1024];
    va_list args;
    va_start(args, fmt);
    format(line, sizeof line, fmt, args);
    va_end(args);
    QZSingleton<QZLog>::get_instance().debug_str(line);
}

uint32_t asset_tick_count() { return get_tick_count(); }

void asset_split(std::vector<std::string>& out, const char* text, char separator)
{
    QZStringUtil::split_string(out, text, separator);
}

std::string asset_top_folder(const std::string& path) { return QZStringUtil::rootdir(path, '/'); }

bool asset_check_path(const char* path) { return check_path(path); }

void asset_post_event(uint32_t id, int value)
{
    QZSingleton<QZEventDispatcher>::get_instance().pushEvent(id, value);
}

void asset_post_event(uint32_t id, const std::vector<std::string>& args)
{
    QZSingleton<QZEventDispatcher>::get_instance().pushEvent(id, args);
}
