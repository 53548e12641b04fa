/*
 * Default CreateObject: a family without its own object creates none.
 */
#include "objects/ab_obj_constructor.h"

#include "objects/ab_obj.h"

namespace lumivane {

std::unique_ptr<DS_ABObj> DS_ABObj_Constructor::CreateObject() {
    return nullptr;
}

}  // namespace lumivane
