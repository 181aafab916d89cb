// Builders for the guidance and the catwalk's decorations, each one call under a given parent:
// the tutorial hand and the second hand on the overlay, and rotating stage lights, drifting
// balloons and camera-facing sparkles in the scene. `BuildGuidanceScene` lays them out on their
// own (scene "guidance"), to look at them.
#pragma once

#include "platform/Math.h"

namespace denim {

class Camera;
class CameraShake;
class SceneObject;
class SecondHintImage;
class SwipeHintImage;
class Transform;

// The hint element (group opacity, blink, hand) centred on `overlay`, with the hand image, off,
// at the blink's rest placement: the fingertip sits a little above and right of the element's
// centre.
SwipeHintImage* BuildHintHand(Transform* overlay);
// The second hand, off: it swings when its object is switched on.
SecondHintImage* BuildSecondHand(Transform* parent);
// A low-poly lamp on a stand whose head sweeps a soft beam round, `speed` degrees a second.
SceneObject* BuildStageLight(Transform* parent, Vec3 at, Color tint, float speed = 40);
// A pastel balloon on a string, drifting up and down.
SceneObject* BuildBalloon(Transform* parent, Vec3 at, Color tint);
// A sparkle picture that always faces the main camera.
SceneObject* BuildSparkle(Transform* parent, Vec3 at, float size = 0.35f);
// A camera shake on the camera's own object.
CameraShake* AddCameraShake(Camera* camera);

void BuildGuidanceScene();

}  // namespace denim
