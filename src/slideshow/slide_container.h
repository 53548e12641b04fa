#pragma once
// One slide: a complete scene of a background layer, the constructors of its
// scene objects and, from version 2 on, of its sounds, with the slide's fade
// and show times. At start-up the constructors become runtime objects; the
// slideshow then starts, moves and draws the slide while it is current.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/class_registry.h"
#include "document/item.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "objects/ab_obj.h"
#include "params/media_param.h"
#include "params/scene_time.h"

namespace lumivane {

class DS_SlideContainer : public DS_IOF_Item {
  public:
    SectionTag tag{u"DS_SlideContainer", 2};

    MediaParamT<std::uint32_t> fadeIn{1};      // seconds from black
    MediaParamT<std::uint32_t> fadeOut{1};     // seconds to black
    MediaParamT<std::uint32_t> showTime{10};   // seconds fully visible between the fades
    MediaParamT<std::int32_t> reservedInt{0};  // stored and written back, not used
    MediaParamTB<ds_string> name;
    std::shared_ptr<DS_2D_Light> layer;
    // Constructors as read; the slide turns them into runtime objects when it starts.
    std::vector<std::unique_ptr<DS_IOF_Item>> objects;
    std::vector<std::unique_ptr<DS_IOF_Item>> sounds;
    // The runtime objects and sounds made from them.
    std::vector<std::shared_ptr<DS_ABObj>> runtimeObjects;
    std::vector<std::shared_ptr<DS_ABObj>> runtimeSounds;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("fadeIn", self.fadeIn);
        io.Param("fadeOut", self.fadeOut);
        io.Param("showTime", self.showTime);
        io.Param("reservedInt", self.reservedInt);
        io.Param("name", self.name);
        io.Item("layer", self.layer, LayerRegistry());
        io.List("objects", self.objects,
                [](auto& eio, auto& item) { eio.Item(nullptr, item, ConstructorRegistry()); });
        if (io.version > 1) {
            io.List("sounds", self.sounds,
                    [](auto& eio, auto& item) { eio.Item(nullptr, item, ConstructorRegistry()); });
        }
    }

    // Once, before the slide is first shown: the layer's resources, then
    // every constructor's runtime object; the constructors are let go. A
    // second call does nothing.
    void StartUp();
    bool startedUp() const { return startedUp_; }
    // Makes the slide current: scene size, camera, restarted objects, the
    // layer's device state, sounds on.
    void Start();
    // Leaves the slide: its sounds stop.
    void Stop();
    // The layer, then every object, then every sound, in order.
    void Update(SceneTime time);
    // Picture, items (with the copies they ask for), bands.
    void Render();
    // Lets the layer's device resources go.
    void OnLostDevice();

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }

  private:
    bool startedUp_ = false;
};

}  // namespace lumivane
