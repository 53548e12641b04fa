#pragma once
// Function controls: the way a parameter calls back into the item that owns
// it. The callback is a pointer to a member function of the target's class or
// any callable taking the target (and, for DS_FunLightCtrl, the value); it is
// called synchronously inside OnChanged. The controls are owned by the
// target's ControlHolder; the target must outlive them.

#include <functional>
#include <memory>
#include <utility>

#include "params/control_holder.h"
#include "params/media_control.h"
#include "params/media_param.h"

namespace lumivane {

// Calls target.method(param.value) on every change of the observed value.
template <class T, class C>
class DS_FunLightCtrl : public MediaControlT<MediaParamTB<T>> {
  public:
    using Method = std::function<void(C&, T)>;

    DS_FunLightCtrl(Method m, C& t) : method(std::move(m)), target(&t) {}
    ~DS_FunLightCtrl() override = default;

    void OnChanged(const MediaControl*) override {
        if (this->param != nullptr) {
            method(*target, this->param->value);
        }
    }

    Method method;
    C* target;
};

// Calls target.method() on every change of the observed parameter.
template <class C>
class DS_FunLightCtrl2 : public MediaControlT<MediaParam> {
  public:
    using Method = std::function<void(C&)>;

    DS_FunLightCtrl2(Method m, C& t) : method(std::move(m)), target(&t) {}
    ~DS_FunLightCtrl2() override = default;

    void OnChanged(const MediaControl*) override { method(*target); }

    Method method;
    C* target;
};

// Binds `method` of `target` to the value of `param`, calls it once at once
// with the current value, and gives the control to `holder`.
template <class T, class C, class M>
DS_FunLightCtrl<T, C>& BindValue(MediaParamTB<T>& param, M&& method, C& target,
                                 ControlHolder& holder) {
    auto control = std::make_unique<DS_FunLightCtrl<T, C>>(std::forward<M>(method), target);
    control->param = &param;
    param.Attach(control.get());
    control->OnChanged(nullptr);
    return holder.Add(std::move(control));
}

// Binds `method` of `target` to changes of `param` and gives the control to
// `holder`; nothing is called until the parameter changes.
template <class C, class M>
DS_FunLightCtrl2<C>& BindCall(MediaParam& param, M&& method, C& target, ControlHolder& holder) {
    auto control = std::make_unique<DS_FunLightCtrl2<C>>(std::forward<M>(method), target);
    control->param = &param;
    param.Attach(control.get());
    return holder.Add(std::move(control));
}

}  // namespace lumivane
