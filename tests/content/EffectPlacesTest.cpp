// Every component of src/components/ and src/guidance/ has a place in an authored scene: each
// registered scene is built and played for a few seconds, and its objects (shown or hidden,
// and those its templates make meanwhile, such as the coin burst's coins) are searched for
// each type.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "components/AnimateImageAlpha.h"
#include "components/BillBoard.h"
#include "components/CameraDepthEnable.h"
#include "components/CameraFollow.h"
#include "components/CanvasGroubAlphaAnim.h"
#include "components/DamageImageEffect.h"
#include "components/DestroyMeAfter.h"
#include "components/FloatBoat.h"
#include "components/LerpMatColor.h"
#include "components/MyObjectPool.h"
#include "components/RandomAnimatorController.h"
#include "components/RandomMaterial.h"
#include "components/RandomMesh.h"
#include "components/RandomSprite.h"
#include "components/Rotate.h"
#include "components/ScreenEdgeColliders.h"
#include "components/SinWaveMovment.h"
#include "components/SpriteFlashDisappear.h"
#include "components/TextureOfssetAnim.h"
#include "components/UIExpand.h"
#include "components/UIPulsingEffect.h"
#include "components/UIRotateConstant.h"
#include "components/UIRotateScale.h"
#include "components/UIShaker.h"
#include "components/UITextureAnimate.h"
#include "guidance/FirstLevelTutorial.h"
#include "guidance/HintAnimateCanvas.h"
#include "guidance/SecondHintImage.h"
#include "guidance/SwipeHintImage.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

struct Kind {
  std::string name;
  std::function<bool(const Component*)> is;
};

template <class T>
Kind Of(const char* name) {
  return {name, [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};
}

// One entry per component file pair of the two folders.
const std::vector<Kind>& Catalogue() {
  static const std::vector<Kind> kinds = {
      Of<AnimateImageAlpha>("AnimateImageAlpha"),
      Of<BillBoard>("BillBoard"),
      Of<CameraDepthEnable>("CameraDepthEnable"),
      Of<CameraFollow>("CameraFollow"),
      Of<CanvasGroubAlphaAnim>("CanvasGroubAlphaAnim"),
      Of<DamageImageEffect>("DamageImageEffect"),
      Of<DestroyMeAfter>("DestroyMeAfter"),
      Of<FloatBoat>("FloatBoat"),
      Of<LerpMatColor>("LerpMatColor"),
      Of<MyObjectPool>("MyObjectPool"),
      Of<RandomAnimatorController>("RandomAnimatorController"),
      Of<RandomMaterial>("RandomMaterial"),
      Of<RandomMesh>("RandomMesh"),
      Of<RandomSprite>("RandomSprite"),
      Of<Rotate>("Rotate"),
      Of<ScreenEdgeColliders>("ScreenEdgeColliders"),
      Of<SinWaveMovment>("SinWaveMovment"),
      Of<SpriteFlashDisappear>("SpriteFlashDisappear"),
      Of<TextureOfssetAnim>("TextureOfssetAnim"),
      Of<UIExpand>("UIExpand"),
      Of<UIPulsingEffect>("UIPulsingEffect"),
      Of<UIRotateConstant>("UIRotateConstant"),
      Of<UIRotateScale>("UIRotateScale"),
      Of<UIShaker>("UIShaker"),
      Of<UITextureAnimate>("UITextureAnimate"),
      Of<FirstLevelTutorial>("FirstLevelTutorial"),
      Of<HintAnimateCanvas>("HintAnimateCanvas"),
      Of<SecondHintImage>("SecondHintImage"),
      Of<SwipeHintImage>("SwipeHintImage"),
  };
  return kinds;
}

// Headers of those folders that declare no component.
const std::set<std::string> kNotComponents = {"IUiEffect", "RandomPick"};

// A new component file pair must join the catalogue, or the scan below would never ask for it.
TEST(EffectPlaces, TheCatalogueNamesEveryComponentOfBothFolders) {
  std::set<std::string> named;
  for (const Kind& k : Catalogue()) named.insert(k.name);
  std::vector<std::string> missing;
  for (const char* folder : {"src/components", "src/guidance"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(DENIM_SOURCE_DIR) / folder)) {
      if (entry.path().extension() != ".h") continue;
      const std::string stem = entry.path().stem().string();
      if (!named.count(stem) && !kNotComponents.count(stem)) missing.push_back(stem);
    }
  }
  EXPECT_TRUE(missing.empty()) << "not in the catalogue: " << ::testing::PrintToString(missing);
}

class EveryScene : public test::GameFixture {};

TEST_F(EveryScene, EveryComponentHasAPlaceInAnAuthoredScene) {
  std::set<std::string> used;
  for (const char* scene : {"game", "sandbox", "demo", "ads", "guidance", "winpanel"}) {
    const int index = World::SceneIndex(scene);
    ASSERT_GE(index, 0) << scene;
    world.LoadSceneNow(index);
    for (int second = 0; second <= 5; ++second) {
      Frames(second == 0 ? 2 : 60);
      // The coin bursts make their coins when they show, as a level's end shows them.
      if (second == 1) {
        for (SceneObject* o : world.Objects()) {
          if (o->name == "CollectCoins") o->SetActive(true);
        }
      }
      for (SceneObject* o : world.Objects()) {
        for (const auto& c : o->Components()) {
          for (const Kind& k : Catalogue()) {
            if (k.is(c.get())) used.insert(k.name);
          }
        }
      }
    }
  }
  std::vector<std::string> unused;
  for (const Kind& k : Catalogue()) {
    if (!used.count(k.name)) unused.push_back(k.name);
  }
  EXPECT_TRUE(unused.empty()) << "in no authored scene: " << ::testing::PrintToString(unused);
}

}  // namespace
}  // namespace denim
