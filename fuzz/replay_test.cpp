// Replays the kept inputs of every fuzz target through the target's own
// checks: the regression inputs of faults found by fuzzing (fuzz/regressions)
// and the seed corpora (fuzz/corpus). Built with the project's compiler, so the
// inputs run in every build, also without clang and libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzzcheck.h"

namespace vxfuzz {

namespace {

struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

void Fail(const char* condition, const char* file, int line, const std::string& detail) {
  throw CheckFailure(std::string(file) + ":" + std::to_string(line) + ": " + condition + ": " + detail);
}

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const fs::path& folder) {
  std::vector<fs::path> inputs;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) inputs.push_back(it->path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {
 protected:
  // Runs every input of `folder`; returns how many ran.
  std::size_t Replay(const fs::path& folder) {
    const TargetFunction target = Targets().at(GetParam());
    std::size_t count = 0;
    for (const fs::path& input : InputsOf(folder)) {
      const std::string bytes = ReadFileBytes(input);
      try {
        target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      } catch (const CheckFailure& failure) {
        ADD_FAILURE() << input.string() << "\n" << failure.what();
      }
      ++count;
    }
    return count;
  }
};

TEST_P(FuzzReplay, RegressionInputsAndSeedsHoldEveryCheck) {
  const fs::path root = VXFUZZ_DATA_DIR;
  const std::size_t regressions = Replay(root / "regressions" / GetParam());
  const std::size_t seeds = Replay(root / "corpus" / GetParam());
  // A target without any kept input would pass here without running once.
  EXPECT_GT(seeds, 0u) << "no seed corpus for " << GetParam();
  RecordProperty("regressions", static_cast<int>(regressions));
  RecordProperty("seeds", static_cast<int>(seeds));
}

std::vector<std::string> TargetNames() {
  std::vector<std::string> names;
  for (const auto& entry : Targets()) names.push_back(entry.first);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace vxfuzz
