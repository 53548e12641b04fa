#pragma once
// Owner of the function controls an item creates. Destroying the holder
// destroys its controls in the order they were added; each one takes itself
// out of the parameter it observes. A holder's controls call back into the
// item that holds it, so a holder is neither copied nor moved.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "params/media_control.h"

namespace lumivane {

class ControlHolder {
  public:
    ControlHolder() = default;
    ControlHolder(const ControlHolder&) = delete;
    ControlHolder& operator=(const ControlHolder&) = delete;
    ~ControlHolder();

    // Takes ownership of `control` and returns it.
    template <class Control>
    Control& Add(std::unique_ptr<Control> control) {
        Control& added = *control;
        controls_.push_back(std::move(control));
        return added;
    }

    std::size_t size() const { return controls_.size(); }

  private:
    std::vector<std::unique_ptr<MediaControl>> controls_;
};

}  // namespace lumivane
