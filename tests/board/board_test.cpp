// The board over real HTTP on both engines: real games accepted at their
// places and listed, everything else refused with its own answer, names
// escaped where shown, and the limits that keep a hostile client small.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "board/board_fixture.hpp"
#include "board/judge.hpp"
#include "board/seeds.hpp"

namespace poprange::board {
namespace {

using testing::BoardServer;
using testing::Fetch;
using testing::Golden;
using testing::Reply;

// The text of one field of a flat JSON object: a number, true/false/null,
// or a string with its quotes.
std::string Field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "(none)";
  const std::size_t from = at + key.size();
  if (json[from] == '"') return json.substr(from, json.find('"', from + 1) - from + 1);
  return json.substr(from, json.find_first_of(",}", from) - from);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class Board : public BoardServer {};

TEST_P(Board, TakesARealGameListsItAtItsPlaceAndKeepsItsRecording) {
  const Reply sent = Send(Golden("place").rec);
  ASSERT_EQ(sent.status, 201) << sent.body;
  EXPECT_EQ(sent.headers.at("content-type"), "application/json");
  const std::string id = Field(sent.body, "id");
  EXPECT_EQ(Field(sent.body, "place"), "1");
  EXPECT_EQ(Field(sent.body, "score"), "210");
  EXPECT_EQ(Field(sent.body, "name"), "\"BJOE\"") << "the name typed in the recorded game";
  EXPECT_EQ(Field(sent.body, "nameFrom"), "\"game\"");

  // The busier game goes above it; the one that missed everything below.
  const Reply busy = Send(Golden("busy").rec);
  ASSERT_EQ(busy.status, 201) << busy.body;
  EXPECT_EQ(Field(busy.body, "place"), "1");
  const Reply missed = Send(Golden("missed").rec, "?name=Ann%20B");
  ASSERT_EQ(missed.status, 201) << missed.body;
  EXPECT_EQ(Field(missed.body, "place"), "3");
  EXPECT_EQ(Field(missed.body, "name"), "\"Ann B\"") << "a game with no place in its table takes the sender's name";
  EXPECT_EQ(Field(missed.body, "nameFrom"), "\"sender\"");

  const Reply board = Get("/api/boards/RANGE");
  ASSERT_EQ(board.status, 200);
  const std::size_t busyAt = board.body.find("\"score\":900"), placeAt = board.body.find("\"score\":210"),
                    missedAt = board.body.find("\"score\":0");
  EXPECT_LT(busyAt, placeAt) << board.body;
  EXPECT_LT(placeAt, missedAt) << board.body;
  EXPECT_EQ(Field(Get("/api/boards/RANGE?limit=1&offset=1").body, "place"), "2");

  const Reply page = Get("/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page.headers.at("content-security-policy").find("default-src 'self'"), std::string::npos);
  EXPECT_NE(page.body.find("<td>2</td><td>BJOE</td><td>210</td>"), std::string::npos) << page.body;
  EXPECT_NE(page.body.find("/api/games/" + id + ".rec\" download>Download</a>"), std::string::npos);

  const Reply game = Get("/api/games/" + id);
  EXPECT_EQ(Field(game.body, "place"), "2");
  EXPECT_EQ(Field(game.body, "seed"), "2024");
  EXPECT_EQ(Field(game.body, "frames"), "2692");
  const Reply rec = Get("/api/games/" + id + ".rec");
  EXPECT_EQ(rec.status, 200);
  EXPECT_EQ(rec.body, Golden("place").rec) << "the recording as it was sent, for anyone to --verify";
}

TEST_P(Board, TheSameGameSentAgainIsOneGameInWhicheverForm) {
  const Reply first = Send(Golden("place").rec);
  ASSERT_EQ(first.status, 201) << first.body;
  for (const std::string& again :
       {Golden("place").rec, Golden("place").text, "# another comment\n" + Golden("place").text}) {
    const Reply r = Send(again);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(Field(r.body, "id"), Field(first.body, "id"));
    EXPECT_EQ(Field(r.body, "new"), "false");
  }
}

TEST_P(Board, RefusesEveryRecordingThatIsNotAWholeGameAsItSays) {
  const std::string text = Golden("place").text;
  const std::string rec = Golden("place").rec;
  const std::string end = text.substr(text.find("\nend ") + 1);
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string says;  // in the answer
  } cases[] = {
      {"the score edited by hand", Replaced(text, "at 2691 check 210 ", "at 2691 check 990 "), 422,
       "\"frame\":2691,\"reason\":\"the score is 210 here, the recording says 990\""},
      {"a shot moved", Replaced(text, "at 34 mouse 426 71\n", "at 34 mouse 420 71\n"), 422, "\"frame\":60,"},
      {"an unknown sheet", Replaced(text, "\nsheet 07e9", "\nsheet 17e9"), 422, "this board serves no sheet with"},
      {"no sheet named", Replaced(text, "\nsheet ", "\n# sheet "), 422, "does not say which sheet"},
      {"a compressed recording cut", rec.substr(0, rec.size() / 2), 400, "cut"},
      {"a text recording cut before its end", text.substr(0, text.find('\n', text.size() / 2) + 1), 422,
       "no game played to its end"},
      {"a game ended with Escape", Replaced(text, end, "end 2691 escape\n"), 422, "ended with Escape"},
      {"a 65 KB body", rec + std::string(65 * 1024, 'x'), 413, "over 64 KB"},
      {"over a megabyte", std::string(1024 * 1024 + 1, '#'), 413, "over 1024 KB"},
      {"no recording at all", "hello board\n", 400, "not a poprange recording"},
      {"a line no script has", Replaced(text, "\nat 34 ", "\nat x34 "), 400, "the recording is not one: line "},
      {"nothing", "", 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply r = Send(c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_NE(r.body.find(c.says), std::string::npos) << r.body;
  }
  EXPECT_EQ(Field(Get("/api/boards/RANGE").body, "games"), "[]") << "nothing refused is listed";
}

TEST_P(Board, EscapesNamesWhereverTheyAreShownAndTakesOnlyNamesTheGameCouldType) {
  const Reply sent = Send(Golden("missed").rec, "?name=%3Cscript%3E%26%22x%27");
  ASSERT_EQ(sent.status, 201) << sent.body;
  EXPECT_EQ(Field(sent.body, "name"), "\"\\u003cscript\\u003e\\u0026\\\"");
  const Reply page = Get("/");
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;script&gt;&amp;&quot;x&#39;"), std::string::npos) << page.body;
  for (const char* name : {"%01bell", "%C3%A9t%C3%A9", "twenty-six%20letters%20is%20one%20too%20many"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Send(Golden("missed").text, std::string("?name=") + name).status, 400);
  }
  // A name typed in the game is proved with it: the sender's is not taken.
  const Reply typed = Send(Golden("place").rec, "?name=Someone");
  EXPECT_EQ(Field(typed.body, "name"), "\"BJOE\"");
}

TEST_P(Board, AnswersWhatItDoesNotServeAndTakesNothingFromARequestAsAFileOrSql) {
  ASSERT_EQ(Send(Golden("place").rec).status, 201);
  const struct {
    const char* target;
    int status;
  } cases[] = {
      {"/api/games/999", 404},
      {"/api/games/999.rec", 404},
      {"/api/games/1x", 404},
      {"/api/games/-1", 404},
      {"/api/games/99999999999999999999999", 404},
      {"/play/../../../../etc/passwd", 404},
      {"/play/%2e%2e/%2e%2e/etc/passwd", 404},
      {"/nothing", 404},
      {"/api/boards/RANGE?limit=101", 400},
      {"/api/boards/RANGE?limit=0", 400},
      {"/api/boards/RANGE?offset=-1", 400},
      {"/api/boards/RANGE?order=score", 400},
      {"/api/boards/R'%20OR%20'1'='1", 200},
      {"/api/boards/RANGE';%20DROP%20TABLE%20games;--", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Reply r = Get(c.target);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status == 200) {
      EXPECT_EQ(Field(r.body, "games"), "[]");
    }
  }
  EXPECT_NE(Get("/nothing").body.find("each theme's board is at /"), std::string::npos);
  EXPECT_EQ(Field(Get("/api/boards/RANGE").body, "place"), "1") << "the game is still there";
  EXPECT_EQ(Fetch(port_, "DELETE", "/api/games/1").status, 405);
}

TEST_P(Board, ListsGamesAtOtherPacesApartFromTheRanked) {
  // The same inputs played at 60 frames a second: another game.
  const testing::fs::path dir = poprange::testing::ScratchDir("board_fast_game");
  testing::fs::create_directories(dir / "gfx");
  std::string script = poprange::testing::ReadText(poprange::testing::GoldenDir() / "busy.txt");
  script = Replaced(script, "\nstep 0.033333333333333333\n", "\n");
  std::ofstream(dir / "fast.txt") << script;
  testing::fs::copy_file(testing::fs::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp", dir / "gfx" / "RANGE.bmp");
  const poprange::testing::ChildEnd played =
      poprange::testing::RunToEnd({POPRANGE_EXE, "--headless", "--fps", "60", "--data", dir.string(), "--script",
                                   (dir / "fast.txt").string(), "--record", (dir / "fast.rec").string(), "RANGE"});
  ASSERT_EQ(played.exitStatus, 0) << played.err;
  const Reply fast = Send(poprange::testing::ReadText(dir / "fast.rec"));
  ASSERT_EQ(fast.status, 201) << fast.body;
  EXPECT_EQ(Field(fast.body, "ranked"), "false");
  EXPECT_EQ(Field(fast.body, "place"), "null");
  EXPECT_EQ(Field(fast.body, "fps"), "60");
  EXPECT_EQ(Field(Get("/api/boards/RANGE").body, "games"), "[]");
  EXPECT_EQ(Field(Get("/api/boards/RANGE?paces=other").body, "fps"), "60");
  const std::string page = Get("/").body;
  EXPECT_NE(page.find("<h3>Not ranked</h3>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td>played at 60 frames a second</td>"), std::string::npos) << page;
}

TEST_P(Board, TheGameSendsARecordingWhenAskedAndSaysThePlaceOrTheReason) {
  const testing::fs::path dir = poprange::testing::ScratchDir("board_send");
  std::ofstream(dir / "place.rec", std::ios::binary) << Golden("place").rec;
  std::ofstream(dir / "edited.txt", std::ios::binary)
      << Replaced(Golden("place").text, "at 2691 check 210 ", "at 2691 check 990 ");
  const std::string board = "http://127.0.0.1:" + std::to_string(port_);
  const auto send = [&](const std::string& url, const std::string& file) {
    return poprange::testing::RunToEnd({POPRANGE_EXE, "--send", url, (dir / file).string()});
  };
  const struct {
    std::string url, file;
    int status;
    std::string says;
  } cases[] = {
      {board, "place.rec", 0, "place.rec: on the board at place 1 of RANGE (game 1): " + board + "/\n"},
      {board + "/api/games", "place.rec", 0, "place.rec: on the board already at place 1 of RANGE (game 1)"},
      {board + "/", "edited.txt", 1,
       "edited.txt: refused at frame 2691: the score is 210 here, the recording says 990"},
      {"ftp://127.0.0.1/", "place.rec", 2, "--send takes the board's address"},
      {board, "missing.rec", 2, "missing.rec cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.file);
    const poprange::testing::ChildEnd end = send(c.url, c.file);
    EXPECT_EQ(end.exitStatus, c.status) << end.out << end.err;
    EXPECT_NE((end.out + end.err).find(c.says), std::string::npos) << end.out << end.err;
  }
}

class SeededBoard : public BoardServer {
  void Customise(BoardSettings& s, HttpLimits&) override { s.rankSeededOnly = true; }

 protected:
  // The golden game busy's inputs played on the seed given.
  // With a token, it is written in the recording's header.
  std::string PlayedOn(uint32_t seed, const std::string& golden, const std::string& token = {}) {
    std::vector<std::string> how = {"--seed", std::to_string(seed)};
    if (!token.empty()) how.insert(how.end(), {"--seed-token", token});
    return PlayedWith(how, golden);
  }
  std::string PlayedWith(const std::vector<std::string>& how, const std::string& golden) {
    const testing::fs::path dir = poprange::testing::ScratchDir("board_seeded_" + golden);
    testing::fs::create_directories(dir / "gfx");
    testing::fs::copy_file(testing::fs::path(POPRANGE_SOURCE_DIR) / "gfx" / "RANGE.bmp", dir / "gfx" / "RANGE.bmp",
                           testing::fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {POPRANGE_EXE, "--headless"};
    args.insert(args.end(), how.begin(), how.end());
    args.insert(args.end(),
                {"--data", dir.string(), "--script", (poprange::testing::GoldenDir() / (golden + ".txt")).string(),
                 "--record", (dir / "game.rec").string(), "--force", "RANGE"});
    const poprange::testing::ChildEnd end = poprange::testing::RunToEnd(args);
    EXPECT_EQ(end.exitStatus, 0) << end.err;
    return poprange::testing::ReadText(dir / "game.rec");
  }
};

TEST_P(SeededBoard, RanksOnlyTheFirstGameOnASeedItGaveSentNoSoonerThanAGameLasts) {
  const Reply given = Fetch(port_, "POST", "/api/seeds");
  ASSERT_EQ(given.status, 201) << given.body;
  const std::string token = Field(given.body, "token");
  const uint32_t seed = static_cast<uint32_t>(std::stoul(Field(given.body, "seed")));
  // Sent at once: sooner than a game lasts, so listed, not ranked.
  const Reply soon = Send(PlayedOn(seed, "busy"), "?seed=" + token.substr(1, token.size() - 2));
  ASSERT_EQ(soon.status, 201) << soon.body;
  EXPECT_EQ(Field(soon.body, "seeded"), "false");
  EXPECT_EQ(Field(soon.body, "place"), "null");
  EXPECT_NE(Field(soon.body, "seedNote").find("sooner than the game lasts"), std::string::npos) << soon.body;

  // A seed given two minutes ago, signed with the board's own key.
  auto db = OpenDatabase(url_);
  const SignedSeed earlier = SignSeed(BoardKey(*db), 77, static_cast<int64_t>(std::time(nullptr)) - 120);
  const Reply ranked = Send(PlayedOn(77, "busy"), "?seed=" + earlier.token);
  ASSERT_EQ(ranked.status, 201) << ranked.body;
  EXPECT_EQ(Field(ranked.body, "seeded"), "true");
  EXPECT_EQ(Field(ranked.body, "place"), "1");
  // The token in the recording's header, as the page and --board send it.
  const Reply second = Send(PlayedOn(77, "place", earlier.token));
  ASSERT_EQ(second.status, 201) << second.body;
  EXPECT_EQ(Field(second.body, "seeded"), "false") << "each seed ranks one game";
  EXPECT_NE(Field(second.body, "seedNote").find("ranked another game"), std::string::npos) << second.body;

  EXPECT_EQ(Send(Golden("place").rec, "?seed=" + earlier.token).status, 400) << "played on another seed";
  EXPECT_EQ(Send(Golden("place").rec, "?seed=77.1.00").status, 400) << "a token the board did not give";
  EXPECT_EQ(Send(PlayedOn(77, "busy", "77.1.00")).status, 400) << "nor in the header";
  EXPECT_EQ(Send(PlayedOn(77, "busy", earlier.token), "?seed=77.1.00").status, 400) << "two tokens";
  EXPECT_EQ(Send(Golden("missed").rec).status, 201);
  const Reply board = Get("/api/boards/RANGE");
  EXPECT_EQ(Field(board.body, "id"), Field(ranked.body, "id")) << board.body;
  EXPECT_EQ(board.body.find("\"id\":", board.body.find("\"id\":") + 1), std::string::npos) << "only the one";
  // Refused for its seed's timing, not its pace: the page says which.
  const std::string page = Get("/").body;
  EXPECT_EQ(page.find("other paces"), std::string::npos) << page;
  EXPECT_NE(page.find("<h3>Not ranked</h3>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td>not seeded</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("Only seeded games at 30 frames a second are ranked"), std::string::npos) << page;
}

// --board asks the board for a seed and plays on it, its token in the
// recording's header; the game sent at once is listed, not yet ranked.
TEST_P(SeededBoard, TheDesktopPlaysOnASeedTheBoardGivesAndTheRecordingCarriesItsToken) {
  const std::string board = "http://127.0.0.1:" + std::to_string(port_);
  const std::string rec = PlayedWith({"--board", board}, "busy");
  const Reply sent = Send(rec);
  ASSERT_EQ(sent.status, 201) << sent.body;
  // Sent with no ?seed=: only the header can have named the seed.
  EXPECT_EQ(Field(sent.body, "seeded"), "false");
  EXPECT_NE(Field(sent.body, "seedNote").find("sooner than the game lasts"), std::string::npos) << sent.body;
  EXPECT_EQ(Send(rec).status, 200) << "the same game twice is one";

  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"--headless", "--board", "ftp://x", "RANGE"}, 2, "--board takes the board's address"},
      {{"--headless", "--board", "http://127.0.0.1:1", "RANGE"}, 1, "gave no seed"},
      {{"--headless", "--board", board + "/api/nothing/", "RANGE"}, 1, "gave no seed: it answered 405"},
      {{"--headless", "--board", board, "--seed", "3", "RANGE"}, 2, "takes no --seed"},
      {{"--headless", "--seed-token", "1.2.ab", "RANGE"}, 2, "goes with --seed"},
      {{"--headless", "--seed", "1", "--seed-token", "1.2.a<b", "RANGE"}, 2, "letters, digits and dots"},
      {{"--verify", "x.rec", "--seed-token", "1.2.ab"}, 2, "takes no --seed-token"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {POPRANGE_EXE};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.says);
    const poprange::testing::ChildEnd end = poprange::testing::RunToEnd(args);
    EXPECT_EQ(end.exitStatus, c.status) << end.out << end.err;
    EXPECT_NE((end.out + end.err).find(c.says), std::string::npos) << end.out << end.err;
  }
}

// Behind a reverse proxy on this machine that the board is told to trust.
class ProxiedBoard : public BoardServer {
 public:
  ProxiedBoard() { trustProxy_ = "127.0.0.1"; }

 private:
  void Customise(BoardSettings& s, HttpLimits&) override { s.sendsPerMinute = 1; }
};

TEST_P(ProxiedBoard, CountsEachClientTheTrustedProxyNamesOnItsOwn) {
  const auto from = [&](const std::string& client) {
    return Fetch(port_, "POST", "/api/games", Golden("place").rec, "X-Forwarded-For: " + client + "\r\n").status;
  };
  EXPECT_EQ(from("203.0.113.7"), 201);
  EXPECT_EQ(from("203.0.113.8"), 200) << "another client";
  EXPECT_EQ(from("203.0.113.7"), 429) << "the first again, past its one game a minute";
  EXPECT_EQ(from("198.51.100.1, 203.0.113.7"), 429) << "what the client put before the proxy's own is not taken";
}

// The nginx configuration docs/board.md gives, run as it is in front of the
// board: only its TLS lines give way to a plain loopback port, and nginx
// reaches the board from 127.0.0.2, the one proxy the board trusts, so the
// client's own 127.0.0.1 can only have come from nginx's header.
class NginxBoard : public BoardServer {
 public:
  NginxBoard() { trustProxy_ = "127.0.0.2"; }

 protected:
  void SetUp() override {
    BoardServer::SetUp();
    if (IsSkipped()) return;
    if (!testing::fs::exists(kNginx)) GTEST_SKIP() << "Debian's nginx is not installed (" << kNginx << ")";
    dir_ = poprange::testing::ScratchDir("board_nginx");
    // Its workers, nobody when it starts as root, keep their files here.
    testing::fs::permissions(dir_, testing::fs::perms::all);
    nginxPort_ = FreePort();
    const std::string d = dir_.string();
    std::ofstream(dir_ / "nginx.conf") << "pid " + d + "/nginx.pid;\nerror_log " + d + "/error.log;\nevents {}\n" +
                                              "http {\n  access_log off;\n  client_body_temp_path " + d +
                                              "/body;\n  proxy_temp_path " + d + "/proxy;\n" + DocumentedServer() +
                                              "}\n";
    nginx_ = std::make_unique<poprange::testing::ChildProcess>(
        std::vector<std::string>{kNginx, "-e", (dir_ / "error.log").string(), "-p", dir_.string(), "-c",
                                 (dir_ / "nginx.conf").string(), "-g", "daemon off;"},
        poprange::testing::EnvChanges{}, dir_ / "out", dir_ / "err");
    for (int i = 0; i < 500 && Fetch(nginxPort_, "GET", "/api/board").status == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    // nginx ends its workers itself on SIGTERM.
    if (nginx_) nginx_->Stop(std::chrono::seconds(5));
    nginx_.reset();
    BoardServer::TearDown();
  }
  void Customise(BoardSettings& s, HttpLimits&) override { s.sendsPerMinute = 1; }

  // The server block as docs/board.md has it, on this test's ports.
  std::string DocumentedServer() const {
    const std::string doc = poprange::testing::ReadText(testing::fs::path(POPRANGE_SOURCE_DIR) / "docs" / "board.md");
    const std::size_t from = doc.find("```nginx\n");
    EXPECT_NE(from, std::string::npos) << "docs/board.md gives no nginx configuration";
    if (from == std::string::npos) return {};
    const std::size_t begin = from + std::string("```nginx\n").size();
    std::istringstream lines(doc.substr(begin, doc.find("```", begin) - begin));
    std::string out, line;
    while (std::getline(lines, line)) {
      if (line.find("listen 443 ssl") != std::string::npos) {
        line = "    listen 127.0.0.1:" + std::to_string(nginxPort_) + ";";
      } else if (line.find("ssl_") != std::string::npos) {
        continue;
      } else if (const std::size_t at = line.find("http://127.0.0.1:8080"); at != std::string::npos) {
        line.replace(at, std::string("http://127.0.0.1:8080").size(), "http://127.0.0.1:" + std::to_string(port_));
        line += "\n        proxy_bind 127.0.0.2;";
      }
      out += line + "\n";
    }
    return out;
  }
  static uint16_t FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0;
    close(fd);
    EXPECT_TRUE(bound) << "no free port for nginx";
    return bound ? ntohs(a.sin_port) : 0;
  }

  static constexpr const char* kNginx = "/usr/sbin/nginx";
  testing::fs::path dir_;
  uint16_t nginxPort_ = 0;
  std::unique_ptr<poprange::testing::ChildProcess> nginx_;
};

TEST_P(NginxBoard, TheDocumentedProxyCarriesGamesAndBoardsAndNamesTheClientItSaw) {
  // The address a client claims is not the one nginx passes on.
  const Reply sent = Fetch(nginxPort_, "POST", "/api/games", Golden("place").rec, "X-Forwarded-For: 203.0.113.7\r\n");
  ASSERT_EQ(sent.status, 201) << sent.body << poprange::testing::ReadText(dir_ / "error.log");
  // Straight from 127.0.0.1: the one game a minute was counted against it.
  EXPECT_EQ(Send(Golden("busy").rec).status, 429);
  const Reply board = Fetch(nginxPort_, "GET", "/api/boards/RANGE");
  EXPECT_EQ(board.status, 200);
  EXPECT_NE(board.body.find("\"id\":" + Field(sent.body, "id")), std::string::npos) << board.body;
  EXPECT_EQ(Fetch(nginxPort_, "POST", "/api/games", std::string(1024 * 1024 + 1, 'x')).status, 413)
      << "nginx holds the board's own limit";
}

class PageBoard : public BoardServer {
  void Customise(BoardSettings& s, HttpLimits&) override {
    const testing::fs::path site = poprange::testing::ScratchDir("board_site");
    testing::fs::create_directories(site / "page");
    std::ofstream(site / "index.html") << "<!doctype html><title>the page</title>";
    std::ofstream(site / "page" / "board.js") << "export {};";
    std::ofstream(site / "themes.json") << "[\"RANGE\"]";
    s.site = site;
  }
};

TEST_P(PageBoard, ServesThePageWithTheBoardsOwnThemesAndNothingOutsideIt) {
  auto db = OpenDatabase(url_);
  AddSheet(*db, std::string(64, 'f'), "FOREST", "BM forest");
  const struct {
    const char* target;
    int status;
    const char* type;
    std::string body;
  } cases[] = {
      {"/play/", 200, "text/html; charset=utf-8", "<!doctype html><title>the page</title>"},
      {"/play/page/board.js", 200, "text/javascript", "export {};"},
      {"/play/themes.json", 200, "application/json", "[\"RANGE\",\"FOREST\",\"NIGHT\",\"WINTER\"]\n"},
      {"/play/gfx/FOREST.bmp", 200, "image/bmp", "BM forest"},
      {"/api/board", 200, "application/json", ""},
      {"/play/gfx/NOTHING.bmp", 404, "", ""},
      {"/play/../board.db", 404, "", ""},
      {"/play/page/../../board_site/index.html", 404, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Reply r = Get(c.target);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.status != 200) continue;
    EXPECT_EQ(r.headers["content-type"], c.type);
    if (!c.body.empty()) {
      EXPECT_EQ(r.body, c.body);
    }
  }
  EXPECT_EQ(Get("/play").headers["location"], "/play/");
  ASSERT_EQ(Send(Golden("busy").rec).status, 201);
  EXPECT_NE(Get("/").body.find("<a href=\"/play/?replay=/api/games/1.rec\">Watch</a>"), std::string::npos)
      << "a Watch link to each game";
}

class BusyBoard : public BoardServer {
  void Customise(BoardSettings& s, HttpLimits&) override {
    s.workers = 1;
    s.queue = 1;
  }
};

TEST_P(BusyBoard, AFullQueueAnswersBusyWithRetryAfterAndTakesGamesAgainOnceItEmpties) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  ASSERT_TRUE(board_->Queue().TrySubmit([&started, released] {
    started.set_value();
    released.wait();
  }));
  started.get_future().wait();
  ASSERT_TRUE(board_->Queue().TrySubmit([released] { released.wait(); })) << "the one place in the queue";
  const Reply busy = Send(Golden("place").rec);
  EXPECT_EQ(busy.status, 503) << busy.body;
  EXPECT_EQ(busy.headers.count("retry-after"), 1u);
  release.set_value();
  // The worker takes the waiting job off the queue in its own time.
  for (int tries = 0; tries < 500 && board_->Queue().Waiting() > 0; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const Reply later = Send(Golden("place").rec);
  EXPECT_EQ(later.status, 201) << later.body;
}

// A board whose replays may take no CPU time at all: each is stopped at the
// first ask, and refused there.
class CpuBoundBoard : public BoardServer {
  void Customise(BoardSettings& s, HttpLimits&) override { s.mostCpuSeconds = 0; }
};

TEST_P(CpuBoundBoard, AReplayOverItsCpuTimeIsStoppedAndRefusedAtItsFrame) {
  const Reply sent = Send(Golden("place").rec);
  ASSERT_EQ(sent.status, 422) << sent.body;
  EXPECT_NE(Field(sent.body, "reason").find("took more than 0 ms of CPU"), std::string::npos) << sent.body;
  EXPECT_NE(Field(sent.body, "frame"), "null") << sent.body;
  EXPECT_EQ(Get("/api/boards/RANGE").body.find("\"id\":"), std::string::npos) << "nothing stored";
}

class LimitedBoard : public BoardServer {
  void Customise(BoardSettings& s, HttpLimits& l) override {
    s.sendsPerMinute = 2;
    s.origins = {"https://games.example"};
    l.timeoutSeconds = 1;
    l.perAddress = 4;
  }
};

TEST_P(LimitedBoard, BoundsWhatOneClientMaySendAndHowLongItMayTakeOverIt) {
  EXPECT_EQ(Send(Golden("place").rec).status, 201);
  EXPECT_EQ(Send(Golden("place").rec).status, 200);
  const Reply third = Send(Golden("place").rec);
  EXPECT_EQ(third.status, 429) << "two games a minute from one address";
  EXPECT_EQ(third.headers.count("retry-after"), 1u);
  EXPECT_EQ(Get("/api/boards/RANGE").status, 200) << "reads are not sends";

  // A client that starts a request and goes quiet is cut off.
  testing::Connection slow(port_);
  ASSERT_TRUE(slow.Send("GET / HTTP/1.1\r\nHost: 127"));
  EXPECT_TRUE(slow.ClosedWithin(std::chrono::seconds(5)));

  // Requests no client should send: the server answers them itself.
  const struct {
    const char* what;
    std::string raw;
  } malformed[] = {
      {"no HTTP", "HELLO\r\n\r\n"},
      {"headers too large", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(40000, 'a') + "\r\n\r\n"},
      {"a length that is no number", "POST /api/games HTTP/1.1\r\nHost: x\r\nContent-Length: lots\r\n\r\n"},
      {"no host", "GET / HTTP/1.1\r\n\r\n"},
  };
  for (const auto& m : malformed) {
    SCOPED_TRACE(m.what);
    testing::Connection c(port_);
    c.Send(m.raw);
    const Reply r = testing::ParseReply(c.ReadAll(std::chrono::seconds(5)));
    EXPECT_TRUE(r.status == 0 || (r.status >= 400 && r.status < 500)) << r.status;
  }
}

TEST_P(LimitedBoard, HoldsNoMoreConnectionsFromOneAddressThanItsLimit) {
  // No more connections at once from one address than the limit: of five
  // opened together, each asking and kept open, four are answered.
  std::vector<std::unique_ptr<testing::Connection>> held;
  held.reserve(5);
  for (int i = 0; i < 5; ++i) {
    held.push_back(std::make_unique<testing::Connection>(port_));
    held.back()->Send("GET /api/boards/RANGE HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  int answered = 0;
  for (auto& c : held) answered += testing::ParseReply(c->ReadAll(std::chrono::milliseconds(500))).status == 200;
  EXPECT_EQ(answered, 4);
  held.clear();
}

TEST_P(LimitedBoard, LetsOnlyTheOriginsItNamesReadItsAnswersElsewhere) {
  Reply named = Get("/api/boards/RANGE", "Origin: https://games.example\r\n");
  EXPECT_EQ(named.headers["access-control-allow-origin"], "https://games.example");
  const Reply other = Get("/api/boards/RANGE", "Origin: https://evil.example\r\n");
  EXPECT_EQ(other.headers.count("access-control-allow-origin"), 0u);
  Reply preflight = Fetch(port_, "OPTIONS", "/api/games", {}, "Origin: https://games.example\r\n");
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers["access-control-allow-methods"], "GET, POST");
}

TEST_P(Board, ADatabaseThatGoesAwayIsAnsweredBusyAndTheBoardComesBackWithIt) {
  if (GetParam() != Engine::Postgres) GTEST_SKIP() << "a server to stop is PostgreSQL's";
  ASSERT_EQ(Send(Golden("busy").rec).status, 201);
  testing::TestPostgres& server = testing::TestPostgres::Shared();
  ASSERT_TRUE(server.Stop());
  const Reply sent = Send(Golden("place").rec);
  EXPECT_EQ(sent.status, 503) << sent.body;
  EXPECT_EQ(sent.headers.count("retry-after"), 1u);
  EXPECT_EQ(Get("/").status, 503);
  ASSERT_TRUE(server.Start());
  const Reply again = Send(Golden("place").rec);
  EXPECT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(Field(again.body, "place"), "2") << "the game from before the stop is still there";
}

INSTANTIATE_TEST_SUITE_P(Engines, Board, ::testing::Values(Engine::Sqlite, Engine::Postgres), testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, SeededBoard, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, ProxiedBoard, ::testing::Values(Engine::Sqlite), testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, NginxBoard, ::testing::Values(Engine::Sqlite), testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, PageBoard, ::testing::Values(Engine::Sqlite, Engine::Postgres), testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, BusyBoard, ::testing::Values(Engine::Sqlite), testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, CpuBoundBoard, ::testing::Values(Engine::Sqlite), testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, LimitedBoard, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         testing::EngineName);

}  // namespace
}  // namespace poprange::board
