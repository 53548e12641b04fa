#pragma once
// The fake underwater layer: the whole slide drawn off-screen and then through
// an embedded underwater screen effect, without a mask, so that everything
// wobbles. Without render targets (or without the effect's program) the
// slide is drawn straight and still. Main thread only.

#include <cstdint>

#include "document/stored_item.h"
#include "effects/wave_light_water_fx.h"
#include "layers/background_layer.h"

namespace lumivane {

class FakeUndervater : public DS_2D_Light {
  public:
    SectionTag underwaterTag{u"FakeUndervater", 2};

    DS_UnderwaterFX water;
    // Version 1 stores only a speed value v, which sets the effect's speed to
    // v and then to v / 2. The stored value is kept so that such a layer is
    // written back unchanged.
    std::uint32_t legacySpeed = 0;

    // The value a version 1 layer stores: the one read, unless the speed has
    // been changed since.
    std::uint32_t LegacySpeedToStore() const {
        return legacySpeed / 2 == water.speed.value ? legacySpeed : water.speed.value * 2;
    }

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version < 2) {
            std::uint32_t stored = self.LegacySpeedToStore();
            io.Unsigned("legacySpeed", stored);
            if constexpr (Io::kReading) {
                self.legacySpeed = stored;
                self.water.speed.Set(stored, nullptr);
                self.water.speed.Set(stored / 2, nullptr);
            }
        } else {
            io.Section("water", self.water.underwaterTag,
                       [&](auto& inner) { DS_UnderwaterFX::Transfer(inner, self.water); });
        }
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

    // The plain layer's resources, then the effect's program (no mask).
    void InitResources() override;
    void OnLostDevice() override;
    // Ends the off-screen drawing through the effect, then the bands.
    void DrawBorders() override;
    // The camera and the effect's time.
    void Update(SceneTime time) override;
    bool NeedsOffscreen() const override { return true; }
};

}  // namespace lumivane
