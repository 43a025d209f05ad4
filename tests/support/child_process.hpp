// Programs the tests start: the game, a piece of this test binary, Xvfb and
// the X tools. Every wait has a deadline, and a child still running when its
// owner goes is killed and reaped, so a failing test leaves nothing behind.
#pragma once

#ifdef _WIN32
#include "support/child_process_windows.hpp"
#else
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

extern char** environ;

namespace poprange::testing {

// The full path of a program found on PATH, or empty.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string> >;

namespace detail {

// A program's arguments and environment as exec takes them, made before the
// fork so that the child only has to swap them in.
class ExecArgs {
 public:
  ExecArgs(const std::vector<std::string>& argv, const EnvChanges& env) : argv_(argv) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (env.count(entry.substr(0, entry.find('='))) == 0) envText_.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (value) envText_.push_back(name + "=" + *value);
    for (std::string& a : argv_) args_.push_back(a.data());
    args_.push_back(nullptr);
    for (std::string& e : envText_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  ExecArgs(const ExecArgs&) = delete;
  ExecArgs& operator=(const ExecArgs&) = delete;

  // In the child: starts argv[0] (looked up on PATH when it has no slash) in
  // a process group of its own, so a kill takes whatever it starts too.
  [[noreturn]] void Exec() {
    setpgid(0, 0);
    environ = envp_.data();
    execvp(args_[0], args_.data());
    _exit(127);
  }

 private:
  std::vector<std::string> argv_, envText_;
  std::vector<char*> args_, envp_;
};

// The child and anything in its process group.
inline void KillAll(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

}  // namespace detail

// A program started to run beside the test (a server, the game in a window),
// its output in two files.
class ChildProcess {
 public:
  // extraFd, when not -1, becomes the child's descriptor 3.
  ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env, const std::filesystem::path& out,
               const std::filesystem::path& err, int extraFd = -1) {
    detail::ExecArgs exec(argv, env);
    pid_ = fork();
    if (pid_ == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0) _exit(126);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      if (extraFd >= 0) dup2(extraFd, 3);
      exec.Exec();
    }
  }
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The exit status once the child has ended (128 + signal when killed);
  // nullopt while it runs past the deadline.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    if (pid_ <= 0) return status_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int raw = 0;
      const pid_t done = waitpid(pid_, &raw, WNOHANG);
      if (done == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
      }
      if (done < 0) return status_ = -1;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // SIGTERM first, so a server can remove its lock file; SIGKILL after the grace.
  void Stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGTERM);
    if (!Wait(grace)) Kill();
  }

  void Kill() {
    if (pid_ <= 0 || status_) return;
    detail::KillAll(pid_);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    status_ = 128 + SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// How a child run to its end ended, and what it wrote.
struct ChildEnd {
  int exitStatus = -1;  // the status passed to exit, or -1
  int signal = 0;       // the signal that ended it, or 0
  bool hung = false;    // killed for running past the time allowed
  long maxRssKb = 0;
  std::string out, err;
};

namespace detail {

// Gathers what the child writes to the two pipes until both close, then
// reaps it; past the deadline it is killed.
inline ChildEnd ReadUntilEnd(int outFd, int errFd, pid_t pid, std::chrono::milliseconds timeout) {
  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto giveUp = [&] {
    end.hung = true;
    KillAll(pid);
  };
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&end.out, &end.err};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      giveUp();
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
  // A child may close its output and go on; the deadline holds here too.
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &status, end.hung ? 0 : WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return end;
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      giveUp();
    } else if (done == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  end.maxRssKb = usage.ru_maxrss;
  if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

}  // namespace detail

// How RunToEnd starts its program. Every member has an initializer, so that
// a caller names only those it sets.
struct RunSetup {
  EnvChanges env{};
  std::string dir{};              // the folder it starts in; empty: this one
  std::function<void()> setup{};  // runs in the child just before the program (limits, privileges)
  std::chrono::milliseconds timeout = std::chrono::seconds(120);
};

// Runs argv (no shell between, nothing on standard input) to its end or to
// the deadline, whichever comes first.
inline ChildEnd RunToEnd(const std::vector<std::string>& argv, const RunSetup& how = {}) {
  // Closed on exec: the program holds them as 1 and 2 only, which it need
  // not hand on to what it leaves running (wine-run.sh does not).
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  detail::ExecArgs exec(argv, how.env);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(err[0]);
    dup2(out[1], 1);
    dup2(err[1], 2);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    if (!how.dir.empty() && chdir(how.dir.c_str()) != 0) _exit(126);
    if (how.setup) how.setup();
    exec.Exec();
  }
  close(out[1]);
  close(err[1]);
  ChildEnd end = detail::ReadUntilEnd(out[0], err[0], pid, how.timeout);
  close(out[0]);
  close(err[0]);
  return end;
}

