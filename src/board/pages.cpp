/*
 * Writes the board's web page, its style and its JSON answers by joining strings. Names, themes
 * and reasons pass through HtmlText or JsonString on the way in, and a new field that holds text
 * must do the same. GameFields is shared by the JSON answers about games, and Rows by both tables
 * of a theme, so a change there shows in several places. The functions only format what they are
 * given: ranking, order and limits are settled by the caller.
 */
#include "board/pages.hpp"

namespace poprange::board {

namespace {

std::string Number(int64_t n) { return std::to_string(n); }

// A game without a name gives null, and one with an empty name gives an empty string, so a reader
// can tell them apart.
std::string NameJson(const GameRow& g) { return g.name ? JsonString(NameAsUtf8(*g.name)) : "null"; }

std::string OrNull(const std::optional<std::string>& text) { return text ? JsonString(*text) : "null"; }

// The fields every answer about one game shares.
std::string GameFields(const GameRow& g) {
  // No braces around the fields: the callers add their own, with further fields behind these. A
  // game counts as ranked exactly when it has a place, so place and ranked cannot disagree.
  return "\"id\":" + Number(g.id) + ",\"theme\":" + JsonString(g.theme) +
         ",\"place\":" + (g.place ? Number(*g.place) : "null") + ",\"ranked\":" + (g.place ? "true" : "false") +
         ",\"name\":" + NameJson(g) + ",\"nameFrom\":" + JsonString(g.nameFrom) + ",\"score\":" + Number(g.score) +
         ",\"fps\":" + Number(g.fps) + ",\"received\":" + JsonString(g.received) + ",\"played\":" + OrNull(g.played) +
         ",\"seeded\":" + (g.seeded ? "true" : "false") +
         ",\"recording\":" + JsonString("/api/games/" + Number(g.id) + ".rec");
}

// The first ten characters of YYYY-MM-DDTHH:MM:SSZ are the day, YYYY-MM-DD.
std::string Day(const std::string& received) { return received.substr(0, 10); }

// The board keeps no more than the pace and whether the game was seeded, so
// that is what it can say; the footer says what seeded takes.
std::string WhyNotRanked(const GameRow& g) {
  // The pace comes first: a game that was neither at the ranked pace nor seeded is explained by
  // its pace alone.
  return g.fps != kRankedFps ? "played at " + Number(g.fps) + " frames a second" : std::string("not seeded");
}

// ranked must match the table head the caller wrote: without it each row has one cell more, the
// reason, between score and date. Here an empty name reads as no name, unlike in the JSON.
std::string Rows(const std::vector<GameRow>& games, bool ranked, bool servesPage) {
  std::string html;
  for (const GameRow& g : games) {
    const std::string id = Number(g.id);
    // Made of digits and fixed text, so it goes into the links below without escaping.
    const std::string rec = "/api/games/" + id + ".rec";
    html += "<tr><td>" + (ranked && g.place ? Number(*g.place) : std::string("&ndash;")) + "</td><td>" +
            (g.name && !g.name->empty() ? HtmlText(NameAsUtf8(*g.name)) : std::string("<i>no name</i>")) + "</td><td>" +
            Number(g.score) + "</td>";
    if (!ranked) html += "<td>" + WhyNotRanked(g) + "</td>";
    html += "<td>" + HtmlText(Day(g.received)) + "</td><td>";
    // The player page gets the recording's path as its replay argument, so the link is left out
    // when the board does not serve that page.
    if (servesPage) html += "<a href=\"/play/?replay=" + rec + "\">Watch</a> ";
    html += "<a href=\"" + rec + "\" download>Download</a></td></tr>\n";
  }
  return html;
}

}  // namespace

Response IndexPage(const std::vector<ThemeBoard>& boards, bool servesPage, RankRule rule) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>poprange: the board of best games</title>\n<link rel=\"stylesheet\" href=\"/board.css\">\n"
      "</head>\n<body>\n<h1>The board of best games</h1>\n"
      "<p>Every game here was sent as its recording and replayed by the board before it was listed: "
      "the score is the one its inputs make. Download any game and check it yourself with "
      "<code>poprange --verify FILE</code>.";
  if (servesPage) html += " <a href=\"/play/\">Play in the browser</a>.";
  html += "</p>\n";
  for (const ThemeBoard& b : boards) {
    html += "<section>\n<h2>" + HtmlText(b.theme) + "</h2>\n";
    // A theme without ranked games keeps its heading and says so; its unranked games may still
    // follow below.
    if (b.ranked.empty()) {
      html += "<p>No game yet.</p>\n";
    } else {
      html +=
          "<table>\n<thead><tr><th>Place</th><th>Name</th><th>Score</th><th>Date</th><th></th></tr></thead>\n"
          "<tbody>\n" +
          Rows(b.ranked, true, servesPage) + "</tbody>\n</table>\n";
    }
    // Unlike the ranked table, this one vanishes with its heading when it is empty.
    if (!b.otherPaces.empty()) {
      html +=
          "<h3>Not ranked</h3>\n<table>\n<thead><tr><th></th><th>Name</th><th>Score</th>"
          "<th>Why</th><th>Date</th><th></th></tr></thead>\n<tbody>\n" +
          Rows(b.otherPaces, false, servesPage) + "</tbody>\n</table>\n";
    }
    html += "</section>\n";
  }
  // Both texts leave the footer's paragraph open; the sentence added next ends it and closes the
  // page. The conditions told here are only words, and must be changed together with the rule the
  // board applies.
  html += rule.needSeed ? "<footer><p>Only seeded games at 30 frames a second are ranked: a game is seeded when it "
                          "was played on a seed this board gave, sent no sooner than the game lasts after the seed "
                          "was given and within the hour, and the first sent on its seed."
                        : "<footer><p>Only games at 30 frames a second are ranked.";
  html +=
      " To have a game or a name taken off this board, ask its operator, naming the game's number (the number in "
      "its Download link).</p></footer>\n</body>\n</html>\n";
  Response r;
  r.type = "text/html; charset=utf-8";
  r.body = std::move(html);
  return r;
}

