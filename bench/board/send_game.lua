-- wrk: every request sends the game in $GAME to POST /api/games. The board
-- replays each one whole (the same game twice is stored once, but proved
-- both times), so the rate is games verified, HTTP and database included.
local file = assert(io.open(os.getenv("GAME"), "rb"))
wrk.method = "POST"
wrk.body = file:read("*a")
file:close()
wrk.headers["Content-Type"] = "application/octet-stream"
