// The demo runner's command line: help, a part it does not know and a game
// package older than its scripts are answered before anything is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

std::string sourceDir() {
  const char* source = std::getenv("QZ_SOURCE_DIR");
  return source != nullptr ? source : ".";
}

qztest::ProgramResult runDemo(const std::string& script, std::vector<std::string> args,
                              const std::string& folder) {
  args.insert(args.begin(), {"/bin/bash", script});
  return qztest::runProgram(args, folder);
}

// Sets a file's times to the given seconds before now.
void age(const std::string& path, long seconds) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  struct utimbuf times;
  times.actime = times.modtime = st.st_mtime - seconds;
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

TEST(DemoRunner, HelpAndWrongInvocations) {
  const std::string script = sourceDir() + "/tools/demo/run-demo.sh";
  QZTempDir dir("qzrunner");
  // A build folder with a run's output the runner would empty.
  const std::string kept = dir.write("build/demo-run/core/last.png", "a capture");

  for (const char* help : {"--help", "-h"}) {
    const qztest::ProgramResult r = runDemo(script, {dir.file("build"), "core", help}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("usage: run-demo.sh BUILD [PARTS]", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("core, widgets, scripted, game"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string build = dir.file("build");
  const Case cases[] = {
      {{build, "widget"}, "widget: unknown part (the parts: core, widgets, scripted, game)"},
      {{build, "core,scripted,bogus"}, "bogus: unknown part"},
      {{build, "core,,game"}, "an empty name: unknown part"},
      {{build, "core widgets"}, "core widgets: unknown part"},
      {{build, ""}, "PARTS: empty"},
      {{}, "BUILD: missing"},
      {{dir.file("nope")}, "nope: no such folder"},
      {{build, "core", "extra"}, "extra: unexpected argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const qztest::ProgramResult r = runDemo(script, c.args, dir.path());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("passed"), std::string::npos) << r.out;
    EXPECT_TRUE(QZTempDir::exists(kept)) << "the runner emptied demo-run/";
  }
}

// A demo script edited after the package was written: the runner says so
// instead of running the old package.
TEST(DemoRunner, RefusesAPackageOlderThanItsScripts) {
  QZTempDir dir("qzrunner");
  // The runner finds the scripts beside itself, in the tree it belongs to.
  const std::string script = dir.write("src/tools/demo/run-demo.sh",
                                       QZTempDir::read(sourceDir() + "/tools/demo/run-demo.sh"));
  for (const char* name : {"preMain.lua", "demo/world.lua", "demo/fight.lua", "login-touches.txt"})
    age(dir.write(std::string("src/tools/demo-game/") + name, "-- a script\n"), 100);
  const std::string package = dir.write("build/demo-assets/game/game.apk", "a package");
  const std::string kept = dir.write("build/demo-run/scripted/last.png", "a capture");
  age(package, 50);

  // The package is newer than every script: the runner goes on (and stops
  // at the programs this build folder lacks).
  qztest::ProgramResult r = runDemo(script, {dir.file("build"), "scripted"}, dir.path());
  EXPECT_EQ(r.err.find("older than"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("is not built"), std::string::npos) << r.err;

  // One script edited since.
  dir.write("src/tools/demo-game/demo/world.lua", "-- edited\n");
  for (const char* parts : {"scripted", "core,game"}) {
    SCOPED_TRACE(parts);
    r = runDemo(script, {dir.file("build"), parts}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("game.apk is older than tools/demo-game/demo/world.lua"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(QZTempDir::exists(kept));
  }
  // Parts without the package do not ask for it.
  r = runDemo(script, {dir.file("build"), "core,widgets"}, dir.path());
  EXPECT_EQ(r.err.find("older than"), std::string::npos) << r.err;
}

}  // namespace
