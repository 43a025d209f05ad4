// A question asked of a child process: its answer comes back whole, and what
// the child did to answer stays with it.
#include "files/program.hpp"

#include <gtest/gtest.h>

#include <string>

namespace poprange {
namespace {

int worked = 0;

TEST(AskChildProcess, TheAnswerComesBackAndTheWorkStaysInTheChild) {
  const std::optional<std::string> answer = AskChildProcess([] {
    worked = 1;
    return std::string("1opengl\0, llvmpipe", 18);
  });
#ifdef _WIN32
  EXPECT_FALSE(answer) << "no child processes of the program's own on Windows";
#else
  EXPECT_EQ(answer, std::string("1opengl\0, llvmpipe", 18));
  EXPECT_EQ(worked, 0);
  EXPECT_FALSE(AskChildProcess([] { return std::string(); })) << "a child that says nothing";
#endif
}

}  // namespace
}  // namespace poprange
