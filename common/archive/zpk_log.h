#pragma once
// Error lines of the ZPK reader.
#include <cstdarg>
#include <cstdio>

inline void zpk_log_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}
