// The verification pool: a fixed number of workers behind a queue of fixed
// length. A job that finds the queue full is refused at once, never kept
// waiting in a backlog that grows.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace poprange::board {

class WorkQueue {
 public:
  WorkQueue(unsigned workers, std::size_t capacity);
  ~WorkQueue() { Close(); }
  // Takes no more jobs, finishes those taken, and the workers go.
  void Close();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False when the queue is full (or closing): the job was not taken.
  bool TrySubmit(std::function<void()> job);
  std::size_t Waiting() const;
  unsigned Workers() const { return static_cast<unsigned>(threads_.size()); }

 private:
  void Work();

  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace poprange::board
