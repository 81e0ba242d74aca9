#include "platform/render/RenderDeps.h"

namespace engine {

std::string resolveFilePath(const char* fileName) { return fileName ? std::string(fileName) : std::string(); }

}  // namespace engine
