// The package reader over arbitrary bytes: opening, whole and chunked
// entry reads and export must fail cleanly on any input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/PackageReader.h"
#include "platform/log/SystemLog.h"

// Stores each input in a per-process temporary file, since the reader opens by path, then runs its
// read and export calls on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/qz_fuzz_package_" + std::to_string(getpid()) + ".zip";
  // Runs once. The path is built before the handler is registered, so at exit the unlink runs
  // before that string is destroyed.
  static bool quiet = (SystemLog::set_echo(false), std::atexit([] { unlink(path.c_str()); }), true);
  (void)quiet;
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return 0;
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);

  engine::PackageReader reader;
  if (reader.open(path, "assets/")) {
    unsigned long length = 0;
    delete[] reader.readEntry("a.txt", &length);
    reader.getEntrySize("b.bin");
    if (reader.openEntry("b.bin")) {
      char chunk[4096];
      // Stops at 64 chunks, 256 KiB at most, however long the entry is.
      for (int i = 0; i < 64 && reader.readChunk(chunk, sizeof chunk) > 0; ++i) {
      }
      reader.closeEntry();
    }
    reader.fileExport("a.txt", "/dev/null");
  }
  return 0;
}
