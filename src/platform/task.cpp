#include "platform/task.hpp"

#include <array>
#include <cstdint>
#include <new>

namespace poprange {

namespace {

// The deepest run (the table screen's line input inside its wait) needs a
// few kilobytes; the block has room for far more.
constexpr std::size_t kBytes = 256 * 1024;
constexpr std::size_t kMostFrames = 64;
constexpr std::size_t kAlign = alignof(std::max_align_t);

struct Frames {
  alignas(kAlign) std::array<std::byte, kBytes> bytes;
  std::array<std::size_t, kMostFrames> starts{};  // where each frame in use begins, oldest first
  std::array<bool, kMostFrames> given{};          // given back, but not yet the last
  std::size_t count = 0, top = 0;
};

Frames& TheFrames() {
  thread_local Frames frames;
  return frames;
}

bool Inside(const Frames& f, const void* p) {
  const auto* b = static_cast<const std::byte*>(p);
  return b >= f.bytes.data() && b < f.bytes.data() + f.bytes.size();
}

}  // namespace

void* TaskFrames::Take(std::size_t size) {
  Frames& f = TheFrames();
  const std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
  if (f.count == kMostFrames || f.bytes.size() - f.top < rounded) return ::operator new(size);
  f.starts[f.count] = f.top;
  f.given[f.count] = false;
  ++f.count;
  void* frame = f.bytes.data() + f.top;
  f.top += rounded;
  return frame;
}

void TaskFrames::Give(void* frame) noexcept {
  Frames& f = TheFrames();
  if (!Inside(f, frame)) {
    ::operator delete(frame);
    return;
  }
  const auto start = static_cast<std::size_t>(static_cast<std::byte*>(frame) - f.bytes.data());
  for (std::size_t i = f.count; i-- > 0;) {
    if (f.starts[i] != start) continue;
    f.given[i] = true;
    break;
  }
  // Frames end in the order they began, all but a task dropped unawaited.
  while (f.count > 0 && f.given[f.count - 1]) {
    --f.count;
    f.top = f.starts[f.count];
  }
}

std::size_t TaskFrames::InUse() { return TheFrames().top; }

}  // namespace poprange
