#pragma once
// Writes a real zip file with minizip: an application package for the
// engine's package reader (entries under "assets/") or any other zip.
//
//   qztest::writeZip(path, {{"assets/ui/title.txt", "hello"}});
//   qztest::writeZip(path, {{"assets/a.bin", bytes}}, /*stored=*/true);
#include <string>
#include <utility>
#include <vector>

namespace qztest {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Each entry is deflated unless stored is set. False when minizip fails.
bool writeZip(const std::string& path, const ZipEntries& entries, bool stored = false);

}  // namespace qztest
