// The two engines the board's tests run against, both real: an SQLite file
// in the test's folder, and a PostgreSQL 15 server this binary starts in a
// folder of its own under the system's temporary folder (Debian's
// postgresql package keeps initdb and pg_ctl off the PATH, in
// /usr/lib/postgresql/15/bin). Root cannot run PostgreSQL, so as root the
// server runs as "nobody", with its data and socket where nobody can reach.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "board/database.hpp"
#include "support/child_process.hpp"

namespace poprange::board::testing {

inline const std::filesystem::path kPostgresBin = "/usr/lib/postgresql/15/bin";

class TestPostgres {
 public:
  // Started the first time a test asks, stopped when the binary ends.
  static TestPostgres& Shared() {
    static TestPostgres server;
    return server;
  }
  // Why there is none; empty when it runs.
  const std::string& Problem() const { return problem_; }

  // A database of the caller's own on the server, made new.
  std::string NewDatabase(const std::string& name) {
    auto admin = OpenDatabase(Url("postgres"));
    admin->Run("DROP DATABASE IF EXISTS " + name);
    admin->Run("CREATE DATABASE " + name);
    return Url(name);
  }
  std::string Url(const std::string& database) const {
    return "postgresql://board@/" + database + "?host=" + dir_.string() + "&port=5432";
  }

  // The server stopped (as an operator or a crash would) and started again.
  bool Stop() { return Control({"-m", "immediate", "stop"}); }
  bool Start() {
    return Control({"-o", "-k " + dir_.string() + " -c listen_addresses= -p 5432 -c fsync=off", "-l",
                    (dir_ / "log").string(), "start"});
  }

  ~TestPostgres() {
    if (!problem_.empty()) return;
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TestPostgres(const TestPostgres&) = delete;
  TestPostgres& operator=(const TestPostgres&) = delete;

 private:
  TestPostgres() {
    if (!std::filesystem::exists(kPostgresBin / "initdb") || !std::filesystem::exists(kPostgresBin / "pg_ctl")) {
      problem_ = "PostgreSQL 15 is not installed (" + (kPostgresBin / "initdb").string() +
                 " is missing: apt-get install postgresql, as ./build.sh test does)";
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "poprange-board-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      problem_ = "no folder for PostgreSQL in " + std::filesystem::temp_directory_path().string();
      return;
    }
    dir_ = pattern;
    asNobody_ = geteuid() == 0;
    if (asNobody_ && chown(dir_.c_str(), 65534, 65534) != 0) {
      problem_ = "cannot give " + dir_.string() + " to nobody";
      return;
    }
    const poprange::testing::ChildEnd init = Run({(kPostgresBin / "initdb").string(), "-D", (dir_ / "data").string(),
                                                  "-U", "board", "--auth=trust", "-E", "UTF8", "--no-sync"});
    if (init.exitStatus != 0) {
      problem_ = "initdb failed: " + init.err + init.out;
      return;
    }
    if (!Start()) problem_ = "PostgreSQL did not start: " + poprange::testing::ReadText(dir_ / "log");
  }

  // daemon: the server outlives the command, so it must hold none of the
  // pipes the test reads to the command's end (its words go to its log).
  poprange::testing::ChildEnd Run(const std::vector<std::string>& argv, bool daemon = false) const {
    poprange::testing::RunSetup how;
    how.dir = dir_.string();
    how.setup = [nobody = asNobody_, daemon] {
      if (daemon) {
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        closefrom(3);
      }
      if (nobody) poprange::testing::BecomeNobody();
    };
    return poprange::testing::RunToEnd(argv, how);
  }

  bool Control(std::vector<std::string> args) const {
    args.insert(args.begin(), {(kPostgresBin / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-w"});
    return Run(args, true).exitStatus == 0;
  }

  std::filesystem::path dir_;
  bool asNobody_ = false;
  std::string problem_;
};

// A fixture's database on either engine: a new SQLite file, or a new
// database on the test server. Skips, saying why, only when PostgreSQL is
// not installed.
class OnBothEngines : public ::testing::TestWithParam<Engine> {
 protected:
  std::string NewUrl() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string plain;
    for (char c : name.substr(0, 50))
      plain += std::isalnum(static_cast<unsigned char>(c)) != 0 ? static_cast<char>(std::tolower(c)) : '_';
    if (GetParam() == Engine::Sqlite) {
      const std::filesystem::path dir = poprange::testing::ScratchDir("board_" + plain);
      return "sqlite:" + (dir / "board.db").string();
    }
    TestPostgres& server = TestPostgres::Shared();
    if (!server.Problem().empty()) return {};
    return server.NewDatabase("t_" + plain);
  }
  // In SetUp: the URL of a new database, or skips.
  void SetUp() override {
    if (GetParam() == Engine::Postgres && !TestPostgres::Shared().Problem().empty())
      GTEST_SKIP() << TestPostgres::Shared().Problem();
    url_ = NewUrl();
  }
  std::string url_;
};

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace poprange::board::testing
