#pragma once
// The root of every constructor: the stored recipe of one scene element
// (sprites, particles, screen effects, 3D objects, sounds). A slide turns each
// constructor into its runtime object when it starts.

#include <cstdint>

#include "document/item.h"
#include "document/stored_item.h"

namespace lumivane {

class DS_ABObj_Constructor : public DS_IOF_Item {
public:
    SectionTag abobjTag{u"DS_ABObj_Constructor", 1};
    std::int32_t flag = 1;  // set by every constructor, copied, never stored
    ds_string name;         // the author's name for the item, e.g. "Fire brush"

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
