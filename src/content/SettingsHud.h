// The settings row of the HUD: a gear button at the top left that opens and closes a card of
// three toggles (sound effects, music, vibration) and two round buttons (reload, level
// selection); and the close control of the level-selection holder.
#pragma once

namespace denim {

class SceneObject;
class SettingsHolder;
class Transform;
class UIManager;

// `hud`: the in-game holder the row sits in; `startButton`: a tap there closes the row.
// Needs `m->levelSelectionHolder`.
SettingsHolder* BuildSettingsRow(Transform* hud, UIManager* m, SceneObject* startButton);

}  // namespace denim
