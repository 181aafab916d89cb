// The catwalk stage. Each time it is shown it shuffles the places of its extra characters and
// plays eight camera-shutter clicks at random intervals.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class AudioSource;

class StageHolder : public Component {
 public:
  Ref<Transform> cameraPos;
  Ref<Transform> modelStartPos;
  std::vector<Ref<Transform>> charctersArray;
  Ref<AudioSource> cameraShutterSound;

  void OnEnable() override;

 private:
  void ShuffleCharacters();
  Sequence PlayRandomCameraPhotoAudio();
};

}  // namespace denim
