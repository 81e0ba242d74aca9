// Log lines of the HTTP client, through the process-wide logger.
#pragma once

#include "common/log/QZLog.h"

#define QZ_CURL_DEBUG(...) QZSingleton<QZLog>::get_instance().debug(__VA_ARGS__)
#define QZ_CURL_INFO(...) QZSingleton<QZLog>::get_instance().info(__VA_ARGS__)
#define QZ_CURL_ERROR(...) QZSingleton<QZLog>::get_instance().error(__VA_ARGS__)
