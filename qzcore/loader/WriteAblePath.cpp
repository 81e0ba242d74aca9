/*
 * Keeps the writable root folder and turns relative download paths into files below it. The root
 * and the path are joined with no separator between them, so the root has to end with its own
 * slash.
 */
#include "qzcore/loader/WriteAblePath.h"

#include <cstdio>
#include <cstring>

#include "common/log/QZLog.h"
#include "common/utils/file_help.h"
#include "common/utils/util.h"

namespace {
char s_szWriteAblePath[260] = {};
}

void setWriteAblePath(const char* path) {
  if (path == nullptr) return;
  snprintf(s_szWriteAblePath, sizeof(s_szWriteAblePath), "%s", path);
}

const char* getWriteAblePath() {
  return s_szWriteAblePath;
}

bool isSafeRelativePath(const char* path) {
  if (path == nullptr || path[0] == '\0' || path[0] == '/' || path[0] == '\\') return false;
  const char* p = path;
  while (*p != '\0') {
    const char* end = p;
    while (*end != '\0' && *end != '/' && *end != '\\') ++end;
    // Only a component that is exactly ".." is refused: "a/../b" fails at its second component,
    // while "a..b" passes.
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *end != '\0' ? end + 1 : end;
  }
  return true;
}

bool saveDownloadToDisk(const char* relativePath, const void* data, int length) {
  if (relativePath == nullptr || data == nullptr || length < 0) return false;
  if (!isSafeRelativePath(relativePath)) {
    QZSingleton<QZLog>::get_instance().error(" ... refused to save outside the writable folder: %s",
                                             relativePath);
    return false;
  }
  char target[260];
  int n = snprintf(target, sizeof(target), "%s%s", s_szWriteAblePath, relativePath);
  // At most 259 characters fit; a cut path would write to a different file.
  if (n < 0 || size_t(n) >= sizeof(target)) {
    QZSingleton<QZLog>::get_instance().error(" ... save path too long: %s", relativePath);
    return false;
  }
  // The folders must be ready before fopen, because "wb" creates a file but no folders.
  internal_path(target);
  check_path(target);
  FILE* fp = fopen(target, "wb");
  if (fp == nullptr) {
    QZSingleton<QZLog>::get_instance().error(" ... cannot open %s for writing", target);
    return false;
  }
  size_t written = length > 0 ? fwrite(data, 1, size_t(length), fp) : 0;
  // Buffered bytes may reach the disk only in fclose, so its result counts as part of the write. A
  // length of 0 leaves an empty file and returns true.
  bool closed = fclose(fp) == 0;
  if (written != size_t(length) || !closed) {
    remove(target);
    QZSingleton<QZLog>::get_instance().error(
        " ... TexturePacket::saveTextureToDisk  fwrite err file name: %s, have written %d size",
        target, int(written));
    return false;
  }
  return true;
}
