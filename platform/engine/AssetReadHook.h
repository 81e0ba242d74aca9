// The one seam through which every file read of the file utilities and
// every entry read of the package reader asks the asset store first.
//
// The hook gets the requested name exactly as the caller gave it. On a hit
// it returns true with a buffer allocated with new[] (the caller frees it
// with delete[]) and its size (0 is a hit too); on a miss it returns false
// and the read goes on to disk or the package. No hook: every read misses.
#pragma once

namespace engine {

typedef bool (*AssetReadHook)(const char* name, unsigned char** data, unsigned long* size);

// Safe to call while other threads read (the pointer is atomic).
void setAssetReadHook(AssetReadHook hook);
AssetReadHook getAssetReadHook();

// Asks the hook; false without one.
bool readThroughAssetHook(const char* name, unsigned char** data, unsigned long* size);

}  // namespace engine
