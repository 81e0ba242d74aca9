// What the drawing half uses of the object model: objects, values,
// transforms, the log and file lookup.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/AffineTransform.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Object.h"
#include "platform/engine/Types.h"

namespace engine {

// The full path of a file name through the engine's file utilities.
std::string resolveFilePath(const char* fileName);
// The whole file through the engine's file utilities (disk, application
// package, asset store); false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes);

}  // namespace engine
