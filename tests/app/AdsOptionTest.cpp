// The --ads option and the ad settings as the binary sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Options.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "denim");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(AdsOption, TheSpecIsParsedWithTheOptions) {
  std::string error;
  auto o = Parse({"--ads", "fill=0.7,latency=0.5,seed=3"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_DOUBLE_EQ(o->adSpec.fill, 0.7);
  EXPECT_EQ(o->adSpec.seed, 3u);
  o = Parse({}, error);
  ASSERT_TRUE(o);
  EXPECT_DOUBLE_EQ(o->adSpec.fill, 1) << "the default network fills every request";
  EXPECT_DOUBLE_EQ(o->adSpec.latency, 0.5);
}

TEST(AdsOption, AMalformedSpecStopsTheRunAtOnceWithStatus2) {
  TempDir d;
  auto r =
      RunDenim("--headless --ads fill=2 --trace " + d / "t.jsonl" + " --data-dir " + d / "data" +
               " --cache-dir " + d / "cache" + " --pictures-dir " + d / "pictures");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("denim: bad --ads \"fill=2\": fill must be a number from 0 to 1\n"),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(std::filesystem::exists(d / "t.jsonl")) << "nothing ran";
}

TEST(AdsOption, TheKeyAndUnitsReachNeitherTraceNorLog) {
  TempDir d;
  std::filesystem::create_directories(d / "data");
  test::WriteFile(d / "data/ads.json",
                  R"({"sdkKey": "file-key-5b21", "units": {"Android_Inter": "unit-77aa",
                      "Android_rewarded": "unit-88bb", "Android_banner": "unit-99cc"}})");
  test::WriteFile(d / "quit.txt", "2 quit\n");
  ::setenv("DENIM_ADS_SDK_KEY", "env-key-6c32", 1);
  auto r = RunDenim("--headless --script " + d / "quit.txt" + " --trace " + d / "t.jsonl" +
                    " --data-dir " + d / "data" + " --cache-dir " + d / "cache" +
                    " --pictures-dir " + d / "pictures");
  ::unsetenv("DENIM_ADS_SDK_KEY");
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string trace = test::ReadFile(d / "t.jsonl").value_or("");
  EXPECT_FALSE(trace.empty());
  for (const char* secret : {"key-5b21", "key-6c32", "unit-77aa", "unit-88bb", "unit-99cc"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
    EXPECT_EQ(r.output.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace denim
