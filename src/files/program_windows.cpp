#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After <windows.h>, whose types they use.
#include <mmsystem.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "files/path_text.hpp"
#include "files/program.hpp"

namespace poprange {

std::filesystem::path ExecutablePath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);  // cut short: a long path
  }
}

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(PathText(std::filesystem::path(wide[i])));
  LocalFree(wide);
  return args;
}

// A sleep woken on the timer period spins that period and this much more.
constexpr uint64_t kSleepSlackMicroseconds = 200;

FineTimer::FineTimer() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR)
    period_ = caps.wPeriodMin;
  spin_ = (period_ != 0 ? period_ * 1000ULL : 15600ULL) + kSleepSlackMicroseconds;
}

FineTimer::~FineTimer() {
  if (period_ != 0) timeEndPeriod(period_);
}

// No fork: a process of its own would be the whole program again.
std::optional<std::string> AskChildProcess(std::string (*)()) { return std::nullopt; }

namespace {

// A handle the parent gave (a file, a pipe) is kept: only one that leads
// nowhere is pointed at the console.
bool GoesNowhere(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachToConsole() {
  // Lines end in LF as on every other system, so that what the program
  // writes is the same bytes everywhere.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const bool out = GoesNowhere(STD_OUTPUT_HANDLE), err = GoesNowhere(STD_ERROR_HANDLE);
  if (!out && !err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from a double click
  if (out && std::freopen("CONOUT$", "w", stdout)) _setmode(_fileno(stdout), _O_BINARY);
  if (err && std::freopen("CONOUT$", "w", stderr)) _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace poprange
#endif
