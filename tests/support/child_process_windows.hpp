// The Windows side of child_process.hpp: the game run to its end, its output
// gathered from two pipes. Starting pieces of this binary, limits, other
// users and X servers are POSIX matters; the tests that need them say so
// and skip.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace poprange::testing {

inline std::wstring Wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native();
}

// The full path of a program found on PATH (NAME or NAME.exe), or empty.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ';')) {
    if (dir.empty()) continue;
    for (const std::string& file : {name, name + ".exe"}) {
      const std::filesystem::path candidate = std::filesystem::path(dir) / file;
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
  }
  return {};
}

using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct ChildEnd {
  int exitStatus = -1;
  int signal = 0;  // never set here
  bool hung = false;
  long maxRssKb = 0;  // not measured here
  std::string out, err;
};

struct RunSetup {
  EnvChanges env{};
  std::string dir{};
  std::chrono::milliseconds timeout = std::chrono::seconds(120);
};

namespace detail {

// One argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
inline std::wstring QuotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

// This process's environment with the changes made, as CreateProcessW takes it.
inline std::wstring EnvironmentBlock(const EnvChanges& env) {
  std::wstring block;
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* e = all; *e != L'\0'; e += std::wcslen(e) + 1) {
    const std::wstring entry = e;
    const std::wstring name = entry.substr(0, entry.find(L'=', 1));
    bool changed = false;
    for (const auto& change : env) changed = changed || _wcsicmp(Wide(change.first).c_str(), name.c_str()) == 0;
    if (!changed) block += entry + L'\0';
  }
  FreeEnvironmentStringsW(all);
  for (const auto& [name, value] : env)
    if (value) block += Wide(name) + L"=" + Wide(*value) + L'\0';
  return block + L'\0';
}

// Moves what waits in the pipe into sink; false once every writer has closed it.
inline bool Drain(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) return true;
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(waiting, sizeof buffer), &n, nullptr)) return false;
    // Enough to read any message; a runaway child cannot fill memory.
    if (sink.size() < (1u << 20)) sink.append(buffer, n);
  }
}

}  // namespace detail

// Runs argv (no shell between, nothing on standard input) to its end or to
// the deadline, whichever comes first.
inline ChildEnd RunToEnd(const std::vector<std::string>& argv, const RunSetup& how = {}) {
  ChildEnd end;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return end;
  if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) return end;
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nothing;
  start.hStdOutput = outWrite;
  start.hStdError = errWrite;
  std::wstring command;
  for (const std::string& a : argv) command += (command.empty() ? L"" : L" ") + detail::QuotedArgument(Wide(a));
  std::wstring environment = detail::EnvironmentBlock(how.env);
  const std::wstring dir = Wide(how.dir);
  PROCESS_INFORMATION child{};
  const bool started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                     environment.data(), dir.empty() ? nullptr : dir.c_str(), &start, &child);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  CloseHandle(nothing);
  if (started) {
    // Read until both pipes close, which a program the child started (under
    // Wine: the folder's services) may put off: the deadline holds here too.
    const auto deadline = std::chrono::steady_clock::now() + how.timeout;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
      if (outOpen) outOpen = detail::Drain(outRead, end.out);
      if (errOpen) errOpen = detail::Drain(errRead, end.err);
      if (std::chrono::steady_clock::now() >= deadline) {
        end.hung = true;
        break;
      }
      if (outOpen || errOpen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child may close its output and go on.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (WaitForSingleObject(child.hProcess, end.hung ? 0 : static_cast<DWORD>(std::max<long long>(left.count(), 0))) !=
        WAIT_OBJECT_0)
      end.hung = true;
    if (end.hung) {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, INFINITE);
    }
    DWORD code = 0;
    if (!end.hung && GetExitCodeProcess(child.hProcess, &code)) end.exitStatus = static_cast<int>(code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return end;
}

}  // namespace poprange::testing
