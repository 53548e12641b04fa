/*
 * Passes a slide's calls on to the sound control that its base owns, and keeps only an active flag
 * of its own.
 */
#include "sound/sound_object.h"

#include <utility>

#include "sound/sound_ctrl.h"

namespace lumivane {

DS_Sound::DS_Sound(std::unique_ptr<DS_Sound_Ctrl> control)
    : DS_ABObj(std::move(control)), control_(static_cast<DS_Sound_Ctrl*>(constructor())) {}

void DS_Sound::Update(SceneTime time) {
    if (active_) {
        control_->Tick(time);
    }
}

void DS_Sound::SetActive(bool active) {
    if (active) {
        control_->Start();
    } else {
        control_->Stop();
    }
    active_ = active;
}

// The argument is ignored: every trigger plays the sound once from its beginning.
void DS_Sound::Trigger(std::int32_t) {
    control_->PlayOnce();
}

}  // namespace lumivane
