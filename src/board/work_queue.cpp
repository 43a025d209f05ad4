/*
 * Worker threads take jobs in order of arrival from a bounded deque; the mutex guards the deque
 * and the closing flag, and ready_ wakes sleepers.
 */
#include "board/work_queue.hpp"

namespace poprange::board {

WorkQueue::WorkQueue(unsigned workers, std::size_t capacity) : capacity_(capacity) {
  threads_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

void WorkQueue::Close() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, or a worker about to sleep could miss the wake-up.
    closing_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

bool WorkQueue::TrySubmit(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    // Running jobs do not count: with one worker and a capacity of 2, three jobs can be held.
    if (closing_ || jobs_.size() >= capacity_) return false;
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

std::size_t WorkQueue::Waiting() const {
  const std::lock_guard lock(mutex_);
  return jobs_.size();
}

void WorkQueue::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      // Jobs already taken are answered before the pool closes.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs without the lock, so other workers go on; an exception leaving a job ends the process.
    job();
  }
}

}  // namespace poprange::board
