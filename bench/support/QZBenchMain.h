// The main of a bench program that prints through a reporter of its own:
// each default flag ("--benchmark_name=value") is added unless the command
// line names that flag, then every benchmark runs through the reporter.
//
//   int main(int argc, char** argv) {
//     RatioReporter reporter;
//     return qzbench::runWithDefaults(
//         argc, argv, {"--benchmark_enable_random_interleaving=true"}, reporter);
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace qzbench {

// Whether the command line names the flag (its part before '=').
inline bool named(int argc, char** argv, const std::string& flag) {
  const std::string name = flag.substr(0, flag.find('='));
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(name, 0) == 0) return true;
  return false;
}

inline int runWithDefaults(int argc, char** argv, const std::vector<std::string>& defaults,
                           benchmark::BenchmarkReporter& reporter) {
  std::vector<std::string> added;
  for (const std::string& flag : defaults)
    if (!named(argc, argv, flag)) added.push_back(flag);
  std::vector<char*> args(argv, argv + argc);
  for (std::string& flag : added) args.push_back(&flag[0]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace qzbench
