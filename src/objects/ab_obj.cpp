/*
 * Default behaviour for runtime objects: holding the owned constructor copy, do-nothing hooks, no
 * hit, and passing notifications to the constructor.
 */
#include "objects/ab_obj.h"

#include <utility>

#include "objects/ab_obj_constructor.h"

namespace lumivane {

DS_ABObj::DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> constructor)
    : constructor_(std::move(constructor)) {}

DS_ABObj::~DS_ABObj() = default;

void DS_ABObj::SetActive(bool) {}

bool DS_ABObj::NeedsSourceCopy() const {
    return false;
}

void DS_ABObj::Trigger(std::int32_t) {}

bool DS_ABObj::HitTest(std::int32_t, std::int32_t) const {
    return false;
}

std::int32_t DS_ABObj::NotifyConstructor() {
    // 0 when there is no constructor.
    return constructor_ != nullptr ? constructor_->OnObjectNotify(*this) : 0;
}

}  // namespace lumivane
