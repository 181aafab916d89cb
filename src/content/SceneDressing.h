// What dresses the game scene the way a player of a store game expects, each binding one line
// in SceneDressing.cpp: the HUD's effects (the next button's pulse, the coin icon's spin-in,
// the panels' fades, the photo button's grow-and-shrink), the second hand under the model at
// the start area, the first level's tutorial hand and wish card blink, the win panel's rays,
// glow, twinkle and confetti bouncing off the screen's edges, the photo mat's gold flash, and
// on the catwalk the stage lights, balloons and sparkles, a camera shake with every flash, an
// audience of random colours, shapes, cheers and signs bobbing on the spot, running lights
// along the runway, an arch that lights up and a pool of light that follows her. Controls and
// panels are found by their object names (the harness's names); one that is missing is
// reported with one error line and left undressed.
#pragma once

namespace denim {

class Camera;
class CameraFlashes;
class FirstLevelTutorial;
class LevelManager;
class StageHolder;
class Transform;
struct HudParts;

// The HUD's and the end panels' effects.
void DressHud(const HudParts& hud);
// The second hand swinging under the model while the start area shows.
void DressStartArea(const HudParts& hud);
// The hint hand and the first level's tutorial; `jeans` is the design model's jeans object.
FirstLevelTutorial* WireTutorial(const HudParts& hud, LevelManager* level, Transform* jeans);
// Lights, balloons and sparkles on the stage; the camera shakes when a camera flashes.
void DressCatwalk(StageHolder* stage, Camera* camera);

// All of the above, once the scene is built.
void DressScene(const HudParts& hud, LevelManager* level, Camera* camera);

}  // namespace denim
