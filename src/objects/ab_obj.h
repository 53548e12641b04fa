#pragma once
// The root of every runtime object: what a slide updates every frame and the
// background layer draws. Each object owns the private copy of the
// constructor that created it (settings plus per-frame state) and deletes it
// with itself. Main thread only.

#include <cstdint>
#include <memory>

#include "params/scene_time.h"

namespace lumivane {

class DS_ABObj_Constructor;
class DS_ABRender;

class DS_ABObj {
  public:
    virtual ~DS_ABObj();
    DS_ABObj(const DS_ABObj&) = delete;
    DS_ABObj& operator=(const DS_ABObj&) = delete;

    // Draws through the layer's drawing interface.
    virtual void Draw(DS_ABRender& render) = 0;
    // Draws the editing overlay (the sprite array draws its area rectangle).
    virtual void DrawOverlay(DS_ABRender& render, std::int32_t flag) = 0;
    // Advances to `time`, float seconds of the slide clock.
    virtual void Update(SceneTime time) = 0;
    // The scene size changed.
    virtual void OnResize() = 0;
    // Turned on or off by the slide (the sound object starts or stops).
    virtual void SetActive(bool active);
    // True asks the layer for the picture drawn so far as a texture before Draw.
    virtual bool NeedsSourceCopy() const;
    // One-shot trigger; the sound object plays once.
    virtual void Trigger(std::int32_t argument);
    // Whether the window point (x, y) hits the object.
    virtual bool HitTest(std::int32_t x, std::int32_t y) const;
    // Passes this object to its constructor copy's notification and returns
    // the answer.
    virtual std::int32_t NotifyConstructor();

    DS_ABObj_Constructor* constructor() const { return constructor_.get(); }

    std::int32_t header = 0;  // runtime header word, not read by playback

  protected:
    explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> constructor);

  private:
    std::unique_ptr<DS_ABObj_Constructor> constructor_;
};

}  // namespace lumivane
