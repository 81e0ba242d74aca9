#pragma once
// Where the package loaders find their files: the engine's file utilities
// (search paths, the application package), with the asset store asked first
// while it is active ("self://" followed by the relative name), so a stored
// asset shadows the file of the same name.
#include <string>
#include <vector>

namespace QZPackageFiles {

// The engine's full path for a relative name.
std::string fullPathForFilename(const char* relative);
bool isFileExist(const std::string& fullPath);
// The whole content: the asset store's record of `relative` while the store
// is active, else the file at `fullPath` through the file utilities. False
// when neither has it.
bool getFileData(const char* relative, const std::string& fullPath, std::vector<unsigned char>& out);

}  // namespace QZPackageFiles
