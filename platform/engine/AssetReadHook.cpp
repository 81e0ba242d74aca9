/*
 * Stores one process-wide hook in an atomic pointer and normalises its outputs, so a miss reported
 * by the hook leaves a null buffer and size 0.
 */
#include "platform/engine/AssetReadHook.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<AssetReadHook> g_hook{nullptr};
}

void setAssetReadHook(AssetReadHook hook) {
  g_hook.store(hook, std::memory_order_release);
}

AssetReadHook getAssetReadHook() {
  return g_hook.load(std::memory_order_acquire);
}

bool readThroughAssetHook(const char* name, unsigned char** data, unsigned long* size) {
  // Loaded once, so clearing the hook on another thread between test and call cannot produce a
  // null call.
  AssetReadHook hook = getAssetReadHook();
  if (!hook || !name || !data || !size) return false;
  *data = nullptr;
  *size = 0;
  if (!hook(name, data, size)) {
    *data = nullptr;
    *size = 0;
    return false;
  }
  return true;
}

}  // namespace engine
