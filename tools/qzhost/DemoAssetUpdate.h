// The demos' asset update: a fresh asset store for the schemes given, then
// the real update path (the manifest from the HTTP server, the preload
// folders) into it. The ready callback runs once, on the main thread, when
// the store holds the preload folders (or was already up to date).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qzhost {

struct CoreDemoSettings;

// Logs progress through say; false when the store cannot be made.
bool startDemoAssetUpdate(const CoreDemoSettings& settings, const std::vector<std::string>& schemes,
                          const std::function<void(const char*)>& say,
                          const std::function<void()>& ready);

}  // namespace qzhost
