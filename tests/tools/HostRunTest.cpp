// qzhost's runs as a new user starts them: a relative writable folder is
// the same folder as its whole path, a game that never gets past its login
// fails with a line saying so, a tap aims at a widget by its name whatever
// the frame's size, and a capture repeating the one before is left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

std::string built(const std::string& relative) {
  const char* build = std::getenv("QZ_BINARY_DIR");
  return std::string(build != nullptr ? build : ".") + "/" + relative;
}

const std::string kHost = built("tools/qzhost/qzhost");
const std::string kPackage = built("demo-assets/game/game.apk");

// Settings of the demo game's scripts whose servers are not there: the
// game reads them, prepares its store and its update fails.
const char* kDeadSettings =
    "return {host = \"127.0.0.1\", port = 1, http = \"http://127.0.0.1:1/res/\",\n"
    "        manifest = \"manifest.bin\", preload = \"ui\", account = \"hero\"}\n";

TEST(HostRun, RelativeWritableFolderAndTheLogin) {
  struct Case {
    const char* writable;  // from the working folder "run"
    bool expectLogin;
  };
  const Case cases[] = {{"w", false}, {"./w", false}, {"../run/w", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writable);
    QZTempDir dir("qzhostrun");
    dir.write("run/w/demo_settings.lua", kDeadSettings);
    std::vector<std::string> argv = {kHost,    "--frames", "20",         "--fast",
                                     "--game", kPackage,   "--writable", c.writable};
    if (c.expectLogin) argv.push_back("--expect-login");
    const qztest::ProgramResult r = qztest::runProgram(argv, dir.file("run"), 60000);
    EXPECT_FALSE(r.timedOut);
    // The settings were read: the game's own steps, not its bare label.
    EXPECT_NE(r.out.find("game: store ready, checking the manifest at http://127.0.0.1:1/res/"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_EQ(r.out.find("shows its label"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("no demo_settings.lua"), std::string::npos) << r.err;
    if (c.expectLogin) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find("qzhost: the game did not get past its login"), std::string::npos)
          << r.err;
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
  }
}

// Without settings the game shows its label: with --expect-login the run
// fails instead of passing when its time is up; its captures of the still
// label after the first are left out.
TEST(HostRun, ALabelIsNoLoginAndRepeatsNoCapture) {
  QZTempDir dir("qzhostrun");
  dir.write("touches.txt", "4 capture first.png\n8 capture again.png\n");
  const qztest::ProgramResult r =
      qztest::runProgram({kHost, "--frames", "12", "--fast", "--game", kPackage, "--writable", "w",
                          "--touches", "touches.txt", "--capture", "last.png", "--expect-login"},
                         dir.path(), 60000);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("shows its label"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the game did not get past its login: no player entered the world in 12 "
                       "frames"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(QZTempDir::exists(dir.file("first.png")));
  EXPECT_FALSE(QZTempDir::exists(dir.file("again.png")));
  EXPECT_FALSE(QZTempDir::exists(dir.file("last.png")));
  EXPECT_NE(r.out.find("capture again.png left out: the same picture as first.png"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("capture last.png left out: the same picture as first.png"),
            std::string::npos)
      << r.out;
}

// The widget demo's layout screen tapped by its widgets' names: the taps
// reach the same handlers at the design's size and at a larger frame.
TEST(HostRun, TapsAimAtWidgetsByName) {
  const std::string widgets = built("demo-assets/widgets");
  for (const char* size : {"800x480", "1280x720"}) {
    SCOPED_TRACE(size);
    QZTempDir dir("qzhostrun");
    dir.write("touches.txt", "10 tap okButton\n20 tap soundBox\n30 tap nowhere\n");
    const qztest::ProgramResult r =
        qztest::runProgram({kHost, "--size", size, "--frames", "40", "--fast", "--widgets", widgets,
                            "--touches", "touches.txt"},
                           dir.path(), 60000);
    EXPECT_NE(r.out.find("okButton tapped"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("soundBox ticked: true"), std::string::npos) << r.out;
    // A name on no widget of the screen fails the run.
    EXPECT_NE(r.err.find("qzhost: frame 30: no widget named nowhere on the screen"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.exitCode, 1);
  }
}

}  // namespace
