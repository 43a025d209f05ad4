// How many games one address may send: a bucket per address that fills
// again over a minute. The table of addresses is bounded too: when it is
// full, the addresses whose buckets are full again are forgotten.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace poprange::board {

class AddressLimits {
 public:
  explicit AddressLimits(int perMinute) : perMinute_(perMinute) {}
  // Takes one from the address's bucket; false when it is empty.
  bool Allow(const std::string& address, std::chrono::steady_clock::time_point now);

 private:
  struct Bucket {
    double left;
    std::chrono::steady_clock::time_point at;
  };
  double Refilled(const Bucket& b, std::chrono::steady_clock::time_point now) const;

  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace poprange::board
