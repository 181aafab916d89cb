// Start-up timing for benchmarks: with DENIM_FIRST_FRAME_CLOCK set in the environment, the
// first presented frame is waited for and the wall clock then printed on stderr as
// "denim: first frame at SECONDS.NANOSECONDS", so a script can time exec to first frame.
// The first frame out also ends the start: the huge-page heap main asked for is withdrawn.
#pragma once

namespace denim {

class Renderer;

class FirstFrameClock {
 public:
  FirstFrameClock();
  // After each present; only the first one does anything.
  void Presented(Renderer& renderer);

 private:
  bool armed_ = false;
  bool presented_ = false;
};

}  // namespace denim
