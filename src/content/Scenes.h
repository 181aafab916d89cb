// Registers every scene the game knows: the game's (index 0) and the engine's examples.
#pragma once

namespace denim {

// Safe to call more than once; a later call replaces the same registrations.
void RegisterScenes();

}  // namespace denim
