#include "platform/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace denim {
namespace {

struct DampCase {
  const char* name;
  float from, to;
};

TEST(SmoothDamp, ReachesTheGoalInAboutTheSmoothTimeWithoutOvershoot) {
  const DampCase cases[] = {{"up", 0, 1}, {"down", 5, -3}, {"still", 2, 2}};
  for (const DampCase& c : cases) {
    SCOPED_TRACE(c.name);
    float x = c.from, v = 0;
    for (int i = 0; i < 100; ++i) {
      x = SmoothDamp(x, c.to, v, 0.1f, 0.02f);
      // Never past the goal: still on the side it came from, or on it.
      EXPECT_GE((x - c.to) * (c.from - c.to), -1e-9f);
      if (i == 4) {  // 0.1 s in: more than half way
        EXPECT_LT(std::abs(x - c.to), 0.5f * std::abs(c.from - c.to) + 1e-6f);
      }
    }
    EXPECT_NEAR(x, c.to, 1e-4f);
  }
}

}  // namespace
}  // namespace denim
