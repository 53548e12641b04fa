#pragma once
// Controls: small observers attached to a parameter, each with one reaction to
// a change of its value. A control never owns the parameter it observes; the
// parameter never owns its controls. Single-threaded, like all parameters.

namespace lumivane {

class MediaControl {
  public:
    virtual ~MediaControl() = default;

    // A control is attached by address: copying or moving one would leave a
    // stale entry in a parameter's list, so neither is allowed.
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;

    // The observed parameter is being destroyed: forget it.
    virtual void Detach() {}
    virtual bool QueryFlag() const { return false; }
    // The observed value changed; `source` caused the change, or is null.
    virtual void OnChanged(const MediaControl* source) = 0;

  protected:
    MediaControl() = default;
};

// A control bound to one parameter of type P. When the control goes first it
// removes itself from the parameter; when the parameter goes first, Detach
// leaves `param` null and the control inert.
template <class P>
class MediaControlT : public MediaControl {
  public:
    ~MediaControlT() override {
        if (param != nullptr) {
            param->Remove(this);
        }
    }

    void Detach() override { param = nullptr; }

    P* param = nullptr;

  protected:
    MediaControlT() = default;
};

}  // namespace lumivane
