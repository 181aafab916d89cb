#include "app/FocusPause.h"

#include "audio/AudioManagerMain.h"
#include "platform/Trace.h"
#include "platform/audio/AudioSource.h"

namespace denim {

namespace {
AudioSource* Music() {
  AudioManagerMain* audio = AudioManagerMain::instance.Get();
  return audio ? audio->musicSource.Get() : nullptr;
}
}  // namespace

void FocusPause::Changed(bool focused) {
  // Window systems repeat themselves; only a change counts.
  if (focused == focused_) return;
  focused_ = focused;
  Json fields = {{"on", focused}};
  if (!focused) {
    AudioSource* music = Music();
    // Music the player switched off stays off; only playing music is held.
    if (music && music->isPlaying()) {
      music->Pause();
      paused_ = Ref<AudioSource>(music);
      fields["music"] = "paused";
    }
  } else if (AudioSource* music = paused_.Get()) {
    music->UnPause();
    paused_ = Ref<AudioSource>();
    fields["music"] = "resumed";
  }
  Trace::Emit("focus", fields);
}

}  // namespace denim
