#pragma once
// Where the package loaders find their files: the writable folder first,
// then the resource folders in order; reads go to the asset store first
// while it is active ("self://" followed by the relative name), so a stored
// asset shadows the file of the same name.
#include <string>
#include <vector>

namespace QZPackageFiles {

// Resource folders searched after the writable folder (each ends in "/").
void addSearchPath(const char* folder);
void clearSearchPaths();

// The first existing file for the relative name, else the name under the
// first resource folder (or the name itself without one). Absolute names
// are kept.
std::string fullPathForFilename(const char* relative);
bool isFileExist(const std::string& fullPath);
// The whole content: the asset store's record of `relative` while the store
// is active, else the file at `fullPath`. False when neither has it.
bool getFileData(const char* relative, const std::string& fullPath, std::vector<unsigned char>& out);
// Reads a file into memory; false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& out);

}  // namespace QZPackageFiles
