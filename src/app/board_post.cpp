// The one HTTP request the game makes of a board, through libcurl. Built
// only into the program that links libcurl (the window program on Linux), so
// a headless game or a check never loads it.
#include <curl/curl.h>

#include "app/send.hpp"

namespace poprange {

namespace {

// No answer a board gives is longer than a few hundred bytes.
constexpr std::size_t kMostAnswer = 64 * 1024;

size_t Collect(char* bytes, size_t size, size_t count, void* into) {
  auto& answer = *static_cast<std::string*>(into);
  if (answer.size() + size * count > kMostAnswer) return 0;
  answer.append(bytes, size * count);
  return size * count;
}

}  // namespace

BoardReply PostOverHttp(const std::string& url, std::string_view body, long seconds) {
  BoardReply reply;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    reply.why = "the HTTP client cannot start";
    return reply;
  }
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Never null: curl would then not POST at all.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, seconds);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "poprange");
  const CURLcode done = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  reply.answered = done == CURLE_OK;
  if (!reply.answered) reply.why = curl_easy_strerror(done);
  return reply;
}

}  // namespace poprange
