// The logger's configuration file is read from disk: untrusted lines of
// key=value. The file is rewritten for every input and re-read by init().
#include "common/log/QZLog.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_folder;

void remove_folder() {
  QZSingleton<QZLog>::get_instance().close();
  std::remove((g_folder + "/qzlog.config").c_str());
  std::remove((g_folder + "/unused.log").c_str());
  for (int i = 1; i <= 100; ++i)
    std::remove((g_folder + "/unused" + std::to_string(i) + ".log").c_str());
  rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QZLog& log = QZSingleton<QZLog>::get_instance();
  if (g_folder.empty()) {
    char folder[] = "/tmp/qzfuzz_logconfig.XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    g_folder = folder;
    std::atexit(remove_folder);
    // A stored log path makes qzlog_log_name ignored: no file outside
    // the folder is ever created.
    log.init(nullptr, nullptr);
    log.set_log_path((g_folder + "/unused.log").c_str());
  }
  const std::string config = g_folder + "/qzlog.config";
  FILE* f = std::fopen(config.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  log.init(config.c_str(), nullptr);
  if (log.get_level() < 0 || log.get_level() > 4 || log.get_flush_interval() < 1 ||
      log.get_max_size() < 1 || log.get_config_update_interval() < 1)
    __builtin_trap();
  return 0;
}
