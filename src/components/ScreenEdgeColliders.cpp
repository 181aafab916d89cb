/*
 * Turns the camera's visible rectangle into 2D edge colliders in the world. Awake stores the main
 * camera and builds the bottom edge, and GenerateCollidersAcrossScreen works from that stored
 * camera. AddCollider looks up the main camera afresh and logs an error where the others throw.
 * The corners are converted when a builder runs, so a later zoom or resize does not reshape edges
 * already built.
 */
#include "components/ScreenEdgeColliders.h"

#include "platform/Camera.h"
#include "platform/ContentError.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/EdgeCollider2D.h"

namespace denim {

void ScreenEdgeColliders::Awake() {
  camera = Camera::main;
  // Needs the camera stored just above, as Corners throws without one.
  GenrateBottomColliderOnly();
}

void ScreenEdgeColliders::GenrateBottomColliderOnly() {
  Vec3 bl, tr;
  Corners(bl, tr);
  SceneObject* edge = Edge("lowerEdge", {bl.x, bl.y}, {tr.x, bl.y});
  edge->transform()->SetParent(transform(), true);
  edge->tag = "end";
  edge->GetComponent<EdgeCollider2D>()->isTrigger = true;
}

void ScreenEdgeColliders::GenerateCollidersAcrossScreen() {
  Vec3 bl, tr;
  Corners(bl, tr);
  Edge("upperEdge", {bl.x, tr.y}, {tr.x, tr.y});
  Edge("lowerEdge", {bl.x, bl.y}, {tr.x, bl.y});
  Edge("leftEdge", {bl.x, bl.y}, {bl.x, tr.y});
  Edge("rightEdge", {tr.x, tr.y}, {tr.x, bl.y});
}

void ScreenEdgeColliders::AddCollider() {
  Camera* cam = Camera::main.Get();
  if (!cam) {
    Log::Error("Camera.main not found, failed to create edge colliders");
    return;
  }
  if (!cam->orthographic) {
    Log::Error("Camera.main is not Orthographic, failed to create edge colliders");
    return;
  }
  const float w = static_cast<float>(cam->pixelWidth());
  const float h = static_cast<float>(cam->pixelHeight());
  const float d = cam->nearClipPlane;
  const Vec3 bl = cam->ScreenToWorldPoint({0, 0, d});
  const Vec3 tl = cam->ScreenToWorldPoint({0, h, d});
  const Vec3 tr = cam->ScreenToWorldPoint({w, h, d});
  const Vec3 br = cam->ScreenToWorldPoint({w, 0, d});
  auto* edge = GetComponent<EdgeCollider2D>();
  // A collider already present is reused, so a repeated call replaces the outline instead of
  // adding a second one.
  if (!edge) edge = gameObject()->AddComponent<EdgeCollider2D>();
  // Five points for four corners: the first is repeated to close the outline.
  edge->points = {{bl.x, bl.y}, {tl.x, tl.y}, {tr.x, tr.y}, {br.x, br.y}, {bl.x, bl.y}};
}

void ScreenEdgeColliders::Corners(Vec3& bottomLeft, Vec3& topRight) const {
  if (!camera) throw ContentError("ScreenEdgeColliders: no main camera");
  // Viewport coordinates run from 0 to 1, so (0, 0) and (1, 1) are opposite corners at any
  // resolution.
  bottomLeft = camera->ViewportToWorldPoint({0, 0, camera->nearClipPlane});
  topRight = camera->ViewportToWorldPoint({1, 1, camera->nearClipPlane});
}

SceneObject* ScreenEdgeColliders::Edge(const char* name, Vec2 p0, Vec2 p1) {
  SceneObject* o = World::Current().CreateObject(name);
  auto* collider = o->AddComponent<EdgeCollider2D>();
  std::vector<Vec2> points = collider->points;  // two when new
  points[0] = p0;
  points[1] = p1;
  collider->points = points;
  return o;
}

}  // namespace denim
