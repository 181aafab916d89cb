// Registers every scene the game knows: the game's (index 0) and the engine's examples.
#pragma once

#include <memory>
#include <string>

namespace denim {

class GameWarmUp;

// The game scene's generated sounds and painted pictures, begun on other threads before the
// window opens, so they are made while it does. Null for another scene (`scene` as --scene
// names it, empty for the game). Letting it go waits for what it began.
std::shared_ptr<GameWarmUp> BeginSceneWarmUp(const std::string& scene);

// Safe to call more than once; a later call replaces the same registrations.
void RegisterScenes();

}  // namespace denim
