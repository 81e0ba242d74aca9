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
