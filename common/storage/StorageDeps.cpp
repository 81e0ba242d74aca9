#include "common/storage/StorageDeps.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

#if __has_include("platform/log/SystemLog.h")
#include "platform/log/SystemLog.h"
#define QZ_HAVE_SYSTEM_LOG 1
#endif

void storage_log(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
#ifdef QZ_HAVE_SYSTEM_LOG
    SystemLog::write(SystemLog::PRIO_DEBUG, "ANDROID_D", line);
#else
    fprintf(stderr, "ANDROID_D: %s", line);
#endif
}

bool storage_is_file(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void storage_local_time(char* out, size_t size)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    snprintf(out, size, "%04d-%02d-%02d, %02d:%02d:%02d ", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}
