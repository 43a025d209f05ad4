#include "board/database_pool.hpp"

namespace poprange::board {

namespace {
// Enough for every thread that answers at once; more are closed on return.
constexpr std::size_t kMostIdle = 64;
}  // namespace

DatabasePool::Lease DatabasePool::Take() {
  {
    const std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<Database> db = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(db));
    }
  }
  return Lease(*this, OpenDatabase(url_));
}

void DatabasePool::GiveBack(std::unique_ptr<Database> db) {
  const std::lock_guard lock(mutex_);
  if (idle_.size() < kMostIdle) idle_.push_back(std::move(db));
}

}  // namespace poprange::board
