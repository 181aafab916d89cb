/*
 * Three independent activities share one component: Count loops as a sequence, Swing restarts
 * itself from its tween's completion, and Update polls the touches.
 */
#include "content/DemoScene.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Tweens.h"
#include "platform/World.h"

namespace denim {

void DemoTicker::Start() {
  // Picks up the count saved by the last run, or 0 on the first.
  ticks = Prefs::GetInt("demoTicks", 0);
  Log::Line("demo starts at tick " + std::to_string(ticks));
  StartSequence(Count());
  Swing();
}

void DemoTicker::Update() {
  for (const Touch& t : Input::Touches()) {
    // Other phases are left out, so a drag does not flood the log.
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended) {
      Log::Line(std::string(t.phase == TouchPhase::Began ? "touch down at " : "touch up at ") +
                std::to_string(static_cast<int>(t.position.x)) + " " +
                std::to_string(static_cast<int>(t.position.y)));
    }
  }
}

Sequence DemoTicker::Count() {
  while (true) {
    co_await Seconds{interval};
    ++ticks;
    Prefs::SetInt("demoTicks", ticks);
    Prefs::Save();
  }
}

void DemoTicker::Swing() {
  // Even swings go to x = 1 and odd ones to -1; the counter has already advanced when the
  // completion logs it, so the first swing logs 1.
  const float x = (swings_++ % 2 == 0) ? 1.0f : -1.0f;
  Tweens::Move(transform(), Vec3(x, 0, 0), 1.0f).SetEase(Ease::InOutSine).OnComplete([this] {
    Log::Line("swing " + std::to_string(swings_));
    Swing();
  });
}

void BuildDemoScene() {
  World& w = World::Current();
  SceneObject* root = w.CreateObject("DemoTicker");
  root->AddComponent<DemoTicker>();
}

}  // namespace denim