Response BoardStyle() {
  Response r;
  r.type = "text/css";
  // The score is set to the right as the third column, which it is in both tables. A column put
  // before it in Rows would need this rule changed too.
  r.body =
      "body{font-family:sans-serif;max-width:48em;margin:1em auto;padding:0 1em;background:#101418;color:#e8e8e8}\n"
      "a{color:#8cf}table{border-collapse:collapse;width:100%}th,td{padding:.2em .6em;text-align:left}\n"
      "tbody tr:nth-child(odd){background:#1a2028}td:nth-child(3),th:nth-child(3){text-align:right}\n";
  // Browsers may keep the style for 3600 seconds, so a change can take an hour to reach everyone.
  r.headers.emplace_back("Cache-Control", "max-age=3600");
  return r;
}

std::string RefusalJson(const Judgement& j) {
  // The frame is null when the recording was turned down before a frame could be named, as for one
  // too large.
  return "{\"consistent\":false,\"frame\":" + (j.frame ? Number(static_cast<int64_t>(*j.frame)) : "null") +
         ",\"reason\":" + JsonString(j.reason) + "}";
}

std::string AcceptedJson(const GameRow& game, bool fresh, const std::string& seedNote) {
  // fresh becomes the field "new", and an empty seedNote becomes null rather than an empty string.
  return "{" + GameFields(game) + ",\"new\":" + (fresh ? "true" : "false") +
         ",\"seedNote\":" + (seedNote.empty() ? "null" : JsonString(seedNote)) + ",\"board\":\"/\"}";
}

std::string BoardListJson(const std::string& theme, bool ranked, int64_t offset, const std::vector<GameRow>& games) {
  std::string json = "{\"theme\":" + JsonString(theme) + ",\"paces\":" + (ranked ? "\"ranked\"" : "\"other\"") +
                     ",\"offset\":" + Number(offset) + ",\"games\":[";
  // The comma goes before every game but the first: two games give {...},{...} and none leaves an
  // empty array.
  for (std::size_t i = 0; i < games.size(); ++i) json += (i > 0 ? ",{" : "{") + GameFields(games[i]) + "}";
  return json + "]}";
}

std::string GameDetailJson(const GameRow& g) {
  // The shared fields, and the sheet, seed and frames that the lists leave out.
  return "{" + GameFields(g) + ",\"sheet\":" + JsonString(g.sheet) + ",\"seed\":" + Number(g.seed) +
         ",\"frames\":" + Number(g.frames) + "}";
}

}  // namespace poprange::board
