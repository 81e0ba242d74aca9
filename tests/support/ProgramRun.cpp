/*
 * Starts a program with its two outputs on pipes, gathers them until both close, then waits for
 * the exit status. One deadline covers the reading and the waiting together. A program still
 * running at that point is killed and reaped, and whatever it had written stays in the result.
 */
#include "tests/support/ProgramRun.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace qztest {

ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& workingFolder,
                         int timeoutMs) {
  ProgramResult result;
  int out[2], err[2];
  if (argv.empty() || pipe(out) != 0) return result;
  if (pipe(err) != 0) {
    close(out[0]), close(out[1]);
    return result;
  }
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_adddup2(&io, out[1], 1);
  posix_spawn_file_actions_adddup2(&io, err[1], 2);
  // The child runs these actions in the order added, so the pipes are duplicated onto 1 and 2
  // before the originals close.
  for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&io, fd);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&io, workingFolder.c_str());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the first argument must be a path; a relative one is
  // resolved after the change of folder.
  const int spawned = posix_spawn(&pid, args[0], &io, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  // The parent has to drop its write ends, or the reads below would never see the end of the
  // output.
  close(out[1]);
  close(err[1]);

  // Read both outputs until they close or the time runs out.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = spawned == 0 ? 2 : 0;
  while (open > 0 && std::chrono::steady_clock::now() < end) {
    // Both pipes are watched together, so the child cannot stall on one full pipe while the other
    // is read. The 100 ms limit brings the loop back to check the deadline.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[k].fd, buf, sizeof(buf));
      if (n > 0) {
        sinks[k]->append(buf, static_cast<size_t>(n));
      } else {
        // poll ignores negative descriptors, so a finished pipe drops out of the set.
        fds[k].fd = -1;
        --open;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  if (spawned != 0) return result;

  int status = 0;
  pid_t ended = 0;
  // A program may close its outputs and keep running, so its end is polled for without blocking.
  while (ended == 0 && std::chrono::steady_clock::now() < end) {
    ended = waitpid(pid, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    result.timedOut = true;
    return result;
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace qztest
