// A particle effect on an object. In world space particles are camera-facing quads drawn in
// the transparent pass. On an object with a RectTransform they live in UI space: positions
// and sizes are UI units around the element, and they draw after the UI's screen pass.
#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/render/ParticleSimulation.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiDrawList.h"

namespace denim {

class RectTransform;

class ParticleSystem : public Component {
 public:
  ParticleSettings settings;
  TexturePtr texture;  // none: a soft round dot
  bool playOnAwake = true;
  bool additive = false;  // else alpha-blended

  void Awake() override;
  void Update() override;

  // Restarts from the beginning of its cycle.
  void Play();
  void Stop(bool clear = false);
  void Clear() { Stop(true); }
  bool isPlaying() const { return sim_.IsEmitting(); }
  bool IsAlive() const { return sim_.IsAlive(); }
  // Start colour of particles emitted from now on.
  void SetStartColor(Color c) { settings.startColor = c; }
  const ParticleSimulation& Simulation() const { return sim_; }
  bool InUiSpace() const;

  // Where a UI element sits on screen: its pivot in pixels and pixels per UI unit. The UI
  // overlay installs this; the default reads the transform's position as pixels, scaled by
  // the screen's height over 1920.
  using UiPlacement = std::function<void(const RectTransform&, Vec2& pixels, float& scale)>;
  static void SetUiPlacement(UiPlacement placement);

  // Appends the particles' quads: world-space ones facing the camera (`cameraRight`,
  // `cameraUp`), UI ones in screen pixels.
  void AppendQuads(std::vector<UiVertex>& out, Vec3 cameraRight, Vec3 cameraUp) const;

 private:
  ParticleSimulation sim_{0};
};

}  // namespace denim
