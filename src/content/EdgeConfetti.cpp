/*
 * Simulates a handful of confetti in screen pixels. Activation finds the walls if none are known
 * yet and gives each piece a fresh flight; each frame then moves the pieces, bounces them and
 * fades them by one shared age. Flights and pieces are matched by index, and walls are kept from
 * one activation to the next.
 */
#include "content/EdgeConfetti.h"

#include <algorithm>

#include "components/ScreenEdgeColliders.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/ui/Image.h"

namespace denim {

void EdgeConfetti::OnEnable() {
  if (walls_.empty()) FindWalls();
  age_ = 0;
  flights_.assign(pieces.size(), Flight{});
  const Vec3 from = transform()->Position();
  for (size_t i = 0; i < pieces.size(); ++i) {
    Flight& f = flights_[i];
    // Seeded draws: a replay throws the same handful.
    const float angle = glm::radians(Random::Range(25.0f, 155.0f));
    // With the default speed of 1500 this gives 675 to 1500 pixels per second.
    const float v = speed * Random::Range(0.45f, 1.0f);
    f.at = Vec2(from.x, from.y);
    f.velocity = Vec2(std::cos(angle), std::sin(angle)) * v;
    f.spin = Random::Range(-540.0f, 540.0f);
    if (Image* img = pieces[i].Get()) img->gameObject()->SetActive(true);
  }
}

void EdgeConfetti::FindWalls() {
  if (!screenEdges) {
    Log::Error("EdgeConfetti: no screen edges; the confetti falls through");
    return;
  }
  screenEdges->GenerateCollidersAcrossScreen();
  std::vector<std::pair<EdgeCollider2D*, std::vector<Vec2>>> found;
  // The bounds start inside out, so the first point sets both corners.
  Vec2 lo(1e30f), hi(-1e30f);
  // Every edge collider in the world counts, not only the four just generated, which is how
  // trigger edges made elsewhere get in.
  for (SceneObject* o : World::Current().Objects()) {
    auto* edge = o->GetComponent<EdgeCollider2D>();
    if (!edge || edge->pointCount() < 2) continue;
    std::vector<Vec2> world;
    for (Vec2 p : edge->points) {
      const Vec3 w = o->transform()->TransformPoint(Vec3(p, 0));
      world.emplace_back(w.x, w.y);
      lo = glm::min(lo, world.back());
      hi = glm::max(hi, world.back());
    }
    found.emplace_back(edge, std::move(world));
  }
  const Vec2 span = hi - lo;
  // The span is divided by below, so a flat or empty outline leaves no walls and pieces simply
  // fall until they fade.
  if (found.empty() || span.x <= 0 || span.y <= 0) return;
  const Vec2 screen = Camera::ScreenSize();
  const Vec2 middle = screen * 0.5f;
  for (auto& [edge, points] : found) {
    for (size_t i = 1; i < points.size(); ++i) {
      Wall w;
      // The lowest corner lands on (0, 0) and the highest on the screen size: a point a quarter of
      // the way along a 1080 wide screen gets x = 270.
      w.a = (points[i - 1] - lo) / span * screen;
      w.b = (points[i] - lo) / span * screen;
      const Vec2 d = w.b - w.a;
      // A zero-length segment has no direction to normalise.
      if (glm::length(d) <= 0) continue;
      Vec2 n = glm::normalize(Vec2(-d.y, d.x));
      // A bottom edge running right to left first gives (0, -1); the middle lies above it, so the
      // normal flips to (0, 1).
      if (glm::dot(middle - w.a, n) < 0) n = -n;
      w.inward = n;
      w.trigger = edge->isTrigger;
      walls_.push_back(w);
    }
  }
  // A trigger is met before a solid edge along the same line: pieces leave through it.
  std::stable_partition(walls_.begin(), walls_.end(), [](const Wall& w) { return w.trigger; });
}

void EdgeConfetti::Move(Flight& f, float dt) const {
  f.velocity.y -= gravity * dt;
  f.at += f.velocity * dt;
  for (const Wall& w : walls_) {
    // Signed distance from the wall's line, negative beyond it. The segment's ends are not
    // checked, so a wall acts along its whole line.
    const float depth = glm::dot(f.at - w.a, w.inward);
    if (depth >= 0) continue;
    if (w.trigger) {
      f.out = true;
      return;
    }
    f.at -= w.inward * depth;  // back onto the edge
    const float across = glm::dot(f.velocity, w.inward);
    // Only a piece still heading outwards is turned. At bounce 0.7, an inward speed of -1000
    // becomes -1000 + 1700 = 700, while the speed along the edge is unchanged.
    if (across < 0) f.velocity -= (1 + bounce) * across * w.inward;
  }
}

void EdgeConfetti::Update() {
  const float dt = Time::deltaTime();
  age_ += dt;
  const float alpha = Clamp01(1 - age_ / life);
  for (size_t i = 0; i < pieces.size() && i < flights_.size(); ++i) {
    Image* img = pieces[i].Get();
    Flight& f = flights_[i];
    // A piece that has left stays switched off until the next activation.
    if (!img || !img->gameObject()->activeSelf()) continue;
    Move(f, dt);
    if (f.out || alpha <= 0) {
      img->gameObject()->SetActive(false);
      continue;
    }
    Transform* t = img->transform();
    t->SetPosition(Vec3(f.at, t->Position().z));
    t->localRotation = t->localRotation * glm::angleAxis(glm::radians(f.spin * dt), Vec3(0, 0, 1));
    img->color.a = alpha;
  }
}

}  // namespace denim
