/*
 * Gives each address a bucket of sends and works out its refill from the time passed whenever it
 * is looked at, so no timer runs.
 */
#include "board/address_limits.hpp"

#include <algorithm>

namespace poprange::board {

namespace {
constexpr std::size_t kMostAddresses = 100'000;
}  // namespace

// With 6 a minute, 1 left and 30 seconds gone, this gives 1 + 0.5 * 6 = 4; it never exceeds 6.
double AddressLimits::Refilled(const Bucket& b, std::chrono::steady_clock::time_point now) const {
  const double minutes = std::chrono::duration<double>(now - b.at).count() / 60.0;
  return std::min(static_cast<double>(perMinute_), b.left + minutes * perMinute_);
}

bool AddressLimits::Allow(const std::string& address, std::chrono::steady_clock::time_point now) {
  if (perMinute_ <= 0) return true;
  const std::lock_guard lock(mutex_);
  if (buckets_.size() >= kMostAddresses && buckets_.find(address) == buckets_.end()) {
    // A full bucket is the same as a new one, so forgetting it changes nothing for its address.
    std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= perMinute_; });
    if (buckets_.size() >= kMostAddresses) return false;
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), now});
  Bucket& b = it->second;
  // Refilled reads b.at, so the time is moved on only afterwards.
  b.left = Refilled(b, now);
  b.at = now;
  if (b.left < 1.0) return false;
  b.left -= 1.0;
  return true;
}

}  // namespace poprange::board
