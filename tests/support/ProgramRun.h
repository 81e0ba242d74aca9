#pragma once
// Runs a program of the build to its end, as a shell would: its standard
// output and error captured, in a given working folder, killed when it
// outlives the time-out.
//
//   qztest::ProgramResult r = qztest::runProgram({path, "--help"}, dir.path());
//   EXPECT_EQ(r.exitCode, 0);
#include <string>
#include <vector>

namespace qztest {

struct ProgramResult {
  int exitCode = -1;  // -1: it could not start, was killed or died of a signal
  bool timedOut = false;
  std::string out, err;
};

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int timeoutMs = 20000);

}  // namespace qztest
