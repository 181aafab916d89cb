// The draw states of a start's first frame, kept in the asset cache. The next start of the
// same scene warms the renderer up with them as it starts, while the screen's fresh memory is
// still being faulted in, and its first frame then finds a software rasteriser's code for
// them compiled.
#pragma once

#include <string>

namespace denim {

class Renderer;

class DrawStateCache {
 public:
  // `scene`: the scene the run starts with (empty: the game).
  explicit DrawStateCache(const std::string& scene);
  // Warms `renderer` up with the states the last start of the scene kept, if any.
  void WarmUp(Renderer& renderer);
  // Keeps the states of this run's first frame for the next start, when they changed.
  void Keep(const Renderer& renderer);

 private:
  std::string entry_;
  std::string kept_;  // what WarmUp found
};

}  // namespace denim
