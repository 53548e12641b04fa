#pragma once
// The process-wide graphics device and document resources that scene code
// draws and loads with. Whoever plays a scene (the player, the tools, tests)
// installs them for as long as the scene lives; while none are installed
// both are null and scene code draws and loads nothing. Main thread only.

namespace lumivane {

namespace gfx {
class Device;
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

}  // namespace lumivane
