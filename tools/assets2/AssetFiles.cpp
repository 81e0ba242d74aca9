/*
 * Writes output files, creating their parent folders first, either from raw bytes or as a JPEG
 * encoded by the engine's image class.
 */
#include "AssetFiles.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/render/Image.h"

namespace qzassets {

bool writeFile(const std::string& path, const std::string& bytes) {
  const std::string folder = path.substr(0, path.rfind('/'));
  // For "a/b/c.bin" this makes a, then a/b. Results are ignored because a folder may already
  // exist; a real failure shows at fopen.
  for (size_t i = 1; i <= folder.size(); ++i)
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
  FILE* fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // Closing comes first so that it happens even after a short write, and it can itself report
  // buffered data that failed to reach the disk.
  return fclose(fp) == 0 && ok;
}

bool writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h) {
  engine::Image* img = new engine::Image();
  bool ok = img->initWithRawData(rgb.data(), int(rgb.size()), w, h, false, false);
  // The empty file is written for its side effect of creating the folders.
  ok = ok && writeFile(path, "") && img->saveToFile(path.c_str());
  img->release();
  return ok;
}

}  // namespace qzassets
