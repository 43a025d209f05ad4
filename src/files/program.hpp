// What the system tells the program about itself: its own file, its
// arguments, the console it was started from. The Windows side is
// program_windows.cpp, the only file that includes <windows.h>.
#pragma once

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

// A windowed program started from a console writes its answers and errors
// there; elsewhere, and where output already goes somewhere, nothing changes.
void AttachToConsole();

}  // namespace poprange
