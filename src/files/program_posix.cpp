#ifndef _WIN32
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
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string ReplaceProgram(const std::filesystem::path& program, char** argv) {
  execv(program.c_str(), argv);
  return std::strerror(errno);
}

void AttachToConsole() {}

}  // namespace poprange
#endif
