-- wrk: GET $TARGET held near $RATE requests a second in all: each of the
-- $CONNECTIONS connections waits its share of a second between requests
-- (wrk's latency leaves the wait out).
local rate = tonumber(os.getenv("RATE") or "1000")
local connections = tonumber(os.getenv("CONNECTIONS") or "10")
wrk.path = os.getenv("TARGET") or "/api/boards/RANGE"

function delay()
  return 1000 * connections / rate
end
