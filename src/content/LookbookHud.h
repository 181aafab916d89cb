// The lookbook inside the level-selection holder: a 3 x 4 page of photo cells with their
// customer numbers, page buttons, the note shown while it is empty, and the large view.
#pragma once

namespace denim {

class LookbookGrid;
class SceneObject;

LookbookGrid* BuildLookbook(SceneObject* holder);

}  // namespace denim
