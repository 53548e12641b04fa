#pragma once
// The process-wide graphics device and document resources that scene code
// draws and loads with. Whoever plays a scene (the player, the tools, tests)
// installs them for as long as the scene lives; while none are installed
// both are null and scene code draws and loads nothing. Main thread only.

namespace lumivane {

namespace gfx {
class Device;
}
namespace audio {
class SoundDevice;
}
class DocumentResources;

struct SceneServices {
    gfx::Device* device = nullptr;
    DocumentResources* resources = nullptr;
};

SceneServices& CurrentSceneServices();

// Installs services for the lifetime of the scope and puts back the ones
// installed before.
class ScopedSceneServices {
  public:
    explicit ScopedSceneServices(SceneServices services) : previous_(CurrentSceneServices()) {
        CurrentSceneServices() = services;
    }
    ~ScopedSceneServices() { CurrentSceneServices() = previous_; }
    ScopedSceneServices(const ScopedSceneServices&) = delete;
    ScopedSceneServices& operator=(const ScopedSceneServices&) = delete;

  private:
    SceneServices previous_;
};

// The process-wide sound device that scene sounds make their buffers on. The
// player installs it once, apart from the scene services, because it outlives
// every scene; while none is installed it is null and scene sounds are silent.
audio::SoundDevice*& CurrentSoundDevice();

// Installs a sound device for the lifetime of the scope and puts back the one
// installed before.
class ScopedSoundDevice {
  public:
    explicit ScopedSoundDevice(audio::SoundDevice* device) : previous_(CurrentSoundDevice()) {
        CurrentSoundDevice() = device;
    }
    ~ScopedSoundDevice() { CurrentSoundDevice() = previous_; }
    ScopedSoundDevice(const ScopedSoundDevice&) = delete;
    ScopedSoundDevice& operator=(const ScopedSoundDevice&) = delete;

  private:
    audio::SoundDevice* previous_;
};

}  // namespace lumivane
