#include "qzcore/loader/QZPackageFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "common/storage/AssetStorage.h"
#include "qzcore/loader/WriteAblePath.h"

namespace {
std::mutex s_Mutex;
std::vector<std::string> s_vSearchPaths;
}

void QZPackageFiles::addSearchPath(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0')
        return;
    std::string f(folder);
    if (f.back() != '/')
        f += '/';
    std::lock_guard<std::mutex> guard(s_Mutex);
    s_vSearchPaths.push_back(f);
}

void QZPackageFiles::clearSearchPaths()
{
    std::lock_guard<std::mutex> guard(s_Mutex);
    s_vSearchPaths.clear();
}

bool QZPackageFiles::isFileExist(const std::string& fullPath)
{
    struct stat st;
    return !fullPath.empty() && stat(fullPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string QZPackageFiles::fullPathForFilename(const char* relative)
{
    if (relative == nullptr)
        return std::string();
    if (relative[0] == '/')
        return relative;
    std::string w = std::string(getWriteAblePath()) + relative;
    if (getWriteAblePath()[0] != '\0' && isFileExist(w))
        return w;
    std::lock_guard<std::mutex> guard(s_Mutex);
    for (const std::string& folder : s_vSearchPaths) {
        std::string p = folder + relative;
        if (isFileExist(p))
            return p;
    }
    return s_vSearchPaths.empty() ? std::string(relative) : s_vSearchPaths.front() + relative;
}

bool QZPackageFiles::readWholeFile(const std::string& path, std::vector<unsigned char>& out)
{
    out.clear();
    FILE* fp = fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return false;
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), fp)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    bool ok = !ferror(fp);
    fclose(fp);
    return ok;
}

bool QZPackageFiles::getFileData(const char* relative, const std::string& fullPath, std::vector<unsigned char>& out)
{
    AssetStorage* store = AssetStorage::shareInstance();
    if (relative != nullptr && store != nullptr && store->isActiving()) {
        uint32_t size = 0;
        unsigned char* data = store->readThroughStore(relative, &size);
        if (data != nullptr) {
            out.assign(data, data + size);
            delete[] data;
            return true;
        }
    }
    return readWholeFile(fullPath, out);
}
