/*
 * Function-local statics hold the installed scene services and sound device, starting empty and
 * null.
 */
#include "document/scene_services.h"

namespace lumivane {

SceneServices& CurrentSceneServices() {
    static SceneServices services;
    return services;
}

audio::SoundDevice*& CurrentSoundDevice() {
    static audio::SoundDevice* device = nullptr;
    return device;
}

}  // namespace lumivane
