/*
 * Packs name and content pairs into a new zip in list order, stopping at the first entry that
 * fails.
 */
#include "tests/support/ZipPackageWriter.h"

#include <minizip/zip.h>

#include <cstring>

namespace qztest {

bool writeZip(const std::string& path, const ZipEntries& entries, bool stored) {
  zipFile zip = zipOpen64(path.c_str(), 0);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& e : entries) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    // The && chain keeps the order open, write, close, and never writes into an entry that did not
    // open.
    ok = zipOpenNewFileInZip64(zip, e.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                               stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION,
                               0) == ZIP_OK &&
         zipWriteInFileInZip(zip, e.second.data(), static_cast<unsigned>(e.second.size())) ==
             ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
    if (!ok) break;
  }
  // zipClose stands before ok so that the handle is released after a failed entry too.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace qztest
