// The second end panel: counts the match percentage up, pays its coins and asks for a
// double-coins rewarded ad.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class WinPanel : public Component {
 public:
  static Ref<WinPanel> ins;

  void Start() override;
  // Counts the percentage (0..100) up on the panel.
  void SetProgreesVale(float value);
};

}  // namespace denim
