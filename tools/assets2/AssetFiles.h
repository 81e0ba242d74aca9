// File writing of the demo asset generators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qzassets {

// Writes the bytes to the path, making its folders first.
bool writeFile(const std::string& path, const std::string& bytes);
// Saves w x h RGB pixels as a JPEG file (the folders made first).
bool writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int w, int h);

}  // namespace qzassets
