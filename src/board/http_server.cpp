/*
 * Runs a libmicrohttpd daemon and carries each request from its callbacks to the board's handler
 * and the answer back. Access is called several times for one request: first with the headers,
 * then with the pieces of the body, then with no bytes left. An Exchange hung on the request's
 * state pointer links these calls, and Completed frees it. When the handler has no answer yet the
 * connection is suspended; the handler's callback later stores the answer and resumes it, and
 * Access is then called again to send it.
 */
#include "board/http_server.hpp"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "board/pages.hpp"

namespace poprange::board {

namespace {

// One request and its answer, from its first line to the answer sent.
struct Exchange {
  std::string body;
  bool tooLarge = false;
  // Bytes thrown away since the body went over the limit, with the piece that crossed it counted
  // whole.
  std::size_t dropped = 0;
  std::mutex mutex;  // between the thread that sets it aside and the worker that answers
  // Filled by the handler's callback and sent by the call of Access that follows the resume.
  std::optional<Response> ready;
  // Set once the handler has been asked and owes an answer, so that another call of Access does
  // not ask it again with a body already moved away.
  bool waiting = false;
};

// The numeric address without its port. An address of another family than IPv4 or IPv6 gives an
// empty text.
std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address == nullptr) return "unknown";
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

MHD_Result Collect(void* into, MHD_ValueKind, const char* key, const char* value) {
  auto& map = *static_cast<std::map<std::string, std::string>*>(into);
  // A bounded request holds a bounded number of these already.
  std::string name = key != nullptr ? key : "";
  // The first value of a repeated name stays: "a=1&a=2" gives a = 1. An argument without a value
  // is kept as an empty text.
  map.emplace(std::move(name), value != nullptr ? value : "");
  return MHD_YES;
}

// The body is copied into the library's response, because r may be gone before the last byte is
// sent. Destroying the response gives up only this function's hold on it; the queued one lives
// until it has been sent.
MHD_Result Send(MHD_Connection* connection, const Response& r) {
  MHD_Response* response =
      MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", r.type.c_str());
  MHD_add_response_header(response, "Content-Security-Policy", kContentSecurityPolicy);
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Referrer-Policy", "same-origin");
  for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
  MHD_destroy_response(response);
  return queued;
}

std::string TooLargeText(std::size_t most) {
  return "the request's body is over " + std::to_string(most / 1024) +
         " KB; a recording is at most 64 KB compressed, 1 MB as text";
}

}  // namespace

struct HttpServer::Callbacks {
  static MHD_Result Access(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char* upload, size_t* uploadSize, void** state) {
    auto& server = *static_cast<HttpServer*>(self);
    if (*state == nullptr) {
      *state = new Exchange;
      // A body announced too large is refused before a byte of it is read.
      const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
      // Fewer than 19 digits cannot overflow the conversion. A longer length, or none at all, goes
      // on to the count of the bytes that really arrive. With a limit of 1048576, a length of
      // 1048576 passes and 1048577 gets the 413.
      if (length != nullptr && std::strlen(length) < 19 && std::strtoull(length, nullptr, 10) > server.limits_.mostBody)
        return Send(connection, Plain(413, TooLargeText(server.limits_.mostBody)));
      return MHD_YES;
    }
    auto& ex = *static_cast<Exchange*>(*state);
    if (*uploadSize != 0) {
      if (ex.tooLarge || ex.body.size() + *uploadSize > server.limits_.mostBody) {
        // Sent without a length, and too long: the answer can go only once
        // the body has, so the rest is read and dropped, up to as much
        // again; past that the connection is cut.
        ex.dropped += *uploadSize;
        *uploadSize = 0;
        // The flag has to stay set: clearing the body takes its size back to 0, and later pieces
        // would otherwise seem to fit again.
        ex.tooLarge = true;
        ex.body.clear();
        return ex.dropped <= server.limits_.mostBody ? MHD_YES : MHD_NO;
      }
      // Setting uploadSize to 0 afterwards tells libmicrohttpd that the whole piece was taken;
      // bytes left over would be offered again.
      ex.body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    // Held through the handler's call and the suspension below. A worker that finishes early waits
    // for it in the callback, so the connection is not resumed before it is suspended. For the
    // same reason the handler must not call the callback on this thread before it returns, as the
    // mutex cannot be locked twice.
    const std::lock_guard lock(ex.mutex);
    if (ex.ready) return Send(connection, *ex.ready);
    if (ex.tooLarge) return Send(connection, Plain(413, TooLargeText(server.limits_.mostBody)));
    if (ex.waiting) return MHD_YES;
    Request request = MakeRequest(server, connection, url, method);
    request.body = std::move(ex.body);
    // The callback refers to the Exchange and the connection, so both must still exist when it
    // runs. A handler that returns nothing must see that it is called once; until then the
    // connection stays suspended.
    std::optional<Response> now = server.handler_(std::move(request), [&ex, connection](Response r) {
      const std::lock_guard later(ex.mutex);
      ex.ready = std::move(r);
      MHD_resume_connection(connection);
    });
    if (now) return Send(connection, *now);
    ex.waiting = true;
    MHD_suspend_connection(connection);
    return MHD_YES;
  }

  static Request MakeRequest(const HttpServer& server, MHD_Connection* connection, const char* url,
                             const char* method) {
    Request request;
    request.method = method;
    request.path = url;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, Collect, &request.query);
    std::map<std::string, std::string> headers;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, Collect, &headers);
    // Header names mean the same in any case, but the map compares bytes; in lower case they can
    // be looked up by one spelling.
    for (auto& [name, value] : headers) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      request.headers.emplace(std::move(lower), std::move(value));
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    request.client = AddressText(info != nullptr ? info->client_addr : nullptr);
    // Behind the proxy the operator trusts, the client is the one the proxy
    // says: the last address it added.
    if (!server.trustProxy_.empty() && request.client == server.trustProxy_) {
      const auto forwarded = request.headers.find("x-forwarded-for");
      if (forwarded != request.headers.end()) {
        // Without a comma rfind gives npos, and npos + 1 is 0, so the whole value is taken. "a, b"
        // gives " b", which the trimming below makes "b"; a value of blanks leaves the proxy's own
        // address.
        std::string last = forwarded->second.substr(forwarded->second.rfind(',') + 1);
        const std::size_t first = last.find_first_not_of(' ');
        request.client =
            first == std::string::npos ? request.client : last.substr(first, last.find_last_not_of(' ') - first + 1);
      }
    }
    return request;
  }

  // Called when a request ends, whether it was answered or cut off, and the one place where its
  // Exchange is freed.
  static void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
  }
};

