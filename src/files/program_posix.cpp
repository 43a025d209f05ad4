/*
 * Answers for POSIX systems what the program asks about its own process. The child question forks,
 * runs the callback in the child and carries its text back through a pipe, which the parent reads
 * to the end before it reaps the child.
 */
#ifndef _WIN32
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "files/program.hpp"

namespace poprange {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : exe;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0 there is no name to skip: both ends of the range are argv and the list is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ReplaceProgram(const std::filesystem::path& program, char** argv) {
  execv(program.c_str(), argv);
  return std::strerror(errno);
}

namespace {

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

std::optional<std::string> AskChildProcess(std::string (*answer)()) {
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(ends[0]);
    const std::string said = answer();
    const ssize_t written = write(ends[1], said.data(), said.size());
    (void)written;
    _exit(0);
  }
  // The parent's copy of the write end has to go first, or ReadToEnd would wait forever for the
  // end of the pipe.
  close(ends[1]);
  std::string said = ReadToEnd(ends[0]);
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (said.empty()) return std::nullopt;
  return said;
}

FineTimer::FineTimer() {
#if defined(__linux__)
  // Slack belongs to the calling thread, so sleeps elsewhere may keep theirs. spin_ stays 0.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

void AttachToConsole() {}

}  // namespace poprange
#endif
