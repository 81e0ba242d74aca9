// A log line on the caller's thread: at an enabled level (formatted, queued
// for the writer thread) and at a filtered level (one atomic load), with 1
// and 4 threads.
#include "common/log/QZLog.h"
#include "platform/log/SystemLog.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Set by the first start_logger call and read again by main to find the files to delete.
std::string g_folder;

// One logger for the whole program, writing into a temporary folder.
void start_logger(const char* level) {
  // The folder is made on the first call only. Later calls rewrite the config and run init again,
  // which is how each benchmark gets its own level. Only thread 0 calls this, so the plain flag
  // needs no lock.
  static bool started = false;
  if (!started) {
    char folder[] = "/tmp/qzbench_log.XXXXXX";
    // mkdtemp writes the final name over the X characters, so folder has to be a writable array.
    if (mkdtemp(folder) == nullptr) std::abort();
    g_folder = folder;
    started = true;
    SystemLog::set_echo(false);
  }
  const std::string config = g_folder + "/qzlog.config";
  if (FILE* f = std::fopen(config.c_str(), "w")) {
    std::fprintf(f, "qzlog_level=%s\n", level);
    // Closing flushes the level to disk before init is given the path.
    std::fclose(f);
  }
  QZSingleton<QZLog>::get_instance().init(config.c_str(), (g_folder + "/bench.log").c_str());
}

// The library holds all threads at the start of the loop until each has arrived, so thread 0
// finishes the logger set-up before any thread logs. Each thread counts its own lines in i.
void BM_LogTraceToFile(benchmark::State& state) {
  if (state.thread_index() == 0) start_logger("TRACE");
  QZLog& log = QZSingleton<QZLog>::get_instance();
  int i = 0;
  for (auto _ : state) log.trace(" ... bench line %d of thread %d", ++i, state.thread_index());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogTraceToFile)->Threads(1)->Threads(4)->UseRealTime();

// Same pattern as the trace run, with the logger's level and the call both at INFO.
void BM_LogInfoToFileAndSystemLog(benchmark::State& state) {
  if (state.thread_index() == 0) start_logger("INFO");
  QZLog& log = QZSingleton<QZLog>::get_instance();
  int i = 0;
  for (auto _ : state) log.info(" ... bench line %d of thread %d", ++i, state.thread_index());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogInfoToFileAndSystemLog)->Threads(1)->Threads(4)->UseRealTime();

// The level is ERROR, so these info lines are dropped. The argument ++i is still evaluated for
// each call.
void BM_LogFiltered(benchmark::State& state) {
  if (state.thread_index() == 0) start_logger("ERROR");
  QZLog& log = QZSingleton<QZLog>::get_instance();
  int i = 0;
  for (auto _ : state) log.info(" ... filtered line %d", ++i);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogFiltered)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

// A main of its own is needed to close the logger and clear the temporary folder after the last
// benchmark.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Close comes before the deletions, so that the log is no longer in use when its file goes.
  QZSingleton<QZLog>::get_instance().close();
  const std::string log = g_folder + "/bench.log";
  std::remove(log.c_str());
  std::remove((g_folder + "/qzlog.config").c_str());
  // Covers bench1.log to bench30.log; remove simply fails for a number that does not exist.
  for (int i = 1; i <= 30; ++i)
    std::remove((g_folder + "/bench" + std::to_string(i) + ".log").c_str());
  // rmdir takes only an empty folder, so it has to come last.
  rmdir(g_folder.c_str());
  return 0;
}
