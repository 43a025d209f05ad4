// The game as it leaves the build: the desktop files software centres read,
// an install put anywhere and moved, and the Debian package installed,
// played on every theme and removed again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "poprange/version.hpp"
#include "support/child_process.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The tools this needs that are missing, for a skip's reason.
std::string Missing(const std::vector<std::string>& tools) {
  std::string missing;
  for (const std::string& t : tools)
    if (testing::FindOnPath(t).empty()) missing += (missing.empty() ? "" : ", ") + t;
  return missing;
}

// An installed game, started from a folder without gfx/, finds the data of
// its own install: --help lists the three themes there, a short game plays on
// each, and `man` finds the page in the install's share/man.
void PlaysEveryTheme(const fs::path& root, const fs::path& scratch) {
  const std::string exe = (root / "bin" / "poprange").string();
  const fs::path data = root / "share" / "poprange";
  const fs::path away = scratch / "elsewhere";
  fs::create_directories(away);
  std::ofstream(away / "quit.txt") << "at 20 key esc\n";
  const testing::EnvChanges env{{"XDG_DATA_HOME", (scratch / "user").string()}};

  const testing::ChildEnd help = testing::RunToEnd({exe, "--help"}, {.env = env, .dir = away.string(), .timeout = 10s});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("Themes in " + (data / "gfx").string() + ": NIGHT RANGE WINTER\n"), std::string::npos)
      << help.out;
  const std::vector<std::string> themes = ThemesIn(data);
  EXPECT_EQ(themes.size(), 3u);
  for (const std::string& theme : themes) {
    SCOPED_TRACE(theme);
    const testing::ChildEnd run = testing::RunToEnd({exe, "--headless", "--script", "quit.txt", theme},
                                                    {.env = env, .dir = away.string(), .timeout = 60s});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_FALSE(fs::exists(data / "high")) << "Escape ends the game before the table";

  if (const std::string man = testing::FindOnPath("man"); !man.empty()) {
    const testing::ChildEnd where =
        testing::RunToEnd({man, "-M", (root / "share" / "man").string(), "-w", "poprange"}, {.timeout = 30s});
    EXPECT_EQ(where.exitStatus, 0) << where.err;
    EXPECT_EQ(where.out.rfind((root / "share" / "man" / "man6" / "poprange.6").string(), 0), 0u) << where.out;
  }
}

TEST(Desktop, TheMenuEntryAndTheMetainfoAreValid) {
  const std::string metainfo = testing::ReadText(POPRANGE_METAINFO);
  ASSERT_FALSE(metainfo.empty());
  // The first release entry is this version's.
  std::smatch release;
  ASSERT_TRUE(std::regex_search(metainfo, release, std::regex("<release version=\"([^\"]+)\"")));
  EXPECT_EQ(release[1], POPRANGE_VERSION);
  // The screenshots are the README's pictures.
  const std::regex image("<image>[^<]*/([^/<]+)</image>");
  int screenshots = 0;
  for (std::sregex_iterator it(metainfo.begin(), metainfo.end(), image), end; it != end; ++it, ++screenshots)
    EXPECT_TRUE(fs::exists(fs::path(POPRANGE_SOURCE_DIR) / "docs" / "images" / (*it)[1].str())) << (*it)[1];
  EXPECT_EQ(screenshots, 3);

  if (const std::string missing = Missing({"desktop-file-validate", "appstreamcli"}); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (apt-get install desktop-file-utils appstream)";
  const testing::ChildEnd desktop = testing::RunToEnd({"desktop-file-validate", POPRANGE_DESKTOP_FILE});
  EXPECT_EQ(desktop.exitStatus, 0);
  EXPECT_EQ(desktop.out + desktop.err, "");
  const testing::ChildEnd appstream = testing::RunToEnd({"appstreamcli", "validate", "--no-net", POPRANGE_METAINFO});
  EXPECT_EQ(appstream.exitStatus, 0) << appstream.out << appstream.err;
}

TEST(Install, AnInstallPutAnywhereAndThenMovedFindsItsData) {
  const fs::path dir = testing::ScratchDir("install_anywhere");
  const testing::ChildEnd install = testing::RunToEnd(
      {POPRANGE_CMAKE, "--install", POPRANGE_BINARY_DIR, "--prefix", (dir / "first").string()}, {.timeout = 120s});
  ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;
  fs::rename(dir / "first", dir / "moved");
  PlaysEveryTheme(dir / "moved", dir);
}

// dpkg works on a folder of its own as root and, told so, as anyone else.
testing::ChildEnd Dpkg(const fs::path& root, std::vector<std::string> args) {
  args.insert(args.begin(),
              {"dpkg", "--force-not-root", "--root=" + root.string(), "--log=" + (root / "dpkg.log").string()});
  return testing::RunToEnd(args, {.timeout = 120s});
}

std::string Field(const fs::path& deb, const std::string& name) {
  const testing::ChildEnd run = testing::RunToEnd({"dpkg-deb", "-f", deb.string(), name});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

TEST(Package, TheDebianPackageInstallsPlaysEveryThemeAndGoesCleanly) {
  if (const std::string missing = Missing({"dpkg", "dpkg-deb", "dpkg-shlibdeps", "dpkg-checkbuilddeps", "file"});
      !missing.empty())
    GTEST_SKIP() << "not installed: " << missing << " (apt-get install dpkg-dev file)";
  const fs::path dir = testing::ScratchDir("package");
  const testing::ChildEnd pack =
      testing::RunToEnd({POPRANGE_CPACK, "-G", "DEB", "--config",
                         std::string(POPRANGE_BINARY_DIR) + "/CPackConfig.cmake", "-B", (dir / "out").string()},
                        {.timeout = 240s});
  ASSERT_EQ(pack.exitStatus, 0) << pack.out << pack.err;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(dir / "out"))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_EQ(deb.filename().string().rfind(std::string("poprange_") + POPRANGE_VERSION + "_", 0), 0u) << pack.out;

  EXPECT_EQ(Field(deb, "Section"), "games");
  // The libraries the game links, found by dpkg-shlibdeps, as packages this
  // machine (which built and ran the game) has.
  const std::string depends = Field(deb, "Depends");
  EXPECT_NE(depends.find("libsdl2"), std::string::npos) << depends;
  const testing::ChildEnd met = testing::RunToEnd({"dpkg-checkbuilddeps", "-d", depends, "/dev/null"});
  EXPECT_EQ(met.exitStatus, 0) << met.err;

  const fs::path root = dir / "root";
  for (const char* sub : {"info", "updates"}) fs::create_directories(root / "var" / "lib" / "dpkg" / sub);
  std::ofstream(root / "var" / "lib" / "dpkg" / "status").close();
  // The folder's package list is empty, so its dependencies are taken on trust.
  const testing::ChildEnd in = Dpkg(root, {"--force-depends", "-i", deb.string()});
  ASSERT_EQ(in.exitStatus, 0) << in.out << in.err;
  EXPECT_TRUE(fs::exists(root / "usr" / "share" / "applications" / "poprange.desktop"));
  EXPECT_TRUE(fs::exists(root / "usr" / "share" / "man" / "man6" / "poprange.6.gz"));
  PlaysEveryTheme(root / "usr", dir);

  const testing::ChildEnd out = Dpkg(root, {"--purge", "poprange"});
  EXPECT_EQ(out.exitStatus, 0) << out.out << out.err;
  std::vector<std::string> left;
  if (fs::exists(root / "usr"))
    for (const auto& e : fs::recursive_directory_iterator(root / "usr"))
      if (!e.is_directory()) left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace poprange
