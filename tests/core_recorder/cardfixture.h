// A temporary virtual recorder card for the tests: made with the real vxcard
// tool (RunCardTool), plugged in through VOXTIDE_CARD, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audiotools.h"
#include "cardtool.h"
#include "cardformat.h"
#include "vx90usb.h"

namespace fs = std::filesystem;

using vx::test::RunCardTool;

class CardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vxrec-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    card_ = root_ / "card";
    fs::create_directories(root_ / "config");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("VOXTIDE_CARD", card_.c_str(), 1);
  }
  void TearDown() override {
    StopKT1();
    CloseUSBPort(0);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Creates the card with identifier "TESTCARD", device 42.
  void MakeCard() {
    std::string out;
    ASSERT_EQ(RunCardTool({"create", card_.string(), "--id", "TESTCARD", "--device", "42"}, &out), 0) << out;
  }
  // A speech-like WAVE file of `seconds` at `rate`.
  fs::path MakeWave(const std::string& name, double seconds, int rate = 16000, uint32_t seed = 7) {
    fs::path p = root_ / name;
    std::string err;
    EXPECT_TRUE(vxcard::SaveMonoWave(p, vxcard::SynthesizeSpeech(seconds, rate, seed), rate, &err)) << err;
    return p;
  }
  void Add(const std::vector<std::string>& options, const fs::path& wave) {
    std::vector<std::string> args = {"add", card_.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(wave.string());
    std::string out;
    ASSERT_EQ(RunCardTool(args, &out), 0) << out;
  }
  void Fault(const std::string& declaration) {
    std::string out;
    ASSERT_EQ(RunCardTool({"fault", card_.string(), "add", declaration}, &out), 0) << out;
  }

  fs::path root_, card_;
};
