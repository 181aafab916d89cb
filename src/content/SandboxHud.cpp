/*
 * Derives the bar's fill from the clock, so nothing accumulates: 10 s with a 4 s fill gives 0.5.
 */
#include "content/SandboxHud.h"

#include <cmath>
#include <string>

#include "platform/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace denim {

void SandboxHud::Update() {
  if (!bar || fillSeconds <= 0) return;
  bar->fillAmount = static_cast<float>(std::fmod(Time::timeAsDouble(), fillSeconds) / fillSeconds);
}

void SandboxHud::OnPressed() {
  ++presses_;
  label->SetText("Pressed " + std::to_string(presses_));
}

}  // namespace denim