std::optional<std::pair<std::string, uint16_t>> SplitListen(const std::string& listen) {
  // The last colon, since an IPv6 host has colons of its own. Its brackets are taken off below, as
  // getaddrinfo wants the bare address. At most five characters may follow the colon, so the
  // port's sum stays far from overflowing before it is compared with 65535.
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size() || listen.size() - colon > 6)
    return std::nullopt;
  std::string host = listen.substr(0, colon);
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  for (const char c : listen.substr(colon + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (port > 65535 || host.empty()) return std::nullopt;
  return std::make_pair(host, static_cast<uint16_t>(port));
}

HttpServer::HttpServer(const std::string& listen, const HttpLimits& limits, HttpHandler handler, std::string trustProxy)
    : limits_(limits), handler_(std::move(handler)), trustProxy_(std::move(trustProxy)) {
  const auto split = SplitListen(listen);
  if (!split) throw std::runtime_error("--listen takes HOST:PORT, as 127.0.0.1:8080, not \"" + listen + "\"");
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(split->second);
  if (getaddrinfo(split->first.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
    throw std::runtime_error("cannot listen on " + listen + ": no such address");
  // Frees the address list on every way out, the throw below included. The daemon is bound to the
  // first address found.
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> held(found, freeaddrinfo);
  // Without MHD_ALLOW_SUSPEND_RESUME, Access could not set a connection aside for a worker.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (found->ai_family == AF_INET6) flags |= MHD_USE_IPv6;
  // Requests may arrive before this constructor returns. Access reads limits_, handler_ and
  // trustProxy_, which the initializer list has set by now. It is given this as a bare pointer, so
  // the server must stay where it is.
  daemon_ = MHD_start_daemon(flags, split->second, nullptr, nullptr, &Callbacks::Access, this, MHD_OPTION_SOCK_ADDR,
                             found->ai_addr, MHD_OPTION_THREAD_POOL_SIZE, limits_.threads, MHD_OPTION_CONNECTION_LIMIT,
                             limits_.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.perAddress,
                             MHD_OPTION_CONNECTION_TIMEOUT, limits_.timeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                             limits_.mostHeaders, MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_NOTIFY_COMPLETED,
                             &Callbacks::Completed, nullptr, MHD_OPTION_END);
  if (daemon_ == nullptr) throw std::runtime_error("cannot listen on " + listen + ": " + std::strerror(errno));
}

// libmicrohttpd wants suspended connections resumed before the daemon is stopped, so the answers
// still owed must be given before the server is destroyed.
HttpServer::~HttpServer() { MHD_stop_daemon(daemon_); }

// Asks the daemon rather than the listen text, because port 0 there leaves the choice to the
// system.
uint16_t HttpServer::Port() const {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  return info != nullptr ? info->port : 0;
}

}  // namespace poprange::board
