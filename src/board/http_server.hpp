// The board's HTTP, through libmicrohttpd: every size, time and count
// bounded before a request reaches the board. Requests are read by a pool
// of threads; one whose answer comes from a worker is set aside (its
// connection suspended) until the answer is ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "board/http.hpp"

struct MHD_Daemon;

namespace poprange::board {

struct HttpLimits {
  std::size_t mostBody = 1024 * 1024;   // larger bodies are answered 413 unread
  std::size_t mostHeaders = 32 * 1024;  // the request line and headers, together
  unsigned timeoutSeconds = 15;         // a client silent this long is cut off
  unsigned connections = 1000;          // at once, in all
  unsigned perAddress = 32;             // at once, from one address
  unsigned threads = 4;                 // that read requests and answer reads
};

// The answer now, or nothing and `later` is given it (from any thread).
using HttpHandler = std::function<std::optional<Response>(Request, std::function<void(Response)> later)>;

class HttpServer {
 public:
  // listen: HOST:PORT ("127.0.0.1:8080", "[::1]:8080"; port 0 takes a free
  // one). trustProxy: the address of a reverse proxy whose
  // X-Forwarded-For names the client; empty: none is trusted. Throws
  // runtime_error when it cannot listen.
  HttpServer(const std::string& listen, const HttpLimits& limits, HttpHandler handler, std::string trustProxy);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  uint16_t Port() const;

  // Called by libmicrohttpd; public for its callbacks only.
  struct Callbacks;

 private:
  HttpLimits limits_;
  HttpHandler handler_;
  std::string trustProxy_;
  MHD_Daemon* daemon_ = nullptr;
};

// HOST and PORT of HOST:PORT, or nothing when it is not that.
std::optional<std::pair<std::string, uint16_t>> SplitListen(const std::string& listen);

}  // namespace poprange::board
