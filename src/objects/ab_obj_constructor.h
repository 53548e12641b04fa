#pragma once
// The root of every constructor: the stored recipe of one scene element
// (sprites, particles, screen effects, 3D objects, sounds). A slide turns each
// constructor into its runtime object when it starts.

#include <cstdint>
#include <memory>

#include "document/item.h"
#include "document/stored_item.h"

namespace lumivane {

class DS_ABObj;

class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    SectionTag abobjTag{u"DS_ABObj_Constructor", 1};
    std::int32_t flag = 1;  // set by every constructor, copied, never stored
    ds_string name;         // the author's name for the item, e.g. "Fire brush"

    // Creates the runtime object, which owns a copy of this constructor.
    // Each family provides its object together with its drawing work; until
    // a family does, it gets this default, which creates nothing (null).
    virtual std::unique_ptr<DS_ABObj> CreateObject();
    // Takes a new identifier (the screen effects do); nothing here.
    virtual void RenewId() {}
    // Resets the run-time counters when the slide restarts; nothing here.
    virtual void Restart() {}
    // Hooks that no family uses: they do nothing and answer 0.
    virtual void HookA(std::int32_t) {}
    virtual void HookB(std::int32_t) {}
    virtual void HookC(std::int32_t) {}
    virtual std::int32_t Query(std::int32_t) { return 0; }
    // Reached from the runtime object's NotifyConstructor.
    virtual std::int32_t OnObjectNotify(DS_ABObj&) { return 0; }

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.String("name", self.name);
    }

protected:
    DS_ABObj_Constructor() = default;
    DS_ABObj_Constructor(const DS_ABObj_Constructor&) = default;
    DS_ABObj_Constructor& operator=(const DS_ABObj_Constructor&) = default;
};

}  // namespace lumivane
