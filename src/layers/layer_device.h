#pragma once
// The device the layers draw with, from the installed scene services.

#include "document/scene_services.h"
#include "platform/gfx/device.h"

namespace lumivane {

// A device that can draw now: installed and not lost; else null.
inline gfx::Device* LayerDrawingDevice() {
    gfx::Device* device = CurrentSceneServices().device;
    return device != nullptr && device->status() == gfx::DeviceStatus::Ok ? device : nullptr;
}

}  // namespace lumivane
