#include "layers/fake_underwater.h"

#include "layers/layer_device.h"

namespace lumivane {

void FakeUndervater::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, underwaterTag, *this);
}

void FakeUndervater::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, underwaterTag, *this);
}

void FakeUndervater::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, underwaterTag, *this);
}

void FakeUndervater::InitResources() {
    DS_2D_Light::InitResources();
    water.InitResources(gfx::Texture{});
}

void FakeUndervater::OnLostDevice() {
    DS_2D_Light::OnLostDevice();
    // The effect still reads the last frame's render target, which must go
    // before the device can be reset.
    water.effect.releaseTextures();
}

void FakeUndervater::Update(SceneTime time) {
    DS_2D_Light::Update(time);
    water.Advance(time);
}

void FakeUndervater::DrawBorders() {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    // Without render targets the frame never went off-screen and is on the
    // screen already.
    if (offscreen()) {
        sourceTexture = EndOffscreen(false).current;
        if (water.effect) {
            water.Render(*this);
        }
        sourceTexture = pictureTexture;
    }
    DS_2D_Light::DrawBorders();
}

}  // namespace lumivane
