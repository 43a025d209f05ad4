// Programs the desktop tests start: the game, Xvfb and the X tools. Every
// wait has a deadline, and a child still running when its owner goes is
// killed and reaped, so a failing test leaves nothing behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
 public:
  // Starts argv[0] (looked up on PATH when it has no slash) with its output
  // in the two files. extraFd, when not -1, becomes the child's descriptor 3.
  ChildProcess(const std::vector<std::string>& argv, const EnvChanges& env, const std::filesystem::path& out,
               const std::filesystem::path& err, int extraFd = -1) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (env.count(name) == 0) envText.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (value) envText.push_back(name + "=" + *value);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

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
      // Our own process group, so a kill takes whatever the child started.
      setpgid(0, 0);
      environ = envp.data();
      execvp(args[0], args.data());
      _exit(127);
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
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    status_ = 128 + SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct ToolRun {
  std::optional<int> status;  // nullopt: killed at the deadline
  std::string out, err;
};

// Runs a program to its end or to the deadline, whichever comes first.
inline ToolRun RunTool(const std::vector<std::string>& argv, const EnvChanges& env,
                       const std::filesystem::path& scratch, std::chrono::milliseconds timeout) {
  const std::filesystem::path out = scratch / "tool.out", err = scratch / "tool.err";
  ToolRun run;
  {
    ChildProcess child(argv, env, out, err);
    run.status = child.Wait(timeout);
  }
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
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
          std::vector<std::string>{xvfb, ":" + std::to_string(number), "-nolisten", "tcp", "-noreset",
                                   "-displayfd", "3", "-screen", "0", screen},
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
