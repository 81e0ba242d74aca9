// Log lines of the drawing half of the engine.
#pragma once

namespace engine {

// Writes one line (printf format) to the system log under the tag "render".
void renderLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
