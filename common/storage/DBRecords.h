// Records the asset store exchanges with its callers; the caller owns them.
#pragma once

#include <cstdint>
#include <string>

#include "common/storage/StorageDeps.h"

// One file_info row plus the data type that goes into file_meta.
struct DBFileInfo {
  PathHash key;
  uint32_t data_type = 0;
  uint32_t data_len = 0;
  uint32_t check_sum = 0;
  std::string file_name;
};

// Content bytes; when the store fills it the block comes from new[] and the
// caller frees it with delete[].
struct DBMetaData {
  unsigned char* data = nullptr;
  uint32_t length = 0;
};

struct DBFileVersion {
  PathHash key;
  uint32_t check_sum = 0;
};
