#include "qzcore/loader/QZPackageFiles.h"

#include "common/storage/AssetStorage.h"
#include "platform/engine/FileUtils.h"

std::string QZPackageFiles::fullPathForFilename(const char* relative)
{
    if (relative == nullptr)
        return std::string();
    return engine::FileUtils::sharedFileUtils()->fullPathForFilename(relative);
}

bool QZPackageFiles::isFileExist(const std::string& fullPath)
{
    return !fullPath.empty() && engine::FileUtils::sharedFileUtils()->isFileExist(fullPath);
}

bool QZPackageFiles::getFileData(const char* relative, const std::string& fullPath, std::vector<unsigned char>& out)
{
    out.clear();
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
    unsigned long size = 0;
    unsigned char* data = engine::FileUtils::sharedFileUtils()->getFileData(fullPath.c_str(), "rb", &size);
    if (data == nullptr)
        return false;
    out.assign(data, data + size);
    delete[] data;
    return true;
}
