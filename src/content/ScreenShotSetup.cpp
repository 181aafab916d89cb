/*
 * Builds the objects a capture works with and ties them together through the tool's fields. The
 * shot camera and its framing canvas hang under one holder, so switching that single object shows
 * or hides both, and they move with the model. The particle canvas stands apart, active from the
 * start and assigned to the main camera. Nothing is captured here: the caller gets a tool with its
 * references filled in.
 */
#include "content/ScreenShotSetup.h"

#include "content/Model3D.h"
#include "content/UiBuild.h"
#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/ScreenCaptureUtil.h"

namespace denim {

namespace {
using ui::Place;

// Over the HUD and the end panels, under nothing: the HUD is hidden while it shows anyway.
constexpr int kFrameOrder = 3;
// The shot camera, in the model's own frame: in front of her (she faces -z), full length.
constexpr Vec3 kShotFrom{0, 0.95f, -3.4f};
constexpr float kShotFieldOfView = 38;

// A null `parent` puts the canvas at the scene's root, as for the particles; the frame passes the
// holder instead.
SceneObject* MakeCanvas(const std::string& name, Transform* parent, CanvasRenderMode mode,
                        int order) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->AddComponent<RectTransform>();
  auto* canvas = o->AddComponent<Canvas>();
  canvas->renderMode = mode;
  canvas->sortingOrder = order;
  return o;
}

void Frame(Transform* holder) {
  SceneObject* frame =
      MakeCanvas("ScreenShotFrame", holder, CanvasRenderMode::ScreenSpaceOverlay, kFrameOrder);
  Image* title = ui::MakeCard("ScreenShotTitle", frame->transform(),
                              Place{{0.5f, 1}, {0, -80}, {760, 150}, {0.5f, 1}});
  // The frame is there to be looked at, so neither of its cards takes touches.
  title->raycastTarget = false;
  ui::MakeText("ScreenShotTitleText", title->transform(), Place{{0.5f, 0.5f}, {0, 4}, {720, 130}},
               "Denim Atelier", 80, ui::kAccent);
  Image* ribbon = ui::MakeCard("ScreenShotRibbon", frame->transform(),
                               Place{{0.5f, 0}, {0, 90}, {640, 120}, {0.5f, 0}}, ui::kAccent);
  ribbon->raycastTarget = false;
  ui::MakeText("ScreenShotRibbonText", ribbon->transform(), Place{{0.5f, 0.5f}, {0, 4}, {600, 110}},
               "Designed by me", 60, Color::White());
}
}  // namespace

ScreenCaptureUtil* BuildScreenCapture(Camera* mainCamera, Transform* model) {
  SceneObject* holder = World::Current().CreateObject("ScreenShotHolder", model);
  SceneObject* eye = World::Current().CreateObject("ScreenShotCamera", holder->transform());
  eye->transform()->localPosition = kShotFrom;
  // LookAt takes a world point, so the spot at 48 percent of the model's height goes through
  // TransformPoint. The position is set first because the direction is worked out from it.
  eye->transform()->LookAt(model->TransformPoint({0, Model3D::kModelHeight * 0.48f, 0}));
  auto* camera = eye->AddComponent<Camera>();
  camera->fieldOfView = kShotFieldOfView;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 60;
  camera->backgroundColor = Color::Hex(0xFDE8F1);
  Frame(holder->transform());
  // Switched off once the camera and frame are complete; neither shows until the holder is
  // activated.
  holder->SetActive(false);

  // Camera-drawn UI: the capture hands it back to the main camera when it is done.
  SceneObject* particles =
      MakeCanvas("ParticlesCanvas", nullptr, CanvasRenderMode::ScreenSpaceCamera, -1);
  auto* particlesCanvas = particles->GetComponent<Canvas>();
  particlesCanvas->worldCamera = mainCamera;
  particlesCanvas->planeDistance = 1;

  auto* tool = World::Current().CreateObject("ScreenCapture")->AddComponent<ScreenCaptureUtil>();
  tool->mainCamera = mainCamera;
  tool->particlesCanvas = particlesCanvas;
  tool->screenShotHolder = holder;
  return tool;
}

}  // namespace denim
