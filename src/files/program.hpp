// What the system tells the program about itself: its own file, its
// arguments, the console it was started from. The Windows side is
// program_windows.cpp, the only file that includes <windows.h>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace poprange {

// This program's own file, symbolic links resolved; empty when the system
// does not say.
std::filesystem::path ExecutablePath();

// The arguments after the program's name, in UTF-8: on Windows from the wide
// command line (argv holds only what the ANSI code page can spell).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Runs `program` in this process's place with the arguments `argv` (the
// ones main was given, argv[0] included); returns only when it cannot, with
// why. Not on Windows.
std::string ReplaceProgram(const std::filesystem::path& program, char** argv);

// What answer() returns when run in a child process of this one, which ends
// as soon as it has answered (no exit handlers, nothing of this process's
// flushed twice): whatever it loads and starts goes with it. Nothing when
// the child cannot be had or says nothing; always nothing on Windows.
std::optional<std::string> AskChildProcess(std::string (*answer)());

// The system's timer as fine as it goes while this lives, for sleeps to a
// frame's deadline: on Windows its shortest period, on Linux a timer slack
// of 1 ns (the default 50 us lets the kernel wake a sleep that late).
class FineTimer {
 public:
  FineTimer();
#ifdef _WIN32
  ~FineTimer();
#endif
  FineTimer(const FineTimer&) = delete;
  FineTimer& operator=(const FineTimer&) = delete;

  // How long before its deadline a sleep stops and spins the rest: Windows
  // wakes on its timer period, and spins that last period; Linux wakes
  // within about 0.1 ms, so need not spin at all.
  uint64_t SpinMicroseconds() const { return spin_; }

 private:
#ifdef _WIN32
  unsigned period_ = 0;  // ms asked of the system's timer, 0 for none
#endif
  uint64_t spin_ = 0;
};

// A windowed program started from a console writes its answers and errors
// there; elsewhere, and where output already goes somewhere, nothing changes.
void AttachToConsole();

}  // namespace poprange
