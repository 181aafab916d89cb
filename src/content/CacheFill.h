// The asset cache made whole for another machine: every picture and clip the game keeps there,
// keyed portably (CacheKeys::Export), so a page can carry the folder in its data and read the
// entries, checked as any, instead of making them (the emoji it cannot make at all).
#pragma once

#include <ostream>

namespace denim {

// Fills Files::CacheDir()'s assets/ afresh and says how many entries it holds on `out`. 1 (with
// a line on `out`) when the folder is a stand-in for a refused one or an emoji could not be
// drawn, else 0.
int FillAssetCache(std::ostream& out);

}  // namespace denim
