// The engine services of the asset loaders: the writable folder and the
// script handler call.
#include "qzcore/core/qzAssetDeps.h"

std::string asset_writable_path() { return std::string(); }

void asset_call_script_handler(int handler, void* data, int length)
{
    (void)handler;
    (void)data;
    (void)length;
}

AssetPackageReader* asset_package_open(const char*) { return nullptr; }

unsigned char* asset_package_read(AssetPackageReader*, const char*, uint32_t& length)
{
    length = 0;
    return nullptr;
}

void asset_package_free(unsigned char* data) { delete[] data; }

void asset_package_close(AssetPackageReader*) {}
