/*
 * Ties a particle simulation to an object: Awake seeds it, Update steps it with the frame time,
 * and AppendQuads turns the live particles into triangles. Having a RectTransform decides both the
 * origin used for emission and the units of the quads, so the two must agree.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/World.h"

namespace denim {

namespace {
// Shared by all effects and empty until SetUiPlacement fills it, hence the test before the call.
ParticleSystem::UiPlacement& Placement() {
  static ParticleSystem::UiPlacement p;
  return p;
}
uint64_t NextSeed() {
  // Each effect draws from its own stream, so effects never shift the game's random draws.
  static uint64_t counter = 0x9E3779B97F4A7C15ull;
  counter += 0x9E3779B97F4A7C15ull;
  return counter;
}

// `right` and `up` are half extents, so a half of 5 gives a quad 10 wide. Six vertices form two
// triangles sharing the diagonal a-d.
void PushQuad(std::vector<UiVertex>& out, Vec3 c, Vec3 right, Vec3 up, Color col) {
  const UiVertex a{c - right - up, {0, 0}, col};
  const UiVertex b{c - right + up, {0, 1}, col};
  const UiVertex d{c + right + up, {1, 1}, col};
  const UiVertex e{c + right - up, {1, 0}, col};
  for (const UiVertex& v : {a, b, d, a, d, e}) out.push_back(v);
}
}  // namespace

void ParticleSystem::SetUiPlacement(UiPlacement placement) {
  Placement() = std::move(placement);
}

void ParticleSystem::Awake() {
  // Replaces the whole simulation, so it must come before Play or the started cycle would be lost.
  sim_ = ParticleSimulation(NextSeed());
  if (playOnAwake) sim_.Play();
}

bool ParticleSystem::InUiSpace() const {
  return GetComponent<RectTransform>() != nullptr;
}

void ParticleSystem::Update() {
  // UI-space particles move in the element's own units, so only the world ones take the
  // transform's position as their origin.
  const bool ui = InUiSpace();
  // World particles keep their own positions when the emitter moves; UI ones are offsets from the
  // element and follow it.
  const Vec3 origin = ui ? Vec3(0) : transform()->Position();
  const Quat rot = transform()->Rotation();
  sim_.Step(Time::deltaTime(), settings, origin, rot);
}

void ParticleSystem::Play() {
  sim_.Play();
}

void ParticleSystem::Stop(bool clear) {
  sim_.Stop(clear);
}

void ParticleSystem::AppendQuads(std::vector<UiVertex>& out, Vec3 cameraRight,
                                 Vec3 cameraUp) const {
  const auto& ps = sim_.Particles();
  if (ps.empty()) return;
  if (const RectTransform* rt = GetComponent<RectTransform>()) {
    Vec2 pixels(transform()->Position());
    float scale = Camera::ScreenSize().y / 1920.0f;
    // Both values are passed by reference and already hold the defaults, which the callback may
    // overwrite.
    if (Placement()) Placement()(*rt, pixels, scale);
    for (const Particle& p : ps) {
      const float half = ParticleSimulation::SizeOf(p, settings) * 0.5f * scale;
      // With a screen 960 high the default scale is 0.5, so an offset of 100 units lands 50 pixels
      // from the pivot.
      const Vec3 c(pixels + Vec2(p.position) * scale, 0);
      PushQuad(out, c, {half, 0, 0}, {0, half, 0}, ParticleSimulation::ColorOf(p, settings));
    }
    return;
  }
  for (const Particle& p : ps) {
    const float half = ParticleSimulation::SizeOf(p, settings) * 0.5f;
    PushQuad(out, p.position, cameraRight * half, cameraUp * half,
             ParticleSimulation::ColorOf(p, settings));
  }
}

}  // namespace denim
