// Every program of tools/ answers --help, refuses what it does not know and
// names the argument that is wrong, without touching the working folder.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// QZ_BINARY_DIR names the build folder; when it is unset the current folder stands in, so
// "demo/qzdemo" becomes "./tools/demo/qzdemo".
std::string program(const std::string& relative) {
  const char* build = std::getenv("QZ_BINARY_DIR");
  return std::string(build != nullptr ? build : ".") + "/tools/" + relative;
}

// Names in a folder besides "." and "..".
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives no names, the same answer as an empty one.
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// One program and one command line it must refuse. badValue holds all the arguments after the
// program's path, valid ones included, so that the refusal comes from the one that is wrong.
struct Program {
  const char* path;  // under the build's tools/
  std::vector<std::string> badValue;
  // Looked for anywhere in the error output, so a part of the message is enough.
  const char* named;  // what the bad value's message names
};

// A row with no arguments, as for qz_make_fight_assets, tests a missing one: the message then
// names the placeholder OUT rather than a value.
const Program kPrograms[] = {
    {"map/qz_make_map", {"out.dkm", "pic.txt", "--cell", "0", "5"}, "--cell 0 5"},
    {"assets/qz_make_manifest", {"out.bin", "--folder", "/nope"}, "--folder /nope: no such folder"},
    {"assets2/qz_make_demo_assets", {"out", "--key", "xyz"}, "--key xyz"},
    {"assets2/qz_make_world_assets", {"a", "b"}, "b: unexpected argument"},
    {"assets2/qz_make_fight_assets", {}, "OUT: missing"},
    {"assets2/qz_make_widget_assets", {"a", "b"}, "b: unexpected argument"},
    {"demo-http/qzdemo_http", {"--port", "abc"}, "--port abc: expected a whole number"},
    {"demo-server/qzdemo_server", {"--port", "99999"}, "--port 99999: not a port"},
    {"demo/qzdemo", {"extra"}, "extra: unexpected argument"},
    {"qzhost/qzhost", {"--size", "abc"}, "--size abc: expected WxH"},
    {"demo-game/qz_make_game_package", {"preMain.lua"}, "OUT_DIR: missing"},
};

// Each program gets five runs in one new folder: --help, -h, a late --help, an unknown option and
// its row's bad arguments. The folder is listed once at the end, so a file left by any of the five
// fails the test.
TEST(CommandLine, HelpUnknownOptionAndBadValue) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.path);
    QZTempDir dir("qzcli");
    const std::string path = program(p.path);
    // Messages start with the bare program name, not the path it was started by: "map/qz_make_map"
    // is expected to call itself "qz_make_map".
    const std::string name = path.substr(path.rfind('/') + 1);

    for (const char* help : {"--help", "-h"}) {
      const qztest::ProgramResult r = qztest::runProgram({path, help}, dir.path());
      EXPECT_EQ(r.exitCode, 0) << help << "\n" << r.err;
      // rfind with position 0 can match only at the start, so this requires the usage line to come
      // first in the output.
      EXPECT_EQ(r.out.rfind("usage: " + name, 0), 0u) << r.out;
      EXPECT_NE(r.out.find("--help"), std::string::npos);
      EXPECT_EQ(r.err, "");
    }
    // Also after the arguments a run would take as files.
    const qztest::ProgramResult late = qztest::runProgram({path, "a", ".", "--help"}, dir.path());
    EXPECT_EQ(late.exitCode, 0) << late.err;
    EXPECT_EQ(late.out.rfind("usage: " + name, 0), 0u) << late.out;

    const qztest::ProgramResult unknown = qztest::runProgram({path, "--bogus"}, dir.path());
    // Exit code 2 stands for a refused command line, as opposed to 0 for help.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find(name + ": --bogus: unknown option"), std::string::npos)
        << unknown.err;

    // The program's path goes first, as argv[0], followed by the row's arguments.
    std::vector<std::string> bad = {path};
    bad.insert(bad.end(), p.badValue.begin(), p.badValue.end());
    const qztest::ProgramResult wrong = qztest::runProgram(bad, dir.path());
    EXPECT_EQ(wrong.exitCode, 2) << wrong.out << wrong.err;
    EXPECT_NE(wrong.err.find(p.named), std::string::npos) << wrong.err;

    // Nothing was taken as a file or folder name.
    EXPECT_TRUE(entries(dir.path()).empty());
  }
}

// The numbers' reasons, the demo server's options that run for ever when
// misread, and options that exclude each other.
TEST(CommandLine, ReasonsNameTheArgument) {
  // exitCode is 2 where the arguments themselves are refused and 1 where a named input file cannot
  // be read, as with missing.txt. A missing folder given to --root still counts as a wrong
  // argument, so it expects 2.
  struct Case {
    std::vector<std::string> argv;
    int exitCode;
    const char* message;
  };
  const std::string server = program("demo-server/qzdemo_server");
  const std::string http = program("demo-http/qzdemo_http");
  const std::string manifest = program("assets/qz_make_manifest");
  const std::string map = program("map/qz_make_map");
  const std::string host = program("qzhost/qzhost");
  // Order and number of arguments matter in these rows: with --folder, one plain argument after
  // out.bin must bring the complaint about the digest, two the one about exclusion.
  const Case cases[] = {
      {{server, "--seconds", "-1"}, 2, "--seconds -1: must be positive"},
      {{server, "--seconds", "abc"}, 2, "--seconds abc: expected a whole number"},
      {{server, "--port"}, 2, "--port: expects PORT"},
      {{server, "--port", "1", "--port", "2"}, 2, "--port: given twice"},
      {{http, "--root", "/nope"}, 2, "--root /nope: no such folder"},
      {{http}, 2, "--root: missing"},
      {{manifest, "out.bin"}, 2, "LIST: missing"},
      {{manifest, "out.bin", "list.txt", "--folder", "."}, 2, "the digest must have 32"},
      {{manifest, "out.bin", "list", "d", "--folder", "."}, 2, "exclude each other"},
      {{manifest, "out.bin", "missing-list.txt"}, 1, "missing-list.txt: cannot read the list"},
      {{map, "out.dkm", "missing.txt"}, 1, "missing.txt: No such file or directory"},
      {{host, "--frames", "3", "--seconds", "2"}, 2, "--frames and --seconds: exclude each other"},
      {{host, "--game", "a.apk", "--widgets", "."}, 2, "--widgets and --game: exclude each other"},
      {{host, "--game", "a.apk"}, 2, "--game: needs --writable DIR"},
      {{host, "--interval", "0"}, 2, "--interval 0: must be positive"},
      {{host, "--capture-every", "5", "shot.png"}, 2, "the pattern needs %d"},
      {{host, "--touches", "missing.txt", "--frames", "1"},
       1,
       "missing.txt: cannot read the touch script"},
  };
  for (const Case& c : cases) {
    // The row with the program alone has no argv[1], so its trace shows the program's path
    // instead.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : c.argv[0]);
    // A new folder for each row makes sure that names such as missing.txt do not exist and that no
    // row sees another's files.
    QZTempDir dir("qzcli");
    const qztest::ProgramResult r = qztest::runProgram(c.argv, dir.path());
    // A server that accepted its bad option would keep running; this check tells such a run from
    // one that ended with the wrong code.
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Holds for the exit code 1 rows as well: out.dkm must not be left behind when its input
    // cannot be read.
    EXPECT_TRUE(entries(dir.path()).empty());
  }
}

}  // namespace