// Runs body() in a forked copy of this process; what it returns comes back
// as `out`. setup() runs first, in the child (limits, privileges).
inline ChildEnd RunForked(const std::function<std::string()>& body, const std::function<void()>& setup = {},
                          std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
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
  ChildEnd end = detail::ReadUntilEnd(out[0], err[0], pid, timeout);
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

namespace detail {

// `file` copied into `dir`, readable by anyone, under a name of its own.
inline std::string HandOver(const std::string& file, const std::filesystem::path& dir, int& count) {
  const std::filesystem::path copy =
      dir / ("handed-" + std::to_string(count++) + "-" + std::filesystem::path(file).filename().string());
  std::error_code ec;
  if (!std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec)) return file;
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  return copy.string();
}

}  // namespace detail

// What a child that becomes nobody needs of this process's environment. The
// preloaded libraries and the sanitizers' suppression files may lie where
// nobody cannot reach (a build tree in /root), and the dynamic linker or the
// sanitizer would complain on the child's stderr: they are copied into `dir`,
// which nobody can read, and the variables point there.
inline EnvChanges EnvForNobody(const std::filesystem::path& dir) {
  EnvChanges env;
  int count = 0;
  if (const char* preload = std::getenv("LD_PRELOAD"); preload != nullptr && *preload != '\0') {
    std::string handed, entry;
    std::stringstream entries(preload);
    while (std::getline(entries, entry, ' ')) {
      std::stringstream parts(entry);
      std::string lib;
      while (std::getline(parts, lib, ':')) {
        if (lib.empty()) continue;
        handed += (handed.empty() ? "" : ":") +
                  (lib.find('/') == std::string::npos ? lib : detail::HandOver(lib, dir, count));
      }
    }
    env["LD_PRELOAD"] = handed;
  }
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::string handed, option;
    std::stringstream options(value);
    while (std::getline(options, option, ':')) {
      const std::string key = "suppressions=";
      if (option.rfind(key, 0) == 0) option = key + detail::HandOver(option.substr(key.size()), dir, count);
      handed += (handed.empty() ? "" : ":") + option;
    }
    env[name] = handed;
  }
  return env;
}

// A private X server on the first free display from 140 on. Ready once
// constructed, unless Display() is empty (then Problem() says why).
class VirtualDisplay {
 public:
  VirtualDisplay(const std::string& xvfb, const std::filesystem::path& scratch, int width, int height) {
    for (int number = 140; number < 240 && display_.empty(); ++number) {
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) break;
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      auto server = std::make_unique<ChildProcess>(
          std::vector<std::string>{xvfb, ":" + std::to_string(number), "-nolisten", "tcp", "-noreset", "-displayfd",
                                   "3", "-screen", "0", screen},
          EnvChanges{}, scratch / "xvfb.out", scratch / "xvfb.err", fds[1]);
      close(fds[1]);
      // The server writes its number to descriptor 3 once it takes clients;
      // a display someone else holds makes it exit instead (a stale lock
      // file it clears by itself).
      std::string answer;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline && answer.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
          char buf[32];
          const ssize_t n = read(fds[0], buf, sizeof buf);
          if (n <= 0) break;
          answer.append(buf, static_cast<std::size_t>(n));
        }
      }
      close(fds[0]);
      if (answer.find('\n') != std::string::npos) {
        display_ = ":" + std::to_string(number);
        server_ = std::move(server);
      } else {
        problem_ = ReadText(scratch / "xvfb.err");
      }
    }
    if (display_.empty() && problem_.empty()) problem_ = "no free display from :140 to :239";
  }

  ~VirtualDisplay() {
    if (server_) server_->Stop(std::chrono::seconds(3));
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& Display() const { return display_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_, problem_;
};

}  // namespace poprange::testing
#endif
