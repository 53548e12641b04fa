#pragma once
// A test control that records what happens to it in a shared log.

#include <string>
#include <utility>
#include <vector>

#include "params/media_control.h"
#include "params/media_param.h"

namespace lumivane::test {

struct Event {
    std::string what;  // "changed:<name>", "detached:<name>", "destroyed:<name>"
    const MediaControl* source = nullptr;
    bool undoWasCurrent = false;  // on "changed": undo.last already equalled value

    friend bool operator==(const Event&, const Event&) = default;
};

class RecordingControl : public MediaControlT<MediaParamT<int>> {
  public:
    RecordingControl(std::string controlName, std::vector<Event>& eventLog)
        : name(std::move(controlName)), log(&eventLog) {}
    ~RecordingControl() override { log->push_back({"destroyed:" + name}); }

    void Detach() override {
        MediaControlT::Detach();
        log->push_back({"detached:" + name});
    }
    void OnChanged(const MediaControl* source) override {
        const bool current = param != nullptr && param->undo.last == param->value;
        log->push_back({"changed:" + name, source, current});
    }

    // Attaches to `p` the way the binding helpers do.
    void Observe(MediaParamT<int>& p) {
        param = &p;
        p.Attach(this);
    }

    std::string name;
    std::vector<Event>* log;
};

inline std::vector<std::string> What(const std::vector<Event>& log) {
    std::vector<std::string> names;
    for (const Event& e : log) {
        names.push_back(e.what);
    }
    return names;
}

}  // namespace lumivane::test
