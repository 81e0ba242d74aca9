// The logger as the network client reaches it.
#pragma once

#include "common/log/QZLog.h"

inline QZLog& qznet_log() {
  return QZSingleton<QZLog>::get_instance();
}
