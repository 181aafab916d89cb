// The HUD's coin counter as the coin burst lands: told what a burst brings, it steps the shown
// total up by a share of it with every coin that lands, so the last coin shows the new total,
// and gives the counter a little bump each time. Shown labels only: the store is the panels'.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class SceneObject;
class Transform;

class CoinCounter : public Component {
 public:
  float bumpScale = 1.15f;    // of its rest scale, at a landing
  float bumpSeconds = 0.15f;  // back to rest

  // The counter at `end` or above it, or nullptr.
  static CoinCounter* Near(Transform* end);
  // The counter a burst object's coins fly to, or nullptr.
  static CoinCounter* OfBurst(SceneObject* burst);

  // `amount` coins arrive in `coins` landings, counted from the total shown now.
  void Expect(int32_t amount, int32_t coins);
  void CoinLanded();

  int32_t Shown() const { return from_ + Share(landed_); }

 private:
  int32_t Share(int32_t landed) const;

  int32_t from_ = 0;
  int32_t amount_ = 0;
  int32_t coins_ = 0;
  int32_t landed_ = 0;
};

}  // namespace denim
