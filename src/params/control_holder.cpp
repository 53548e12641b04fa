#include "params/control_holder.h"

namespace lumivane {

ControlHolder::~ControlHolder() {
    // std::vector promises no destruction order; ours is list order.
    for (auto& control : controls_) {
        control.reset();
    }
}

}  // namespace lumivane
