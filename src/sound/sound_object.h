#pragma once
// The runtime object of a sound item. It owns its item's copy, which is both
// its constructor copy and its sound control, and passes the slide's calls
// on: Update ticks the control while active, SetActive starts or stops it,
// Trigger plays it once. It draws nothing. Main thread only.

#include <cstdint>
#include <memory>

#include "objects/ab_obj.h"
#include "params/scene_time.h"

namespace lumivane {

class DS_Sound_Ctrl;

class DS_Sound final : public DS_ABObj {
  public:
    explicit DS_Sound(std::unique_ptr<DS_Sound_Ctrl> control);

    void Draw(DS_ABRender&) override {}
    void DrawOverlay(DS_ABRender&, std::int32_t) override {}
    void Update(SceneTime time) override;
    void OnResize() override {}
    // True starts the control, false stops it; the flag is kept.
    void SetActive(bool active) override;
    bool NeedsSourceCopy() const override { return false; }
    void Trigger(std::int32_t argument) override;

    bool active() const { return active_; }
    DS_Sound_Ctrl& control() const { return *control_; }

  private:
    DS_Sound_Ctrl* control_;  // the constructor copy that the base owns
    bool active_ = true;
};

}  // namespace lumivane
