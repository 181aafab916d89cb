// A window that loses the input focus pauses the game's music, and resumes it when the focus
// comes back; a script's focus steps do the same, so a recorded session replays it. Each
// change is a `focus` trace event.
#pragma once

#include "platform/Ref.h"

namespace denim {

class AudioSource;

class FocusPause {
 public:
  void Changed(bool focused);

 private:
  bool focused_ = true;
  Ref<AudioSource> paused_;  // the music this pause holds, to resume
};

}  // namespace denim
