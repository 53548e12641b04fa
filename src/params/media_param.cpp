#include "params/media_param.h"

#include <algorithm>

namespace lumivane {

MediaParam::~MediaParam() {
    // By index: a control is only told to forget us, it must not edit the list.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->Detach();
    }
}

void MediaParam::Attach(MediaControl* control) {
    controls_.push_back(control);
}

void MediaParam::Remove(const MediaControl* control) {
    std::erase(controls_, control);
}

void MediaParam::Notify(const MediaControl* source) {
    // By index, so the walk stays valid even if a reaction grows the list.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        MediaControl* control = controls_[i];
        if (control != source) {
            control->OnChanged(source);
        }
    }
}

}  // namespace lumivane
