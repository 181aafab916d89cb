// Plays the registered scene in a desktop window on the real clock: the frame time clamped
// to 1/3 s, a target of 60 frames per second (or the game's Application target). A recorded
// session steps the game clock by whole frames of --dt instead, paced by the real clock (a
// machine too slow for it slows the game rather than hurry it), so that its script replays
// headless frame for frame. A lost focus pauses the music.
#pragma once

#include "app/Options.h"

namespace denim {

class Renderer;
class SessionRecorder;
class Window;

// Runs until the window is closed (status 0) or SIGINT or SIGTERM stops it (128 + the signal).
// `recorder`, when given, has begun and is fed every frame.
int RunWindowed(const Options& options, Window& window, Renderer& renderer,
                SessionRecorder* recorder = nullptr);

}  // namespace denim
