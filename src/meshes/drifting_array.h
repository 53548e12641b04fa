#pragma once
// Many copies of one small textured model (a leaf) drifting across the whole
// scene: the model and its picture as embedded resource entries, the number
// of copies, and the motion settings that all copies share.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "document/resource_entry.h"
#include "objects/ab_obj_constructor.h"
#include "params/media_param.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

// Motion settings shared by every copy of one array.
struct DriftParams {
    // Diameter of one copy in pixels; half of it is the margin at which a copy wraps.
    MediaParamT<std::uint32_t> leafSize{0};
    std::uint32_t fallAngle = 0;         // degrees, counter-clockwise on screen from +x
    Vector4 fallDirection{1, 0, 0, 0};   // follows fallAngle (SetFallAngle)
    Vector4 swayDirection{0, -1, 0, 0};  // follows fallAngle (SetFallAngle)
    MediaParamT<std::uint32_t> fallSpeed{50};
    MediaParamT<std::uint32_t> sway{0};      // sway width; also scales the swing turns
    MediaParamT<std::uint32_t> swayRate{0};  // 0 keeps each copy's first sway
    MediaParamT<std::uint32_t> spin{100};    // scales the tumble turns

    // Stores the angle and its screen directions: (1, 0, 0) turned about z by
    // the angle (drift) and by the angle + 90 (sway), y negated because the
    // screen's y grows downwards.
    void SetFallAngle(std::uint32_t degrees);
};

class DS_3D_in_2D_array_Constructor : public DS_ABObj_Constructor {
  public:
    SectionTag arrayTag{u"DS_3D_in_2D_array_Constructor", 1};

    ResourceEntry mesh;     // an X mesh: module resource, embedded bytes or file path
    ResourceEntry texture;  // the picture put on the model
    MediaParamT<std::uint32_t> count{0};
    DriftParams drift;
    // The leading copy of the name, as read. The base level's `name` is the
    // item's name; this copy is only written back, so that a document whose
    // two copies differ keeps both. A new item has none and writes its name
    // in both places.
    std::optional<ds_string> leadingName;

    // The one version there is. The name is stored twice: first here, then
    // in the base level's section, which comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if constexpr (Io::kReading) {
            ds_string leading;
            io.String("leadingName", leading);
            self.leadingName = std::move(leading);
        } else {
            ds_string leading = self.leadingName.value_or(self.name);
            io.String("leadingName", leading);
        }
        io.Param("count", self.count);
        io.Entry("mesh", self.mesh);
        io.Entry("texture", self.texture);
        io.Param("leafSize", self.drift.leafSize);
        io.Param("fallSpeed", self.drift.fallSpeed);
        io.Param("sway", self.drift.sway);
        io.Param("swayRate", self.drift.swayRate);
        io.Param("spin", self.drift.spin);
        io.Unsigned("fallAngle", self.drift.fallAngle);
        if constexpr (Io::kReading) {
            self.drift.SetFallAngle(self.drift.fallAngle);
        }
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

    DS_3D_in_2D_array_Constructor() = default;
    DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor&) = default;

    // A DS_3D_in_2D_array working on a deep copy of this constructor.
    std::unique_ptr<DS_ABObj> CreateObject() override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
