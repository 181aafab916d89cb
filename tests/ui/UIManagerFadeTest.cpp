// The fades of a level change, read back frame by frame: white over the scene fading in, then
// the new level's scene coming out of white. Only the white's alpha moves, so no frame of the
// transition is darker than both its neighbours (a fade through grey would be).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

class Fades : public test::GameUiFixture {
 protected:
  void SetUp() override { Open(true); }

  // The mean of the frame's RGB, 0..255.
  double Brightness() {
    const std::vector<uint8_t> rgb = Screen();
    double sum = 0;
    for (uint8_t v : rgb) sum += v;
    return rgb.empty() ? 0 : sum / static_cast<double>(rgb.size());
  }
  // Each frame's brightness over `seconds`.
  std::vector<double> Record(double seconds) {
    std::vector<double> out;
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      Frames(1);
      out.push_back(Brightness());
    }
    return out;
  }
  // Frames darker than the one before and the one after by more than a rounding step.
  static std::vector<size_t> Dips(const std::vector<double>& b) {
    std::vector<size_t> out;
    for (size_t i = 1; i + 1 < b.size(); ++i) {
      if (b[i] < b[i - 1] - 0.5 && b[i] < b[i + 1] - 0.5) out.push_back(i);
    }
    return out;
  }
};

TEST_F(Fades, ALevelChangeAndItsLaunchGoWhiteToSceneWithoutADip) {
  LoadGame();
  // The launch: out of white.
  const std::vector<double> launch = Record(0.8);
  Seconds(0.5);
  const double scene = Brightness();
  ASSERT_LT(scene, 240) << "the scene is darker than white";

  UIManager::instance->LoadNextLevel();
  const std::vector<double> change = Record(1.5);
  EXPECT_EQ(Count("scene"), 2u) << "the next level loaded";
  for (const auto* frames : {&launch, &change}) {
    EXPECT_GT(*std::max_element(frames->begin(), frames->end()), 250) << "it reached white";
    const std::vector<size_t> dips = Dips(*frames);
    EXPECT_TRUE(dips.empty()) << "frame " << dips[0] << " of " << frames->size() << " is "
                              << (*frames)[dips[0]];
  }
}

}  // namespace
}  // namespace denim
