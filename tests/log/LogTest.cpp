/*
 * Tests the process-wide logger on real files, next to a capture of the system log, and the stderr
 * echo of that log. In most cases the Logger fixture writes a configuration, opens the log and
 * closes it afterwards. Lines pass through a queue to a writer thread, so a test calls flush() or
 * close(), or polls, before it reads the file back. The cases that do not use the fixture open and
 * close the logger themselves or do so in a forked child.
 */
#include "common/log/QZLog.h"
#include "common/utils/file_help.h"
#include "platform/log/SystemLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

QZLog& logger() {
  return QZSingleton<QZLog>::get_instance();
}

// A file that does not exist gives an empty list, so a caller may poll before the writer has
// created it. The newlines are not part of the lines.
std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Counts lines and not occurrences: a line that holds the part twice counts once.
int count_with(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

// Waits (bounded) until cond holds.
template <class F>
bool eventually(F cond, int ms = 10000) {
  // Only the sleeps are counted, not the time cond itself takes: 10,000 ms means 500 checks with
  // 20 ms between them, and one last check after the final sleep.
  for (int waited = 0; waited < ms; waited += 20) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return cond();
}

// Each case runs the process-wide logger on a real configuration file and a
// log file in a temporary folder, and closes it at the end.
class Logger : public ::testing::Test {
 protected:
  // Called by the tests and not from SetUp, since each case needs its own settings.
  void start(const std::string& config) {
    m_config = m_dir.write("config/qzlog.config", config);
    m_log = m_dir.file("logs/app.log");
    logger().init(m_config.c_str(), m_log.c_str());
  }
  // Runs before the fixture's members are destroyed, so the logger is closed while the folder and
  // the capture still exist.
  void TearDown() override { logger().close(); }

  QZTempDir m_dir;
  QZLogCapture m_capture;
  std::string m_config;
  std::string m_log;
};

TEST_F(Logger, InfoLevelRoutesLinesToTheFileAndTheSystemLog) {
  start("qzlog_level=INFO\n");
  // The levels used in these tests are numbers: TRACE is 0, INFO 2, WARN 3 and ERROR 4. A line
  // below the set level is dropped.
  EXPECT_EQ(logger().get_level(), 2);
  logger().trace("trace %d", 1);
  logger().debug("debug %d", 2);
  logger().info("info %d", 3);
  logger().warn("warn %d", 4);
  logger().error("error %d", 5);
  logger().flush();

  const auto file = lines_of(m_log);
  // Five lines are logged, but trace and debug lie below INFO, which leaves three.
  ASSERT_EQ(file.size(), 3u);
  // regex_match must cover the whole line, so this fixes the complete format: date, time with
  // milliseconds, a hexadecimal number and the level in brackets, then the text without a space.
  const std::regex shape(R"(\d{4}-\d\d-\d\d, \d\d:\d\d:\d\d\.\d{3} \[[0-9a-f]+,INFO\]info 3)");
  EXPECT_TRUE(std::regex_match(file[0], shape)) << file[0];
  EXPECT_NE(file[1].find(",WARN]warn 4"), std::string::npos);
  EXPECT_NE(file[2].find(",ERROR]error 5"), std::string::npos);

  EXPECT_EQ(m_capture.count("ANDROID_I", "info 3"), 1);
  EXPECT_EQ(m_capture.count("ANDROID_W", "warn 4"), 1);
  EXPECT_EQ(m_capture.count("ANDROID_E", "error 5"), 1);
  EXPECT_EQ(m_capture.count("", "debug 2"), 0);
  EXPECT_EQ(m_capture.count("", "trace 1"), 0);
}

TEST_F(Logger, TraceLevelSendsTraceToTheFileOnlyAndDebugToTheSystemLogOnly) {
  start("qzlog_level=TRACE\n");
  logger().trace("t-line");
  logger().trace_str("literal-trace");
  logger().debug("d-line");
  logger().debug_str("literal-debug");
  logger().flush();
  const auto file = lines_of(m_log);
  EXPECT_EQ(count_with(file, "t-line"), 1);
  EXPECT_EQ(count_with(file, "d-line"), 0);
  // At level 0 literal texts carry no tag.
  ASSERT_EQ(count_with(file, "literal-trace"), 1);
  // Only the t-line may hold a bracket: one line with "[" less one t-line gives 0, so the literal
  // text was written without the usual prefix.
  EXPECT_EQ(count_with(file, "[") - count_with(file, "t-line"), 0);
  EXPECT_EQ(m_capture.count("", "t-line"), 0);
  EXPECT_EQ(m_capture.count("ANDROID_D", "d-line"), 1);
  EXPECT_EQ(m_capture.count("ANDROID_D", "literal-debug"), 1);
}

TEST_F(Logger, ConfigurationReadingRules) {
  // Each line tries one reading rule: comment signs, spaces around the equals sign, leading
  // blanks, a value that is no number, a second equals sign and an unknown key.
  start(
      "# qzlog_level=ERROR\n"
      "qzlog_level = WARN\n"
      "   \tqzlog_flush_size=64\n"
      "qzlog_log_max_size=7\n"
      "qzlog_log_max_count=abc\n"
      "qzlog_flush_interval=3=9\n"
      "config_update_interval=45\n"
      "/ qzlog_mode=0\n"
      "unknown_key=1\n");
  EXPECT_EQ(logger().get_level(), 1);  // the default: both level lines are ignored
  // The setting is in KB and the getter returns bytes: 64 * 1024 = 65536. The leading blanks do no
  // harm.
  EXPECT_EQ(logger().get_flush_size(), 65536);
  EXPECT_EQ(logger().get_max_size(), 7);
  // "abc" is not taken as a number, so the count is 30.
  EXPECT_EQ(logger().get_max_count(), 30);
  // Reading stops at the second equals sign, so "3=9" gives 3.
  EXPECT_EQ(logger().get_flush_interval(), 3);
  EXPECT_EQ(logger().get_config_update_interval(), 45);
  // The line that starts with a slash is skipped; otherwise the mode would be 0.
  EXPECT_EQ(logger().get_mode(), 3);
}

TEST_F(Logger, ModeWithoutFileOutputStopsWritingQueuedLines) {
  start("qzlog_level=INFO\n");
  logger().info("before");
  // The first line must be on disk before the mode changes, because the writer then drops what is
  // still queued.
  logger().flush();
  m_dir.write("config/qzlog.config", "  qzlog_mode=1\n");
  // A null log path re-reads the settings and leaves the log file as it is. Mode 1 writes to the
  // system log only, while mode 3 serves both.
  logger().init(m_config.c_str(), nullptr);
  EXPECT_EQ(logger().get_mode(), 1);
  logger().info("after");
  logger().flush();
  const auto file = lines_of(m_log);
  EXPECT_EQ(count_with(file, "before"), 1);
  EXPECT_EQ(count_with(file, "after"), 0);
  EXPECT_EQ(m_capture.count("ANDROID_I", "after"), 1);
}

TEST_F(Logger, FlushSizeWakesTheWriterBeforeItsInterval) {
  start("qzlog_level=INFO\nqzlog_flush_size=1\nqzlog_flush_interval=600\n");
  // The writer thread starts before the settings are read, so its first
  // wait may still be the default second; on a loaded machine that pass
  // may come between the lines below and empty the pending count. One line
  // cut at 1,023 bytes is queued as 1,025 and wakes the writer on its own:
  // once it is in the file, the writer waits its 600 s with nothing pending.
  logger().info("%s", std::string(2000, 'w').c_str());
  ASSERT_TRUE(eventually([&] { return lines_of(m_log).size() == 1; }));
  // Each line is queued as about 330 bytes: the fourth reaches 1 KB.
  const std::string text(300, 'x');
  // Three lines make about 990 bytes, still below 1,024; the fourth brings the total to about
  // 1,320.
  for (int i = 0; i < 4; ++i) logger().info("%d %s", i, text.c_str());
  // The wait ends after about 10 s, far below the 600 s interval, so success means that the size
  // woke the writer. A flush() here would hide that.
  EXPECT_TRUE(eventually([&] { return lines_of(m_log).size() == 5; }));
}

TEST_F(Logger, LongMessagesAreCutAtTheLineBuffer) {
  start("qzlog_level=INFO\n");
  const std::string text(2000, 'm');
  logger().info("%s", text.c_str());
  logger().error_str(text.c_str());
  logger().flush();
  const auto file = lines_of(m_log);
  ASSERT_EQ(file.size(), 2u);
  // The limit includes the time and level prefix, so fewer than 1,023 of the 2,000 letters
  // survive. Both the formatted and the literal call are cut in the same way.
  EXPECT_EQ(file[0].size(), 1023u);
  EXPECT_EQ(file[1].size(), 1023u);
}

TEST_F(Logger, HexDumpWritesSixteenBytesALine) {
  start("qzlog_level=INFO\n");
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<unsigned char>('A' + i);
  // The last argument is the level of the dump. Twenty bytes give one full row of 16 and one row
  // of 4.
  logger().hex_dump(bytes, 20, true, 2);
  logger().hex_dump(bytes, 20, true, 1);  // below the level: nothing
  logger().flush();
  const auto file = lines_of(m_log);
  std::vector<std::string> dump;
  // A dump row starts with its offset in brackets right after the prefix, so "INFO][" picks out
  // the rows; the substring then drops the prefix up to and including "INFO]".
  for (const auto& l : file)
    if (l.find("INFO][") != std::string::npos) dump.push_back(l.substr(l.find("INFO]") + 5));
  ASSERT_EQ(dump.size(), 2u);
  EXPECT_EQ(dump[0].substr(0, 7), "[0000] ");
  // There is a wider gap after the eighth byte, and the text column has one at the same place.
  EXPECT_NE(dump[0].find("41 42 43 44 45 46 47 48  49 4A"), std::string::npos);
  EXPECT_NE(dump[0].find("ABCDEFGH IJKLMNOP"), std::string::npos);
  // Offsets are hexadecimal: the second row starts at byte 16, written as 0010. Its four bytes are
  // 0x51 to 0x54, the letters Q to T.
  EXPECT_EQ(dump[1].substr(0, 7), "[0010] ");
  EXPECT_NE(dump[1].find("51 52 53 54 "), std::string::npos);
  EXPECT_NE(dump[1].find("QRST"), std::string::npos);
}

TEST_F(Logger, HexDumpOffsetsWidenFrom0x10000) {
  start("qzlog_level=TRACE\n");
  std::vector<unsigned char> bytes(0x10000 + 20, 0x5A);
  logger().hex_dump(bytes.data(), static_cast<int>(bytes.size()), false, 0);
  logger().flush();
  std::vector<std::string> dump;
  for (const auto& l : lines_of(m_log))
    if (l.find("TRACE][") != std::string::npos) dump.push_back(l.substr(l.find("TRACE]") + 6));
  // 65,556 bytes are 4,096 full rows and one row of 4 bytes. The two extra rows stand for offsets
  // 0x10000 and 0x10010, so 0x1000 + 1 full rows and one short row are expected.
  ASSERT_EQ(dump.size(), 0x1000u + 2);
  EXPECT_EQ(dump[0].substr(0, 7), "[0000] ");
  EXPECT_EQ(dump[0xFFF].substr(0, 7), "[fff0] ");
  EXPECT_EQ(dump[0x1000].substr(0, 8), "[10000] ");
  EXPECT_EQ(dump[0x1001].substr(0, 8), "[10010] ");
  EXPECT_NE(dump[0x1001].find("5A 5A 5A 5A "), std::string::npos);
}

TEST(LoggerRestart, ARestartWithAFullLogKeepsTheRotatedFilesOfEarlierRuns) {
  // A previous run left a full app.log and two numbered files; the new run
  // rotates at once on opening it.
  QZLogCapture capture;
  struct Case {
    const char* max_count;
    std::vector<std::string> expected;  // app1.log, app2.log, ... after the start
  } cases[] = {
      {"5", {"current", "run-1", "run-2"}},
      {"2", {"current", "run-1"}},  // at the maximum count only the oldest goes
  };
  for (const Case& c : cases) {
    QZTempDir dir;
    const std::string log = dir.file("logs/app.log");
    // The limit below is 1 MB, or 1,048,576 bytes, so this file is seven bytes over it before the
    // run starts.
    dir.write("logs/app.log", "current" + std::string(1048576, '.'));
    dir.write("logs/app1.log", "run-1");
    dir.write("logs/app2.log", "run-2");
    const std::string config =
        dir.write("qzlog.config",
                  std::string("qzlog_level=INFO\nqzlog_log_max_size=1\nqzlog_log_max_count=") +
                      c.max_count + "\n");
    // The settings are read before the log is opened, so that the limit of 1 MB and the maximum
    // count already hold when the full file is found.
    logger().init(config.c_str(), nullptr);
    logger().init(nullptr, log.c_str());
    logger().info("fresh");
    logger().flush();
    // There is no fixture here, so the logger must be closed in each round before the next one
    // opens a log in another folder.
    logger().close();
    EXPECT_EQ(count_with(lines_of(log), "fresh"), 1);
    // With a maximum of 5 each file moves up one number: app.log becomes app1.log, run-1 goes to
    // app2.log and run-2 to app3.log. With a maximum of 2 there is no third place, so run-2 is
    // dropped. Seven characters are enough to compare, as "current" is the longest mark.
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(QZTempDir::read(dir.file("logs/app" + std::to_string(i + 1) + ".log")).substr(0, 7),
                c.expected[i])
          << "max count " << c.max_count << ", app" << i + 1 << ".log";
    // The number after the last expected one must be free: app4.log in the first case, app3.log in
    // the second.
    EXPECT_FALSE(
        check_file(dir.file("logs/app" + std::to_string(c.expected.size() + 1) + ".log").c_str()));
  }
}

TEST_F(Logger, RotationKeepsTheNewestFiles) {
  start("qzlog_level=INFO\nqzlog_log_max_size=1\nqzlog_log_max_count=2\n");
  const std::string text(1000, 'r');
  for (int round = 0; round < 3; ++round) {
    // With its prefix a line is cut at 1,023 bytes and takes 1,024 with the newline. A round of
    // 1,100 lines is thus 1,126,400 bytes, more than one file of 1 MB holds. Three rounds exceed
    // three such files, so the oldest one has to go.
    for (int i = 0; i < 1100; ++i) logger().info("round %d line %d %s", round, i, text.c_str());
    logger().flush();
  }
  logger().info("last line");
  logger().flush();
  EXPECT_TRUE(check_file(m_dir.file("logs/app.log").c_str()));
  EXPECT_TRUE(check_file(m_dir.file("logs/app1.log").c_str()));
  EXPECT_TRUE(check_file(m_dir.file("logs/app2.log").c_str()));
  EXPECT_FALSE(check_file(m_dir.file("logs/app3.log").c_str()));
  // The newest line must be in the file with the plain name; higher numbers hold older content.
  EXPECT_EQ(count_with(lines_of(m_dir.file("logs/app.log")), "last line"), 1);
  // The oldest content (round 0's first lines) is gone.
  int first = 0;
  for (const char* name : {"logs/app.log", "logs/app1.log", "logs/app2.log"})
    first += count_with(lines_of(m_dir.file(name)), "round 0 line 0 ");
  EXPECT_EQ(first, 0);
}

TEST_F(Logger, RotationCutsTheBaseNameAtTheFileNamesExtension) {
  // A full file of another extension, in a folder with a dot in its name.
  const std::string log = m_dir.file("v1.2/app.txt");
  m_dir.write("v1.2/app.txt", std::string(1048576, 'o'));
  m_config = m_dir.write("qzlog.config", "qzlog_level=INFO\nqzlog_log_max_size=1\n");
  logger().init(m_config.c_str(), nullptr);  // the settings first,
  logger().init(nullptr, log.c_str());       // then a file that is already full
  logger().info("fresh");
  logger().flush();
  EXPECT_EQ(get_file_size(log.c_str()), 1048576);  // kept under its own name
  EXPECT_EQ(count_with(lines_of(m_dir.file("v1.2/app.log")), "fresh"), 1);
  // Cutting the path at its first dot would turn "v1.2/app.txt" into "v1.log", beside the folder
  // instead of in it.
  EXPECT_FALSE(check_file(m_dir.file("v1.log").c_str()));
}

TEST_F(Logger, PeriodicReReadAppliesSettingsWithoutReopening) {
  start("qzlog_level=INFO\nconfig_update_interval=1\nqzlog_flush_interval=1\n");
  logger().info("first");
  logger().flush();
  // The file is changed without calling init(), so the new level can only come from the logger's
  // own periodic reading, set here to one second.
  m_dir.write("config/qzlog.config",
              "qzlog_level=ERROR\nconfig_update_interval=1\nqzlog_flush_interval=1\n");
  EXPECT_TRUE(eventually([] { return logger().get_level() == 4; }));
  logger().info("filtered");
  logger().error("second");
  logger().flush();
  const auto file = lines_of(m_log);
  // Both lines in one file show that the re-read neither emptied the log nor started a new one;
  // "filtered" is missing because INFO is now below the level.
  ASSERT_EQ(file.size(), 2u);
  EXPECT_NE(file[0].find("first"), std::string::npos);
  EXPECT_NE(file[1].find("second"), std::string::npos);
  EXPECT_FALSE(check_file(m_dir.file("logs/app1.log").c_str()));
}

TEST_F(Logger, CloseWritesItsLineAndLaterLinesReachOnlyTheSystemLog) {
  start("qzlog_level=INFO\n");
  logger().info("open line");
  logger().close();
  EXPECT_FALSE(logger().is_writer_running());
  logger().info("after close");
  const auto file = lines_of(m_log);
  EXPECT_EQ(count_with(file, "open line"), 1);
  // Must stop the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(file.empty());
  // The line that close() writes comes last, after the lines queued before it.
  EXPECT_NE(file.back().find("QZLog::close"), std::string::npos);
  EXPECT_EQ(count_with(file, "after close"), 0);
  EXPECT_EQ(m_capture.count("ANDROID_I", "after close"), 1);
}

TEST_F(Logger, ManyThreadsLogWholeLines) {
  start("qzlog_level=INFO\n");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // The thread number t is captured by value, because the loop outside goes on changing it
      // while the threads run.
      for (int i = 0; i < 2000; ++i) logger().info("thread %d line %d end", t, i);
    });
  for (auto& t : threads) t.join();
  logger().flush();
  const auto file = lines_of(m_log);
  // 4 threads with 2,000 lines each make 8,000. A lost, split or joined line would change this
  // number or the count of line ends below.
  EXPECT_EQ(file.size(), 8000u);
  EXPECT_EQ(count_with(file, " end"), 8000);
  EXPECT_EQ(count_with(file, "thread 3 line 1999 end"), 1);
}

