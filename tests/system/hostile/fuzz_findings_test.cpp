// The fuzzers' checks, run over their seed corpora and over every input they
// have found a fault with (data/findings/<reader>/), so that a fault once
// found stays mended in every build, the sanitized one included.
#include <gtest/gtest.h>

#include <functional>

#include "fuzz/checks.hpp"
#include "test_support.hpp"

namespace poprange {
namespace {

namespace fs = std::filesystem;

struct Reader {
  const char* name;
  std::function<std::string(std::string_view)> check;
};

TEST(FuzzFindings, EveryCorpusAndFindingPassesItsReadersCheck) {
  const Reader readers[] = {
      {"sheet",
       [](std::string_view b) {
         return fuzzcheck::CheckSheet({reinterpret_cast<const uint8_t*>(b.data()), b.size()});
       }},
      {"score_table", fuzzcheck::CheckScoreTable},
      {"script", fuzzcheck::CheckScript},
      {"recording", fuzzcheck::CheckRecording},
      {"play", [](std::string_view b) { return fuzzcheck::CheckPlay(b); }},
  };
  const fs::path source = POPRANGE_SOURCE_DIR;
  for (const Reader& r : readers) {
    int files = 0;
    for (const fs::path& dir : {source / "fuzz" / "corpus" / r.name,
                                source / "tests" / "system" / "hostile" / "data" / "findings" / r.name}) {
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(r.check(testing::ReadText(entry.path())), "") << entry.path();
        ++files;
      }
    }
    EXPECT_GT(files, 0) << "no inputs for " << r.name;
  }
}

}  // namespace
}  // namespace poprange
