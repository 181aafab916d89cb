/*
 * Restarts a running level and checks what crosses the scene load. Before the restart it records
 * the identity of every object, weak references to the old managers and the number of music
 * starts, then compares them with the world one frame later. Apart from the audio and ad managers
 * with their children, nothing old may remain, and the saved coins and level must reappear on the
 * new labels.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio/AudioManagerMain.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/Prefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameFixture;

class Reload : public GameFixture {};

TEST_F(Reload, OnlyTheAudioManagerSurvivesAndItsMusicPlaysOn) {
  Prefs::SetInt("coinSaveId", 320);
  Prefs::SetInt("levelSaveId", 4);
  Prefs::Save();
  LoadGame();
  Seconds(1);
  AudioManagerMain* audio = AudioManagerMain::instance.Get();
  ASSERT_NE(audio, nullptr);
  AudioSource* music = audio->musicSource.Get();
  ASSERT_TRUE(music->isPlaying());
  // Objects are told apart by their life (slot and generation): a new one may reuse an
  // address.
  std::set<std::pair<uint32_t, uint32_t>> before;
  for (SceneObject* o : world.Objects()) before.insert({o->Life().slot, o->Life().generation});
  // These references turn false once their object is destroyed, which is what the checks after the
  // load rely on; a raw pointer couldn't tell.
  Ref<GameManager> oldGame = GameManager::instance;
  Ref<LevelManager> oldLevel = LevelManager::instance;
  // isPlaying alone would also be true for music stopped and started again, so the number of
  // starts is compared as well.
  const size_t musicPlays = [&] {
    size_t n = 0;
    for (const Json& e : Trace::Events("sound")) n += e["name"] == "Music";
    return n;
  }();

  GameManager::instance->OnRestartLevel();
  Frames(1);  // the load happens at the end of this frame; the copy goes with the build

  EXPECT_EQ(AudioManagerMain::instance.Get(), audio);
  EXPECT_TRUE(music->isPlaying());
  size_t managers = 0, musicNow = 0;
  for (SceneObject* o : world.Objects()) {
    // The count covers the whole world, so a second audio manager brought in by the new scene
    // would make it 2.
    managers += o->GetComponent<AudioManagerMain>() != nullptr;
    // The ad manager survives the reloads too, with its debugger button.
    const Transform* ads = AdsManager::ins ? AdsManager::ins->transform() : nullptr;
    // Children are included because they live and die with their parent's object.
    const bool survivor = o == audio->gameObject() ||
                          o->transform()->IsChildOf(audio->transform()) ||
                          (ads && (o->transform() == ads || o->transform()->IsChildOf(ads)));
    if (!survivor) {
      EXPECT_EQ(before.count({o->Life().slot, o->Life().generation}), 0u)
          << o->name << " is not new";
    }
  }
  for (const Json& e : Trace::Events("sound")) musicNow += e["name"] == "Music";
  EXPECT_EQ(managers, 1u);
  EXPECT_EQ(musicNow, musicPlays) << "the music was not restarted";
  EXPECT_FALSE(oldGame);
  EXPECT_FALSE(oldLevel);
  EXPECT_TRUE(GameManager::instance && LevelManager::instance && UIManager::instance);
  // The labels are filled when the new scene starts, one frame after the load.
  Frames(1);
  EXPECT_EQ(UIManager::instance->coinsText[0]->text, "320");
  EXPECT_EQ(UIManager::instance->levelNumberText->text, "Customer 4");
}

}  // namespace
}  // namespace denim
