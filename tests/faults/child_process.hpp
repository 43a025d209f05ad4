// Runs the game, or a piece of this test binary, in a child process, so that
// a test can limit it, kill it or drop its privileges without touching the
// test itself, and see how it ended.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace poprange::testing {

struct ChildEnd {
  int exitStatus = -1;  // the status passed to exit, or -1
  int signal = 0;       // the signal that ended it, or 0
  bool hung = false;    // killed for running past the time allowed
  long maxRssKb = 0;
  std::string out, err;
};

namespace detail {

inline void ReadUntilClosed(int outFd, int errFd, pid_t pid, int seconds, ChildEnd& end) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&end.out, &end.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      end.hung = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        // Enough to read any message; a runaway child cannot fill memory.
        if (sinks[i]->size() < (1u << 20)) sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  end.maxRssKb = usage.ru_maxrss;
  if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
}

}  // namespace detail

// Runs body() in a forked copy of this process; what it returns comes back
// as `out`. setup() runs first, in the child (limits, privileges).
inline ChildEnd RunForked(const std::function<std::string()>& body, const std::function<void()>& setup = {},
                          int seconds = 60) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    dup2(err[1], 2);
    if (setup) setup();
    const std::string result = body();
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t n = write(out[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);  // no exit handlers: they belong to the parent
  }
  close(out[1]);
  close(err[1]);
  ChildEnd end;
  detail::ReadUntilClosed(out[0], err[0], pid, seconds, end);
  close(out[0]);
  close(err[0]);
  return end;
}

// Runs the game binary (exe, or the one built beside these tests) with args,
// no shell between, from folder dir.
inline ChildEnd RunGame(const std::vector<std::string>& args, const std::string& dir,
                        const std::function<void()>& setup = {}, int seconds = 120, std::string exe = {}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  std::vector<char*> argv;
  if (exe.empty()) exe = POPRANGE_EXE;
  argv.push_back(exe.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    dup2(out[1], 1);
    dup2(err[1], 2);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (setup) setup();
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  ChildEnd end;
  detail::ReadUntilClosed(out[0], err[0], pid, seconds, end);
  close(out[0]);
  close(err[0]);
  return end;
}

// In a child: no more than `bytes` in any file it writes, and a write past
// that fails (EFBIG) instead of killing the process.
inline void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// In a child: become the unprivileged user "nobody" for good. Root writes
// through every mode bit, so only a child that is not root can show what a
// player meets in a folder or file they may not write. False when this
// process cannot change its user (it is not root).
inline bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && getuid() == 65534;
}

}  // namespace poprange::testing
