/*
 * Primes the renderer with a scene's saved draw states, then rewrites the entry only when a later
 * first frame gave different ones.
 */
#include "app/DrawStateCache.h"

#include "platform/AssetCache.h"
#include "platform/render/Renderer.h"

namespace denim {

namespace {
// The list's own layout, beside the cache's: four bytes a state.
constexpr const char* kKey = "states1";
}  // namespace

DrawStateCache::DrawStateCache(const std::string& scene)
    : entry_("draw_states_" + (scene.empty() ? std::string("game") : scene)) {}

void DrawStateCache::WarmUp(Renderer& renderer) {
  if (!AssetCache::Read(entry_, kKey, kept_)) kept_.clear();
  if (!kept_.empty()) renderer.WarmUp(kept_);
}

void DrawStateCache::Keep(const Renderer& renderer) {
  const std::string states = renderer.FirstFrameStates();
  if (states.empty() || states == kept_) return;
  // Updated only after a successful write, so after a failure another call tries again.
  if (AssetCache::Write(entry_, kKey, states)) kept_ = states;
}

}  // namespace denim
