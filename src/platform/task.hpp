// The program's run as steps a host resumes: a Task is a coroutine that
// co_awaits the next frame or the next input, so the rules read top to
// bottom while the machine's own loop (a window's, a page's animation
// frames, a plain loop) drives them and nothing ever blocks inside a port.
// Debian's emscripten has only the experimental header; this is the one
// place that knows.
#pragma once

#include <cstddef>
#include <exception>
#include <utility>

#if __has_include(<coroutine>)
#include <coroutine>
namespace poprange::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace poprange::co
#else
#include <experimental/coroutine>
namespace poprange::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace poprange::co
#endif

namespace poprange {

// Where every task's frame lives: one block made before the run, taken and
// given back last-in first-out as tasks await each other, so starting a task
// allocates nothing. A frame that finds no room goes to the heap.
class TaskFrames {
 public:
  static void* Take(std::size_t size);
  static void Give(void* frame) noexcept;
  // Bytes in use now, for the tests.
  static std::size_t InUse();
};

// Runs a task from where it stopped until it waits for its host: a task
// that awaits another hands over to it, and one that is done to the task
// that awaited it, here in turn, never one inside another (the page's
// WebAssembly has no tail calls for that).
class TaskSteps {
 public:
  static void Run(co::coroutine_handle<> task) {
    while (task) {
      Next() = {};
      task.resume();
      task = std::exchange(Next(), {});
    }
  }
  // The task to run next, set by the one that just stopped; none when it
  // stopped to wait for its host.
  static co::coroutine_handle<>& Next() {
    thread_local co::coroutine_handle<> next;
    return next;
  }
};

namespace task_detail {

struct PromiseBase {
  co::coroutine_handle<> awaiting;  // the task to go on with when this one is done

  static void* operator new(std::size_t size) { return TaskFrames::Take(size); }
  static void operator delete(void* frame) noexcept { TaskFrames::Give(frame); }

  // A task runs only once it is awaited or its host starts it.
  co::suspend_always initial_suspend() noexcept { return {}; }
  struct Finish {
    bool await_ready() noexcept { return false; }
    template <typename Promise>
    void await_suspend(co::coroutine_handle<Promise> done) noexcept {
      TaskSteps::Next() = done.promise().awaiting;
    }
    void await_resume() noexcept {}
  };
  Finish final_suspend() noexcept { return {}; }
  // The program throws nothing to end itself.
  void unhandled_exception() noexcept { std::terminate(); }
};

}  // namespace task_detail

template <typename T>
class [[nodiscard]] Task {
 public:
  struct promise_type : task_detail::PromiseBase {
    T value{};
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    void return_value(T v) { value = std::move(v); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  // For a host: where the task begins, whether it is over, and what it gave.
  co::coroutine_handle<> Start() const { return handle_; }
  bool Done() const { return !handle_ || handle_.done(); }
  T& Result() { return handle_.promise().value; }

  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle task;
      bool await_ready() noexcept { return false; }
      void await_suspend(co::coroutine_handle<> awaiting) noexcept {
        task.promise().awaiting = awaiting;
        TaskSteps::Next() = task;
      }
      T await_resume() { return std::move(task.promise().value); }
    };
    return Awaiter{handle_};
  }

 private:
  explicit Task(Handle handle) : handle_(handle) {}
  Handle handle_;
};

}  // namespace poprange
