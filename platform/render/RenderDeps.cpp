/*
 * Looks up and reads files through the shared FileUtils, handing the results back as standard
 * strings and vectors.
 */
#include "platform/render/RenderDeps.h"

#include "platform/engine/FileUtils.h"

namespace engine {

std::string resolveFilePath(const char* fileName) {
  if (!fileName) return std::string();
  return FileUtils::sharedFileUtils()->fullPathForFilename(fileName);
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  unsigned long size = 0;
  unsigned char* data = FileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
  // A failed read leaves the caller's vector as it was.
  if (!data) return false;
  bytes->assign(data, data + size);
  delete[] data;
  return true;
}

}  // namespace engine