TEST_F(Logger, PrintConfigShowsTheSettings) {
  start("qzlog_level=WARN\n");
  logger().print_config();
  logger().flush();
  const auto file = lines_of(m_log);
  // The settings are printed at WARN as well, as a single line with level 3 and mode 3, the mode
  // in force when none is configured.
  ASSERT_EQ(file.size(), 1u);
  EXPECT_NE(
      file[0].find("[QZLOG INIT] ... current config of QZLOG:log_level=3,log_mode=3,log_file=" +
                   m_log),
      std::string::npos);
}

// Waits (bounded) for a child process; true when it exited with 0.
bool child_exits_cleanly(pid_t pid) {
  int status = 0;
  pid_t done = 0;
  // waitpid with WNOHANG returns 0 while the child still runs, so this polls 500 times with 20 ms
  // between, about 10 s.
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    // A child that hangs is killed and then waited for, so that it is not left behind as a zombie.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child forked while the writer runs has no writer of its own: it logs
// and exits without waiting for one.
TEST_F(Logger, ForkedChildExitsWithoutAWriter) {
  start("qzlog_level=INFO\n");
  logger().info("parent line");
  // fork() copies only the calling thread: the child has the logger's memory and its queue, but no
  // writer thread.
  const pid_t pid = fork();
  if (pid == 0) {
    logger().info("child line");
    // exit() destroys static objects but not the fixture, so the child runs the logger's
    // destructor and leaves the folder to the parent.
    std::exit(0);
  }
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(child_exits_cleanly(pid));
  logger().flush();
  // Exactly one line shows that the child did not write its inherited copy of the queue a second
  // time.
  EXPECT_EQ(count_with(lines_of(m_log), "parent line"), 1);
}

// The logger's destructor stops its writer: a process that exits with the
// logger running ends cleanly.
TEST(LoggerExit, ExitWithARunningWriterEndsCleanly) {
  QZTempDir dir;
  const std::string log = dir.file("exit.log");
  const pid_t pid = fork();
  if (pid == 0) {
    // The logger is opened after the fork, so its writer thread runs in the child. The child
    // neither flushes nor closes, which leaves that work to the destructor.
    logger().init(nullptr, log.c_str());
    logger().info("from the child");
    std::exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // After a kill done is still 0, so a child that had to be stopped is reported here, before its
  // status is looked at.
  ASSERT_EQ(done, pid) << "the child did not end";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(count_with(lines_of(log), "from the child"), 1);
}

// The stderr echo of the system log: one line per write, an error line of
// any tag recognisable by "ERROR".
TEST(SystemLogEcho, EachLineOnceAndErrorLinesSayERROR) {
  testing::internal::CaptureStderr();
  SystemLog::write(SystemLog::PRIO_DEBUG, "engine", "a debug line");
  SystemLog::write(SystemLog::PRIO_ERROR, "engine", "package: cannot open x.apk");
  SystemLog::write(SystemLog::PRIO_ERROR, SystemLog::TAG_ERROR, "[1,ERROR] a game error");
  SystemLog::write(SystemLog::PRIO_INFO, SystemLog::TAG_INFO, "an info line");
  // The whole text is compared, so a repeated line or a missing newline fails too. "ERROR" is put
  // before the engine's message, while the game's message, which already has it, stays unchanged.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "engine: a debug line\n"
            "engine: ERROR package: cannot open x.apk\n"
            "ANDROID_E: [1,ERROR] a game error\n"
            "ANDROID_I: an info line\n");
}

}  // namespace
