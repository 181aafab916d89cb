// Plays the registered scene in a desktop window on the real clock: the frame time clamped
// to 1/3 s, a target of 60 frames per second (or the game's Application target).
#pragma once

#include "app/Options.h"

namespace denim {

class Renderer;
class Window;

// Runs until the window is closed (status 0) or SIGINT or SIGTERM stops it (128 + the signal).
int RunWindowed(const Options& options, Window& window, Renderer& renderer);

}  // namespace denim
