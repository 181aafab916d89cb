// Confetti on the overlay that bounces off the screen's edges: at each activation its pieces
// are thrown up from this object's place, fall, bounce off every solid edge and drop out
// through a trigger edge, fading out over their life. The edges are the EdgeCollider2D
// outlines ScreenEdgeColliders builds at the camera's near plane; their bounding rectangle is
// the screen, so each edge is carried onto the screen by its share of that rectangle.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Image;
class ScreenEdgeColliders;

class EdgeConfetti : public Component {
 public:
  Ref<ScreenEdgeColliders> screenEdges;  // its four edges are made at the first activation
  std::vector<Ref<Image>> pieces;        // children of this object, on an overlay canvas
  float speed = 1500;                    // screen pixels per second at the throw, the most
  float gravity = 2400;                  // screen pixels per second squared, down
  float bounce = 0.7f;                   // share of the speed kept across a bounce
  float life = 2.8f;                     // seconds until a piece has faded out

  void OnEnable() override;
  void Update() override;

 private:
  struct Wall {
    Vec2 a{0, 0}, b{0, 0};
    Vec2 inward{0, 0};  // unit normal towards the screen's middle
    bool trigger = false;
  };
  struct Flight {
    Vec2 at{0, 0}, velocity{0, 0};
    float spin = 0;  // degrees per second
    bool out = false;
  };
  void FindWalls();
  void Move(Flight& f, float dt) const;

  std::vector<Wall> walls_;
  std::vector<Flight> flights_;
  float age_ = 0;
};

}  // namespace denim
