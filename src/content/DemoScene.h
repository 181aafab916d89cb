// A small scene of our own that exercises the engine core headless: a sequence that counts
// and saves to the store, a tween that swings an object, and touches written to the log.
#pragma once

#include "platform/Component.h"
#include "platform/Sequence.h"

namespace denim {

class DemoTicker : public Component {
 public:
  float interval = 0.5f;  // seconds between two counts
  int ticks = 0;

  void Start() override;
  void Update() override;

 private:
  Sequence Count();
  void Swing();
  int swings_ = 0;
};

void BuildDemoScene();

}  // namespace denim
